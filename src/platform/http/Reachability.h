#pragma once
// Whether the machine has a network connection, judged from its network interfaces: an interface
// that is up and has an address usable beyond the machine itself (not loopback, not link-local).
// Modem interfaces (wwan, rmnet, ccmni, ppp) count as a carrier network, the rest as a local-area
// network. This says nothing about whether a given server answers; requests find that out.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pg::http {

enum class Reachability { NotReachable, ViaCarrierNetwork, ViaLocalAreaNetwork };

struct InterfaceAddress {
    std::string Name;
    bool Up = false;
    bool Loopback = false;
    // 4 bytes for IPv4, 16 for IPv6, empty for other families.
    std::vector<std::uint8_t> Address;
};

// The decision on a given list of interfaces (the best reachability among them).
Reachability ReachabilityOf(std::span<const InterfaceAddress> interfaces);

// The machine's interfaces now (getifaddrs); empty when they cannot be listed.
std::vector<InterfaceAddress> ListInterfaces();

// ReachabilityOf(ListInterfaces()), or NotReachable while forced offline.
Reachability CurrentReachability();

// Forces NotReachable (the --offline flag, and tests). Safe from any thread.
void SetForcedOffline(bool offline);
bool ForcedOffline();

} // namespace pg::http
