// Opening web addresses in the user's browser.
#pragma once

#include <functional>
#include <string>

namespace plat {

// Whether the address is one the program hands to the browser: "http://" or "https://" (any
// letter case) followed by at least one character, and no blanks or control characters.
bool IsBrowsableUrl(const std::string& url);

// Hands the address (program text) to the desktop's opener ("xdg-open", started directly, no shell
// in between). False when the address is not browsable or the opener could not be started.
// Headless runs start nothing: the address goes to stderr and the answer is true.
bool OpenUrlInBrowser(const std::string& url);

// Replaces the opener (tests record and answer this way); empty restores it. The handler only sees
// browsable addresses.
using UrlOpenHandler = std::function<bool(const std::string& url)>;
void SetUrlOpenHandler(UrlOpenHandler handler);

} // namespace plat
