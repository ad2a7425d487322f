/*
 * Checks the asset table and the Brotli decoding that its lookups depend on. The first test
 * compares the table built into the program with the fixture folder it came from. The other two
 * call brotli_decompress directly, once with a stream that expands a lot and once with damaged
 * ones.
 */
#include "assets/table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "test_table.hpp"

namespace sonvera::assets {
namespace {

std::span<const unsigned char> bytes(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// The table the build tool made from the fixture folder holds exactly the
// folder's files, sorted, each restored byte for byte.
TEST(GeneratedTable, MatchesTheFixtureFolder) {
  namespace fs = std::filesystem;
  const fs::path dist = SONVERA_FIXTURE_DIST;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // generic_string uses "/" on every platform, so a file assets/a.js under the folder gets the
    // key "/assets/a.js".
    files["/" + entry.path().lexically_relative(dist).generic_string()] = content.str();
  }
  const AssetTable& table = embedded_table();
  // Equal counts, together with finding each file below, rule out extra rows.
  ASSERT_EQ(table.rows().size(), files.size());
  EXPECT_TRUE(std::is_sorted(table.rows().begin(), table.rows().end(),
                             [](const AssetRow& a, const AssetRow& b) { return a.key < b.key; }));
  for (const auto& [key, content] : files) {
    auto found = table.lookup(key);
    ASSERT_TRUE(found) << key;
    EXPECT_EQ(found->view(), content) << key;
  }
  // Lookup is exact: it does not fold case, add a leading slash or turn "/" into the start page.
  EXPECT_FALSE(table.lookup("/INDEX.HTML"));
  EXPECT_FALSE(table.lookup("index.html"));
  EXPECT_FALSE(table.lookup("/"));
}

TEST(Brotli, GrowsPastTheCompressedLength) {
  // Eight equally likely letters carry three bits each, so 3 MiB shrinks to roughly 3/8 of its
  // size. The output then has to grow well past the input's length. The fixed seed gives the same
  // data on each run.
  std::string content(3 << 20, '\0');
  std::mt19937 random(7);
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char>("abcdefgh"[random() % 8]);
  const std::string stream = testing::brotli_compress(content, 5);
  // Makes sure the stream is small enough for the test to mean something.
  ASSERT_LT(stream.size(), content.size() / 2);
  auto out = brotli_decompress(bytes(stream));
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->view() == content);
}

TEST(Brotli, DamagedStreamsYieldNothing) {
  const std::string stream = testing::brotli_compress("export const answer = 42;\n");
  std::string flipped = stream;
  flipped[flipped.size() / 2] ^= 0x5A;
  // Apart from the flipped stream, each entry must be refused, including a complete stream with
  // one byte after it.
  for (const std::string& bad : {std::string(), stream.substr(0, stream.size() - 1), stream + "!",
                                 std::string("\xFF\xFF\xFF\xFF", 4), flipped}) {
    auto out = brotli_decompress(bytes(bad));
    // A flipped bit may still decode; then it must not claim the original.
    if (bad == flipped && out) {
      EXPECT_NE(out->view(), "export const answer = 42;\n");
    } else {
      EXPECT_FALSE(out) << bad.size();
    }
  }
}

}  // namespace
}  // namespace sonvera::assets
