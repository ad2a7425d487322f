/*
 * Holds the texts that the demo command turns into items of a new demo account, one item per
 * entry. They are compiled into the program, so filling the library needs no files on disk. One
 * entry is HTML with headings and the others are plain text, and each carries the content type
 * that is saved along with its source.
 */
#include "cli/demo_samples.hpp"

namespace sonvera::cli {

const std::vector<DemoSample>& demo_samples() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Each entry follows the field order of `DemoSample`. The raw strings open directly
  // before the first character, so no blank line precedes the document, and their `html` and `txt`
  // delimiters allow quotes and brackets inside.
  static const std::vector<DemoSample> samples = {
      {"Welcome to Sonvera", "welcome-to-sonvera.html", "text/html",
       R"html(<!doctype html>
<html lang="en"><head><title>Welcome to Sonvera</title></head>
<body><main>
<h1>Welcome to Sonvera</h1>
<h2>What it does</h2>
<p>Sonvera reads your documents aloud. Give it a paper, a web page or a text file, and a few
moments later you can listen to it while the text follows along on screen.</p>
<p>Every sentence you hear is marked as it is spoken, so you never lose your place.</p>
<h2>Taking notes</h2>
<p>When a sentence catches your attention, press Add Note. The sentence being spoken is saved
with the position in the audio, and you can edit it later or export all your notes at once.</p>
</main></body></html>
)html"},
      {"Listening tips", "listening-tips.txt", "text/plain",
       R"txt(Listening tips

Start with something short. A two page article is a good first try, and it shows how the
narration follows headings and paragraphs.

Change the speed to suit the text. Dense material is easier at a slower pace, while a familiar
topic can go faster than you would read it yourself.

Use the chapter list to jump around. Long documents are split at their headings, and each part
can be played on its own.
)txt"},
      {"A short history of reading aloud", "a-short-history-of-reading-aloud.txt", "text/plain",
       R"txt(A short history of reading aloud

For a long time, reading was something people did out loud. Silent reading became common only
gradually, as books grew cheaper and more people learned to read on their own.

Reading aloud never disappeared. Parents read to children, friends share a passage they like,
and many people still find that hearing a text helps them follow a hard argument.

Spoken text also reaches people who cannot read a page easily, whether for a while or for good.
That is one of the reasons narration belongs next to the written word, not in its place.
)txt"},
  };
  return samples;
}

}  // namespace sonvera::cli
