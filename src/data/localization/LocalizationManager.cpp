/*
 * Keeps the one current table and answers text and date look-ups from it. Init replaces the
 * instance; the static Text and Date go through whichever is current and fall back to the key or
 * the given pattern while there is none. The search itself, with its fallbacks between locales,
 * happens in LockitInfo.
 */
#include "data/localization/LocalizationManager.h"

#include "data/localization/LabelText.h"

namespace pg {
namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement is not scanned again. `from`
    // must not be empty: it would match at every step and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

std::unique_ptr<LocalizationManager> LocalizationManager::instance_;

void LocalizationManager::Init(std::shared_ptr<LockitInfo> lockitInfo, std::string_view locale) {
    instance_ = std::make_unique<LocalizationManager>(std::move(lockitInfo), locale);
}

std::string LocalizationManager::Text(std::string_view key) {
    return instance_ ? instance_->GetString(key) : std::string(key);
}

std::string LocalizationManager::Date(std::string_view patternKey, std::string_view fallback, int year, int month, int day) {
    std::vector<std::string> months;
    // January lands at index 0, since FormatDate reads the name at month - 1.
    for (int m = 1; m <= 12; ++m) months.push_back(Text("month_name_" + std::to_string(m)));
    std::string pattern = instance_ ? instance_->GetString(patternKey, fallback) : std::string(fallback);
    return text::FormatDate(pattern, year, month, day, months);
}

// "ja-JP" becomes "jp-JP" and "zh-Hans" becomes "cn-Hans"; the match is case-sensitive, so an
// upper-case region is left alone.
std::string LocalizationManager::TableLocale(std::string_view deviceLocale) {
    std::string locale(deviceLocale);
    if (locale.starts_with("ja")) locale = ReplaceAll(std::move(locale), "ja", "jp");
    if (locale.starts_with("zh")) locale = ReplaceAll(std::move(locale), "zh", "cn");
    return locale;
}

LocalizationManager::LocalizationManager(std::shared_ptr<LockitInfo> lockitInfo, std::string_view locale)
    : lockitInfo_(lockitInfo ? std::move(lockitInfo) : std::make_shared<LockitInfo>()) {
    // Written into the shared table itself: it overwrites a CurrentLocale the table was loaded
    // with, and other holders of the table see the change.
    lockitInfo_->CurrentLocale = TableLocale(locale);
}

std::string LocalizationManager::GetString(std::string_view key) const { return (*lockitInfo_)[key]; }

std::string LocalizationManager::GetString(std::optional<std::string_view> key, std::string_view defaultValue) const {
    if (!key) return std::string(defaultValue);
    std::string text = GetString(*key);
    return text == *key ? std::string(defaultValue) : text;
}

} // namespace pg
