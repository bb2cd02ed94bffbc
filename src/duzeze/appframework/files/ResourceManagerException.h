// The exception of the resource lookups that must find a loaded resource.
#pragma once

#include <exception>
#include <string>

namespace Kit {

// Carries the resource manager's error text at the moment of the throw. what() is the standard
// library's own description; the text is in mText.
class ResourceManagerException : public std::exception
{
public:
    explicit ResourceManagerException(std::string text) : mText(std::move(text)) {}

    std::string mText;
};

} // namespace Kit
