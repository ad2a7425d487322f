// Build-time generator of the asset table: every regular file under the
// client's output folder becomes one Brotli stream (quality 11, window 22)
// in one blob, indexed by "/relative/path" keys in byte order. The blob is
// pulled into the executable by an assembler .incbin, so compile time does
// not grow with the bundle.
//
// gen_assets --dist DIR --out DIR --symbol NAME [--jobs N] [--allow-missing]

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
  const fs::path temp = path.string() + ".tmp";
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
    if (arg == "--dist") dist = value();
    else if (arg == "--out") out_dir = value();
    else if (arg == "--symbol") symbol = value();
    else if (arg == "--jobs") jobs = static_cast<unsigned>(std::max(1, std::atoi(value().c_str())));
    else if (arg == "--allow-missing") allow_missing = true;
    else fail("unknown argument " + arg);
  }
  if (dist.empty() || out_dir.empty() || symbol.empty())
    fail("usage: gen_assets --dist DIR --out DIR --symbol NAME [--jobs N] [--allow-missing]");

  std::vector<Row> rows;
  std::error_code ec;
  if (fs::is_directory(dist, ec)) {
    for (auto it = fs::recursive_directory_iterator(dist); it != fs::recursive_directory_iterator(); ++it) {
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
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return rows[a].content_size > rows[b].content_size; });
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t n; (n = next.fetch_add(1)) < order.size();) {
      Row& row = rows[order[n]];
      try {
        const std::string content = read_file(row.file);
        row.content_size = content.size();
        row.compressed = compress(content);
      } catch (const std::exception& e) {
        row.error = e.what();
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::min<std::size_t>(jobs, rows.size()); ++t) threads.emplace_back(worker);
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
          << blob.size() << "u, " << row.compressed.size() << "u},\n";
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

  fs::create_directories(out_dir);
  write_file(blob_path, blob);
  write_file(out_dir / "assets_index.cpp", index.str());
  write_file(out_dir / "assets_blob.S", assembly.str());
  std::cout << "gen_assets: " << rows.size() << " files, " << total_content << " bytes -> " << blob.size()
            << " bytes compressed\n";
  return 0;
}
