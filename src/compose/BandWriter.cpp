/*
 * Passes bands to one worker thread through a single slot, pending_. Write waits for the slot to
 * empty and fills it; Run picks the band up, and WriteBand empties the slot only after the bytes
 * went, which gives the buffer back. A failure stays in failed_, so the next Write or Finish
 * reports it.
 */
#include "compose/BandWriter.h"

#include <system_error>

BandWriter::~BandWriter() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool BandWriter::Write(const uint8_t* data, size_t n) {
  std::unique_lock<std::mutex> lock(lock_);
  changed_.wait(lock, [this] { return pending_ == nullptr; });
  if (failed_) return false;
  if (threaded_ && !thread_.joinable()) {
    // std::thread reports a failure to start by throwing; the core does not.
    try {
      thread_ = std::thread(&BandWriter::Run, this);
    } catch (const std::system_error&) {
      threaded_ = false;
    }
  }
  if (!threaded_) {
    // WriteBand locks lock_ itself, so holding it here would deadlock.
    lock.unlock();
    WriteBand(data, n);
    lock.lock();
    return !failed_;
  }
  pending_ = data;
  size_ = n;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool BandWriter::Finish() {
  std::unique_lock<std::mutex> lock(lock_);
  changed_.wait(lock, [this] { return pending_ == nullptr; });
  return !failed_;
}

void BandWriter::WriteBand(const uint8_t* data, size_t n) {
  const bool ok = write_(data, n);
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (!ok) failed_ = true;
    pending_ = nullptr;
  }
  changed_.notify_all();
}

void BandWriter::Run() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ != nullptr || stopping_; });
    if (stopping_) return;
    const uint8_t* data = pending_;
    const size_t n = size_;
    // Released during the write so that the caller can reach its own wait meanwhile.
    lock.unlock();
    WriteBand(data, n);
    lock.lock();
  }
}
