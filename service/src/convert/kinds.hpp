// The document kinds the service reads: the one table of them (media types,
// extensions, reader, helper program) and the questions asked of it, by the
// refusal at request time, the upload receiver, and the readers.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sonvera::convert {

enum class Kind { Pdf, Docx, Doc, Epub, Mobi, Html, Txt, Ppt, Pptx, Rtf };

// Which names of a kind count. A file sent to the service is accepted by the
// names the client's drop zones filter by; a document fetched from the web
// is also read under the other names servers and addresses give it
// ("application/xhtml+xml", "notes.md").
enum class Names { Accepted, Readable };

// By media type (parameters and letter case ignored), by extension (without
// the dot, letter case ignored); nullopt for anything else.
std::optional<Kind> kind_of_media_type(std::string_view content_type,
                                       Names names = Names::Accepted);
std::optional<Kind> kind_of_extension(std::string_view extension, Names names = Names::Accepted);

// The kind of an uploaded file: by its extension, else by its media type
// (letter case ignored); nullopt for anything else.
std::optional<Kind> accepted_kind(std::string_view content_type, std::string_view file_name);

// Lower-case name used in messages and `documentType` ("doc", "pptx", …).
std::string_view kind_name(Kind kind);

// The kind's own media type ("application/pdf").
std::string_view media_type_of(Kind kind);

// The media type a file's name gives it: its accepted kind's own, else
// "application/octet-stream".
std::string media_type_for_name(std::string_view file_name);

// The helper program that reads `kind`; nullopt for built-in readers.
std::optional<std::string> program_for(Kind kind);

// The helper program `kind` needs when it is not installed; nullopt when the
// kind can be converted (built-in readers need nothing).
std::optional<std::string> missing_converter(Kind kind);

// Why a file cannot be converted at all, for the person who sent it; nullopt
// when it can. Covers kinds outside the table and missing helper programs.
std::optional<std::string> refusal_reason(std::string_view content_type,
                                          std::string_view file_name);

// The kind the bytes themselves show, whatever the file was called: a PDF,
// RTF or Mobipocket signature, a ZIP holding a kind's own part, an HTML
// start. `head` is the file's start (its first few kilobytes do);
// `has_entry` tells whether a ZIP holds an entry of that name.
std::optional<Kind> kind_of_content(std::string_view head,
                                    const std::function<bool(std::string_view)>& has_entry);

// Why a stored file cannot be converted as the kind its name and type give
// it: it is empty, or it does not begin as its kind does and shows no other
// kind the service reads either (a ZIP named ".pdf"). Nullopt when it can
// be read; kinds without a signature of their own (text, HTML, those a
// helper program reads) are only refused empty.
struct ContentRefusal {
  enum class Why { Empty, OtherKind };
  Why why;
  std::string reason;  // for the person who sent the file
};
std::optional<ContentRefusal> content_refusal(std::string_view content_type,
                                              std::string_view file_name,
                                              const std::filesystem::path& file);

}  // namespace sonvera::convert
