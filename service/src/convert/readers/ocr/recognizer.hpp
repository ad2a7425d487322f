// Page recognition with Tesseract. One Recognizer holds one engine and is
// used by one thread at a time: the engine keeps per-page state, so each
// worker that reads pages owns its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "convert/readers/ocr/languages.hpp"
#include "convert/readers/ocr/ocr_page.hpp"
#include "convert/readers/ocr/pix.hpp"

namespace tesseract {
class TessBaseAPI;
}

namespace sonvera::convert::ocr {

struct RecognizeOptions {
  // Returns true when the caller no longer wants the page (a stop, a deleted
  // item); polled while words are recognised.
  std::function<bool()> cancelled;
  // A page that takes longer than this is given up (its words so far kept):
  // noise the engine mistakes for text can cost minutes.
  int deadline_ms = 120000;
};

class Recognizer {
 public:
  // Loads the model of `language`; a language without an installed model is
  // read with the English one, and the log says so. Throws
  // std::runtime_error when not even that loads.
  explicit Recognizer(std::string_view language = "en");
  ~Recognizer();
  Recognizer(const Recognizer&) = delete;
  Recognizer& operator=(const Recognizer&) = delete;

  const std::string& model() const { return model_; }

  // Turns the page upright (quarter turns found by orientation detection),
  // levels a skew of a few degrees, then reads blocks, paragraphs, lines and
  // words in reading order.
  OcrPage recognize(const Pix& grey, double dpi, const RecognizeOptions& options = {});

 private:
  // Quarter turns clockwise that make the page upright; 0 when unsure.
  int upright_turns(const Pix& grey, double dpi, float& confidence);

  std::unique_ptr<tesseract::TessBaseAPI> text_;
  std::unique_ptr<tesseract::TessBaseAPI> osd_;  // null when the orientation model is missing
  std::string model_;
};

}  // namespace sonvera::convert::ocr
