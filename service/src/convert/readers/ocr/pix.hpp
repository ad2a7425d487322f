// Leptonica images owned the C++ way: every Pix the OCR code makes is held
// here, so an early return or an exception never leaks a page-sized buffer.
#pragma once

#include <cstdint>
#include <memory>

struct Pix;

namespace sonvera::convert::ocr {

struct PixDeleter {
  void operator()(Pix* pix) const noexcept;
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// An 8-bit grey copy of `rows` (one byte per pixel, `stride` bytes a row).
PixPtr grey_pix(const unsigned char* rows, int width, int height, int stride);

int pix_width(const Pix& pix);
int pix_height(const Pix& pix);

// Value of one pixel of an 8-bit image (0 black … 255 white).
std::uint8_t grey_at(const Pix& pix, int x, int y);

}  // namespace sonvera::convert::ocr
