#pragma once
// Brings the analytics and remote configuration services up beside the start-up sequence: marks
// the main analytics service started, sets the install-date user property once, runs the remote
// configuration's start-up to its end, switches the crash-signal handler as it says, and then
// removes itself.
#include "engine/scene/Component.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"

#include <string>

namespace pg {

class AppServices;

class ServicesInitializer final : public Component {
public:
    bool Finished() const { return finished_; }

    // The install date (seconds since 1970 as text) cut to 10 characters and sent as the user
    // property "custom_install_date" once per installation.
    static void SetCustomInstallDateOnce(AppServices& services);

protected:
    void Start() override;

private:
    Task<> Run();
    Lifetime life_;
    bool finished_ = false;
};

} // namespace pg
