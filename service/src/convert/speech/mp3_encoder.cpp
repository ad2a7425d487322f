/*
 * Turns mono 16-bit samples into an MP3 file with LAME, either directly or on a worker thread fed
 * by a bounded queue. Blocks go from push() through queue_ to run(), which encodes them in order.
 * mutex_ guards the queue and the closing and failure state, while the encoder belongs to the
 * worker until it is joined. A complete file needs finish(); the destructors only release what is
 * held.
 */
#include "convert/speech/mp3_encoder.hpp"

#include <lame/lame.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "convert/convert.hpp"

namespace sonvera::convert::detail {

namespace {
[[noreturn]] void fail(const std::string& what) {
  throw ConvertError(ConvertError::Kind::Narration, what);
}
constexpr std::size_t kQueueLimit = 8;  // bounds memory when encoding lags
}  // namespace

Mp3Writer::Mp3Writer(const std::filesystem::path& path, int sample_rate, int kbps) {
  lame_ = lame_init();
  if (lame_ == nullptr) fail("mp3 encoder failed to start");
  lame_set_num_channels(lame_, 1);
  lame_set_mode(lame_, MONO);
  lame_set_in_samplerate(lame_, sample_rate);
  lame_set_out_samplerate(lame_, sample_rate);
  lame_set_brate(lame_, kbps);
  lame_set_quality(lame_, 7);  // fast; speech needs no more
  lame_set_bWriteVbrTag(lame_, 1);
  // A constructor that throws gets no destructor call, so the encoder is closed by hand here and
  // below.
  if (lame_init_params(lame_) < 0) {
    lame_close(lame_);
    fail("mp3 encoder rejected its settings");
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    lame_close(lame_);
    fail("cannot write " + path.string() + ": " + std::strerror(errno));
  }
}

Mp3Writer::~Mp3Writer() {
  if (file_ != nullptr) std::fclose(file_);
  if (lame_ != nullptr) lame_close(lame_);
}

void Mp3Writer::write(const unsigned char* data, std::size_t size) {
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) fail("writing mp3 failed");
}

void Mp3Writer::encode(const std::int16_t* samples, std::size_t count) {
  constexpr std::size_t kChunk = 1 << 16;
  while (count > 0) {
    const std::size_t n = std::min(count, kChunk);
    // LAME's worst case is 1.25 bytes per sample plus 7200, so a full chunk of 65536 samples needs
    // 89120 bytes.
    buffer_.resize(n * 5 / 4 + 7200);
    const int written =
        lame_encode_buffer(lame_, const_cast<short*>(samples), nullptr, static_cast<int>(n),
                           buffer_.data(), static_cast<int>(buffer_.size()));
    // Only negative results are errors; zero is normal while LAME holds samples back, and write()
    // accepts it.
    if (written < 0) fail("mp3 encoding failed");
    write(buffer_.data(), static_cast<std::size_t>(written));
    samples += n;
    count -= n;
    samples_in_ += static_cast<std::int64_t>(n);
  }
}

void Mp3Writer::finish() {
  // A second call does nothing, as file_ is null once the file is closed.
  if (file_ == nullptr) return;
  buffer_.resize(7200);
  const int written = lame_encode_flush(lame_, buffer_.data(), static_cast<int>(buffer_.size()));
  if (written < 0) fail("mp3 encoding failed");
  write(buffer_.data(), static_cast<std::size_t>(written));
  // The first frame was reserved for the header that tells players the exact
  // length (encoder delay and padding); fill it in now.
  std::vector<unsigned char> tag(2880);
  const std::size_t tag_size = lame_get_lametag_frame(lame_, tag.data(), tag.size());
  if (tag_size > 0 && tag_size <= tag.size()) {
    if (std::fseek(file_, 0, SEEK_SET) != 0) fail("writing mp3 failed");
    write(tag.data(), tag_size);
  }
  // Buffered data may reach the disk only here, so the result counts. file_ is cleared before any
  // throw, or the destructor would close it twice.
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!ok) fail("writing mp3 failed");
}

AsyncMp3Writer::AsyncMp3Writer(const std::filesystem::path& path, int sample_rate, int kbps)
    : writer_(path, sample_rate, kbps), worker_([this] { run(); }) {}

AsyncMp3Writer::~AsyncMp3Writer() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  space_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void AsyncMp3Writer::push(std::vector<std::int16_t> block) {
  std::unique_lock lock(mutex_);
  // A failure must end the wait too: the worker is gone by then and would never make room.
  space_.wait(lock, [&] { return queue_.size() < kQueueLimit || failed_; });
  if (failed_) std::rethrow_exception(error_);
  queue_.push_back(std::move(block));
  lock.unlock();
  ready_.notify_one();
}

void AsyncMp3Writer::run() {
  for (;;) {
    std::vector<std::int16_t> block;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return !queue_.empty() || closing_; });
      // Closing alone does not stop the worker; blocks still queued are encoded first.
      if (queue_.empty()) return;
      block = std::move(queue_.front());
      queue_.pop_front();
    }
    space_.notify_one();
    try {
      writer_.encode(block.data(), block.size());
    } catch (...) {
      // An exception leaving the thread would end the process, so it is kept for push() or
      // finish() to rethrow.
      std::lock_guard lock(mutex_);
      failed_ = true;
      error_ = std::current_exception();
      queue_.clear();
      space_.notify_all();
      return;
    }
  }
}

void AsyncMp3Writer::finish() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  if (worker_.joinable()) worker_.join();
  // Read without the lock, since the join has already ended the worker.
  if (failed_) std::rethrow_exception(error_);
  writer_.finish();
}

}  // namespace sonvera::convert::detail
