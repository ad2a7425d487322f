/*
 * Checks how text is escaped into JSON payloads and how a payload is wrapped in the script that
 * raises an event in the page.
 */
#include "shell/events.hpp"

#include <gtest/gtest.h>

namespace sonvera::shell {
namespace {

TEST(Events, StringsAreEscapedForJsonAndScript) {
  EXPECT_EQ(json_string("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  EXPECT_EQ(file_drop_payload({"/tmp/a b.pdf", "/tmp/\"q\".txt"}),
            "{\"paths\":[\"/tmp/a b.pdf\",\"/tmp/\\\"q\\\".txt\"]}");
  EXPECT_EQ(file_drop_payload({}), "{\"paths\":[]}");
}

TEST(Events, PayloadIsParsedInThePageNotRunAsCode) {
  // The payload is already JSON and is escaped again as a string literal, so each quote gains a
  // backslash that the script parser removes before JSON.parse sees the text.
  EXPECT_EQ(event_dispatch_script("file-drop", "{\"paths\":[]}"),
            "window.dispatchEvent(new "
            "CustomEvent(\"file-drop\",{detail:JSON.parse(\"{\\\"paths\\\":[]}\")}));");
}

}  // namespace
}  // namespace sonvera::shell
