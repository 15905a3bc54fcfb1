/*
 * Translates typed values into the text, int and float entries of a PreferenceStore and back. Each
 * call goes straight to the store, and bools, lists and dates travel as text. Setters discard the
 * store's result, so a caller is not told about a failed write.
 */
#include "platform/prefs/PreferenceAccess.h"

namespace pg::prefs {

std::string PreferenceAccess::GetString(std::string_view key) const { return store_.GetText(key).value_or(""); }
void PreferenceAccess::SetString(std::string_view key, std::string_view value) { (void)store_.SetText(key, value); }

bool PreferenceAccess::GetBool(std::string_view key, std::string_view defaultValue) const {
    auto text = store_.GetText(key);
    // The default is used only when the key is missing and is itself compared with "1"; stored
    // text such as "true" reads as false.
    return (text ? std::string_view(*text) : defaultValue) == "1";
}
void PreferenceAccess::SetBool(std::string_view key, bool value) { (void)store_.SetText(key, value ? "1" : "0"); }

// A missing key and a stored 0 look the same; Exists tells them apart.
std::int32_t PreferenceAccess::GetInt(std::string_view key) const { return store_.GetInt(key).value_or(0); }
void PreferenceAccess::SetInt(std::string_view key, std::int32_t value) { (void)store_.SetInt(key, value); }

float PreferenceAccess::GetFloat(std::string_view key) const { return store_.GetFloat(key).value_or(0.0f); }
void PreferenceAccess::SetFloat(std::string_view key, float value) { (void)store_.SetFloat(key, value); }

std::vector<std::string> PreferenceAccess::GetStringList(std::string_view key) const {
    std::vector<std::string> items;
    std::string text = GetString(key);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Empty pieces are skipped, so "a\n\nb" gives a and b; a last item without a newline still
        // counts.
        if (end > start) items.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return items;
}

void PreferenceAccess::SetStringList(std::string_view key, const std::vector<std::string>& items) {
    std::string text;
    // An item must not contain a newline, since GetStringList would split it there; empty items do
    // not come back.
    for (const auto& item : items) {
        text += item;
        text += '\n';
    }
    SetString(key, text);
}

DateTime PreferenceAccess::GetDateTime(std::string_view key) const {
    auto text = store_.GetText(key);
    if (!text) return DateTime::MinValue();
    // Missing and unparsable dates both give MinValue, so a caller cannot tell them apart from the
    // result.
    return DateTime::ParseInvariant(*text).value_or(DateTime::MinValue());
}

void PreferenceAccess::SetDateTime(std::string_view key, const DateTime& date) {
    SetString(key, date.ToInvariantText());
}

std::vector<bool> PreferenceAccess::GetBoolList(std::string_view key) const {
    std::vector<bool> items;
    // Any character but '0' reads as true, unlike GetBool, which accepts only "1".
    for (char c : GetString(key)) items.push_back(c != '0');
    return items;
}

void PreferenceAccess::SetBoolList(std::string_view key, const std::vector<bool>& items) {
    std::string text;
    for (bool b : items) text += b ? '1' : '0';
    SetString(key, text);
}

void PreferenceAccess::Clear() { (void)store_.DeleteAll(); }

} // namespace pg::prefs
