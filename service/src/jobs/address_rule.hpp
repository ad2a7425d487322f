// Which network addresses the service may fetch web pages from for its
// users: the public internet only. In a shared deployment any user could
// otherwise make the service read what only it can reach — its own machine,
// the private network it sits in, a cloud's metadata service.
#pragma once

#include <sys/socket.h>

#include <optional>
#include <string_view>

namespace sonvera::jobs {

// Nothing for an address of the public internet; otherwise what kind of
// address it is, for the person told why ("a loopback address", "a private
// network address", …). IPv4 addresses inside IPv6 ones (mapped, NAT64,
// 6to4) are judged by the IPv4 address they carry.
std::optional<std::string_view> local_address_kind(const sockaddr* address);

// The same for an address written in numbers ("10.0.0.1", "::1"); throws
// std::invalid_argument for text that is no such address.
std::optional<std::string_view> local_address_kind(std::string_view numeric);

}  // namespace sonvera::jobs
