/*
 * Converts the game's reminders into the platform's form and passes them on. Single sends and
 * batches both go through ToScheduled, so they get the same icon, channel and text treatment. On
 * old systems that step decodes the title and message one UTF-8 code point at a time and copies
 * only those that are not emoji.
 */
#include "services/notifications/PushManager.h"

#include <algorithm>

namespace pg {
namespace {

// Decodes one UTF-8 code point at `i` (advancing it); invalid bytes come back as themselves.
char32_t Next(std::string_view s, std::size_t& i, std::size_t& length) {
    // Plain char may be signed, so without the cast bytes above 0x7F could turn negative and fail
    // the tests below.
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of bytes that follow: 0xE2 shifted right by 4 is
    // 0xE, so two follow. A continuation byte in lead position gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    // The last byte of the sequence must lie inside the text. A lead byte at index 8 of 10 that
    // needs two more would reach index 10, so it is treated as invalid.
    if (extra < 0 || i + std::size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        length = 1;
        return b;
    }
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) {
        auto cb = static_cast<unsigned char>(s[i + std::size_t(k)]);
        if ((cb >> 6) != 0x2) {
            length = 1;
            return b;
        }
        // Each continuation byte adds six bits: E2 98 80 starts as 0x2, becomes 0x98 and then
        // 0x2600, which IsEmoji accepts.
        c = (c << 6) | (cb & 0x3F);
    }
    length = std::size_t(extra) + 1;
    return c;
}

// Joiners, selectors and the keycap mark count too, so no invisible remains stay behind. The digit
// of a keycap sequence is ordinary text and is kept.
bool IsEmoji(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) ||  // pictographs, emoticons, transport, flags' letters, skin tones
           (c >= 0x2600 && c <= 0x27BF) ||    // miscellaneous symbols and dingbats
           (c >= 0x2B00 && c <= 0x2BFF) ||    // arrows and stars used as emoji
           (c >= 0x2300 && c <= 0x23FF) ||    // watch, hourglass, keyboard
           c == 0x200D ||                     // zero-width joiner (family, gender sequences)
           (c >= 0xFE00 && c <= 0xFE0F) ||    // variation selectors
           c == 0x20E3 ||                     // keycap
           (c >= 0xE0020 && c <= 0xE007F) ||  // tag sequences (subdivision flags)
           c == 0x00A9 || c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 ||
           (c >= 0x2194 && c <= 0x21AA) || c == 0x24C2 || (c >= 0x25AA && c <= 0x25FE) || c == 0x3030 ||
           c == 0x303D || c == 0x3297 || c == 0x3299;
}

} // namespace

std::optional<std::int64_t> Notification::RepeatSeconds() const {
    if (!RepeatIntervalType) return std::nullopt;
    // Indexed by the value of EnumTimeType, so both must keep the same order. An interval of 3
    // with Hours gives 10800.
    static constexpr std::int64_t unit[] = {1, 60, 3600, 86400};
    return std::int64_t(RepeatInterval) * unit[int(*RepeatIntervalType)];
}

std::string PushManager::RemoveEmoji(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        char32_t c = Next(text, i, length);
        if (!IsEmoji(c)) out.append(text.substr(i, length));
        // Next leaves i unchanged and reports the size in length, which is at least 1, so this
        // step is what makes the loop end.
        i += length;
    }
    // A removed emoji often leaves a double, leading or trailing space.
    std::string squeezed;
    // A space is kept only after a character that is not a space, which also collapses double
    // spaces the text had from the start.
    for (char ch : out)
        if (!(ch == ' ' && (squeezed.empty() || squeezed.back() == ' '))) squeezed.push_back(ch);
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    return squeezed;
}

void PushManager::RegisterChannel() {
    platform_.RegisterChannel({ChannelId, "Local Notify Channel", "Local notifications", 3, false, false, false, false});
}

void PushManager::SendNotification(const Notification& n) { platform_.Schedule(ToScheduled(n)); }

notifications::Scheduled PushManager::ToScheduled(const Notification& n) const {
    notifications::Scheduled s;
    s.Id = n.Id;
    bool oldSystem = platform_.SystemVersion() <= 22;
    s.Title = oldSystem ? RemoveEmoji(n.Title) : n.Title;
    s.Message = oldSystem ? RemoveEmoji(n.Message) : n.Message;
    s.FireTime = n.TargetTime;
    s.RepeatSeconds = n.RepeatSeconds();
    s.SmallIcon = SmallIcon;
    // The kind travels as its decimal number, so daily is sent as 1.
    s.IntentData = std::to_string(int(n.Callbacktype));
    s.ChannelId = ChannelId;
    return s;
}

void PushManager::Schedule(std::vector<Notification> list, DateTime localNow) {
    // The stable sort keeps reminders with equal times in the caller's order.
    std::stable_sort(list.begin(), list.end(),
                     [](const Notification& a, const Notification& b) { return a.TargetTime.Ticks < b.TargetTime.Ticks; });
    std::vector<notifications::Scheduled> due;
    for (const Notification& n : list)
        if (n.TargetTime.Ticks >= localNow.Ticks) due.push_back(ToScheduled(n));
    platform_.ScheduleAll(std::move(due));
}

} // namespace pg
