#pragma once
// The device's key-value preference store: integers, floats and texts under text keys. Each key
// holds one value of one kind; reading it as another kind reads as missing.
#include "base/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pg::prefs {

enum class ValueKind { Int = 1, Float = 2, Text = 3 };

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual std::optional<std::int32_t> GetInt(std::string_view key) = 0;
    virtual std::optional<float> GetFloat(std::string_view key) = 0;
    virtual std::optional<std::string> GetText(std::string_view key) = 0;

    // A Set replaces whatever the key held, of any kind. It is on disk when it returns.
    virtual Result<void> SetInt(std::string_view key, std::int32_t value) = 0;
    virtual Result<void> SetFloat(std::string_view key, float value) = 0;
    virtual Result<void> SetText(std::string_view key, std::string_view value) = 0;

    virtual bool HasKey(std::string_view key) = 0;
    virtual Result<void> DeleteKey(std::string_view key) = 0;
    virtual Result<void> DeleteAll() = 0;

    // Groups writes: from BeginBatch to the matching EndBatch, Sets and deletes are committed
    // together when the outermost batch ends (one flush to disk instead of one per write); a
    // crash before that loses the whole batch, never a part of it. Batches nest; reads inside a
    // batch see its writes. A store without transactions writes straight through.
    virtual void BeginBatch() {}
    virtual Result<void> EndBatch() { return {}; }
};

// A batch for the length of a scope (see PreferenceStore::BeginBatch); End() reports the commit,
// otherwise it happens, logged on failure, when the scope closes.
class PreferenceBatch {
public:
    explicit PreferenceBatch(PreferenceStore& store) : store_(&store) { store.BeginBatch(); }
    ~PreferenceBatch() {
        if (store_) (void)store_->EndBatch();
    }
    PreferenceBatch(const PreferenceBatch&) = delete;
    PreferenceBatch& operator=(const PreferenceBatch&) = delete;

    Result<void> End() {
        PreferenceStore* store = store_;
        store_ = nullptr;
        return store ? store->EndBatch() : Result<void>();
    }

private:
    PreferenceStore* store_;
};

} // namespace pg::prefs
