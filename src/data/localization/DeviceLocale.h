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
// A language tag of the shape language[-region]: a language of 2 or 3 letters, then optionally "-"
// or "_" and a region of 2 letters or 3 digits ("de", "de-DE", "de_de", "es-419"), as
// "de-DE" (language lower case, region upper case). None for anything else.
std::optional<std::string> LocaleFromTag(std::string_view tag);

// Set by the program's `--locale` option (a tag LocaleFromTag accepts); an empty text clears it.
// False (and no override) for anything else. A well-formed tag the table has no texts for shows
// English, as the device's locale would.
bool SetDeviceLocaleOverride(std::string_view locale);

} // namespace pg
