// A PDF page as a grey image for recognition, within a pixel budget: the
// size of a page comes from the file, so a hostile or odd page (a poster, a
// 200-inch sheet) must not decide how much memory a worker takes.
#pragma once

#include <cstdint>
#include <string>

#include "convert/readers/ocr/pix.hpp"

namespace poppler {
class page;
}

namespace sonvera::convert::ocr {

struct RenderLimits {
  // Recognition is most accurate at 300 dpi for body text; more costs time
  // and memory for little gain.
  double dpi = 300;
  // 16 Mpx holds Letter, A4 and Legal pages at 300 dpi (8.4 to 10.1 Mpx)
  // and an A3 page at 288 dpi; one 8-bit page is then 16 MB at most, and
  // recognition keeps a few working copies of it.
  std::int64_t max_pixels = 16'000'000;
  // The recognition engine takes no image longer than this on either side.
  int max_side = 32767;
  // Larger pages are drawn at a lower resolution down to this one (a poster's
  // type is large); below it, type of any size is too coarse to read.
  double min_dpi = 50;
};

struct RenderPlan {
  double dpi = 0;
  int width = 0;   // pixels
  int height = 0;  // pixels
  // Why the page is not drawn, said of the page ("is too large to read as
  // an image (200 × 100 in)"); empty when it is drawn.
  std::string refusal;
  bool ok() const { return refusal.empty(); }
};

// The resolution and size a page of `width_pt` × `height_pt` points is drawn
// at: the wanted dpi, or lower so the image stays within the budget.
RenderPlan plan_render(double width_pt, double height_pt, const RenderLimits& limits = {});

struct RenderedPage {
  PixPtr image;  // 8-bit grey, white paper
  double dpi = 0;
};

// Draws the page (its own rotation applied) as planned. Throws
// std::runtime_error with the plan's refusal when the page is too large, or
// with what else went wrong, said of the page as well.
RenderedPage render_page(const poppler::page& page, const RenderLimits& limits = {});

}  // namespace sonvera::convert::ocr
