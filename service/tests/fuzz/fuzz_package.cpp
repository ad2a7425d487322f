// libFuzzer target: the readers of ZIP packages (DOCX, EPUB, PPTX). An input
// is an archive as it stands when it starts as one; otherwise it lists the
// entries of one to build, each "@@ name" line starting an entry whose
// content runs to the next such line. Mutating listed entries reaches the
// XML inside, where a mutated archive would mostly fail its checksums.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/readers/zip_builder.hpp"
#include "fuzz_checks.hpp"

namespace {

sonvera::convert::test_zip::Entries entries_of(std::string_view text) {
  sonvera::convert::test_zip::Entries entries;
  std::size_t at = text.starts_with("@@ ") ? 0 : text.find("\n@@ ");
  while (at != std::string_view::npos) {
    if (text[at] == '\n') ++at;
    const auto name_end = text.find('\n', at);
    if (name_end == std::string_view::npos) break;
    const auto next = text.find("\n@@ ", name_end);
    const auto body_end = next == std::string_view::npos ? text.size() : next;
    entries.emplace_back(std::string(text.substr(at + 3, name_end - at - 3)),
                         std::string(text.substr(name_end + 1, body_end - name_end - 1)));
    at = next;
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonvera;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string archive;
  if (input.starts_with("PK")) {
    archive = std::string(input);
  } else {
    const auto entries = entries_of(input);
    if (entries.empty()) return 0;
    archive = convert::test_zip::make_zip(entries, false);
  }
  // An archive whose entries show its kind is read once as that; one that
  // shows none is read under each kind's name.
  const bool shown = convert::kind_of_content(archive, [&](std::string_view entry) {
                       return archive.find(entry) != std::string::npos;
                     }).has_value();
  for (const char* name : {"fuzz.docx", "fuzz.epub", "fuzz.pptx"}) {
    try {
      fuzz::check_document(convert::extract_document(archive, "", name));
    } catch (const convert::ConvertError&) {
    }
    if (shown) break;
  }
  return 0;
}
