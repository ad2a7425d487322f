/*
 * Tests how uploaded file names are cleaned and how signed upload policies are checked. One policy
 * is built and signed with a fresh key, then run through a table where each row after the first
 * spoils one input of the check. The expected results tell a bad signature, an expiry and a key
 * mismatch apart.
 */
#include "storage/upload_policy.hpp"

#include <gtest/gtest.h>

#include "util/crypto.hpp"

namespace sonvera::storage {
namespace {

TEST(UploadPolicy, SanitizesFileNames) {
  EXPECT_EQ(sanitize_file_name("My paper (v2).pdf"), "My_paper__v2_.pdf");
  // Slashes become underscores and the leading dots go, but inner dots stay.
  EXPECT_EQ(sanitize_file_name("../../etc/passwd"), "_.._etc_passwd");
  EXPECT_EQ(sanitize_file_name(".."), "document");
  EXPECT_EQ(sanitize_file_name(""), "document");
  EXPECT_EQ(sanitize_file_name(std::string(500, 'a')).size(), 120u);
}

TEST(UploadPolicy, VerifiesOnlyUntamperedUnexpiredPoliciesForTheirKey) {
  util::crypto_init();
  const std::string secret = util::generate_hmac_key();
  auto p = new_upload_policy("user1", "paper.pdf", 1000, 60000, 5000);
  EXPECT_EQ(upload_id_of_key(p.key).size(), 32u);
  auto s = sign_policy(p, secret);

  std::string tampered_policy = s.policy;
  // The replacement depends on the character found, so the copy is sure to differ.
  tampered_policy[5] = tampered_policy[5] == 'A' ? 'B' : 'A';
  std::string tampered_sig = s.signature;
  tampered_sig[0] = tampered_sig[0] == '0' ? '1' : '0';

  struct Case {
    const char* name;
    std::string policy, signature, key, secret;
    // The policy is made at 1000 for 60000, so 2000 is in time and 61001 is one past its end.
    std::int64_t now;
    PolicyCheck want;
  } cases[] = {
      {"valid", s.policy, s.signature, p.key, secret, 2000, PolicyCheck::Ok},
      {"policy changed", tampered_policy, s.signature, p.key, secret, 2000,
       PolicyCheck::BadSignature},
      {"signature changed", s.policy, tampered_sig, p.key, secret, 2000, PolicyCheck::BadSignature},
      {"signature not hex", s.policy, "zz", p.key, secret, 2000, PolicyCheck::BadSignature},
      {"other secret", s.policy, s.signature, p.key, util::generate_hmac_key(), 2000,
       PolicyCheck::BadSignature},
      {"expired", s.policy, s.signature, p.key, secret, 61001, PolicyCheck::Expired},
      {"other key in form", s.policy, s.signature, "uploads/x/y.pdf", secret, 2000,
       PolicyCheck::KeyMismatch},
  };
  for (const auto& c : cases) {
    UploadPolicy out;
    EXPECT_EQ(verify_policy(c.policy, c.signature, c.key, c.secret, c.now, out), c.want) << c.name;
    // The output policy is checked only for accepted rows.
    if (c.want == PolicyCheck::Ok) {
      EXPECT_EQ(out.user_id, "user1");
      EXPECT_EQ(out.max_bytes, 5000);
      EXPECT_EQ(out.file_name, "paper.pdf");
    }
  }
}

}  // namespace
}  // namespace sonvera::storage
