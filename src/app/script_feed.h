#pragma once
// A windowed run's script as a stream for the script runner. Lines are handed out one at a time
// as the runner asks; once the run should stop (the window closed) the stream ends. Standard
// input is read on a thread of its own, and while it has no line ready the window keeps
// running frames, so a tool can drive the game line by line without freezing it.
//
//   ScriptFeed(source, background, idle, stopped)
//     background   read source on a thread (standard input; it may block for good)
//     idle         runs while waiting for a line (one frame)
//     stopped      true once nothing more should be read
//   stream()       what ScriptRunner::Run reads

#include <functional>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace sb {

class ScriptFeed {
 public:
  ScriptFeed(std::istream& source, bool background, std::function<void()> idle,
             std::function<bool()> stopped);
  ~ScriptFeed();
  ScriptFeed(const ScriptFeed&) = delete;
  ScriptFeed& operator=(const ScriptFeed&) = delete;

  std::istream& stream() { return stream_; }

 private:
  struct Shared;  // lines from the reading thread; shared, since that thread may outlive us
  class Buffer final : public std::streambuf {
   public:
    explicit Buffer(ScriptFeed& feed) : feed_(feed) {}

   protected:
    int_type underflow() override;

   private:
    ScriptFeed& feed_;
    std::string line_;
  };
  bool NextLine(std::string& line);

  std::istream& source_;
  std::function<void()> idle_;
  std::function<bool()> stopped_;
  std::shared_ptr<Shared> shared_;
  Buffer buffer_;
  std::istream stream_;
};

}  // namespace sb
