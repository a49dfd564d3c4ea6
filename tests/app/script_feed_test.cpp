// A windowed run's script stream: lines as the runner asks, frames while standard input has
// none ready, and the end once the window is gone.

#include "app/script_feed.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>

namespace sb {
namespace {

// Text the test hands over bit by bit; a read waits until there is some (like a terminal).
class Gate final : public std::streambuf {
 public:
  void Add(const std::string& text) {
    std::lock_guard lock(mutex_);
    pending_ += text;
    ready_.notify_all();
  }
  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

 protected:
  int_type underflow() override {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !pending_.empty() || closed_; });
    if (pending_.empty()) return traits_type::eof();
    current_.swap(pending_);
    pending_.clear();
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::string pending_, current_;
  bool closed_ = false;
};

TEST(ScriptFeedTest, KeepsRunningFramesWhileStandardInputHasNoLine) {
  Gate gate;
  std::istream terminal(&gate);
  int frames = 0;
  ScriptFeed feed(
      terminal, true,
      [&] {
        // The third frame without a line: the user types two.
        if (++frames == 3) gate.Add("frames 1\nquit");
        if (frames == 50) gate.Close();
      },
      [] { return false; });
  std::string line;
  ASSERT_TRUE(std::getline(feed.stream(), line));
  EXPECT_EQ(line, "frames 1");
  EXPECT_GE(frames, 3);
  ASSERT_TRUE(std::getline(feed.stream(), line));
  EXPECT_EQ(line, "quit");
  EXPECT_FALSE(std::getline(feed.stream(), line));  // closed: the end, after more frames
  EXPECT_GE(frames, 50);
}

TEST(ScriptFeedTest, AFileIsReadInOrderAndEndsWhenTheWindowCloses) {
  std::istringstream file("frames 1\n\nwait 2\nclick /A\nclick /B");
  bool closed = false;
  int idles = 0;
  ScriptFeed feed(
      file, false, [&] { ++idles; }, [&] { return closed; });
  std::string line;
  ASSERT_TRUE(std::getline(feed.stream(), line));
  EXPECT_EQ(line, "frames 1");
  ASSERT_TRUE(std::getline(feed.stream(), line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(std::getline(feed.stream(), line));
  EXPECT_EQ(line, "wait 2");
  closed = true;
  EXPECT_FALSE(std::getline(feed.stream(), line));
  EXPECT_EQ(idles, 0);  // a file never waits

  std::istringstream whole("a\nb");
  ScriptFeed all(
      whole, false, [] {}, [] { return false; });
  std::vector<std::string> lines;
  while (std::getline(all.stream(), line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace sb
