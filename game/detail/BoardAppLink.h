// What the board asks of the game application (cursor, cheat mode, the screens it opens), until
// the game application's own interface for the lower layers is there.
#pragma once

namespace detail {

class BoardAppLink
{
public:
    virtual ~BoardAppLink() = default;
    // The application draws its own cursor images (the "CustomCursors" setting).
    virtual bool UsesCustomCursors();
    // Switches the cursor images to busy or back.
    virtual void SetBusyCursor(bool /*busy*/) {}
    // The cheat code was typed.
    virtual bool IsCheatMode() { return false; }
};

// The link in use: an installed one, else a default that reads the application object.
BoardAppLink* GetBoardAppLink();
// Installs a link (null restores the default); the caller keeps it. Returns the one replaced.
BoardAppLink* SetBoardAppLink(BoardAppLink* link);

} // namespace detail
