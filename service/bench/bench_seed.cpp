// Fills a data folder with one account and N finished items (five chapters
// each) and prints a session token for it. Only for benchmarks. With
// SONVERA_STORE set (a store URL), the records go there instead of the data
// folder's SQLite.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "storage/blob_store.hpp"
#include "store/store_url.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

using namespace sonvera;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sonvera_bench_seed DATA_DIR ITEMS\n");
    return 2;
  }
  util::crypto_init();
  util::use_minimal_password_cost_for_tests();
  storage::BlobStore blobs(argv[1]);
  const char* url = std::getenv("SONVERA_STORE");
  // getenv returns null when the variable is unset, so an empty string is passed instead, next to
  // the data folder.
  auto opened = store::open_store(store::parse_store_url(url ? url : "", argv[1]));
  store::Store& db = *opened;
  // The random password is neither kept nor printed, so the session token from the end of the run
  // is what a benchmark uses to act as this account.
  auto user = db.create_user("bench@sonvera.local", util::hash_password(util::random_token(16)));
  // Text that is not a number gives 0: no items are made, but the account and its token still are.
  int n = std::atoi(argv[2]);
  std::int64_t now = util::now_ms();
  for (int i = 0; i < n; ++i) {
    store::Item it;
    it.id = util::random_hex(12);
    it.user_id = user.id;
    it.title = "Benchmark document number " + std::to_string(i);
    it.tags = {{"bench", "#336699"}};
    // Items lie one second apart going back in time, so item 0 is the newest and item 3 is 3000 ms
    // older.
    it.created_at_ms = now - i * 1000;
    it.updated_at_ms = now;
    it.source_url = "https://example.org/doc" + std::to_string(i) + ".pdf";
    it.media_key = util::random_hex(16);
    db.create_item(it);
    // A second Item that carries just the extraction results; its own id stays unset because
    // set_item_extraction gets the target's id separately.
    store::Item ex;
    ex.document_type = "pdf";
    ex.language = "en";
    ex.num_pages = 12;
    ex.word_count = 5000;
    for (int c = 0; c < 5; ++c) {
      store::Chapter ch;
      ch.chapter_id = "c" + std::to_string(c + 1);
      // Chapters c1 and c4 are roots (c is 0 or 3), c2 and c3 hang under c1, and c5 under c4, so
      // the levels run 1, 2, 2, 1, 2.
      ch.parent_id = c == 0 || c == 3 ? "" : (c < 3 ? "c1" : "c4");
      ch.position = c;
      ch.title = "Section " + std::to_string(c + 1);
      ch.level = ch.parent_id.empty() ? 1 : 2;
      ch.word_count = 1000;
      ch.estimated_audio_ms = 342857;
      ch.preview_status = ch.full_status = store::audio_status::kComplete;
      ch.preview_duration_ms = 60000;
      ch.full_duration_ms = 340000;
      ex.chapters.push_back(ch);
    }
    db.set_item_extraction(it.id, ex, now);
    // The audio goes under the data folder even when SONVERA_STORE sends the records elsewhere. It
    // is 229,376 bytes of filler, not decodable MP3; the other chapters are marked complete
    // without a file being written here.
    if (i == 0) {  // one chapter's audio, for range requests
      auto mp3 = blobs.chapter_audio(it.id, "c1", true);
      std::filesystem::create_directories(mp3.parent_path());
      storage::BlobStore::write_file_atomic(mp3, std::string(224 * 1024, 'a'));
    }
    db.set_item_listed(it.id, true, now);
    db.set_item_status(it.id, store::status::kComplete, "", now);
  }
  std::string token = util::random_token(32);
  // The store gets just the digest, so the line printed below is the one place where the usable
  // token appears.
  db.add_token(user.id, util::token_digest_hex(token), now);
  std::printf("%s\n", token.c_str());
  return 0;
}
