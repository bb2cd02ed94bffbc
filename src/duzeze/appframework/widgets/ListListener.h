// What a list tells its owner; every call carries the list's own id.
#pragma once

#include <string>

namespace Kit {

class ListListener
{
public:
    virtual ~ListListener() = default;

    // A mouse button went down while a line was highlighted; line is that line.
    virtual void OnListClicked(std::string id, int line, int clickCode)
    {
        (void)id;
        (void)line;
        (void)clickCode;
    }
    // The list left the widget tree.
    virtual void OnListRemoved(std::string id) { (void)id; }
    // The line under the mouse changed (-1 none).
    virtual void OnListHiliteChanged(std::string id, int oldLine, int newLine)
    {
        (void)id;
        (void)oldLine;
        (void)newLine;
    }
};

} // namespace Kit
