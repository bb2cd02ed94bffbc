// Inline images of text through the resource manager.
#include "duzeze/appframework/graphics/detail/InlineImage.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/files/ResourceManagerException.h"

namespace Kit::detail {

Image* GetInlineImageThrow(const std::string& id)
{
    // Without an application there are no resources: every id is unknown, as to the manager.
    if (!gApp || !gApp->mResourceManager) throw ResourceManagerException("Image resource not found: " + id);
    return gApp->mResourceManager->GetImageThrow(id).GetImage();
}

} // namespace Kit::detail
