#pragma once
// Multicast events with connections that can clean themselves up.
//
//   pg::Event<int> OnUseColor;                       // starts empty; raising it needs no check
//   pg::ScopedConnection c = OnUseColor.Add([](int n) { ... });   // disconnects when c goes
//   OnUseColor.Raise(3);                             // or OnUseColor(3)
//
// Main thread only. Handlers run in the order they were added.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pg {

namespace detail {
// What a connection needs to reach its event without knowing the handler's signature.
struct EventStateBase {
    virtual ~EventStateBase() = default;
    virtual void Disconnect(std::uint64_t id) = 0;
    virtual bool IsConnected(std::uint64_t id) const = 0;
};
} // namespace detail

// A handle to one handler of one event. Copyable; does nothing on destruction. Safe to use after
// the event has gone (it then reports disconnected).
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventStateBase> event, std::uint64_t id)
        : event_(std::move(event)), id_(id) {}

    void Disconnect() {
        if (auto event = event_.lock()) event->Disconnect(id_);
        event_.reset();
    }
    bool Connected() const {
        auto event = event_.lock();
        return event && event->IsConnected(id_);
    }

private:
    std::weak_ptr<detail::EventStateBase> event_;
    std::uint64_t id_ = 0;
};

// Owns one connection and disconnects it when destroyed or reassigned. Move-only.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection connection) : connection_(std::move(connection)) {}
    ScopedConnection(ScopedConnection&& other) noexcept : connection_(std::exchange(other.connection_, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            connection_.Disconnect();
            connection_ = std::exchange(other.connection_, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { connection_.Disconnect(); }

    void Disconnect() { connection_.Disconnect(); }
    bool Connected() const { return connection_.Connected(); }
    // Gives up ownership: the handler stays connected.
    Connection Release() { return std::exchange(connection_, {}); }

private:
    Connection connection_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    // The handler stays connected until the returned connection is disconnected or the event goes.
    // Keep the result in a ScopedConnection to tie the handler to the holder's life.
    Connection Add(Handler handler) {
        if (!state_) state_ = std::make_shared<State>(); // a moved-from event is usable again
        auto slot = std::make_shared<Slot>();
        slot->Id = ++state_->LastId;
        slot->Call = std::move(handler);
        state_->Slots.push_back(slot);
        return Connection(state_, slot->Id);
    }
    void Remove(Connection& connection) { connection.Disconnect(); }
    void Clear() {
        if (!state_) return;
        for (auto& slot : state_->Slots) slot->Removed = true;
        state_->Compact();
    }

    // Calls every handler connected when the raise began.
    //
    // Handlers may add or remove handlers (themselves included), raise the event again, or even
    // destroy the event, while it is being raised:
    //  - the loop walks indices up to the count taken at the start, so handlers added meanwhile
    //    wait for the next raise;
    //  - removal only marks a slot while any raise is running, so indices stay valid; the list is
    //    compacted when the outermost raise ends;
    //  - each slot and the shared state are held by local shared pointers during the call, so a
    //    handler's own function object stays alive even if the vector grows or the event dies.
    template <class... A>
    void Raise(A&&... args) const {
        std::shared_ptr<State> state = state_;
        if (!state) return; // moved-from event
        const std::size_t count = state->Slots.size();
        ++state->Raising;
        struct EndRaise {
            State& S;
            ~EndRaise() {
                if (--S.Raising == 0) S.Compact();
            }
        } end{*state};
        for (std::size_t i = 0; i < count; ++i) {
            std::shared_ptr<Slot> slot = state->Slots[i];
            if (!slot->Removed) slot->Call(args...);
        }
    }
    template <class... A>
    void operator()(A&&... args) const { Raise(std::forward<A>(args)...); }

    std::size_t Count() const {
        std::size_t n = 0;
        if (!state_) return 0;
        for (const auto& slot : state_->Slots) n += slot->Removed ? 0 : 1;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Slot {
        std::uint64_t Id = 0;
        Handler Call;
        bool Removed = false;
    };
    struct State final : detail::EventStateBase {
        std::vector<std::shared_ptr<Slot>> Slots;
        std::uint64_t LastId = 0;
        int Raising = 0;

        void Disconnect(std::uint64_t id) override {
            for (auto& slot : Slots)
                if (slot->Id == id) slot->Removed = true;
            Compact();
        }
        bool IsConnected(std::uint64_t id) const override {
            for (const auto& slot : Slots)
                if (slot->Id == id) return !slot->Removed;
            return false;
        }
        void Compact() {
            if (Raising > 0) return;
            std::erase_if(Slots, [](const std::shared_ptr<Slot>& s) { return s->Removed; });
        }
    };

    std::shared_ptr<State> state_;
};

} // namespace pg
