/*
 * Upper-cases UTF-8 text and writes calendar days through a pattern, keeping no state between
 * calls. ToUpper walks the text one code point at a time: Decode reads it, Upper maps it and
 * Encode appends it, while a byte that Decode rejects is copied through. FormatDate walks its
 * pattern in runs of equal characters and copies whatever is not a date letter byte for byte, so
 * multi-byte literals come out whole.
 */
#include "data/localization/LabelText.h"

#include <cstdint>

namespace pg::text {
namespace {

// One code point from UTF-8 at `at`; 0 length for a byte that starts no valid sequence.
struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

// The high bits of the lead byte give the length, and 0x7F >> length masks them off. "é" is C3 A9:
// length 2, 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9. `at` must lie inside the text, as the
// lead byte is read unchecked.
Decoded Decode(std::string_view s, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Rejects a sequence cut off by the end of the text before the loop reads its missing bytes.
    if (length == 0 || at + length > s.size()) return {};
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {};
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    return {code, length};
}

void Encode(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

char32_t Upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    // 0xF7 is the division sign; subtracting 0x20 would turn it into the multiplication sign 0xD7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return U'I';
    if (c == 0x17F) return U'S';
    // Latin Extended-A: pairs, upper case first, except the runs where lower case comes second
    // from an odd code point.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t(1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    // Has to come before the Greek range below, where 0x3C2 - 0x20 would give 0x3A2, which is no
    // letter.
    if (c == 0x3C2) return 0x3A3; // final sigma
    if (c == 0x3AC) return 0x386; // accented vowels
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

} // namespace

std::string ToUpper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        Decoded d = Decode(text, at);
        if (d.length == 0) {
            out += text[at++];
            continue;
        }
        // Handled here because Upper returns exactly one code point and "ß" needs two letters.
        if (d.code == 0xDF) out += "SS";
        else Encode(out, Upper(d.code));
        at += d.length;
    }
    return out;
}

// Each run of one letter is a field and its length is the width: 5 March 2024 through "dd.MM.yy"
// gives "05.03.24", and through "d.M.y" gives "5.3.2024".
std::string FormatDate(std::string_view pattern, int year, int month, int day, std::span<const std::string> monthNames) {
    // Pads with zeros but never shortens, so a year of four digits stays whole under a single "y".
    auto padded = [](int value, std::size_t width) {
        std::string digits = std::to_string(value);
        return digits.size() < width ? std::string(width - digits.size(), '0') + digits : digits;
    };
    std::string out;
    for (std::size_t at = 0; at < pattern.size();) {
        char c = pattern[at];
        if (c == '\'') {
            if (at + 1 < pattern.size() && pattern[at + 1] == '\'') {
                out += '\'';
                at += 2;
                continue;
            }
            // A quoted run; "''" inside it is one quote, and an unclosed one runs to the end.
            for (++at; at < pattern.size(); ++at) {
                if (pattern[at] != '\'') out += pattern[at];
                else if (at + 1 < pattern.size() && pattern[at + 1] == '\'') out += pattern[++at];
                else break;
            }
            // Steps over the closing quote. After an unclosed run this leaves `at` one past the
            // size, which the `<` of the outer loop still ends on.
            ++at;
            continue;
        }
        std::size_t run = 1;
        while (at + run < pattern.size() && pattern[at + run] == c) ++run;
        // Three or more "M" take the name, but a month outside 1 to monthNames.size() is written
        // as its number instead of indexing past the list.
        if (c == 'd') out += padded(day, run);
        else if (c == 'M' && run >= 3)
            out += month >= 1 && std::size_t(month) <= monthNames.size() ? monthNames[std::size_t(month - 1)] : std::to_string(month);
        else if (c == 'M') out += padded(month, run);
        else if (c == 'y') out += run == 2 ? padded(year % 100, 2) : padded(year, run);
        else out.append(pattern.substr(at, run));
        at += run;
    }
    return out;
}

} // namespace pg::text
