// Hands finished bands of a map to a thread of their own that writes them,
// one at a time and in order, while the caller composes the next band. A
// band the thread has not begun by the time the next one is ready is
// written by the caller instead, so that a busy machine, where the thread
// may wait to be scheduled, costs no more than writing every band in turn.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class BandWriter {
 public:
  // Where the bands go: true when all n bytes went. What it writes to must
  // outlive the writer and must not be touched by anyone else until Finish
  // returns or the writer is destroyed.
  using WriteBytes = std::function<bool(const uint8_t* data, size_t n)>;
  explicit BandWriter(WriteBytes write) : write_(std::move(write)) {}
  // Waits for the write in progress, if any, and stops the thread.
  ~BandWriter();
  BandWriter(const BandWriter&) = delete;
  BandWriter& operator=(const BandWriter&) = delete;

  // Sees the band handed over before written, then starts writing these n
  // bytes. They belong to the writer until the next Write or Finish
  // returns. False, with nothing started, once any write has failed or the
  // thread could not be started.
  bool Write(const uint8_t* data, size_t n);
  // Waits until every band handed over is written; true when all of them were.
  bool Finish();

 private:
  void Run();
  // With lock_ held: writes the band handed over before if the thread has
  // not begun it, or else waits until the thread has written it.
  void Settle(std::unique_lock<std::mutex>& lock);
  // Waits, with lock_ held, until no band is waiting or being written.
  void WaitIdle(std::unique_lock<std::mutex>& lock);

  WriteBytes write_;
  std::mutex lock_;
  std::condition_variable changed_;
  const uint8_t* data_ = nullptr;  // the band handed over; null when idle
  size_t size_ = 0;
  bool started_ = false;  // the thread is writing data_
  bool failed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
