// What images and drawing need of the application: the image set and its lock, the saturating-add
// table, the display's pixel layout, 3-D texture hooks and the fatal-error sink. The application
// object implements it; tests and tools can install their own.
#pragma once

#include "duzeze/appframework/graphics/ImageRef.h"
#include "duzeze/appframework/graphics/NativeDisplay.h"

#include <cstdint>
#include <string>

namespace Kit {

class Image;
class MemoryImage;

class AppServices
{
public:
    virtual ~AppServices() = default;

    // The image set: every memory image registers itself for its whole life.
    virtual void AddMemoryImage(MemoryImage* image) = 0;
    // Unregisters the image and drops its texture data.
    virtual void RemoveMemoryImage(MemoryImage* image) = 0;
    // Drops the image's 3-D texture data, if any.
    virtual void Remove3DData(MemoryImage* image) = 0;
    // The lock that guards the image set (re-entrant).
    virtual void LockImageSet() = 0;
    virtual void UnlockImageSet() = 0;

    // 512 entries: i below 256, 255 from 256 on. Additive drawing looks channel sums up in it.
    virtual const uint8_t* GetSaturatingAddTable() const = 0;
    // The pixel layout of the display that native copies of images are built for.
    virtual const NativeDisplay& GetNativeDisplay() const = 0;

    // True while the display draws through 3-D acceleration.
    virtual bool Is3DAccelerated() const { return false; }
    // Copies the image's texture back into its pixel array; false when it cannot.
    virtual bool ReadTexturePixels(MemoryImage& image)
    {
        (void)image;
        return false;
    }

    // The image of a file (and variant), shared by every caller that names it (case ignored);
    // created, when given, tells whether this call made the entry. The handle holds no image when
    // the file cannot be read.
    virtual ImageRef GetSharedImage(const std::string& fileName, const std::string& variant, bool* created,
                                    uint32_t alphaComposeColor = 0xFFFFFF) = 0;

    // Reports an error the program cannot recover from (the caller decides whether to go on).
    virtual void ShowFatalError(const std::string& text) = 0;

    // A shared image lost its last handle: the owner of the shared set cleans it up later.
    virtual void RequestSharedImageCleanUp() {}
    // The image resource that text names between two bars; throws ResourceManagerException when
    // there is none (this default knows no resources).
    virtual Image* GetInlineImageThrow(const std::string& id);
};

// Fills a 512-byte saturating-add table.
void BuildSaturatingAddTable(uint8_t table[512]);

// The services in use: the installed ones, else a program-wide standalone set.
AppServices* GetAppServices();
// Installs the services new images use; null restores the standalone set. The caller keeps ownership.
void SetAppServices(AppServices* services);

// The running application's services (null when no application runs), for what only the
// application provides: resources by id and the clean-up of the shared images.
AppServices* GetApplicationServices();
// The application layer names how they are found (null: there are none).
void SetApplicationServicesLookup(AppServices* (*lookup)());

} // namespace Kit
