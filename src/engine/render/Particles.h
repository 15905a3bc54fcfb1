#pragma once
// Particle effects: bursts and streams of camera-facing sprites, simulated by the engine in the
// late-update phase and drawn as one batch. Each particle gets a start colour, size, speed and
// lifetime (random within the ranges), flies along the emission shape and falls with gravity.
#include "engine/Event.h"
#include "engine/render/Renderer.h"

#include <random>
#include <vector>

namespace pg {

struct Range {
    float Min = 1, Max = 1;
    Range() = default;
    Range(float value) : Min(value), Max(value) {}
    Range(float lo, float hi) : Min(lo), Max(hi) {}
};

enum class EmitShape { Point, Sphere, Cone };
enum class SimulationSpace { World, Local };

struct Burst {
    float Time = 0; // seconds into each cycle
    int Count = 10;
};

class ParticleSystem : public Renderer {
public:
    // What each particle starts with.
    Range StartLifetime{1};
    Range StartSpeed{5};
    Range StartSize{0.1f};
    Color StartColor = colors::White;
    float GravityModifier = 0; // times 9.81 downwards
    // Emission.
    float Duration = 1;        // one cycle, seconds
    bool Looping = false;
    float RatePerSecond = 0;   // a stream
    std::vector<Burst> Bursts; // bursts within a cycle
    int MaxParticles = 1000;
    EmitShape Shape = EmitShape::Cone;
    Vec3 Direction{0, 1, 0};   // local; cone axis
    float ConeAngle = 25;      // degrees from the axis
    float Radius = 0;          // emission from within this distance of the centre
    SimulationSpace Space = SimulationSpace::World;
    // Over each particle's life.
    bool FadeOut = true;       // alpha goes to 0 at the end of life
    float EndSizeScale = 1;    // size at the end of life, as a fraction of the start size
    // Looks.
    SpritePtr Image;
    MaterialPtr Material;
    bool PlayOnStart = true;
    unsigned Seed = 1;

    // Raised once when a played system has stopped emitting and its last particle died.
    Event<> OnFinished;

    void Play();
    enum class StopMode { StopEmitting, StopEmittingAndClear };
    void Stop(StopMode mode = StopMode::StopEmitting);
    void Clear() { particles_.clear(); }
    // Emits particles at once, whether playing or not.
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    std::size_t ParticleCount() const { return particles_.size(); }
    // Advances the simulation; the world calls it every frame.
    void Simulate(float dt);

    Vec3 SortPoint() const override;
    void Emit(SceneWriter& out) const override;

protected:
    void Start() override;
    void LateUpdate(float dt) override { Simulate(dt); }

private:
    struct Particle {
        Vec3 Position, Velocity;
        Color Tint;
        float Size, Age, Lifetime;
    };
    float Random(Range r);
    Vec3 RandomDirection();
    void Spawn();

    std::vector<Particle> particles_;
    std::minstd_rand random_{1};
    bool playing_ = false;
    bool seeded_ = false;
    bool finishedRaised_ = true;
    float time_ = 0;       // into the current cycle
    float rateCarry_ = 0;  // fractional particles owed by the stream
    std::size_t nextBurst_ = 0;
};

} // namespace pg
