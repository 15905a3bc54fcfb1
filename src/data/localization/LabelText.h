#pragma once
// Text helpers of the translated labels: upper case for the languages the game ships, and dates
// through a language's date pattern.
#include <span>
#include <string>
#include <string_view>

namespace pg::text {

// Upper case of UTF-8 text for Latin (with the Latin-1 and Extended-A letters), Greek and
// Cyrillic; "ß" becomes "SS". Other characters and bytes that are not UTF-8 are kept as they are.
std::string ToUpper(std::string_view text);

// A calendar day through a date pattern in the letters ICU uses: "d" the day, "dd" with two
// digits; "M"/"MM" the month's number, "MMM" and longer its name (monthNames, January first);
// "y" or "yyyy" the year, "yy" its last two digits. Text between single quotes is taken as it is
// ("''" is one quote); other characters are kept.
std::string FormatDate(std::string_view pattern, int year, int month, int day, std::span<const std::string> monthNames);

} // namespace pg::text
