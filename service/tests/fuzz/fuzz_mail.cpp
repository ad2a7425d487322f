// libFuzzer target: saved e-mail. Whatever a message holds, its subject,
// sender, text, attachments' names and types are UTF-8, and the page made
// of it reads as any page does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/readers/mail.hpp"
#include "fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonvera;
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const auto message = convert::mail::parse_message(raw);
  for (const std::string* text : {&message.subject, &message.from, &message.text, &message.html})
    fuzz::require(util::is_utf8(*text));
  for (const auto& a : message.attachments)
    fuzz::require(util::is_utf8(a.file_name) && util::is_utf8(a.content_type));
  try {
    fuzz::check_document(
        convert::extract_document(convert::mail::message_page(message), "text/html", "m.html"));
  } catch (const convert::ConvertError&) {
  }
  return 0;
}
