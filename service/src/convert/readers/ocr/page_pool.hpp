// Scanned pages of a document recognised on a few shared threads. Each
// thread owns its engines (one per model), so pages are read in parallel
// while every engine stays on one thread; documents take turns page by
// page, so a long scan does not hold back a short one, and each document's
// pages are read in page order, the first ones first.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "convert/readers/ocr/ocr_page.hpp"
#include "convert/readers/ocr/page_render.hpp"

namespace sonvera::convert::ocr {

// As many as the service runs conversions at once by default.
inline constexpr int kDefaultPageThreads = 3;

// Sets how many pages are recognised at once in this process (the service's
// worker count); takes effect for threads started after the call.
void set_page_threads(int threads);

struct PageResult {
  OcrPage page;
  // Why the page was not read, said of the page ("is too large to read as
  // an image (…)"); empty when it was.
  std::string refusal;
};

// The pages of one PDF that are read from their image.
class ScannedPages {
 public:
  // `pdf` is copied: recognition may outlive the caller's buffer.
  ScannedPages(std::string_view pdf, std::string language, RenderLimits limits = {});
  ~ScannedPages();
  ScannedPages(const ScannedPages&) = delete;
  ScannedPages& operator=(const ScannedPages&) = delete;

  // Queues the page (0-based); call in page order.
  void add(int page_index);
  // True when a queued page is read and can be taken without waiting.
  bool ready(int page_index) const;
  // Waits for a queued page.
  PageResult take(int page_index);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::map<int, std::future<PageResult>> pending_;
};

}  // namespace sonvera::convert::ocr
