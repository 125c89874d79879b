// Writes the finished bands of a map, one at a time and in order, on a
// thread of its own, while the caller composes the next band.
//
// Who owns a band's bytes: the writer, from the Write that hands them over
// until the next Write, Finish or destruction returns. So a caller that
// composes into two buffers in turn may fill the one it handed over before
// last as soon as Write returns. Every band is written by WriteBand, on the
// writer's thread or, in kInline mode, inside Write.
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
  // Where the bands go: true when all n bytes went. Called for one band at a
  // time. What it writes to must outlive the writer and must not be touched
  // by anyone else until Finish returns or the writer is destroyed.
  using WriteBytes = std::function<bool(const uint8_t* data, size_t n)>;
  enum class Mode {
    kThread,  // a thread of its own, started by the first Write
    kInline,  // each band written inside its Write: for a map of one band
  };
  BandWriter(WriteBytes write, Mode mode) : write_(std::move(write)), threaded_(mode == Mode::kThread) {}
  // Lets the band being written finish, drops one not yet begun, and stops
  // the thread.
  ~BandWriter();
  BandWriter(const BandWriter&) = delete;
  BandWriter& operator=(const BandWriter&) = delete;

  // Waits until the band handed over before is written, then hands over
  // these n bytes. False, with nothing handed over, once a write failed.
  // When no thread can be started the writer goes on in kInline mode: the
  // map is still made, only without the overlap.
  bool Write(const uint8_t* data, size_t n);
  // Waits until every band handed over is written; true when all of them were.
  bool Finish();

 private:
  void Run();
  // Writes one band and, with the lock, records how it went and that no band
  // is waiting any more.
  void WriteBand(const uint8_t* data, size_t n);

  WriteBytes write_;
  bool threaded_;
  std::mutex lock_;
  std::condition_variable changed_;
  // Guarded by lock_:
  const uint8_t* pending_ = nullptr;  // the band handed over and not yet written
  size_t size_ = 0;
  bool failed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
