// The image resource that text names between two bars ("|id|").
#pragma once

#include <string>

namespace Kit {

class Image;

namespace detail {

// The loaded image resource of that id (ResourceManager::GetImageThrow of the application);
// throws ResourceManagerException when there is none.
Image* GetInlineImageThrow(const std::string& id);

} // namespace detail
} // namespace Kit
