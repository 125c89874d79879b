// The band writer's two orders, forced by a sink that blocks: the writer
// still busy with a band when the next is handed over, and the writer idle
// when it comes. And what a failed write does to the bands after it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compose/BandWriter.h"

namespace {

// A sink that logs what happens in order, copies what it is given only when
// its write ends (so that a buffer changed under it shows), can be made to
// hold a band until the test lets it go, and fails the bands it is told to.
class Sink {
 public:
  BandWriter::WriteBytes Function() {
    return [this](const uint8_t* data, size_t n) { return Write(data, n); };
  }
  // Holds the next band's write until Release.
  void HoldNext() {
    std::lock_guard<std::mutex> lock(lock_);
    hold_ = true;
  }
  void Release() {
    Log("released");
    std::lock_guard<std::mutex> lock(lock_);
    hold_ = false;
    changed_.notify_all();
  }
  void FailBand(char name) { fail_ = name; }
  void WaitFor(const std::string& event) {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [&] { return Has(event); });
  }
  void Log(const std::string& event) {
    std::lock_guard<std::mutex> lock(lock_);
    log_.push_back(event);
    changed_.notify_all();
  }
  std::vector<std::string> log() {
    std::lock_guard<std::mutex> lock(lock_);
    return log_;
  }
  std::string written() {
    std::lock_guard<std::mutex> lock(lock_);
    return written_;
  }
  std::thread::id writerThread() const { return thread_; }

 private:
  bool Write(const uint8_t* data, size_t n) {
    const char name = static_cast<char>(data[0]);
    thread_ = std::this_thread::get_id();
    Log(std::string(1, name) + " begun");
    {
      std::unique_lock<std::mutex> lock(lock_);
      changed_.wait(lock, [this] { return !hold_; });
      written_.append(reinterpret_cast<const char*>(data), n);
    }
    Log(std::string(1, name) + " done");
    return name != fail_;
  }
  bool Has(const std::string& event) const {
    for (const std::string& e : log_) {
      if (e == event) return true;
    }
    return false;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> log_;
  std::string written_;
  bool hold_ = false;
  char fail_ = 0;
  std::thread::id thread_;
};

const std::vector<std::string> kInOrder = {"A begun", "A done", "B begun", "B done"};

TEST(BandWriter, ABandHandedOverWhileTheOneBeforeIsWrittenWaitsForIt) {
  Sink sink;
  BandWriter writer(sink.Function(), BandWriter::Mode::kThread);
  uint8_t a[4] = {'A', 'a', 'a', 'a'}, b[4] = {'B', 'b', 'b', 'b'};
  sink.HoldNext();
  ASSERT_TRUE(writer.Write(a, sizeof a)) << "handing a band over does not wait for its write";
  sink.WaitFor("A begun");
  // Let A go only a while after Write(B) was called: Write(B) must not
  // return before A is written, however long that takes.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sink.Release();
  });
  ASSERT_TRUE(writer.Write(b, sizeof b));
  const std::vector<std::string> whenBWasHandedOver = sink.log();
  // A's buffer is the caller's again: reusing it cannot change what was written.
  a[1] = 'X';
  ASSERT_TRUE(writer.Finish());
  release.join();
  // B may have begun by then; A cannot still be being written.
  ASSERT_GE(whenBWasHandedOver.size(), 3u);
  EXPECT_EQ(whenBWasHandedOver[2], "A done");
  EXPECT_EQ(sink.log(),
            (std::vector<std::string>{"A begun", "released", "A done", "B begun", "B done"}));
  EXPECT_EQ(sink.written(), "AaaaBbbb");
  EXPECT_NE(sink.writerThread(), std::this_thread::get_id());
}

TEST(BandWriter, ABandHandedOverOnceTheOneBeforeIsWrittenGoesStraightOn) {
  Sink sink;
  BandWriter writer(sink.Function(), BandWriter::Mode::kThread);
  const uint8_t a[2] = {'A', 'a'}, b[2] = {'B', 'b'};
  ASSERT_TRUE(writer.Write(a, sizeof a));
  sink.WaitFor("A done");
  ASSERT_TRUE(writer.Write(b, sizeof b));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(sink.log(), kInOrder);
  EXPECT_EQ(sink.written(), "AaBb");
}

TEST(BandWriter, InlineWritesEachBandBeforeWriteReturns) {
  Sink sink;
  BandWriter writer(sink.Function(), BandWriter::Mode::kInline);
  const uint8_t a[2] = {'A', 'a'}, b[2] = {'B', 'b'};
  ASSERT_TRUE(writer.Write(a, sizeof a));
  EXPECT_EQ(sink.written(), "Aa");
  ASSERT_TRUE(writer.Write(b, sizeof b));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(sink.log(), kInOrder);
  EXPECT_EQ(sink.writerThread(), std::this_thread::get_id());
}

// A band that failed to be written stops every band after it, in both modes:
// the next Write says so and hands nothing over, and Finish fails.
TEST(BandWriter, AFailedWriteRefusesTheBandsAfterIt) {
  for (const BandWriter::Mode mode : {BandWriter::Mode::kThread, BandWriter::Mode::kInline}) {
    Sink sink;
    sink.FailBand('A');
    BandWriter writer(sink.Function(), mode);
    const uint8_t a[1] = {'A'}, b[1] = {'B'};
    writer.Write(a, sizeof a);  // true (thread) or false (inline): either way A fails
    EXPECT_FALSE(writer.Write(b, sizeof b));
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(sink.written(), "A") << "B never reaches the sink";
  }
}

// A writer given up while a band is being written lets that write end
// before it goes: the sink's file is never written from two places at once.
TEST(BandWriter, DestructionWaitsForTheBandBeingWritten) {
  Sink sink;
  sink.HoldNext();
  std::thread release([&] {
    sink.WaitFor("A begun");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sink.Release();
  });
  {
    BandWriter writer(sink.Function(), BandWriter::Mode::kThread);
    const uint8_t a[1] = {'A'};
    ASSERT_TRUE(writer.Write(a, sizeof a));
    sink.WaitFor("A begun");
  }
  sink.Log("destroyed");
  release.join();
  EXPECT_EQ(sink.log(), (std::vector<std::string>{"A begun", "released", "A done", "destroyed"}));
}

}  // namespace
