/*
 * Checks that a file sent under a signed policy is stored and recorded once, and that a refused
 * one leaves no file, record or claim. Each test signs a policy with the fixture's key, then takes
 * a receipt through open, write and commit against a blob store and SQLite database in a temporary
 * folder. Receipts in a test share one claims object, so they compete for the same address.
 */
#include "storage/upload_receipt.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "store/sqlite_store.hpp"
#include "test_support.hpp"
#include "util/crypto.hpp"

namespace sonvera::storage {
namespace {

namespace fs = std::filesystem;

class UploadReceiptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util::crypto_init();
    user = db.create_user("ann@example.org", "h");
  }

  // Also overwrites the `policy` member, whose key the tests read afterwards. Times are passed in,
  // not read from a clock: issued at 1000 with the default 60000 ms, it runs to 61000.
  SignedPolicy policy_for(const std::string& user_id, std::int64_t ttl_ms = 60000) {
    policy = new_upload_policy(user_id, "notes.txt", 1000, ttl_ms, 10);
    return sign_policy(policy, key);
  }

  // Why `step` was refused; nullopt when it was not.
  template <typename F>
  static std::optional<UploadRefusal> refusal_of(const F& step) {
    // A receipt built inside `step` is destroyed during unwinding, before the reason is returned,
    // so callers can then check what its cleanup left. Other exceptions pass through and fail the
    // test.
    try {
      step();
    } catch (const UploadRefused& e) {
      return e.why();
    }
    return std::nullopt;
  }

  bool nothing_left_but(std::size_t stored) const {
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.path() / "uploads")) {
      (void)e;
      ++files;
    }
    return files == stored;
  }

  // Declared first because the stores are built from its path; being destroyed last, it outlives
  // them.
  test::TempDir dir;
  BlobStore blobs{dir.path()};
  store::SqliteStore db{dir.path() / "s.db"};
  store::User user;
  UploadClaims claims{db};
  const std::string key = util::generate_hmac_key();
  UploadPolicy policy;
};

TEST_F(UploadReceiptTest, AStoredFileIsRecordedTypedByItsName) {
  const SignedPolicy s = policy_for(user.id);
  store::Upload up;
  {
    UploadReceipt r(db, blobs, claims, key);
    r.open(s.policy, s.signature, policy.key, "application/octet-stream", 2000);
    r.write("hello", 5);
    up = r.commit(3000);
  }
  EXPECT_EQ(BlobStore::read_file(blobs.upload_path(upload_id_of_key(policy.key))), "hello");
  ASSERT_TRUE(db.find_upload(policy.key));
  // The type comes from the policy's "notes.txt", not from the application/octet-stream given to
  // open().
  EXPECT_EQ(db.find_upload(policy.key)->content_type, "text/plain");
  EXPECT_EQ(up.size, 5);
  EXPECT_TRUE(nothing_left_but(1));
}

TEST_F(UploadReceiptTest, EveryRefusalLeavesNothingBehindAndFreesTheAddress) {
  const struct {
    const char* what;
    std::int64_t now_ms;  // the policy runs from 1000 to 61000
    std::size_t bytes;
    bool delete_account;
    UploadRefusal why;
  } cases[] = {
      {"expired", 70000, 5, false, UploadRefusal::Expired},
      {"too large", 2000, 11, false, UploadRefusal::TooLarge},
      {"account gone", 2000, 5, true, UploadRefusal::NotAllowed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const store::User owner = db.create_user(std::string(c.what) + "@example.org", "h");
    const SignedPolicy s = policy_for(owner.id);
    EXPECT_EQ(refusal_of([&] {
                UploadReceipt r(db, blobs, claims, key);
                r.open(s.policy, s.signature, policy.key, "text/plain", c.now_ms);
                r.write(std::string(c.bytes, 'x').data(), c.bytes);
                // Deleted after open() and write() have passed, so only commit() can notice the
                // missing account.
                if (c.delete_account) db.delete_user(owner.id);
                (void)r.commit(c.now_ms);
              }),
              c.why);
    EXPECT_TRUE(nothing_left_but(0));
    EXPECT_FALSE(db.find_upload(policy.key));
    EXPECT_TRUE(claims.claim(policy.key)) << "the address stayed claimed";
    // The successful check above took the claim itself, so it is given back.
    claims.release(policy.key);
  }
}

TEST_F(UploadReceiptTest, APolicyBringsOneFileOnly) {
  const SignedPolicy s = policy_for(user.id);
  UploadReceipt first(db, blobs, claims, key);
  first.open(s.policy, s.signature, policy.key, "text/plain", 2000);
  UploadReceipt second(db, blobs, claims, key);
  EXPECT_EQ(refusal_of([&] { second.open(s.policy, s.signature, policy.key, "text/plain", 2000); }),
            UploadRefusal::AlreadyUsed)
      << "a second receipt took the address being written";
  first.write("a", 1);
  (void)first.commit(3000);
  UploadReceipt third(db, blobs, claims, key);
  EXPECT_EQ(refusal_of([&] { third.open(s.policy, s.signature, policy.key, "text/plain", 4000); }),
            UploadRefusal::AlreadyUsed);
  UploadReceipt fourth(db, blobs, claims, key);
  // Same length as the real signature, so only its content is wrong. The address is already used
  // by now, yet NotAllowed is expected, so the bad signature must win over AlreadyUsed.
  const std::string forged(s.signature.size(), '0');
  EXPECT_EQ(refusal_of([&] { fourth.open(s.policy, forged, policy.key, "text/plain", 2000); }),
            UploadRefusal::NotAllowed);
}

}  // namespace
}  // namespace sonvera::storage
