/*
 * Reads the scanned pages of several documents on one set of threads shared by the process.
 * ScannedPages::add stores a future and posts a task to its document's queue; a pool thread later
 * draws the page, recognises it and fulfils the promise, and take hands the result over. Failures
 * in drawing or recognition travel as a refusal text in the result. One mutex guards the queues,
 * the turns and the starting of threads, and is not held while a page is read.
 */
#include "convert/readers/ocr/page_pool.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "convert/readers/ocr/recognizer.hpp"

namespace sonvera::convert::ocr {

namespace {

std::atomic<int> configured_threads{kDefaultPageThreads};

using Task = std::function<void()>;

// One document's queued pages.
struct Queue {
  std::deque<Task> tasks;
};

class Pool {
 public:
  static Pool& shared() {
    static Pool pool;
    return pool;
  }

  void post(const std::shared_ptr<Queue>& queue, Task task) {
    {
      std::lock_guard lock(mutex_);
      const bool idle = queue->tasks.empty();
      queue->tasks.push_back(std::move(task));
      // A queue stands in turns_ once while it has tasks, and not otherwise. With A1, A2, A3 and
      // then B1 waiting, a single thread reads A1, B1, A2, A3.
      if (idle) turns_.push_back(queue);
      // Threads are started by the first post that finds too few of them, and their number only
      // grows: a lower setting ends none.
      const int wanted = std::max(1, configured_threads.load());
      while (static_cast<int>(threads_.size()) < wanted) threads_.emplace_back([this] { run(); });
    }
    cv_.notify_one();
  }

  // Forgets the document's pages not yet started.
  void drop(const std::shared_ptr<Queue>& queue) {
    std::lock_guard lock(mutex_);
    queue->tasks.clear();
    std::erase(turns_, queue);
  }

  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  void run() {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stop_ || !turns_.empty(); });
        // Stopping leaves queued pages unread; a thread in the middle of a page finishes it before
        // it gets here.
        if (stop_) return;
        auto queue = turns_.front();
        turns_.pop_front();
        task = std::move(queue->tasks.front());
        queue->tasks.pop_front();
        // The document's next page waits for the other documents' turns.
        if (!queue->tasks.empty()) turns_.push_back(queue);
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<Queue>> turns_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

// The calling pool thread's engine for a language, made on first use.
Recognizer& engine_for(const std::string& language) {
  thread_local std::map<std::string, std::unique_ptr<Recognizer>> engines;
  // If the constructor below throws, the slot stays null, and the language's next page on this
  // thread tries again.
  auto& slot = engines[language];
  if (!slot) slot = std::make_unique<Recognizer>(language);
  return *slot;
}

PageResult read_page(const std::string& pdf, int index, const std::string& language,
                     const RenderLimits& limits) {
  PageResult out;
  RenderedPage drawn;
  try {
    // A document of its own per page: one poppler document must not be
    // drawn from two threads at once.
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    std::unique_ptr<poppler::page> page(doc ? doc->create_page(index) : nullptr);
    if (!page) {
      out.refusal = "could not be read";
      return out;
    }
    drawn = render_page(*page, limits);
  } catch (const std::bad_alloc&) {
    // This handler must stand before the one for std::exception, which would catch bad_alloc as
    // well.
    out.refusal = "is too large to read as an image";
    return out;
  } catch (const std::exception& e) {
    out.refusal = e.what();  // said of the page by the renderer
    return out;
  }
  try {
    out.page = engine_for(language).recognize(*drawn.image, drawn.dpi);
  } catch (const std::exception& e) {
    out.refusal = std::string("could not be recognised (") + e.what() + ")";
    return out;
  }
  if (out.page.cut_short)
    std::fprintf(stderr, "ocr: page %d took too long; read up to where it stopped\n", index + 1);
  return out;
}

}  // namespace

void set_page_threads(int threads) { configured_threads = std::max(1, threads); }

struct ScannedPages::Shared {
  std::string pdf;
  std::string language;
  RenderLimits limits;
  std::shared_ptr<Queue> queue = std::make_shared<Queue>();
};

ScannedPages::ScannedPages(std::string_view pdf, std::string language, RenderLimits limits)
    : shared_(std::make_shared<Shared>()) {
  shared_->pdf.assign(pdf);
  shared_->language = std::move(language);
  shared_->limits = limits;
}

ScannedPages::~ScannedPages() {
  // Pages nobody will take are not worth reading: drop the queued ones and
  // let the one in hand finish on its own (it holds the shared state).
  Pool::shared().drop(shared_->queue);
}

void ScannedPages::add(int page_index) {
  auto promise = std::make_shared<std::promise<PageResult>>();
  pending_[page_index] = promise->get_future();
  // Held weakly because the shared state owns the queue and the queue owns the task: a strong
  // pointer would close a cycle. The running task locks it, which keeps the PDF bytes alive until
  // read_page returns.
  std::weak_ptr<Shared> weak = shared_;
  Pool::shared().post(shared_->queue, [weak, promise, page_index] {
    if (auto s = weak.lock()) {
      promise->set_value(read_page(s->pdf, page_index, s->language, s->limits));
    } else {
      // Reached when the document is destroyed after a thread took the task but before it ran; the
      // future is gone by then, so the empty result reaches nobody.
      promise->set_value({});
    }
  });
}

bool ScannedPages::ready(int page_index) const {
  const auto it = pending_.find(page_index);
  return it != pending_.end() &&
         it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

PageResult ScannedPages::take(int page_index) {
  auto it = pending_.find(page_index);
  if (it == pending_.end()) return {{}, "the page was not queued"};
  // Blocks until the page is read. get() uses up the future, so the entry is erased and a second
  // take of the page is refused as not queued.
  PageResult r = it->second.get();
  pending_.erase(it);
  return r;
}

}  // namespace sonvera::convert::ocr
