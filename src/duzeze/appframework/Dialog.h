// A framework dialog: a named widget with a result, whose Yes and No buttons report to a listener.
#pragma once

#include "duzeze/appframework/Widget.h"

#include <string>

namespace Kit {

class Dialog : public Widget
{
public:
    explicit Dialog(const std::string& name, bool modal = false) : mIsModal(modal) { mName = name; }

    bool IsModal() const { return mIsModal; }
    // The height the dialog's content needs at that width.
    virtual int GetPreferredHeight(int /*width*/) { return mHeight; }

    std::string mResult = "0x7FFFFFFF";
    bool mIsModal;
};

} // namespace Kit
