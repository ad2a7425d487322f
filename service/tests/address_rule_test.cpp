// Which addresses the service fetches web pages from: the public internet,
// in IPv4 and IPv6, and nothing local however it is written.
#include "jobs/address_rule.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sonvera::jobs {
namespace {

TEST(AddressRule, OnlyThePublicInternetIsFetched) {
  struct Row {
    const char* address;
    const char* kind;  // nullptr: public
  };
  const Row rows[] = {
      {"93.184.215.14", nullptr},
      {"8.8.8.8", nullptr},
      {"1.1.1.1", nullptr},
      {"172.32.0.1", nullptr},   // just past 172.16.0.0/12
      {"100.128.0.1", nullptr},  // just past 100.64.0.0/10
      {"192.169.0.1", nullptr},
      {"223.255.255.255", nullptr},
      {"0.0.0.0", "an unspecified address"},
      {"0.1.2.3", "an unspecified address"},
      {"127.0.0.1", "a loopback address"},
      {"127.255.255.254", "a loopback address"},
      {"10.0.0.1", "a private network address"},
      {"172.16.0.1", "a private network address"},
      {"172.31.255.255", "a private network address"},
      {"192.168.1.1", "a private network address"},
      {"100.64.0.1", "a shared address of a carrier's network"},
      {"100.127.255.255", "a shared address of a carrier's network"},
      {"169.254.169.254", "a link-local address"},
      {"192.0.0.8", "a reserved address"},
      {"192.0.2.1", "a documentation address"},
      {"198.51.100.7", "a documentation address"},
      {"203.0.113.9", "a documentation address"},
      {"198.18.0.1", "a reserved address"},
      {"224.0.0.251", "a multicast address"},
      {"239.255.255.250", "a multicast address"},
      {"240.0.0.1", "a reserved address"},
      {"255.255.255.255", "a reserved address"},
      {"2606:2800:220:1:248:1893:25c8:1946", nullptr},
      {"2001:4860:4860::8888", nullptr},
      {"::", "an unspecified address"},
      {"::1", "a loopback address"},
      {"::ffff:127.0.0.1", "a loopback address"},
      {"::ffff:10.1.2.3", "a private network address"},
      {"::ffff:169.254.169.254", "a link-local address"},
      {"::ffff:8.8.8.8", nullptr},
      {"::ffff:0:192.168.0.1", "a private network address"},
      {"64:ff9b::7f00:1", "a loopback address"},
      {"64:ff9b::808:808", nullptr},
      {"64:ff9b:1::1", "a reserved address"},
      {"2002:c0a8:0101::1", "a private network address"},  // 6to4 of 192.168.1.1
      {"2002:0808:0808::1", nullptr},
      {"::127.0.0.1", "a reserved address"},
      {"100::1", "a reserved address"},
      {"2001::1", "a reserved address"},
      {"2001:db8::1", "a documentation address"},
      {"3fff::1", "a documentation address"},
      {"fc00::1", "a unique-local address"},
      {"fd12:3456:789a::1", "a unique-local address"},
      {"fe80::1", "a link-local address"},
      {"febf::1", "a link-local address"},
      {"fec0::1", "a site-local address"},
      {"ff02::1", "a multicast address"},
  };
  for (const auto& r : rows) {
    const auto kind = local_address_kind(r.address);
    // A null kind means the result must be empty; the message then shows the kind that was wrongly
    // found.
    if (r.kind == nullptr) {
      EXPECT_FALSE(kind) << r.address << " was taken for " << kind.value_or("");
    } else {
      // The fallback "public" turns an empty result into a readable mismatch instead of a read of
      // an empty optional. The wording is compared in full, so changing a description means
      // changing its rows here.
      EXPECT_EQ(kind.value_or("public"), r.kind) << r.address;
    }
  }
  // A host name is not an address. It has to throw, because an empty result would read as
  // "public".
  EXPECT_THROW((void)local_address_kind("localhost"), std::invalid_argument);
}

}  // namespace
}  // namespace sonvera::jobs
