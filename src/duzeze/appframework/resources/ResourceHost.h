// What the resource manager needs of its application: the image services, the sound manager,
// decoding image files, and the main thread that errors are shown on. The application object
// implements it; tests can give a resource manager a host of their own.
#pragma once

#include "duzeze/appframework/core/ExitCodes.h"

#include <cstdint>
#include <string>
#include <thread>

namespace Kit {

class AppServices;
class MemoryImage;
class SoundManager;

class ResourceHost
{
public:
    virtual ~ResourceHost() = default;

    // The image services that loaded images and fonts use.
    virtual AppServices* GetImageServices() = 0;
    // The sound manager that loads the manifest's sounds; null when there is none.
    virtual SoundManager* GetSoundManager() = 0;
    // The thread that runs the main loop; a default id before it is known.
    virtual std::thread::id GetMainThreadId() const = 0;
    // Hands an error met on another thread to the main thread (see AppBase).
    virtual void ReportLoadingError(const std::string& text, bool endProgram,
                                    int exitCode = kLoadErrorExitCode) = 0;
    // Decodes the file into a new display image that the caller owns; null when it cannot be read.
    virtual MemoryImage* LoadImageFile(const std::string& fileName, bool rescanAlpha,
                                       uint32_t alphaComposeColor = 0xFFFFFF) = 0;
    // Whether LoadImageFile decodes through ImageLib::GetPixels, so that pictures decoded ahead
    // (ImageLib::DecodeAhead) reach it.
    virtual bool DecodesPictureFiles() const { return false; }
    // A new, empty image of the display that can live on a display surface, owned by the caller;
    // null when there is no display.
    virtual MemoryImage* NewSurfaceImage() { return nullptr; }
};

} // namespace Kit
