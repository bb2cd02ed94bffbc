// What an edit field asks and tells its owner; every call carries the field's name.
#pragma once

#include <string>

namespace Kit {

class EditListener
{
public:
    virtual ~EditListener() = default;

    // Enter was pressed in the field.
    virtual void OnEditEnter(std::string name, std::wstring& text)
    {
        (void)name;
        (void)text;
    }
    // Asked before a key is processed; false drops it.
    virtual bool AcceptKey(std::string name, int key)
    {
        (void)name;
        (void)key;
        return true;
    }
    // Asked before a character is inserted; false leaves it out.
    virtual bool AcceptChar(std::string name, wchar_t ch)
    {
        (void)name;
        (void)ch;
        return true;
    }
    // Asked after an edit; false restores the text as it was before it.
    virtual bool AcceptText(std::string name, std::wstring& text)
    {
        (void)name;
        (void)text;
        return true;
    }
};

} // namespace Kit
