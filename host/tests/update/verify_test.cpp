/*
 * Checks update signature verification against signatures made by the minisign CLI, and then the
 * helpers it relies on: key id formatting, Base64 decoding and UTF-8 validation. The Verify tests
 * sign a small byte string with one of two shared keys and pass data, signature and public key to
 * verify_update, which returns nullopt on acceptance and an error text otherwise. The helper tests
 * use fixed inputs, so they run even where the CLI is not installed.
 */
#include "update/verify.hpp"

#include <gtest/gtest.h>

#include "support.hpp"
#include "update/base64.hpp"
#include "update/minisign.hpp"

namespace sonvera::update {
namespace {

using test_support::base64;
using test_support::sign;
using test_support::test_key;

class Verify : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so test_key and sign are not reached
    // without the CLI.
    if (!test_support::have_minisign()) GTEST_SKIP() << "minisign CLI not installed";
  }
  static constexpr char kData[] = "PK\3\4 update archive bytes \0\xff";
  // The explicit length keeps the embedded zero byte, at which a plain C string conversion would
  // stop. The minus one drops the literal's own terminator, so the data ends with the bytes 00 FF.
  const std::string data_ = std::string(kData, sizeof kData - 1);
};

// Swaps the trusted comment line, leaving both signatures as they were.
std::string with_trusted_comment(const std::string& sig_file, const std::string& comment) {
  // The search starts after the first line because "untrusted comment: " itself contains "trusted
  // comment: " and would match first.
  std::size_t start = sig_file.find("trusted comment: ", sig_file.find('\n'));
  std::size_t end = sig_file.find('\n', start);
  // The rest is taken from the newline on, so the signature line after the comment stays intact.
  return sig_file.substr(0, start) + "trusted comment: " + comment + sig_file.substr(end);
}

TEST_F(Verify, AcceptsPrehashedAndLegacySignaturesFromTheCli) {
  const auto& key = test_key(0);
  std::string prehashed = sign(key, data_);
  std::string legacy = sign(key, data_, true);
  // The signature line starts with a two-byte algorithm tag. In Base64, 45 44 ("ED") begins with
  // sextets 17 and 20, giving "RU"; 45 64 ("Ed") begins with 17 and 22, giving "RW". This proves
  // that the two calls produced different formats.
  ASSERT_NE(prehashed.find("\nRU"), std::string::npos);  // "ED"
  ASSERT_NE(legacy.find("\nRW"), std::string::npos);     // "Ed"
  for (const auto& sig : {prehashed, legacy}) {
    EXPECT_EQ(verify_update(data_, base64(sig), key.public_b64), std::nullopt) << sig;
    // CRLF line ends, as a file edited on Windows would have.
    std::string crlf;
    for (char c : sig) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(verify_update(data_, base64(crlf), key.public_b64), std::nullopt);
  }
}

TEST_F(Verify, RefusesWhatDoesNotCheckOut) {
  const auto& key = test_key(0);
  const auto& other = test_key(1);
  std::string good = sign(key, data_);
  std::string tampered_data = data_;
  // Flips one bit, turning the "u" of "update" into "t", while the length stays the same.
  tampered_data[5] ^= 1;
  struct Case {
    const char* what;
    std::string data;
    std::string signature_b64;
    std::string pubkey_b64;
    std::string error_prefix;
  };
  // Each row spoils one of the three inputs and leaves the others valid, so the expected error can
  // come only from that input. In the row with a signature as key, 74 bytes are 2 of tag, 8 of key
  // id and 64 of signature, where a key has 2 + 8 + 32 = 42.
  const Case cases[] = {
      {"tampered archive", tampered_data, base64(good), key.public_b64,
       "Verify signature error: the signature does not match the data"},
      {"tampered archive, legacy", tampered_data, base64(sign(key, data_, true)), key.public_b64,
       "Verify signature error: the signature does not match the data"},
      {"tampered trusted comment", data_,
       base64(with_trusted_comment(good, "timestamp:1700000000\tfile:other.zip")), key.public_b64,
       "Verify signature error: the trusted comment does not match"},
      {"another key's signature", data_, base64(sign(other, data_)), key.public_b64,
       "Verify signature error: the signature was made with key "},
      {"signature not Base64", data_, "not base64!", key.public_b64,
       "Signature decoding error: invalid byte"},
      {"key not Base64", data_, base64(good), "%%%%", "Signature decoding error: "},
      {"signature not UTF-8", data_, base64("\xff\xfe binary"), key.public_b64, kNotUtf8Message},
      {"key not UTF-8", data_, base64(good), base64("\xc0\x80"), kNotUtf8Message},
      {"signature text without lines", data_, base64("just text"), key.public_b64,
       "Verify signature error: the signature must have"},
      {"key file is a signature", data_, base64(good), base64(good),
       "Verify signature error: the public key has 74 bytes instead of 42"},
      {"empty key setting", data_, base64(good), "",
       "Verify signature error: the public key must be"},
  };
  for (const auto& c : cases) {
    auto error = verify_update(c.data, c.signature_b64, c.pubkey_b64);
    // Must be an ASSERT, because the next line dereferences error.
    ASSERT_TRUE(error) << c.what;
    // Only the start is compared, as the rest of a message can vary, for example with the ids of
    // the generated keys.
    EXPECT_EQ(error->substr(0, c.error_prefix.size()), c.error_prefix) << c.what << ": " << *error;
  }
}

TEST_F(Verify, NamesBothKeyIdsOnAMismatch) {
  auto key = parse_minisign_public_key(test_key(0).public_file_text);
  auto other = parse_minisign_public_key(test_key(1).public_file_text);
  ASSERT_TRUE(key.value && other.value);
  // The untrusted comment of a minisign key names its id.
  EXPECT_NE(test_key(0).public_file_text.find(key_id_hex(key.value->key_id)), std::string::npos);
  // Signed with key 1 but checked against key 0, so the message has to name both the signer's id
  // and the configured one.
  auto error = verify_update(data_, base64(sign(test_key(1), data_)), test_key(0).public_b64);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find(key_id_hex(other.value->key_id)), std::string::npos) << *error;
  EXPECT_NE(error->find(key_id_hex(key.value->key_id)), std::string::npos) << *error;
}

TEST(MinisignKeyId, IsShownWithoutLeadingZeros) {
  // The id is stored with its lowest byte first, so the text shows the bytes in reverse: 13 comes
  // first and F2 last.
  EXPECT_EQ(key_id_hex({0xF2, 0xDD, 0x80, 0xF2, 0xCE, 0x2F, 0x34, 0x13}), "13342FCEF280DDF2");
  // Only leading zeros go: the final 00 byte vanishes, while the inner 01 keeps both digits.
  // Below, 05 shrinks to "5", and an id of zero still shows one digit.
  EXPECT_EQ(key_id_hex({0x54, 0x57, 0x01, 0x1C, 0x3C, 0xF7, 0xDB, 0x00}), "DBF73C1C015754");
  EXPECT_EQ(key_id_hex({0x05, 0, 0, 0, 0, 0, 0, 0}), "5");
  EXPECT_EQ(key_id_hex({0, 0, 0, 0, 0, 0, 0, 0}), "0");
}

TEST(Base64, DecodesTheStandardAlphabet) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  // Missing padding is accepted as long as it is left out completely: "Zm9vYg" decodes to "foob".
  // The expected bytes are C strings, so a case here cannot contain a zero byte.
  for (auto [text, bytes] :
       {Case{"", ""}, Case{"Zg==", "f"}, Case{"Zm8=", "fo"}, Case{"Zm9v", "foo"},
        Case{"Zm9vYg", "foob"}, Case{"+/+/", "\xfb\xff\xbf"}}) {
    auto decoded = decode_base64(text);
    ASSERT_TRUE(decoded.bytes) << text << ": " << decoded.error;
    EXPECT_EQ(*decoded.bytes, bytes) << text;
  }
  // Covers a lone character, wrong padding counts, a line end, the URL-safe alphabet and data
  // after padding. "Zh==" fails on its unused bits: "h" is 33, or 100001, and the four low bits
  // that belong to no byte must be zero.
  for (const char* bad : {"Z", "Zg=", "Zg===", "Z===", "Zm9v\n", "Zm-_", "Zh==", "Zg==Zg=="}) {
    EXPECT_FALSE(decode_base64(bad).bytes) << bad;
  }
}

TEST(Utf8, ValidatesStrictly) {
  EXPECT_TRUE(is_valid_utf8("plain ascii"));
  EXPECT_TRUE(is_valid_utf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x91"));
  // In order: a stray continuation byte, two cut-off sequences, an overlong "/", the surrogate
  // U+D800, U+110000 just past the Unicode limit, and a byte that UTF-8 does not use.
  for (const char* bad :
       {"\x80", "\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff"}) {
    // PrintToString escapes the bytes, so a failure message stays readable although the input is
    // not valid text.
    EXPECT_FALSE(is_valid_utf8(bad)) << ::testing::PrintToString(std::string(bad));
  }
}

}  // namespace
}  // namespace sonvera::update
