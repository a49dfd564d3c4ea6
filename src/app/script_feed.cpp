/*
 * Feeds a stream one line at a time, on demand: reading it empties the buffer, underflow asks
 * NextLine for more, and that reads the source directly or, in background mode, takes from a queue
 * the detached thread fills.
 */
#include "app/script_feed.h"

#include <deque>
#include <mutex>
#include <thread>

namespace sb {

struct ScriptFeed::Shared {
  std::mutex mutex;
  std::deque<std::string> lines;
  bool ended = false;
};

ScriptFeed::ScriptFeed(std::istream& source, bool background, std::function<void()> idle,
                       std::function<bool()> stopped)
    : source_(source),
      idle_(std::move(idle)),
      stopped_(std::move(stopped)),
      buffer_(*this),
      stream_(&buffer_) {
  if (!background) return;
  shared_ = std::make_shared<Shared>();
  // Detached: a read of standard input can't be interrupted, and the stream outlives us.
  std::thread([shared = shared_, &in = source_] {
    for (std::string line; std::getline(in, line);) {
      std::lock_guard lock(shared->mutex);
      shared->lines.push_back(line);
    }
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
  }).detach();
}

ScriptFeed::~ScriptFeed() = default;

bool ScriptFeed::NextLine(std::string& line) {
  if (!shared_) return !stopped_() && static_cast<bool>(std::getline(source_, line));
  while (!stopped_()) {
    {
      std::lock_guard lock(shared_->mutex);
      // Queued lines go out before the end is looked at, so none read before it is lost.
      if (!shared_->lines.empty()) {
        line = std::move(shared_->lines.front());
        shared_->lines.pop_front();
        return true;
      }
      if (shared_->ended) return false;
    }
    // Runs outside the lock, so the reading thread can add lines during a frame.
    idle_();
  }
  return false;
}

ScriptFeed::Buffer::int_type ScriptFeed::Buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!feed_.NextLine(line_)) return traits_type::eof();
  // getline removed the line break, and the stream's reader needs it to tell lines apart.
  line_ += '\n';
  setg(line_.data(), line_.data(), line_.data() + line_.size());
  return traits_type::to_int_type(*gptr());
}

}  // namespace sb
