#pragma once
// Turning names into paths under a folder we own. Names built from outside input (a picture key,
// a page identifier from the server) must never reach outside that folder: a relative name is
// accepted only when every "/"-separated part is a plain file name (files::IsSafeFileName), so no
// absolute path, "..", backslash or control character ever becomes part of a path. A refused
// name is logged and touches nothing.
#include "base/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pg::storage {

// folder / relative, or an error (also logged) when relative is not a safe relative name.
Result<std::filesystem::path> ResolveUnder(const std::filesystem::path& folder, std::string_view relative);

// True when ResolveUnder would accept the name; logs nothing.
bool IsSafeRelativeName(std::string_view relative);

// The format with its "{0}" replaced by the key ("Images/{0}.png" → "Images/1643.png"); none,
// with a log line, when the key is not a safe file name.
std::optional<std::string> FormatKeyFileName(std::string_view format, std::string_view key);

// True for the temporary files an atomic write leaves behind when the program dies mid-write
// ("name.tmp" followed by 16 hex digits); listings skip them.
bool IsLeftoverTempFile(std::string_view name);

} // namespace pg::storage
