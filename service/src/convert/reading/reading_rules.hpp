// Small reading rules shared by the text, HTML and package readers. Pure
// functions over one line or one string each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonvera::convert::detail {

// Heading level of a plain-text line that stands as a paragraph of its own:
// "Chapter 3" and ALL-CAPS lines 1, "Section 4" 2, numbered titles ("1.",
// "2.1 Scope") one more than their depth; 0 when the line is text.
int plain_heading_level(std::string_view line);

// 1 when `line` underlines `title` with "=", 2 with "-"; otherwise 0.
int underline_level(std::string_view line, std::string_view title);

// "Events#", "Events ¶", "Events 🔗" → "Events".
std::string strip_permalink_mark(std::string_view heading);

// "Skip to content", "Skip to main content", "Jump to navigation".
bool is_skip_link(std::string_view text);

// Word paragraph styles of a table of contents: "TOC1", "TOCHeading", "Contents2".
bool is_contents_style(std::string_view style_id);

// What a listener hears of a code listing or other preformatted lines: a
// short one line by line, a longer one as "Code listing, 12 lines." (spelt
// out it is minutes of brackets and names). Blank lines are not counted.
std::vector<std::string> listing_paragraphs(const std::vector<std::string>& lines);

// Lines of preformatted text, white space inside each line collapsed.
std::vector<std::string> preformatted_lines(std::string_view text);

}  // namespace sonvera::convert::detail
