#include "convert/readers/ocr/scan_rule.hpp"

#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "convert/readers/ocr/letters.hpp"

namespace sonvera::convert::ocr {

bool is_scanned_page(const PageEvidence& e) {
  // A page without marks outside its text (a text page, a blank page) has
  // nothing more to read. The rules and frames of the text pages of
  // Debian's manuals came to 0.00098 of the page at most, a scanned title
  // page of three lines to 0.0089.
  constexpr double kMinUnreadInk = 60 * kStrokeInkPerChar;
  if (e.unread_ink < kMinUnreadInk) return false;
  if (e.text_chars == 0) return true;
  // Most of the layer is not text: the glyphs are drawn but cannot be read
  // back, so the drawing is the only way to their words.
  if (e.garbled >= 0.5) return true;
  // The layer holds far less than the unread ink would as type: a scan
  // with a line stamped on it (a page number, a download notice). A text
  // page with a logo or a diagram keeps its text: its layer is larger than
  // the marks the picture adds, counted as characters. Of 736 text pages of
  // eight Debian manuals none came near; the closest, a page of diagrams,
  // had 747 characters against 875 characters' worth of drawing.
  const double ink_chars = e.unread_ink / kStrokeInkPerChar;
  return e.text_chars < 0.25 * ink_chars;
}

PageEvidence measure_page(const poppler::page& page, std::string_view layer_text,
                          const std::vector<TextBox>& boxes) {
  PageEvidence e;
  int visible = 0, garbled = 0;
  for (std::size_t i = 0; i < layer_text.size();) {
    const char32_t c = next_char(layer_text, i);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xa0) continue;
    ++visible;
    if (is_garble(c)) ++garbled;
    if (is_letter_or_digit(c)) ++e.text_chars;
  }
  e.garbled = visible > 0 ? static_cast<double>(garbled) / visible : 0;
  if (e.text_chars >= kLayerAlwaysText && e.garbled < 0.5) return e;

  // 72 dpi: strokes of body type still leave dark pixels, and a Letter page
  // is 0.5 Mpx, a few milliseconds to draw and scan. A page larger than
  // 4 Mpx at that is drawn coarser still: whether it holds marks at all is
  // all the rule can use of it (the reader's own budget decides the rest).
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_gray8);
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_paper_color(0xffffffff);
  const poppler::rectf rect = page.page_rect(poppler::crop_box);
  const double area_in = rect.width() / 72.0 * rect.height() / 72.0;
  if (!(area_in > 0)) return e;
  const double kDpi = std::min(72.0, std::sqrt(4e6 / area_in));
  const poppler::image img = renderer.render_page(&page, kDpi, kDpi);
  if (!img.is_valid() || img.width() < 3 || img.height() < 3) return e;
  const int w = img.width(), h = img.height(), stride = img.bytes_per_row();
  const auto* px = reinterpret_cast<const std::uint8_t*>(img.const_data());

  // Text boxes, one pixel wider all round for the glyphs' antialiased edges.
  std::vector<std::uint8_t> covered(static_cast<std::size_t>(w) * h, 0);
  const double scale = kDpi / 72.0;
  for (const auto& b : boxes) {
    const int x0 = std::clamp(static_cast<int>(std::floor(b.x * scale)) - 1, 0, w);
    const int y0 = std::clamp(static_cast<int>(std::floor(b.y * scale)) - 1, 0, h);
    const int x1 = std::clamp(static_cast<int>(std::ceil((b.x + b.w) * scale)) + 1, 0, w);
    const int y1 = std::clamp(static_cast<int>(std::ceil((b.y + b.h) * scale)) + 1, 0, h);
    for (int y = y0; y < y1; ++y) std::fill(&covered[y * w + x0], &covered[y * w + x1], 1);
  }
  constexpr int kInk = 160;  // darker than this is a mark; scanner grey paper stays above
  const auto ink = [&](int x, int y) { return px[y * stride + x] < kInk; };
  long edge = 0;
  for (int y = 1; y + 1 < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      if (!ink(x, y) || covered[y * w + x]) continue;
      if (!ink(x - 1, y) || !ink(x + 1, y) || !ink(x, y - 1) || !ink(x, y + 1)) ++edge;
    }
  }
  e.unread_ink = static_cast<double>(edge) / (static_cast<double>(w) * h);
  return e;
}

}  // namespace sonvera::convert::ocr
