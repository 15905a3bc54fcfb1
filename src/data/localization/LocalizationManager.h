#pragma once
// The current localisation: the table chosen at start-up with the locale the device asked for.
// Start-up calls Init with every table the content loader hands over (the best local one, then a
// newer one from the server); each call replaces the manager. Main thread only.
#include "data/localization/LockitInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

class LocalizationManager {
public:
    // Creates the manager for a table (null reads as an empty table) and the device locale, and
    // makes it the current instance.
    static void Init(std::shared_ptr<LockitInfo> lockitInfo, std::string_view locale);
    // The current manager; null until the first table has been given.
    static LocalizationManager* Instance() { return instance_.get(); }
    // Drops the instance (tests, tools).
    static void DestroyInstance() { instance_.reset(); }
    // The current manager's text for a key, or the key itself while there is no manager yet.
    static std::string Text(std::string_view key);
    // A calendar day through the table's date pattern under `patternKey` (text::FormatDate) with
    // its month names; `fallback` is the pattern when the table has none under that key.
    static std::string Date(std::string_view patternKey, std::string_view fallback, int year, int month, int day);

    // The table's look-up under the current locale; the key itself when no locale has it.
    std::string GetString(std::string_view key) const;
    // As GetString, but `defaultValue` when the key is none or nothing was found for it (which
    // includes a translation that equals the key).
    std::string GetString(std::optional<std::string_view> key, std::string_view defaultValue) const;

    const std::string& CurrentLocale() const { return lockitInfo_->CurrentLocale; }
    const LockitInfo& Table() const { return *lockitInfo_; }

    // "ja…" becomes "jp…" and then "zh…" becomes "cn…", every occurrence, as the tables name them.
    static std::string TableLocale(std::string_view deviceLocale);

    LocalizationManager(std::shared_ptr<LockitInfo> lockitInfo, std::string_view locale);

private:
    static std::unique_ptr<LocalizationManager> instance_;

    std::shared_ptr<LockitInfo> lockitInfo_;
};

} // namespace pg
