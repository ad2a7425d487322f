// Build-time generator of the asset table: every regular file under the
// client's output folder becomes one Brotli stream (quality 11, window 22)
// in one blob, indexed by "/relative/path" keys in byte order. The blob is
// pulled into the executable by an assembler .incbin, so compile time does
// not grow with the bundle.
//
// Compressed streams are kept in --out/cache by content, so a rebuild only
// compresses files whose bytes changed (a hit is decoded and compared, so a
// hash collision cannot put wrong bytes in the table).
//
// gen_assets --dist DIR --out DIR --symbol NAME [--jobs N] [--allow-missing]

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Row {
  std::string key;
  fs::path file;
  std::string cache_file;
  std::uintmax_t content_size = 0;
  std::string compressed;
  std::string error;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "gen_assets: " << message << "\n";
  std::exit(1);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return std::move(buffer).str();
}

void write_file(const fs::path& path, const std::string& data) {
  static std::atomic<unsigned> counter{0};
  const fs::path temp = path.string() + ".tmp" + std::to_string(counter++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) fail("cannot write " + temp.string());
  }
  fs::rename(temp, path);
}

std::string compress(const std::string& content) {
  std::size_t size = BrotliEncoderMaxCompressedSize(content.size());
  if (size == 0) size = content.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, content.size(),
                             reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// A C++ string literal holding arbitrary bytes; octal escapes cannot run
// into the following character the way hex escapes can.
std::string cpp_literal(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\' || c == '?' || c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

std::string cache_name(const std::string& content) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : content) hash = (hash ^ c) * 1099511628211ull;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%016llx-%zu.br", static_cast<unsigned long long>(hash),
                content.size());
  return buf;
}

bool decodes_to(const std::string& stream, const std::string& content) {
  std::string out(content.size(), '\0');
  std::size_t size = out.size();
  return BrotliDecoderDecompress(
             stream.size(), reinterpret_cast<const std::uint8_t*>(stream.data()), &size,
             reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_DECODER_RESULT_SUCCESS &&
         size == content.size() && out == content;
}

std::string asm_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dist, out_dir;
  std::string symbol;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  bool allow_missing = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail("missing value after " + arg);
      return argv[++i];
    };
    if (arg == "--dist")
      dist = value();
    else if (arg == "--out")
      out_dir = value();
    else if (arg == "--symbol")
      symbol = value();
    else if (arg == "--jobs")
      jobs = static_cast<unsigned>(std::max(1, std::atoi(value().c_str())));
    else if (arg == "--allow-missing")
      allow_missing = true;
    else
      fail("unknown argument " + arg);
  }
  if (dist.empty() || out_dir.empty() || symbol.empty())
    fail("usage: gen_assets --dist DIR --out DIR --symbol NAME [--jobs N] [--allow-missing]");

  std::vector<Row> rows;
  std::error_code ec;
  if (fs::is_directory(dist, ec)) {
    for (auto it = fs::recursive_directory_iterator(dist); it != fs::recursive_directory_iterator();
         ++it) {
      if (!it->is_regular_file()) continue;
      Row row;
      row.file = it->path();
      row.key = "/" + it->path().lexically_relative(dist).generic_string();
      rows.push_back(std::move(row));
    }
  } else if (!allow_missing) {
    fail("client output folder " + dist.string() +
         " not found; build the client first (cd client && npm run build)");
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });

  // Largest files first so one big source map does not end up last on a core.
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    order[i] = i;
    rows[i].content_size = fs::file_size(rows[i].file);
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return rows[a].content_size > rows[b].content_size;
  });
  const fs::path cache_dir = out_dir / "cache";
  fs::create_directories(cache_dir);
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t n; (n = next.fetch_add(1)) < order.size();) {
      Row& row = rows[order[n]];
      try {
        const std::string content = read_file(row.file);
        row.content_size = content.size();
        row.cache_file = cache_name(content);
        const fs::path cached = cache_dir / row.cache_file;
        std::error_code missing;
        if (fs::exists(cached, missing)) {
          row.compressed = read_file(cached);
          if (decodes_to(row.compressed, content)) continue;
        }
        row.compressed = compress(content);
        write_file(cached, row.compressed);
      } catch (const std::exception& e) {
        row.error = e.what();
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::min<std::size_t>(jobs, rows.size()); ++t)
    threads.emplace_back(worker);
  for (auto& t : threads) t.join();

  std::string blob;
  std::ostringstream index;
  std::uintmax_t total_content = 0;
  index << "// Generated by gen_assets from " << dist.generic_string() << "; do not edit.\n"
        << "#include \"assets/table.hpp\"\n\n"
        << "extern \"C\" const unsigned char " << symbol << "[];\n\n"
        << "namespace {\n";
  if (!rows.empty()) index << "constexpr sonvera::assets::AssetRow kRows[] = {\n";
  for (const Row& row : rows) {
    if (!row.error.empty()) fail(row.key + ": " + row.error);
    index << "    {std::string_view(" << cpp_literal(row.key) << ", " << row.key.size() << "), "
          << blob.size() << "u, " << row.compressed.size() << "u, " << row.content_size << "u},\n";
    blob += row.compressed;
    total_content += row.content_size;
  }
  if (!rows.empty()) index << "};\n";
  index << "}  // namespace\n\n"
        << "namespace sonvera::assets {\n"
        << "const AssetTable& embedded_table() {\n";
  if (rows.empty())
    index << "  static const AssetTable table;\n";
  else
    index << "  static const AssetTable table(kRows, " << symbol << ");\n";
  index << "  return table;\n}\n}  // namespace sonvera::assets\n";

  const fs::path blob_path = fs::absolute(out_dir / "assets.bin");
  std::ostringstream assembly;
  assembly << "# Generated by gen_assets; do not edit.\n"
           << "  .section .rodata." << symbol << ",\"a\",@progbits\n"
           << "  .global " << symbol << "\n"
           << "  .type " << symbol << ", @object\n"
           << "  .balign 16\n"
           << symbol << ":\n"
           << "  .incbin " << asm_string(blob_path.string()) << "\n"
           << "  .byte 0\n"
           << "  .size " << symbol << ", . - " << symbol << "\n"
           << "  .section .note.GNU-stack,\"\",@progbits\n";

  // Drop cached streams of files that are gone.
  std::vector<std::string> used;
  for (const Row& row : rows) used.push_back(row.cache_file);
  std::sort(used.begin(), used.end());
  for (const auto& entry : fs::directory_iterator(cache_dir)) {
    if (!std::binary_search(used.begin(), used.end(), entry.path().filename().string()))
      fs::remove(entry.path(), ec);
  }

  write_file(blob_path, blob);
  write_file(out_dir / "assets_index.cpp", index.str());
  write_file(out_dir / "assets_blob.S", assembly.str());
  std::cout << "gen_assets: " << rows.size() << " files, " << total_content << " bytes -> "
            << blob.size() << " bytes compressed\n";
  return 0;
}
