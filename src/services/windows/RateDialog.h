#pragma once
// The rate dialog as the game window opens it when a picture is done:
//
//   if (IsTimeForRateDialog(app, remote))
//       if (auto* rate = dynamic_cast<RateWindowBase*>(windows.OpenRateWindow())) rate->Init(next);
//       else next();
//   else next();
#include "services/windows/BaseWindow.h"

#include <functional>

namespace pg {

class ApplicationData;
class RemoteConfigService;

class RateWindowBase : public BaseWindow {
public:
    // onClose runs whenever the dialog is hidden.
    virtual void Init(std::function<void()> onClose) = 0;
};

// False when the player rated, when the dialog was shown at this completed count or later, or when
// rate_us_levels_count is empty or has a part that is not an integer; else whether the list holds
// the number of completed pictures.
bool IsTimeForRateDialog(ApplicationData& app, const RemoteConfigService& remote);

} // namespace pg
