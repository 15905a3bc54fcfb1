#pragma once
// Text helpers of the translated labels: upper case for the languages the game ships.
#include <string>
#include <string_view>

namespace pg::text {

// Upper case of UTF-8 text for Latin (with the Latin-1 and Extended-A letters), Greek and
// Cyrillic; "ß" becomes "SS". Other characters and bytes that are not UTF-8 are kept as they are.
std::string ToUpper(std::string_view text);

} // namespace pg::text
