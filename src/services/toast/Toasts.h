#pragma once
// Short player-visible messages. Callers pass a localisation key ("error_create_picture"); the
// screen that shows toasts listens to OnToast and looks the text up. Main thread only.
#include "engine/Event.h"

#include <string>
#include <string_view>

namespace pg {

class Toasts {
public:
    void Show(std::string_view localisationKey) { OnToast(std::string(localisationKey)); }
    Event<std::string> OnToast;
};

} // namespace pg
