/*
 * Spawns particles at a steady rate and in bursts, moves and ages them, and draws them as quads
 * that face the camera. Play rewinds the emission clock, Simulate advances the living particles
 * and then spawns what the elapsed time calls for, and the drawing Emit turns the survivors into
 * one triangle list. Random choices share one generator, so the order of the draws decides the
 * result.
 */
#include "engine/render/Particles.h"

#include "engine/render/SceneWriter.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pg {

void ParticleSystem::Start() {
    if (PlayOnStart) Play();
}

// Restarts emission but keeps the living particles. The generator is seeded once, so a second Play
// continues the random sequence instead of repeating it.
void ParticleSystem::Play() {
    if (!seeded_) {
        random_.seed(Seed ? Seed : 1);
        seeded_ = true;
    }
    playing_ = true;
    finishedRaised_ = false;
    time_ = 0;
    rateCarry_ = 0;
    nextBurst_ = 0;
    // Simulate walks the bursts with a single index and stops at the first one not yet due, so
    // they must be in time order.
    std::stable_sort(Bursts.begin(), Bursts.end(), [](const Burst& a, const Burst& b) { return a.Time < b.Time; });
}

void ParticleSystem::Stop(StopMode mode) {
    playing_ = false;
    if (mode == StopMode::StopEmittingAndClear) particles_.clear();
}

float ParticleSystem::Random(Range r) {
    std::uniform_real_distribution<float> d(0, 1);
    return r.Min + (r.Max - r.Min) * d(random_);
}

Vec3 ParticleSystem::RandomDirection() {
    std::uniform_real_distribution<float> d(0, 1);
    constexpr float Pi = std::numbers::pi_v<float>;
    if (Shape == EmitShape::Sphere || Shape == EmitShape::Point) {
        // Equal slices of z cover equal areas of a sphere, so a uniform z doesn't crowd the poles.
        float z = d(random_) * 2 - 1, a = d(random_) * 2 * Pi, r = std::sqrt(std::max(0.0f, 1 - z * z));
        return {r * std::cos(a), r * std::sin(a), z};
    }
    // Uniform over the cone's cap around the axis.
    Vec3 axis = glm::length(Direction) > 0 ? glm::normalize(Direction) : Vec3(0, 1, 0);
    float cosMax = std::cos(glm::radians(std::clamp(ConeAngle, 0.0f, 180.0f)));
    float c = 1 - d(random_) * (1 - cosMax), s = std::sqrt(std::max(0.0f, 1 - c * c)), a = d(random_) * 2 * Pi;
    // The helper must not be nearly parallel to the axis, or the cross product would be close to
    // zero and could not be normalized.
    Vec3 helper = std::abs(axis.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    Vec3 u = glm::normalize(glm::cross(axis, helper)), v = glm::cross(axis, u);
    return axis * c + (u * std::cos(a) + v * std::sin(a)) * s;
}

void ParticleSystem::Spawn() {
    if (int(particles_.size()) >= MaxParticles) return;
    Vec3 dir = RandomDirection();
    // The cube root spreads offsets evenly by volume: a draw of 0.125 lands at half the radius,
    // which encloses an eighth of the ball.
    Vec3 offset = Radius > 0 ? RandomDirection() * (Radius * std::cbrt(Random({0, 1}))) : Vec3(0);
    Particle p;
    p.Position = offset;
    p.Velocity = dir * Random(StartSpeed);
    // World particles take the object's transform once, at birth, and don't follow it afterwards;
    // local ones are transformed each time they are drawn.
    if (Space == SimulationSpace::World) {
        const Transform& t = Object().GetTransform();
        p.Position = t.TransformPoint(offset);
        p.Velocity = t.TransformDirection(p.Velocity);
    }
    p.Tint = StartColor;
    p.Size = Random(StartSize);
    p.Age = 0;
    // The floor keeps the age fraction in the drawing Emit from dividing by zero.
    p.Lifetime = std::max(1e-3f, Random(StartLifetime));
    particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    if (!seeded_) {
        random_.seed(Seed ? Seed : 1);
        seeded_ = true;
    }
    for (int i = 0; i < count; ++i) Spawn();
    finishedRaised_ = false;
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move first, so particles emitted this frame start where they are born.
    Vec3 gravity(0, -9.81f * GravityModifier, 0);
    for (Particle& p : particles_) {
        p.Age += dt;
        p.Velocity += gravity * dt;
        p.Position += p.Velocity * dt;
    }
    // Swap-and-pop: order does not matter for particles, and the walk is backwards so every
    // element is looked at once.
    for (std::size_t i = particles_.size(); i-- > 0;) {
        if (particles_[i].Age < particles_[i].Lifetime) continue;
        particles_[i] = particles_.back();
        particles_.pop_back();
    }
    if (playing_) {
        float end = time_ + dt;
        float cycle = std::max(1e-3f, Duration);
        // Each pass covers one stretch up to the cycle's end. With Duration 1, time_ 0.9 and dt
        // 0.3, a looping system emits for 0.9 to 1, rewinds, then emits for 0 to 0.2.
        while (playing_) {
            float segmentEnd = std::min(end, cycle);
            while (nextBurst_ < Bursts.size() && Bursts[nextBurst_].Time <= segmentEnd) {
                for (int i = 0; i < Bursts[nextBurst_].Count; ++i) Spawn();
                ++nextBurst_;
            }
            // The fraction carries over between frames: at 10 per second and steps of 0.016 each
            // adds 0.16, so the seventh spawns one and leaves 0.12.
            rateCarry_ += RatePerSecond * (segmentEnd - time_);
            while (rateCarry_ >= 1) {
                Spawn();
                rateCarry_ -= 1;
            }
            time_ = segmentEnd;
            if (end < cycle) break;
            if (!Looping) {
                playing_ = false;
                break;
            }
            end -= cycle;
            time_ = 0;
            nextBurst_ = 0;
        }
    }
    if (!IsAlive() && !finishedRaised_) {
        // Set before raising, so a handler that calls Play keeps the flag it has just reset.
        finishedRaised_ = true;
        OnFinished.Raise();
    }
}

Vec3 ParticleSystem::SortPoint() const { return Object().GetTransform().Position(); }

void ParticleSystem::Emit(SceneWriter& out) const {
    if (particles_.empty()) return;
    Color materialTint = Material ? Material->Tint() : colors::White;
    pg::Rect uv = Image ? Image->UvRect() : pg::Rect{{0, 0}, {1, 1}};
    TexturePtr texture = Image ? Image->Texture : (Material ? Material->MainTexture() : nullptr);
    // Null means the positions are already in world space.
    const Mat4* local = Space == SimulationSpace::Local ? &Object().GetTransform().WorldMatrix() : nullptr;
    Vec3 right = out.CameraRight(), up = out.CameraUp();
    std::vector<WorldVertex> v;
    std::vector<std::uint32_t> idx;
    v.reserve(particles_.size() * 4);
    idx.reserve(particles_.size() * 6);
    for (const Particle& p : particles_) {
        // Stays below 1, because Simulate removes particles once their age reaches their lifetime.
        // With EndSizeScale 0.5, a particle halfway through has 0.75 of its size.
        float t = p.Age / p.Lifetime;
        Color c = p.Tint * materialTint;
        if (FadeOut) c.a *= 1 - t;
        float size = p.Size * (1 + (EndSizeScale - 1) * t);
        Vec3 centre = local ? Vec3(*local * Vec4(p.Position, 1)) : p.Position;
        Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
        auto base = static_cast<std::uint32_t>(v.size());
        v.push_back({centre - r - u, c, {uv.Min.x, uv.Min.y}});
        v.push_back({centre + r - u, c, {uv.Max.x, uv.Min.y}});
        v.push_back({centre + r + u, c, {uv.Max.x, uv.Max.y}});
        v.push_back({centre - r + u, c, {uv.Min.x, uv.Max.y}});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    out.AddTriangles(texture, v.data(), v.size(), idx.data(), idx.size());
}

} // namespace pg
