#pragma once
// The device's key-value preference store: integers, floats and texts under text keys. Each key
// holds one value of one kind; reading it as another kind reads as missing.
#include "engine/Result.h"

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
};

} // namespace pg::prefs
