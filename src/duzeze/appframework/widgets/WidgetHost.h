// What widgets need of the application they run in: the cursor, button sounds, the clipboard,
// the drawing mode, and the nested loop and dialog list that modal dialogs use. The application
// object implements it; tests can give a widget manager a host of their own.
#pragma once

#include <string>

namespace Kit {

class AppServices;
class DialogListener;

// The cursor kinds (13 images, one per kind).
enum CursorKind
{
    CURSOR_POINTER = 0,
    CURSOR_HAND = 1,
    CURSOR_DRAGGING = 2,
    CURSOR_TEXT = 3,
    CURSOR_NO = 4,
    CURSOR_SIZEALL = 5,
    CURSOR_SIZENESW = 6,
    CURSOR_SIZENS = 7,
    CURSOR_SIZENWSE = 8,
    CURSOR_SIZEWE = 9,
    CURSOR_WAIT = 10,
    CURSOR_NONE = 11,
    CURSOR_CUSTOM = 12,
    NUM_CURSORS = 13,
};

class WidgetHost
{
public:
    virtual ~WidgetHost() = default;

    // Shows the cursor of that kind (a CursorKind).
    virtual void SetCursor(int cursorKind) = 0;
    // Plays the sound of that id once (or looping).
    virtual void PlaySound(int soundId, bool looping = false) = 0;
    virtual void CopyToClipboard(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
    // True while the display draws through 3-D acceleration.
    virtual bool Is3DAccelerated() const = 0;
    // One step of the main loop; false only while nested loops are to be left.
    virtual bool UpdateStep(bool* updated = nullptr) = 0;
    // Takes the dialog of that name out of the application's list; false when it was not there.
    virtual bool RemoveDialogById(const std::string& name) = 0;
    // The image services that fonts made by widgets use.
    virtual AppServices* GetImageServices() = 0;
    // The listener that dialogs report their buttons to unless told otherwise.
    virtual DialogListener* GetDefaultDialogListener() = 0;
    // The highest code-page character code that edit fields take from the keyboard: 255 with
    // wide edit characters, else 127.
    virtual int GetHighestEditCharCode() const { return 255; }
};

// The host of widgets that have no widget manager: the running application's, else null.
WidgetHost* GetDefaultWidgetHost();
// The application layer names how that host is found (null: there is none).
void SetDefaultWidgetHostLookup(WidgetHost* (*lookup)());

} // namespace Kit
