#pragma once
// Opening an address in the desktop's browser (links, the store page). The program sets the
// opener (SDL's URL opening); without one the address is only logged.
#include <functional>
#include <string>

namespace pg::browser {

using Opener = std::function<bool(const std::string& url)>;
void SetOpener(Opener opener);
// True when the address was handed to the browser.
bool OpenUrl(const std::string& url);

} // namespace pg::browser
