/*
 * Builds the JSON texts and the script that carry host events into the page. Strings are escaped
 * one by one, joined into arrays or objects, and the finished payload is escaped once more as a
 * string literal inside the script.
 */
#include "shell/events.hpp"

#include <cstdio>

namespace sonvera::shell {

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Compared as unsigned, because bytes of a UTF-8 sequence are negative where char is signed
    // and would pass for control characters.
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", b);
          out += buf;
        } else {
          out.push_back(c);
        }
    }
  }
  return out + "\"";
}

std::string json_string_array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ",";
    out += json_string(items[i]);
  }
  return out + "]";
}

std::string file_drop_payload(const std::vector<std::string>& paths) {
  return "{\"paths\":" + json_string_array(paths) + "}";
}

std::string event_dispatch_script(std::string_view name, std::string_view json_payload) {
  // The payload travels as a string and is parsed in the page, so a
  // malformed payload throws there instead of running as code.
  std::string script = "window.dispatchEvent(new CustomEvent(";
  script += json_string(name);
  script += ",{detail:JSON.parse(";
  // Second escaping: the payload {"a":1} appears in the script as "{\"a\":1}", and JSON.parse
  // undoes that layer.
  script += json_string(json_payload);
  script += ")}));";
  return script;
}

}  // namespace sonvera::shell
