// Mono MP3 encoding, in the caller's thread or on a worker thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

struct lame_global_struct;

namespace sonvera::convert::detail {

class Mp3Writer {
 public:
  // Opens `path` for writing. Throws ConvertError.
  Mp3Writer(const std::filesystem::path& path, int sample_rate, int kbps);
  ~Mp3Writer();
  Mp3Writer(const Mp3Writer&) = delete;
  Mp3Writer& operator=(const Mp3Writer&) = delete;

  void encode(const std::int16_t* samples, std::size_t count);
  // Flushes, writes the header frame that records the exact length, closes.
  void finish();
  std::int64_t samples_in() const { return samples_in_; }

 private:
  void write(const unsigned char* data, std::size_t size);
  lame_global_struct* lame_ = nullptr;
  std::FILE* file_ = nullptr;
  std::vector<unsigned char> buffer_;
  std::int64_t samples_in_ = 0;
};

// Encodes blocks handed over by push() on its own thread, so synthesis of the
// next block overlaps encoding of the previous one.
class AsyncMp3Writer {
 public:
  AsyncMp3Writer(const std::filesystem::path& path, int sample_rate, int kbps);
  ~AsyncMp3Writer();  // joins; discards nothing already pushed
  AsyncMp3Writer(const AsyncMp3Writer&) = delete;
  AsyncMp3Writer& operator=(const AsyncMp3Writer&) = delete;

  void push(std::vector<std::int16_t> block);
  // Waits for the queue to drain and finishes the file. Rethrows a worker failure.
  void finish();

 private:
  void run();
  Mp3Writer writer_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable space_;
  std::deque<std::vector<std::int16_t>> queue_;
  bool closing_ = false;
  bool failed_ = false;
  std::exception_ptr error_;
  std::thread worker_;
};

}  // namespace sonvera::convert::detail
