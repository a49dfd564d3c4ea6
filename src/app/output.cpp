/*
 * Turns text into time-stamped lines on one stream that several threads may share. Line escapes
 * its text before taking the lock, then stamps, writes and flushes while holding it. OutputLogSink
 * only puts a prefix for the level in front and goes through Line too.
 */
#include "app/output.h"

#include <cstdio>

namespace sb {

std::string FormatTimePrefix(double seconds) {
  // The negated test also turns NaN into 0, which "seconds <= 0" would let through.
  if (!(seconds > 0.0)) seconds = 0.0;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
  return buffer;
}

std::string EscapeControlChars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast, UTF-8 text would be
    // escaped as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      out += c;
      continue;
    }
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", u);
        out += hex;
      }
    }
  }
  return out;
}

Output::Output(std::ostream& out) : out_(out), mainThread_(std::this_thread::get_id()) {}

void Output::SetTimeSource(std::function<double()> now) {
  std::lock_guard lock(mutex_);
  now_ = std::move(now);
  // Samples the new source at once, so other threads have its time before the next Line or Now.
  NowLocked();
}

double Output::Now() {
  std::lock_guard lock(mutex_);
  return NowLocked();
}

// The caller must hold mutex_. The time source runs under that lock, so it must not call Line or
// Now, which would lock it again.
double Output::NowLocked() {
  if (std::this_thread::get_id() == mainThread_ && now_) published_ = now_();
  return published_;
}

void Output::Line(std::string_view text) {
  const std::string body = EscapeControlChars(text);
  // The time is read under the same lock as the write, so times never go back down the output.
  std::lock_guard lock(mutex_);
  out_ << FormatTimePrefix(NowLocked()) << ' ' << body << '\n';
  out_.flush();
}

void OutputLogSink::Write(LogLevel level, std::string_view text) {
  switch (level) {
    case LogLevel::Info:
      output_.Line("log " + std::string(text));
      break;
    case LogLevel::Warning:
      output_.Line("log warning: " + std::string(text));
      break;
    case LogLevel::Error:
      output_.Line("error " + std::string(text));
      break;
  }
}

}  // namespace sb
