/*
 * Works out the player's locale as a tag such as "de-AT", from an override if one is set and
 * otherwise from the POSIX environment variables. DeviceLocale reads the override first, then
 * LocaleFromEnvironment, which passes each candidate through LocaleFromPosixName. The override is
 * the one piece of state kept here, and it is stored only after the stricter LocaleFromTag has
 * normalised it.
 */
#include "data/localization/DeviceLocale.h"

#include <algorithm>
#include <cstdlib>

namespace pg {
namespace {

// An empty string means that no override is set.
std::string& Override() {
    static std::string locale;
    return locale;
}

bool IsLocaleChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

std::optional<std::string> LocaleFromPosixName(std::string_view name) {
    // Drops codeset and modifier: "de_AT.UTF-8@euro" becomes "de_AT", and "de-AT" below. With
    // neither mark present, npos is capped to the whole name.
    name = name.substr(0, std::min(name.find_first_of(".@"), name.size()));
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
    if (!std::all_of(name.begin(), name.end(), IsLocaleChar)) return std::nullopt;
    std::string locale(name);
    std::replace(locale.begin(), locale.end(), '_', '-');
    return locale;
}

std::string LocaleFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    // The messages locale: the first of LC_ALL, LC_MESSAGES, LANG that is set.
    std::optional<std::string> locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(variable);
        // A variable set to nothing counts as unset, so the next one is tried.
        if (!value || !*value) continue;
        locale = LocaleFromPosixName(value);
        if (!locale) return "en"; // C, POSIX or unreadable: no language, and LANGUAGE is not read either
        break;
    }
    if (!locale) return "en";
    // As gettext does: LANGUAGE, a list of languages in order of preference ("de_AT:de:en"), comes
    // first once a locale other than C is set; its first readable entry is the language.
    if (const char* list = getenv("LANGUAGE"); list && *list) {
        std::string_view rest(list);
        while (!rest.empty()) {
            std::string_view entry = rest.substr(0, rest.find(':'));
            // Removes the entry with its colon; the last entry has none, hence the cap. In "C:de"
            // the C entry is refused and "de" is returned.
            rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
            if (auto preferred = LocaleFromPosixName(entry)) return *preferred;
        }
    }
    return *locale;
}

std::string DeviceLocale() {
    if (!Override().empty()) return Override();
    return LocaleFromEnvironment([](const char* name) { return std::getenv(name); });
}

std::optional<std::string> LocaleFromTag(std::string_view tag) {
    auto letters = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    };
    auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::size_t cut = tag.find_first_of("-_");
    std::string_view language = tag.substr(0, cut);
    // Without the npos test, npos + 1 would wrap to 0 and the language would be taken as the
    // region too.
    std::string_view region = cut == std::string_view::npos ? std::string_view() : tag.substr(cut + 1);
    if (language.size() < 2 || language.size() > 3 || !letters(language)) return std::nullopt;
    // Once there is a separator the region must be valid: "es_419" gives "es-419", but "en-" and
    // "zh-Hans-CN" are refused.
    if (cut != std::string_view::npos &&
        !((region.size() == 2 && letters(region)) || (region.size() == 3 && digits(region))))
        return std::nullopt;
    std::string locale;
    for (char c : language) locale += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (!region.empty()) {
        locale += '-';
        for (char c : region) locale += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return locale;
}

bool SetDeviceLocaleOverride(std::string_view locale) {
    std::optional<std::string> parsed = LocaleFromTag(locale);
    // A malformed tag also clears an earlier override, and returns false; an empty one clears it
    // and returns true.
    Override() = parsed.value_or("");
    return parsed.has_value() || locale.empty();
}

} // namespace pg
