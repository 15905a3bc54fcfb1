#pragma once
// A component that describes itself to scripted play's state ("widgets"): its kind ("switch",
// "cell", ...) and its value (null when it has none). The state writer asks every component of a
// visible object; buttons, toggles, sliders, scroll areas and texts are described without it.
#include "platform/json/Json.h"

#include <string>

namespace pg::script {

class ScriptWidget {
public:
    virtual ~ScriptWidget() = default;
    virtual std::string ScriptKind() const = 0;
    virtual json::Value ScriptValue() const { return nullptr; }
    virtual std::string ScriptText() const { return {}; }
    virtual bool ScriptInteractable() const { return true; }
};

} // namespace pg::script
