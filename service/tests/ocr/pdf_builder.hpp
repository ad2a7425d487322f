// Small PDFs made in the test: pages of Helvetica text lines and grey
// images, so each case of the scan rule has exactly the text layer and the
// pictures it needs.
#pragma once

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sonvera::testing {

struct PdfImage {
  double x = 0, y = 0, w = 0, h = 0;  // points, from the page's top left
  int px_w = 0, px_h = 0;
  // Must hold exactly px_w * px_h bytes, as build_pdf takes the stream length from this vector but
  // the width and height from the two counts.
  std::vector<std::uint8_t> grey;  // px_w × px_h, 0 black … 255 white
};

struct PdfText {
  double x = 72, y = 72;  // points from the top left, baseline
  double size = 11;
  std::string text;  // Latin-1 subset: plain ASCII in these tests
};

struct PdfPage {
  double width = 612, height = 792;
  std::vector<PdfText> texts;
  std::vector<PdfImage> images;
};

// Parentheses and the backslash have meaning inside a PDF string, so f(x) is written f\(x\).
inline std::string pdf_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Collects the numbered objects first and writes them afterwards, because the cross-reference
// table needs each object's byte offset. Numbers 1 to 3 are the catalog, the page tree and the
// font; pages, contents and images count up from 10. A first page with one image takes 10, 11 and
// 12.
inline std::string build_pdf(const std::vector<PdfPage>& pages) {
  std::map<int, std::string> objs;
  objs[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objs[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  std::string kids;
  int next = 10;
  for (const auto& page : pages) {
    const int page_id = next++, content_id = next++;
    kids += std::to_string(page_id) + " 0 R ";
    std::string xobjects, body;
    for (std::size_t i = 0; i < page.images.size(); ++i) {
      const auto& im = page.images[i];
      const int id = next++;
      objs[id] = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(im.px_w) +
                 " /Height " + std::to_string(im.px_h) +
                 " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
                 std::to_string(im.grey.size()) + " >>\nstream\n" +
                 std::string(im.grey.begin(), im.grey.end()) + "\nendstream";
      xobjects += "/Im" + std::to_string(i) + " " + std::to_string(id) + " 0 R ";
      // PDF measures y from the bottom, and the matrix scales a unit square to w × h. An image 110
      // high at y 20 on a 792-point page gets its lower edge at 792 - 20 - 110 = 662.
      body += "q " + std::to_string(im.w) + " 0 0 " + std::to_string(im.h) + " " +
              std::to_string(im.x) + " " + std::to_string(page.height - im.y - im.h) + " cm /Im" +
              std::to_string(i) + " Do Q\n";
    }
    // Text is written after the images and so lies on top of them.
    for (const auto& t : page.texts) {
      body += "BT /F1 " + std::to_string(t.size) + " Tf " + std::to_string(t.x) + " " +
              std::to_string(page.height - t.y) + " Td (" + pdf_escape(t.text) + ") Tj ET\n";
    }
    objs[page_id] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(page.width) +
                    " " + std::to_string(page.height) +
                    "] /Resources << /Font << /F1 3 0 R >> /XObject << " + xobjects +
                    ">> >> /Contents " + std::to_string(content_id) + " 0 R >>";
    objs[content_id] =
        "<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream";
  }
  objs[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";

  std::string out = "%PDF-1.4\n";
  std::map<int, std::size_t> offsets;
  for (const auto& [num, obj] : objs) {
    // The offset is taken before the object is appended and so points at its number.
    offsets[num] = out.size();
    out += std::to_string(num) + " 0 obj\n" + obj + "\nendobj\n";
  }
  const int size = objs.rbegin()->first + 1;
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
  // The unused numbers 4 to 9 get free entries, since the table lists every number below size.
  // Each entry must be exactly 20 bytes, which is why a space stands before the newline.
  for (int i = 1; i < size; ++i) {
    char line[32];
    if (offsets.count(i))
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[i]);
    else
      std::snprintf(line, sizeof line, "0000000000 65535 f \n");
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A page image: the page drawn at 150 dpi by poppler, as a scanner would
// have seen it, to stand in the place of the page's text.
inline PdfImage scan_of(const PdfPage& text_page) {
  // The document reads from these bytes without copying them, so they have to outlive it.
  const std::string bytes = build_pdf({text_page});
  std::unique_ptr<poppler::document> pdf(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  std::unique_ptr<poppler::page> page(pdf->create_page(0));
  poppler::page_renderer r;
  r.set_image_format(poppler::image::format_gray8);
  r.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  const poppler::image img = r.render_page(page.get(), 150, 150);
  PdfImage out{0, 0, text_page.width, text_page.height, img.width(), img.height(), {}};
  for (int y = 0; y < img.height(); ++y) {
    // A row may be padded past its width, so rows are located by bytes_per_row and only width
    // bytes of each are copied.
    const auto* row = reinterpret_cast<const std::uint8_t*>(img.const_data()) +
                      static_cast<std::ptrdiff_t>(y) * img.bytes_per_row();
    out.grey.insert(out.grey.end(), row, row + img.width());
  }
  return out;
}

}  // namespace sonvera::testing
