// Which PDF pages are read from their image: a page whose text layer is
// missing, garbled, or far too small for the ink on the page.
#pragma once

#include <string_view>
#include <vector>

namespace poppler {
class page;
}

namespace sonvera::convert::ocr {

struct PageEvidence {
  // Letters and digits of the page's text layer.
  int text_chars = 0;
  // Share of the layer's visible characters that are no text: replacement
  // and private-use characters, controls (what a font without a usable
  // character map yields).
  double garbled = 0;
  // Share of the page's area that is stroke ink outside the text layer's
  // boxes: the edge pixels of dark marks, which text drawn as an image is
  // made of, while a photo or a filled logo has few for its size. Left at
  // 0 (the page not drawn) when the layer alone settles the question.
  double unread_ink = 0;
};

// A layer this long is text whatever else the page holds: only more than
// 0.12 of the page in stroke ink would outweigh it, over twice the densest
// scanned page measured (0.056, 2776 characters of type). Such pages are
// not drawn, which spares a long text PDF a drawing of every page.
inline constexpr int kLayerAlwaysText = 1500;

// Share of a page's area that one character of body type adds as stroke
// ink in the drawing measure_page makes: pages of a typeset manual drawn as
// images gave 2.0e-5 to 2.2e-5 (784, 2143 and 2776 characters).
inline constexpr double kStrokeInkPerChar = 2.0e-5;

bool is_scanned_page(const PageEvidence& evidence);

// Rectangles of the text layer, in points from the page's top left.
struct TextBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// Evidence from the layer's text and boxes and a coarse drawing of the page.
PageEvidence measure_page(const poppler::page& page, std::string_view layer_text,
                          const std::vector<TextBox>& boxes);

}  // namespace sonvera::convert::ocr
