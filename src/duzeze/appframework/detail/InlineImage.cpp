// Inline images of text through the resource manager.
#include "duzeze/appframework/detail/InlineImage.h"

#include <stdexcept>

namespace Kit::detail {

Image* GetInlineImageThrow(const std::string& id)
{
    // Image resources are not loaded by id yet: every inline image is unknown.
    throw std::runtime_error("Image resource not found: " + id);
}

} // namespace Kit::detail
