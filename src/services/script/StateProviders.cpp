#include "services/script/StateProviders.h"

#include "base/Log.h"

namespace pg::script {
namespace {
struct Entry {
    std::uint64_t Id;
    std::string Member;
    StateProvider Provider;
};
// Built on first use, so a registration made during static initialisation still finds a
// constructed list.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
std::uint64_t nextId = 1;
} // namespace

StateRegistration& StateRegistration::operator=(StateRegistration&& other) noexcept {
    if (this != &other) {
        Reset();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void StateRegistration::Reset() {
    // The id is cleared before Remove runs, so a second Reset does nothing.
    if (id_) StateProviders::Remove(std::exchange(id_, 0));
}

StateRegistration StateProviders::Add(std::string member, StateProvider provider) {
    std::uint64_t id = nextId++;
    Entries().push_back({id, std::move(member), std::move(provider)});
    return StateRegistration(id);
}

void StateProviders::Remove(std::uint64_t id) { std::erase_if(Entries(), [id](const Entry& e) { return e.Id == id; }); }

void StateProviders::Collect(json::Value& state) {
    // Copied: a provider may register or remove others while it runs.
    std::vector<Entry> entries = Entries();
    for (const Entry& e : entries) {
        try {
            // Calling an empty std::function would throw, so it gets a default value instead.
            state[e.Member] = e.Provider ? e.Provider() : json::Value();
        } catch (const std::exception& error) {
            Log::Error("[script] state member \"" + e.Member + "\" failed: " + error.what());
            state[e.Member] = nullptr;
        }
    }
}

} // namespace pg::script
