/*
 * Copies grey pixel rows into Leptonica images held by an owning pointer, and reads sizes and
 * single pixels back.
 */
#include "convert/readers/ocr/pix.hpp"

#include <leptonica/allheaders.h>

#include <cstring>
#include <stdexcept>

namespace sonvera::convert::ocr {

void PixDeleter::operator()(Pix* pix) const noexcept {
  if (pix != nullptr) pixDestroy(&pix);
}

PixPtr grey_pix(const unsigned char* rows, int width, int height, int stride) {
  PixPtr pix(pixCreate(width, height, 8));
  if (!pix) throw std::bad_alloc();
  l_uint32* data = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  for (int y = 0; y < height; ++y) {
    // Leptonica counts a row in 32-bit words, the source in bytes: a width of 5 takes 2 words
    // here.
    l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
    const unsigned char* src = rows + static_cast<std::ptrdiff_t>(y) * stride;
    // Pixels are ordered by significance inside each word, so on a little-endian machine a plain
    // copy of the row would scramble them.
    for (int x = 0; x < width; ++x) SET_DATA_BYTE(line, x, src[x]);
  }
  return pix;
}

int pix_width(const Pix& pix) { return pixGetWidth(&pix); }
int pix_height(const Pix& pix) { return pixGetHeight(&pix); }

std::uint8_t grey_at(const Pix& pix, int x, int y) {
  const l_uint32* line =
      pixGetData(const_cast<Pix*>(&pix)) + static_cast<std::ptrdiff_t>(y) * pixGetWpl(&pix);
  return static_cast<std::uint8_t>(GET_DATA_BYTE(line, x));
}

}  // namespace sonvera::convert::ocr
