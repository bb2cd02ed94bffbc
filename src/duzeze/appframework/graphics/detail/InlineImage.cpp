// Inline images of text through the application's resources.
#include "duzeze/appframework/graphics/detail/InlineImage.h"

#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/AppServices.h"
#include "platform/sys/Excerpt.h"

namespace Kit::detail {

Image* GetInlineImageThrow(const std::string& id)
{
    // Without an application there are no resources: every id is unknown, as to the manager.
    AppServices* app = GetApplicationServices();
    if (!app) throw ResourceManagerException("Image resource not found: " + plat::ExcerptCp1251(id));
    return app->GetInlineImageThrow(id);
}

} // namespace Kit::detail
