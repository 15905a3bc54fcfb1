#pragma once
// The device locale on the desktop: the locale the environment asks for messages in (LC_ALL, else
// LC_MESSAGES, else LANG), as a language with an optional region joined by "-"
// ("de_DE.UTF-8" → "de-DE"), unless the program was told another one (`--locale`).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pg {

// A POSIX locale name as a locale text: codeset and modifier dropped, "_" made "-". None for the
// "C" and "POSIX" locales, empty text and anything that is not letters, digits, "-" or "_".
std::optional<std::string> LocaleFromPosixName(std::string_view name);

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides; "en" when it names
// no language or none is set. `getenv` reads one variable (null when unset).
std::string LocaleFromEnvironment(const std::function<const char*(const char*)>& getenv);

// The override when one is set, else the environment's locale.
std::string DeviceLocale();
// Set by the program's `--locale` option ("de-DE", "de_DE.UTF-8" and "de" all serve); an empty
// text clears it. False (and no override) for a text that is no locale.
bool SetDeviceLocaleOverride(std::string_view locale);

} // namespace pg
