#pragma once
// A multicast list of handlers. Raising works on a copy, so a handler may add or remove handlers
// (its own included) while the list is being raised; an empty list raises nothing.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace pg {

template <class... Args>
class CallbackList {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Add(Handler handler) {
        handlers_.push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    void Remove(Id id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.Key == id; });
    }
    void Raise(Args... args) const {
        auto copy = handlers_;
        for (auto& entry : copy)
            if (entry.Fn) entry.Fn(args...);
    }
    std::size_t Count() const { return handlers_.size(); }

private:
    struct Entry {
        Id Key;
        Handler Fn;
    };
    std::vector<Entry> handlers_;
    Id lastId_ = 0;
};

} // namespace pg
