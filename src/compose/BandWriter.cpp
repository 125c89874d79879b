#include "compose/BandWriter.h"

#include <system_error>

BandWriter::~BandWriter() {
  {
    std::unique_lock<std::mutex> lock(lock_);
    if (!started_) data_ = nullptr;  // a band not yet begun is no longer wanted
    WaitIdle(lock);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool BandWriter::Write(const uint8_t* data, size_t n) {
  std::unique_lock<std::mutex> lock(lock_);
  Settle(lock);
  if (failed_) return false;
  if (!thread_.joinable()) {
    // std::thread reports a failure to start by throwing; the core does not.
    try {
      thread_ = std::thread(&BandWriter::Run, this);
    } catch (const std::system_error&) {
      failed_ = true;
      return false;
    }
  }
  data_ = data;
  size_ = n;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool BandWriter::Finish() {
  std::unique_lock<std::mutex> lock(lock_);
  Settle(lock);
  return !failed_;
}

void BandWriter::Settle(std::unique_lock<std::mutex>& lock) {
  if (data_ != nullptr && !started_) {
    // The thread has not begun the band handed over before: on a busy
    // machine it may wait long to be scheduled, so the caller writes it
    // rather than wait for it.
    const uint8_t* data = data_;
    const size_t n = size_;
    data_ = nullptr;
    lock.unlock();
    const bool ok = write_(data, n);
    lock.lock();
    if (!ok) failed_ = true;
    return;
  }
  WaitIdle(lock);
}

void BandWriter::WaitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return data_ == nullptr; });
}

void BandWriter::Run() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    changed_.wait(lock, [this] { return data_ != nullptr || stopping_; });
    if (data_ == nullptr) return;
    started_ = true;
    const uint8_t* data = data_;
    const size_t n = size_;
    lock.unlock();
    // The file is this thread's alone while a band is out.
    const bool ok = write_(data, n);
    lock.lock();
    if (!ok) failed_ = true;
    data_ = nullptr;
    started_ = false;
    changed_.notify_all();
  }
}
