#pragma once
// The world holds the scene tree and runs the frame loop. One frame, in this order:
//   input events → Start of new components → Update → routines → tweens → LateUpdate →
//   destruction of what was destroyed this frame → draw-list build.
// Time is handed in from outside (the application's clock or a test), never read here.
#include "engine/render/DrawList.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/ComponentSet.h"
#include "engine/audio/Audio.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/FontMetrics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pg {

class Camera;

class World {
public:
    static constexpr int TargetFrameRate = 60;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A 3D object; without a parent it becomes a root of the world.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // An interface object with a RectTransform.
    GameObject& CreateUiObject(std::string name, GameObject* parent = nullptr);
    // Path of names from the roots, "a/b/c"; the first match of each name wins.
    GameObject* Find(std::string_view path) const { return root_->FindPath(path); }
    std::size_t RootCount() const { return root_->ChildCount(); }
    GameObject* RootAt(std::size_t index) const { return root_->Child(index); }

    // Runs one frame that lasted `rawSeconds` of real time (the application measures it with a
    // RealTimer; tests pass fixed steps). The world's clock scales it: a paused clock gives
    // components and tweens a delta of 0, while input timing (long presses) keeps real time.
    void RunFrame(double rawSeconds);

    Clock& GetClock() { return clock_; }
    float DeltaTime() const { return float(clock_.Delta()); }
    double Time() const { return clock_.Time(); }
    std::uint64_t FrameCount() const { return clock_.Frame(); }

    // The hidden object above every root object.
    GameObject& Root() { return *root_; }

    // Routines started during a frame (and between frames) run on this scheduler; it is made
    // current on this thread when the world is built and during each frame.
    Scheduler& Routines() { return scheduler_; }
    // Every tween of the world; ticked after the routines each frame.
    TweenManager& Tweens() { return tweens_; }
    InputSystem& Input() { return input_; }
    void LockUI() { input_.LockUI(); }
    void UnlockUI() { input_.UnlockUI(); }

    // Text measuring: the backend's real fonts once set, fixed-width glyphs until then.
    const ui::FontMetrics& Fonts() const { return fonts_ ? *fonts_ : fixedFonts_; }
    void SetFonts(const ui::FontMetrics* fonts) { fonts_ = fonts; }

    // Sound: the backend's device once set, silence until then.
    AudioDevice& Audio() { return audio_ ? *audio_ : silentAudio_; }
    void SetAudio(AudioDevice* device) { audio_ = device; }

    // Live components by kind (cameras, renderers, colliders, canvases ...).
    ComponentSets& Sets() { return sets_; }

    // The screen in pixels; the backend sets it when the window changes.
    Vec2 ScreenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }

    // The camera used for pointer rays: the one set here, else the first live camera drawing to
    // the screen.
    Camera* MainCamera() const;
    void SetMainCamera(Camera* camera) { mainCamera_ = camera; }

    // The draw list built at the end of the last frame, and whether it would draw anything other
    // than the one before it (a backend skips drawing a frame where nothing changed).
    const DrawList& LastDrawList() const { return drawList_; }
    bool DrawListChanged() const { return drawListChanged_; }
    void BuildDrawList(DrawList& out);
    // Only what one camera sees, as a single pass into its target (or the screen).
    void BuildCameraDrawList(const Camera& camera, DrawList& out);

private:
    friend class Component;
    friend class GameObject;

    GameObject& Create(std::string name, GameObject* parent, ObjectKind kind);
    void Register(Component& c);
    void Unregister(Component& c);
    void Forget(GameObject& o);
    void QueueStart(Component& c);
    void QueueDestroy(Component& c);
    void QueueDestroy(GameObject& o);
    void DetachDestroyed(std::size_t from);
    void RunStarts();
    void FlushDestroyed();
    void Compact();
    void DrawInterface(DrawWriter& writer);
    RenderQueue& QueueOf(const Camera& camera);
    void RefreshCanvases();

    // Declared first so it goes last: objects end their routines while it still exists.
    Scheduler scheduler_;
    TweenManager tweens_;
    InputSystem input_{*this};
    std::unique_ptr<GameObject> root_;
    ComponentSets sets_;
    Vec2 screenSize_{540, 960};
    Camera* mainCamera_ = nullptr;
    const ui::FontMetrics* fonts_ = nullptr;
    ui::FixedWidthFontMetrics fixedFonts_;
    AudioDevice* audio_ = nullptr;
    SilentAudioDevice silentAudio_;
    DrawList drawList_;
    // Each camera's renderers in painter's order, kept between frames.
    std::vector<std::pair<const Camera*, std::unique_ptr<RenderQueue>>> queues_;
    DrawList previousDrawList_;
    bool drawListChanged_ = true;
    // Every live component in creation order; entries of freed components are null until the
    // list is compacted at the end of the frame, so updates can iterate while it changes.
    std::vector<Component*> components_;
    std::size_t freedSlots_ = 0;
    std::vector<Component*> startQueue_;
    std::vector<Component*> destroyComponents_;
    std::vector<GameObject*> destroyObjects_;
    std::vector<GameObject*> pruneParents_;
    Clock clock_;
    bool tearingDown_ = false;
};

} // namespace pg
