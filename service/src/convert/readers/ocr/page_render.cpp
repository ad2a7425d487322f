/*
 * Draws a PDF page as a grey image whose size is settled before any pixels are allocated.
 * plan_render works from the page's measurements alone and gives either a resolution or a refusal;
 * render_page throws that refusal, draws at the planned resolution and checks the size that came
 * out.
 */
#include "convert/readers/ocr/page_render.hpp"

#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sonvera::convert::ocr {

RenderPlan plan_render(double width_pt, double height_pt, const RenderLimits& limits) {
  RenderPlan plan;
  // Written as !(x > 0) so that NaN is refused too; infinity passes that test and needs its own.
  if (!(width_pt > 0) || !(height_pt > 0) || !std::isfinite(width_pt) ||
      !std::isfinite(height_pt)) {
    plan.refusal = "has no size";
    return plan;
  }
  const double w_in = width_pt / 72.0;
  const double h_in = height_pt / 72.0;
  double dpi = limits.dpi;
  const double budget = static_cast<double>(limits.max_pixels);
  // Pixels grow with the square of the resolution, hence the root. A 100 × 50 in page would take
  // 450 Mpx at 300 dpi; sqrt(16,000,000 / 5000) gives about 56.6 dpi, or 5656 × 2828 pixels.
  if (w_in * dpi * h_in * dpi > budget) dpi = std::sqrt(budget / (w_in * h_in));
  // A long strip can keep within the pixel budget and still be too long: 200 × 0.5 in is 9 Mpx at
  // 300 dpi but 60000 pixels long, so it drops to about 163.8 dpi.
  dpi = std::min(dpi, limits.max_side / std::max(w_in, h_in));
  // Whole pixels: round down so the product never passes the budget.
  const auto width = static_cast<std::int64_t>(std::floor(w_in * dpi));
  const auto height = static_cast<std::int64_t>(std::floor(h_in * dpi));
  if (dpi < limits.min_dpi || width < 1 || height < 1) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "is too large to read as an image (%.0f × %.0f in)", w_in, h_in);
    plan.refusal = buf;
    return plan;
  }
  plan.dpi = dpi;
  plan.width = static_cast<int>(width);
  plan.height = static_cast<int>(height);
  return plan;
}

RenderedPage render_page(const poppler::page& page, const RenderLimits& limits) {
  const poppler::rectf box = page.page_rect(poppler::crop_box);
  const RenderPlan plan = plan_render(box.width(), box.height(), limits);
  if (!plan.ok()) throw std::runtime_error(plan.refusal);

  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_gray8);
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_paper_color(0xffffffff);
  const poppler::image img = renderer.render_page(&page, plan.dpi, plan.dpi);
  if (!img.is_valid() || img.width() <= 0 || img.height() <= 0)
    throw std::runtime_error("could not be drawn");
  // Rounding inside the renderer may add a row or column; never more.
  if (static_cast<std::int64_t>(img.width()) * img.height() >
      limits.max_pixels + img.width() + img.height() + 1)
    throw std::runtime_error("was drawn larger than planned");

  RenderedPage out;
  // Rows may be padded, so the row length in bytes is passed along with the width.
  out.image = grey_pix(reinterpret_cast<const unsigned char*>(img.const_data()), img.width(),
                       img.height(), img.bytes_per_row());
  out.dpi = plan.dpi;
  return out;
}

}  // namespace sonvera::convert::ocr
