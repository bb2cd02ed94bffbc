/*
 * Keeps one replaceable link through which the board reaches the application, with a built-in
 * default whenever none is installed.
 */
#include "game/detail/BoardAppLink.h"

#include "duzeze/appframework/AppBase.h"

namespace detail {

namespace {
BoardAppLink gDefaultLink;
BoardAppLink* gLink = nullptr;
} // namespace

bool BoardAppLink::UsesCustomCursors()
{
    return gApp && gApp->mCustomCursors;
}

BoardAppLink* GetBoardAppLink()
{
    return gLink ? gLink : &gDefaultLink;
}

BoardAppLink* SetBoardAppLink(BoardAppLink* link)
{
    BoardAppLink* previous = gLink;
    gLink = link;
    // Null means the default was in use; passing it back restores that.
    return previous;
}

} // namespace detail
