/*
 * Sorts a socket address into a kind of local or special address, or into nothing when no listed
 * range holds it. The text form of the check parses the number into a sockaddr and hands it to the
 * other form, which passes IPv4 to kind4 and IPv6 to kind6. For IPv6 forms that carry an IPv4
 * address, kind6 hands that address back to kind4. Nothing here changes at run time, and the
 * returned views point at string literals, so they stay valid for the life of the program.
 */
#include "jobs/address_rule.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sonvera::jobs {

namespace {

constexpr std::string_view kUnspecified = "an unspecified address";
constexpr std::string_view kLoopback = "a loopback address";
constexpr std::string_view kPrivate = "a private network address";
constexpr std::string_view kShared = "a shared address of a carrier's network";
constexpr std::string_view kLinkLocal = "a link-local address";
constexpr std::string_view kUniqueLocal = "a unique-local address";
constexpr std::string_view kSiteLocal = "a site-local address";
constexpr std::string_view kMulticast = "a multicast address";
constexpr std::string_view kDocumentation = "a documentation address";
constexpr std::string_view kReserved = "a reserved address";

// The prefix is in host byte order with the bits past its length zero; a stray low bit would make
// the entry match nothing, since kind4 masks the address before comparing.
struct Range4 {
  std::uint32_t prefix;
  int bits;
  std::string_view kind;
};

// The special-purpose ranges that lead nowhere on the public internet.
constexpr std::array<Range4, 15> kRanges4 = {{
    {0x00000000, 8, kUnspecified},     // 0.0.0.0/8, "this network"
    {0x0A000000, 8, kPrivate},         // 10.0.0.0/8
    {0x64400000, 10, kShared},         // 100.64.0.0/10
    {0x7F000000, 8, kLoopback},        // 127.0.0.0/8
    {0xA9FE0000, 16, kLinkLocal},      // 169.254.0.0/16, cloud metadata among them
    {0xAC100000, 12, kPrivate},        // 172.16.0.0/12
    {0xC0000000, 24, kReserved},       // 192.0.0.0/24, protocol assignments
    {0xC0000200, 24, kDocumentation},  // 192.0.2.0/24
    {0xC0586300, 24, kReserved},       // 192.88.99.0/24, old 6to4 relays
    {0xC0A80000, 16, kPrivate},        // 192.168.0.0/16
    {0xC6120000, 15, kReserved},       // 198.18.0.0/15, benchmarking
    {0xC6336400, 24, kDocumentation},  // 198.51.100.0/24
    {0xCB007100, 24, kDocumentation},  // 203.0.113.0/24
    {0xE0000000, 4, kMulticast},       // 224.0.0.0/4
    {0xF0000000, 4, kReserved},        // 240.0.0.0/4, broadcast included
}};

std::optional<std::string_view> kind4(std::uint32_t a) {
  for (const auto& r : kRanges4) {
    // Shifting a 32-bit value by 32 is undefined, so a length of 0 gets its mask separately.
    const std::uint32_t mask = r.bits == 0 ? 0 : ~std::uint32_t{0} << (32 - r.bits);
    if ((a & mask) == r.prefix) return r.kind;
  }
  return std::nullopt;
}

// Reads network order into a host value, as ntohl would. The bytes are widened first: 0x80 or more
// shifted by 24 would overflow a signed int.
std::uint32_t v4_at(const std::uint8_t* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         b[3];
}

// Compares whole bytes first, then the leading bits of the last one: {0xFC} with 7 bits uses mask
// 0xFE, so 0xFD matches and 0xFE does not. The list must cover all the bits asked for, because a
// shorter one ends the loop early and counts as a match.
bool starts_with(const std::uint8_t* a, std::initializer_list<std::uint8_t> prefix, int bits) {
  int i = 0;
  for (std::uint8_t p : prefix) {
    const int left = bits - 8 * i;
    if (left <= 0) break;
    const std::uint8_t mask = left >= 8 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - left));
    if ((a[i] & mask) != (p & mask)) return false;
    ++i;
  }
  return true;
}

std::optional<std::string_view> kind6(const std::uint8_t* a) {
  static constexpr std::uint8_t kZero[16] = {};
  // These two tests come before the IPv4-compatible one below, which also matches :: and ::1 and
  // would call both reserved.
  if (std::memcmp(a, kZero, 16) == 0) return kUnspecified;
  if (std::memcmp(a, kZero, 15) == 0 && a[15] == 1) return kLoopback;
  // IPv4 carried inside: mapped (::ffff:a.b.c.d), translated
  // (::ffff:0:a.b.c.d), the NAT64 well-known prefix, 6to4 (2002:aabb:ccdd::).
  if (std::memcmp(a, kZero, 10) == 0 && a[10] == 0xFF && a[11] == 0xFF) return kind4(v4_at(a + 12));
  if (std::memcmp(a, kZero, 8) == 0 && a[8] == 0xFF && a[9] == 0xFF && a[10] == 0 && a[11] == 0)
    return kind4(v4_at(a + 12));
  if (starts_with(a, {0x00, 0x64, 0xFF, 0x9B}, 32) && std::memcmp(a + 4, kZero, 8) == 0)
    return kind4(v4_at(a + 12));
  if (starts_with(a, {0x20, 0x02}, 16)) return kind4(v4_at(a + 2));
  if (std::memcmp(a, kZero, 12) == 0) return kReserved;  // IPv4-compatible, long retired
  if (starts_with(a, {0x00, 0x64, 0xFF, 0x9B, 0x00, 0x01}, 48)) return kReserved;  // local NAT64
  if (starts_with(a, {0x01, 0x00, 0, 0, 0, 0, 0, 0}, 64)) return kReserved;        // discard
  if (starts_with(a, {0x20, 0x01, 0x00, 0x00}, 32)) return kReserved;              // Teredo
  if (starts_with(a, {0x20, 0x01, 0x00, 0x02, 0x00, 0x00}, 48)) return kReserved;  // benchmarking
  if (starts_with(a, {0x20, 0x01, 0x0D, 0xB8}, 32)) return kDocumentation;
  if (starts_with(a, {0x3F, 0xFF, 0x00}, 20)) return kDocumentation;
  if (starts_with(a, {0xFC}, 7)) return kUniqueLocal;
  if (starts_with(a, {0xFE, 0x80}, 10)) return kLinkLocal;
  if (starts_with(a, {0xFE, 0xC0}, 10)) return kSiteLocal;
  if (starts_with(a, {0xFF}, 8)) return kMulticast;
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> local_address_kind(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    return kind4(ntohl(in->sin_addr.s_addr));
  }
  if (address->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    return kind6(in6->sin6_addr.s6_addr);
  }
  // An unknown family gets a kind too, so a caller that refuses on any kind refuses it.
  return kReserved;  // no address of the internet at all
}

std::optional<std::string_view> local_address_kind(std::string_view numeric) {
  // inet_pton needs a terminated string, which a view does not promise.
  const std::string text(numeric);
  sockaddr_in in{};
  sockaddr_in6 in6{};
  if (inet_pton(AF_INET, text.c_str(), &in.sin_addr) == 1) {
    in.sin_family = AF_INET;
    return local_address_kind(reinterpret_cast<const sockaddr*>(&in));
  }
  if (inet_pton(AF_INET6, text.c_str(), &in6.sin6_addr) == 1) {
    in6.sin6_family = AF_INET6;
    return local_address_kind(reinterpret_cast<const sockaddr*>(&in6));
  }
  throw std::invalid_argument("not a numeric address: " + text);
}

}  // namespace sonvera::jobs
