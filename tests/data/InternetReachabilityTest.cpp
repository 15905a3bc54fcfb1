// Reachability decided from the machine's network interfaces.
#include "platform/http/Reachability.h"

#include <gtest/gtest.h>

using namespace pg::http;

namespace {
// The last two bytes are fixed, so V4("eth0", 192, 168) stands for 192.168.1.2. The cases differ
// only in the leading bytes, which mark loopback and link-local ranges.
InterfaceAddress V4(const char* name, std::uint8_t a, std::uint8_t b, bool up = true, bool loopback = false) {
    return {name, up, loopback, {a, b, 1, 2}};
}
// Builds a 16-byte address from its ends: 0xfe, 0x80, 7 gives fe80::7 and 0, 0, 1 gives ::1. The
// loopback flag stays false, so the "lo" case with ::1 has to be ruled out without it.
InterfaceAddress V6(const char* name, std::uint8_t first, std::uint8_t second, std::uint8_t last) {
    std::vector<std::uint8_t> address(16, 0);
    address[0] = first;
    address[1] = second;
    address[15] = last;
    return {name, true, false, address};
}
} // namespace

TEST(InternetReachability, OnlyAnUpInterfaceWithARoutableAddressCounts) {
    struct Case { const char* what; std::vector<InterfaceAddress> interfaces; Reachability expected; };
    const Case cases[] = {
        {"no interfaces", {}, Reachability::NotReachable},
        {"loopback only", {V4("lo", 127, 0, true, true), V6("lo", 0, 0, 1)}, Reachability::NotReachable},
        {"a down interface", {V4("eth0", 192, 168, false)}, Reachability::NotReachable},
        {"link-local addresses only", {V4("eth0", 169, 254), V6("eth0", 0xfe, 0x80, 7)}, Reachability::NotReachable},
        {"ethernet with IPv4", {V4("lo", 127, 0, true, true), V4("eth0", 192, 168)}, Reachability::ViaLocalAreaNetwork},
        {"Wi-Fi with global IPv6", {V6("wlan0", 0x20, 0x01, 5)}, Reachability::ViaLocalAreaNetwork},
        {"modem only", {V4("wwan0", 10, 20)}, Reachability::ViaCarrierNetwork},
        {"modem and Wi-Fi", {V4("rmnet0", 10, 20), V4("wlan0", 10, 1)}, Reachability::ViaLocalAreaNetwork},
    };
    for (const Case& c : cases) EXPECT_EQ(ReachabilityOf(c.interfaces), c.expected) << c.what;
}

TEST(InternetReachability, ForcedOfflineWinsOverTheInterfaces) {
    SetForcedOffline(true);
    EXPECT_EQ(CurrentReachability(), Reachability::NotReachable);
    // The flag is process-wide, so it is cleared here for the tests that follow as well.
    SetForcedOffline(false);
    // The expected value is computed from this machine's own interfaces, so the test also holds on
    // a machine without a network.
    EXPECT_EQ(CurrentReachability(), ReachabilityOf(ListInterfaces()));
}
