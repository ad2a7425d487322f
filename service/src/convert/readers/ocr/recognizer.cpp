#include "convert/readers/ocr/recognizer.hpp"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "convert/readers/ocr/fixed_pitch.hpp"
#include "convert/readers/ocr/letters.hpp"

namespace sonvera::convert::ocr {

namespace {

using Text = std::unique_ptr<char[]>;

void quiet_leptonica() {
  static std::once_flag once;
  // Leptonica reports odd images on stderr; the job log says what matters.
  std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

std::unique_ptr<tesseract::TessBaseAPI> load(const std::string& model,
                                             tesseract::OcrEngineMode mode) {
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // Engine chatter (resolution guesses, empty pages) would fill the
  // service log once per page.
  api->SetVariable("debug_file", "/dev/null");
  if (api->Init(nullptr, model.c_str(), mode) != 0) return nullptr;
  api->SetVariable("debug_file", "/dev/null");
  return api;
}

// The engine spreads each line over a team of threads of its own. Pages
// are read in parallel by the workers already, and on a machine that has
// fewer cores than workers × team the teams only wait for each other: one
// page took 2.9 s of wall time and 6.2 s of CPU time with teams, 2.0 s and
// 1.9 s without. Parallel regions started on this thread stay on it.
void one_thread_per_page() { omp_set_max_active_levels(0); }

// Quarter turns clockwise; the engine reports the turn the image has.
int turns_from_orientation(int orient_deg) { return ((360 - orient_deg) / 90) % 4; }

// Adds the word the iterator has reached (and the line it starts); false
// when the engine has no text for it.
bool begin_word(const tesseract::ResultIterator& it, int block, OcrPage& page) {
  if (it.IsAtBeginningOf(tesseract::RIL_TEXTLINE) || page.lines.empty()) {
    OcrLine line;
    line.block = block;
    line.paragraph_start = it.IsAtBeginningOf(tesseract::RIL_PARA) || page.lines.empty();
    it.BoundingBox(tesseract::RIL_TEXTLINE, &line.box.left, &line.box.top, &line.box.right,
                   &line.box.bottom);
    bool bold = false, italic = false, underlined = false, mono = false, serif = false,
         smallcaps = false;
    int pointsize = 0, font_id = 0;
    it.WordFontAttributes(&bold, &italic, &underlined, &mono, &serif, &smallcaps, &pointsize,
                          &font_id);
    line.font_pt = pointsize;
    page.lines.push_back(std::move(line));
  }
  Text text(it.GetUTF8Text(tesseract::RIL_WORD));
  if (!text || text[0] == '\0') return false;
  OcrWord word;
  word.text = text.get();
  word.confidence = it.Confidence(tesseract::RIL_WORD);
  it.BoundingBox(tesseract::RIL_WORD, &word.box.left, &word.box.top, &word.box.right,
                 &word.box.bottom);
  page.lines.back().words.push_back(std::move(word));
  return true;
}

}  // namespace

Recognizer::Recognizer(std::string_view language) {
  quiet_leptonica();
  const std::string wanted = model_for_language(language);
  if (!wanted.empty()) text_ = load(wanted, tesseract::OEM_LSTM_ONLY);
  if (text_) {
    model_ = wanted;
  } else {
    std::fprintf(stderr, "ocr: no recognition model for language \"%.*s\"; reading it as English\n",
                 static_cast<int>(std::min<std::size_t>(language.size(), 40)), language.data());
    text_ = load("eng", tesseract::OEM_LSTM_ONLY);
    if (!text_) throw std::runtime_error("the English recognition model is not installed");
    model_ = "eng";
  }
  text_->SetPageSegMode(tesseract::PSM_AUTO);
  osd_ = load("osd", tesseract::OEM_TESSERACT_ONLY);
  if (osd_) {
    osd_->SetPageSegMode(tesseract::PSM_OSD_ONLY);
  } else {
    std::fprintf(stderr, "ocr: the orientation model is not installed; pages are read as drawn\n");
  }
}

Recognizer::~Recognizer() = default;

int Recognizer::upright_turns(const Pix& grey, double dpi, float& confidence) {
  if (!osd_) return 0;
  osd_->SetImage(const_cast<Pix*>(&grey));
  osd_->SetSourceResolution(static_cast<int>(std::lround(dpi)));
  int orient_deg = 0;
  float orient_conf = 0, script_conf = 0;
  const char* script = nullptr;
  const bool found =
      osd_->DetectOrientationScript(&orient_deg, &orient_conf, &script, &script_conf);
  osd_->Clear();
  confidence = found ? orient_conf : 0;
  // The detector's margin for its answer: 23 to 36 on full pages of text,
  // upright or turned, 4.4 on a title page of three lines (right both
  // ways). Below 2 the answer is a guess, and a page read sideways is lost,
  // so it stays as drawn.
  constexpr float kMinOrientationConfidence = 2.0f;
  if (!found || orient_conf < kMinOrientationConfidence) return 0;
  return turns_from_orientation(orient_deg);
}

OcrPage Recognizer::recognize(const Pix& grey, double dpi, const RecognizeOptions& options) {
  one_thread_per_page();
  OcrPage page;
  page.dpi = dpi;
  page.model = model_;

  PixPtr upright;
  const int turns = upright_turns(grey, dpi, page.orientation_confidence);
  if (turns != 0) upright.reset(pixRotateOrth(const_cast<Pix*>(&grey), turns));
  Pix* current = upright ? upright.get() : const_cast<Pix*>(&grey);
  page.turned_deg = turns * 90;

  // The layout analysis copes with a slight skew, but boxes of a levelled
  // page line up with each other and recognition is surer on straight rows.
  l_float32 angle = 0, conf = 0;
  PixPtr level(pixDeskewGeneral(current, 0, 0.f, 0.f, 0, 0, &angle, &conf));
  if (level && level.get() != current && std::fabs(angle) >= 0.1f) {
    current = level.get();
    page.deskew_deg = angle;
  }
  page.width = pixGetWidth(current);
  page.height = pixGetHeight(current);

  text_->SetImage(current);
  text_->SetSourceResolution(static_cast<int>(std::lround(dpi)));
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = [](void* data, int) -> bool {
    const auto* fn = static_cast<const std::function<bool()>*>(data);
    return *fn && (*fn)();
  };
  monitor.cancel_this = const_cast<std::function<bool()>*>(&options.cancelled);
  monitor.set_deadline_msecs(options.deadline_ms);
  const bool failed = text_->Recognize(&monitor) != 0;
  page.cut_short = monitor.deadline_exceeded() || (options.cancelled && options.cancelled());
  if (failed) {
    text_->Clear();
    page.cut_short = true;
    return page;
  }

  // Character by character: their boxes show type set in a fixed pitch.
  std::unique_ptr<tesseract::ResultIterator> it(text_->GetIterator());
  int block = -1;
  bool in_word = false;
  if (it) {
    it->Begin();
    do {
      if (it->Empty(tesseract::RIL_SYMBOL)) continue;
      if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
        if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) ++block;
        in_word = begin_word(*it, std::max(block, 0), page);
      }
      if (!in_word) continue;
      OcrGlyph glyph;
      if (!it->BoundingBox(tesseract::RIL_SYMBOL, &glyph.box.left, &glyph.box.top, &glyph.box.right,
                           &glyph.box.bottom))
        continue;
      Text symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
      glyph.letter_or_digit = symbol && has_letter_or_digit(symbol.get());
      page.lines.back().words.back().glyphs.push_back(glyph);
    } while (it->Next(tesseract::RIL_SYMBOL));
  }
  it.reset();
  text_->Clear();
  std::erase_if(page.lines, [](const OcrLine& l) { return l.words.empty(); });
  mark_fixed_pitch(page.lines);
  return page;
}

}  // namespace sonvera::convert::ocr
