// Kinds read through an optional helper program: old Word documents and
// presentations (to plain text) and Mobipocket e-books (to EPUB, which the
// built-in reader then takes, chapters included).
#include <fstream>

#include "convert/kinds.hpp"
#include "convert/readers/external_tool.hpp"
#include "convert/readers/reader.hpp"
#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace fs = std::filesystem;

namespace {

std::string upper_name(Kind kind) { return upper_ascii(kind_name(kind)); }

std::string read_all(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Extracted extract_with_converter(Kind kind, const Source& source) {
  const std::string_view bytes = source.bytes;
  if (const auto program = missing_converter(kind))
    throw ConvertError(ConvertError::Kind::Unsupported,
                       upper_name(kind) +
                           " files can't be converted on this service: its "
                           "converter (" +
                           *program + ") is not installed");
  TempDir dir;
  // A fixed name: nothing the sender chose reaches the command line.
  const std::string input = "input." + std::string(kind_name(kind));
  {
    std::ofstream f(dir.path() / input, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw ConvertError(ConvertError::Kind::Broken, "The document could not be stored");
  }
  const auto too_slow = [&] {
    return ConvertError(ConvertError::Kind::Broken,
                        "Reading the " + upper_name(kind) + " file took too long");
  };
  const auto broken = [&] {
    return ConvertError(ConvertError::Kind::Broken,
                        "The " + upper_name(kind) + " file could not be read");
  };

  const fs::path program = *find_program(*program_for(kind));
  ToolResult run;
  switch (kind) {
    case Kind::Doc:
      // -w: one line per paragraph, which the text reader takes as paragraphs.
      run = run_tool(program, {"-w", "-d", "utf-8", input}, dir.path());
      if (run.timed_out) throw too_slow();
      if (run.exit_status != 0) throw broken();
      {
        WordBudget words(source.limits.max_words);
        return extract_text_blocks(run.out, words);
      }
    case Kind::Ppt: {
      // To PPTX, so slide titles become chapters as in the built-in reader.
      // A profile of its own lets conversions run side by side.
      run = run_tool(program,
                     {"-env:UserInstallation=file://" + (dir.path() / "profile").string(),
                      "--headless", "--norestore", "--nologo", "--nolockcheck", "--convert-to",
                      "pptx", "--outdir", dir.path().string(), input},
                     dir.path());
      if (run.timed_out) throw too_slow();
      const fs::path out = dir.path() / "input.pptx";
      if (run.exit_status != 0 || !fs::exists(out)) throw broken();
      return extract_pptx(read_all(out), source.limits);
    }
    case Kind::Mobi: {
      run = run_tool(program, {"-e", "-o", dir.path().string(), input}, dir.path());
      if (run.timed_out) throw too_slow();
      const fs::path out = dir.path() / "input.epub";
      if (run.exit_status != 0 || !fs::exists(out)) throw broken();
      return extract_epub(read_all(out), source.limits);
    }
    default:
      throw ConvertError(ConvertError::Kind::Unsupported, "No converter for this kind");
  }
}

}  // namespace

Document read_doc(const Source& source) {
  return document_from(extract_with_converter(Kind::Doc, source), source.limits);
}

Document read_ppt(const Source& source) {
  return document_from(extract_with_converter(Kind::Ppt, source), source.limits);
}

Document read_mobi(const Source& source) {
  return document_from(extract_with_converter(Kind::Mobi, source), source.limits);
}

}  // namespace sonvera::convert::detail
