#pragma once
// Direct reads and writes of preference keys, without caching, with their own text encodings:
//   bools        text "1" / "0"
//   text lists   every item followed by "\n"
//   dates        text "MM/dd/yyyy HH:mm:ss"
//   bool lists   one character per item, "1" or "0"
#include "base/DateTime.h"
#include "platform/prefs/PreferenceStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace pg::prefs {

class PreferenceAccess {
public:
    explicit PreferenceAccess(PreferenceStore& store) : store_(store) {}

    bool Exists(std::string_view key) const { return store_.HasKey(key); }

    std::string GetString(std::string_view key) const;                           // "" when missing
    void SetString(std::string_view key, std::string_view value);
    bool GetBool(std::string_view key, std::string_view defaultValue = "0") const; // true only for "1"
    void SetBool(std::string_view key, bool value);
    std::int32_t GetInt(std::string_view key) const;                              // 0 when missing
    void SetInt(std::string_view key, std::int32_t value);
    float GetFloat(std::string_view key) const;                                   // 0 when missing
    void SetFloat(std::string_view key, float value);
    std::vector<std::string> GetStringList(std::string_view key) const;
    void SetStringList(std::string_view key, const std::vector<std::string>& items);
    DateTime GetDateTime(std::string_view key) const;                             // MinValue when missing or bad
    void SetDateTime(std::string_view key, const DateTime& date);
    std::vector<bool> GetBoolList(std::string_view key) const;
    void SetBoolList(std::string_view key, const std::vector<bool>& items);
    void Clear();

private:
    PreferenceStore& store_;
};

} // namespace pg::prefs
