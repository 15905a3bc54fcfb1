/*
 * Judges the connection by listing the machine's interface addresses, dropping those that cannot
 * lead off the machine, and ranking what remains. ListInterfaces gathers the system's data and
 * ReachabilityOf decides from a plain list, so the decision can be run on made-up interfaces.
 * CurrentReachability joins the two afresh on each call, unless the atomic offline switch answers
 * first.
 */
#include "platform/http/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <algorithm>
#include <string_view>

namespace pg::http {
namespace {

std::atomic<bool> g_forcedOffline{false};

// Bytes are in network order, so a[0] is the first number of a dotted IPv4 address. Any size other
// than 4 or 16 is unusable.
bool UsableAddress(const std::vector<std::uint8_t>& a) {
    if (a.size() == 4) {
        if (a[0] == 127 || a[0] == 0) return false;     // loopback, "this network"
        if (a[0] == 169 && a[1] == 254) return false;    // link-local
        return true;
    }
    if (a.size() == 16) {
        bool zeroPrefix = std::all_of(a.begin(), a.begin() + 15, [](std::uint8_t b) { return b == 0; });
        if (zeroPrefix && (a[15] == 0 || a[15] == 1)) return false; // unspecified, loopback
        // The mask keeps the top two bits, as the prefix is 10 bits long: fe9a matches (0x9a &
        // 0xc0 is 0x80), fec0 does not.
        if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) return false;    // link-local fe80::/10
        return true;
    }
    return false;
}

bool IsModem(std::string_view name) {
    for (std::string_view prefix : {"wwan", "rmnet", "ccmni", "ppp"}) {
        if (name.starts_with(prefix)) return true;
    }
    return false;
}

} // namespace

Reachability ReachabilityOf(std::span<const InterfaceAddress> interfaces) {
    Reachability best = Reachability::NotReachable;
    for (const InterfaceAddress& i : interfaces) {
        if (!i.Up || i.Loopback || !UsableAddress(i.Address)) continue;
        // Nothing ranks above a local network, so the first one ends the search; a modem is only
        // remembered, in case a local network follows.
        if (!IsModem(i.Name)) return Reachability::ViaLocalAreaNetwork;
        best = Reachability::ViaCarrierNetwork;
    }
    return best;
}

std::vector<InterfaceAddress> ListInterfaces() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // getifaddrs reports an interface without an address as a null pointer. One with several
        // addresses appears once for each.
        if (!i->ifa_addr) continue;
        InterfaceAddress entry;
        entry.Name = i->ifa_name ? i->ifa_name : "";
        entry.Up = (i->ifa_flags & IFF_UP) != 0;
        entry.Loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        if (i->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&in->sin_addr);
            entry.Address.assign(bytes, bytes + 4);
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&in6->sin6_addr);
            entry.Address.assign(bytes, bytes + 16);
        } else {
            continue;
        }
        out.push_back(std::move(entry));
    }
    freeifaddrs(list);
    return out;
}

Reachability CurrentReachability() {
    if (ForcedOffline()) return Reachability::NotReachable;
    std::vector<InterfaceAddress> interfaces = ListInterfaces();
    return ReachabilityOf(interfaces);
}

void SetForcedOffline(bool offline) { g_forcedOffline.store(offline); }
bool ForcedOffline() { return g_forcedOffline.load(); }

} // namespace pg::http
