// Turns page images drawn from a real PDF into what scanners and copiers
// make of paper: noise and specks, a turned or slightly skewed sheet, and
// two columns. Used by tests/fixtures/make_scanned_pdfs.sh.
//   scan_image_tool noise IN.png OUT.png SEED
//   scan_image_tool rotate IN.png OUT.png DEGREES
//   scan_image_tool columns IN.png OUT.png
//   scan_image_tool edge IN.png OUT.png SEED
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "convert/readers/ocr/pix.hpp"

using sonvera::convert::ocr::PixPtr;

namespace {

PixPtr read_grey(const char* path) {
  PixPtr in(pixRead(path));
  if (!in) return nullptr;
  return PixPtr(pixConvertTo8(in.get(), 0));
}

// Grey paper, sensor noise and specks of dust, as a 200 dpi copy has them.
PixPtr add_noise(Pix* pix, unsigned seed) {
  const int w = pixGetWidth(pix), h = pixGetHeight(pix);
  PixPtr out(pixCopy(nullptr, pix));
  std::mt19937 rng(seed);
  std::normal_distribution<double> grain(0.0, 18.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  l_uint32* data = pixGetData(out.get());
  const int wpl = pixGetWpl(out.get());
  for (int y = 0; y < h; ++y) {
    l_uint32* line = data + y * wpl;
    for (int x = 0; x < w; ++x) {
      // Paper at 230 rather than white; ink lifted a little.
      double v = 40 + GET_DATA_BYTE(line, x) * 190.0 / 255.0 + grain(rng);
      SET_DATA_BYTE(line, x, static_cast<l_uint32>(std::clamp(v, 0.0, 255.0)));
    }
  }
  // Specks of dust and toner: about one per 12 cm² (some 50 on a Letter
  // page), a pixel or two across at 200 dpi.
  const int specks = w * h / 40000;
  for (int i = 0; i < specks; ++i) {
    const int cx = static_cast<int>(unit(rng) * w), cy = static_cast<int>(unit(rng) * h);
    const int r = 1 + static_cast<int>(unit(rng) * 2);
    for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y)
      for (int x = std::max(0, cx - r); x < std::min(w, cx + r); ++x)
        SET_DATA_BYTE(data + y * wpl, x, 30);
  }
  return out;
}

// What a copier makes of a bound book's page: the dark, mottled shadow of
// the spine along one edge and a few blots in the margin, marks that the
// layout analysis may take for text.
PixPtr add_edge(Pix* pix, unsigned seed) {
  const int w = pixGetWidth(pix), h = pixGetHeight(pix);
  PixPtr out(pixCopy(nullptr, pix));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  l_uint32* data = pixGetData(out.get());
  const int wpl = pixGetWpl(out.get());
  const int band = w / 14;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < band; ++x) {
      const double shade = 20 + 200.0 * x / band + 60 * (unit(rng) - 0.5);
      SET_DATA_BYTE(data + y * wpl, x, static_cast<l_uint32>(std::clamp(shade, 0.0, 255.0)));
    }
  }
  for (int i = 0; i < 12; ++i) {
    const int cx = band + static_cast<int>(unit(rng) * w / 10);
    const int cy = static_cast<int>(unit(rng) * h);
    const int rx = 4 + static_cast<int>(unit(rng) * 20), ry = 4 + static_cast<int>(unit(rng) * 30);
    for (int y = std::max(0, cy - ry); y < std::min(h, cy + ry); ++y)
      for (int x = std::max(0, cx - rx); x < std::min(w, cx + rx); ++x)
        if (unit(rng) < 0.7) SET_DATA_BYTE(data + y * wpl, x, 40);
  }
  return out;
}

PixPtr rotate(Pix* pix, double degrees) {
  const double quarters = degrees / 90.0;
  if (std::fabs(quarters - std::round(quarters)) < 1e-9) {
    const int q = ((static_cast<int>(std::lround(quarters)) % 4) + 4) % 4;
    return PixPtr(q == 0 ? pixCopy(nullptr, pix) : pixRotateOrth(pix, q));
  }
  // Leptonica turns counter-clockwise for positive angles in radians;
  // a sheet fed askew keeps white around it.
  return PixPtr(pixRotate(pix, static_cast<float>(-degrees * M_PI / 180.0), L_ROTATE_AREA_MAP,
                          L_BRING_IN_WHITE, 0, 0));
}

bool blank_row(Pix* pix, int y) {
  l_uint32* line = pixGetData(pix) + y * pixGetWpl(pix);
  for (int x = 0; x < pixGetWidth(pix); ++x)
    if (GET_DATA_BYTE(line, x) < 128) return false;
  return true;
}

// The page's text block cut at the blank row nearest its middle; the first
// half becomes the left column and the second the right, so the reading
// order of the new page is the order of the source page.
PixPtr two_columns(Pix* pix) {
  const int w = pixGetWidth(pix), h = pixGetHeight(pix);
  int top = 0, bottom = h - 1, left = w, right = 0;
  while (top < h && blank_row(pix, top)) ++top;
  while (bottom > top && blank_row(pix, bottom)) --bottom;
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < w; ++x)
      if (GET_DATA_BYTE(data + y * wpl, x) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  if (top >= bottom || left >= right) return nullptr;
  const int middle = (top + bottom) / 2;
  int cut = middle;
  for (int d = 0; d < (bottom - top) / 2; ++d) {
    if (blank_row(pix, middle + d)) {
      cut = middle + d;
      break;
    }
    if (blank_row(pix, middle - d)) {
      cut = middle - d;
      break;
    }
  }
  const int col_w = right - left + 1;
  const int margin = w / 12, gutter = w / 16;
  const int first_h = cut - top, second_h = bottom - cut;
  const int out_w = 2 * margin + 2 * col_w + gutter;
  const int out_h = 2 * margin + std::max(first_h, second_h);
  PixPtr out(pixCreate(out_w, out_h, 8));
  pixSetAll(out.get());
  pixRasterop(out.get(), margin, margin, col_w, first_h, PIX_SRC, pix, left, top);
  pixRasterop(out.get(), margin + col_w + gutter, margin, col_w, second_h, PIX_SRC, pix, left, cut);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  setMsgSeverity(L_SEVERITY_ERROR);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s noise|edge|rotate|columns IN OUT [ARG]\n", argv[0]);
    return 2;
  }
  const std::string command = argv[1];
  PixPtr in = read_grey(argv[2]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  PixPtr out;
  if (command == "noise" && argc == 5) {
    out = add_noise(in.get(), static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)));
  } else if (command == "edge" && argc == 5) {
    out = add_edge(in.get(), static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)));
  } else if (command == "rotate" && argc == 5) {
    out = rotate(in.get(), std::strtod(argv[4], nullptr));
  } else if (command == "columns" && argc == 4) {
    out = two_columns(in.get());
  } else {
    std::fprintf(stderr, "bad arguments for %s\n", command.c_str());
    return 2;
  }
  if (!out || pixWritePng(argv[3], out.get(), 0.f) != 0) {
    std::fprintf(stderr, "cannot make %s\n", argv[3]);
    return 1;
  }
  return 0;
}
