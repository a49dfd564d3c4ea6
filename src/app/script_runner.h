#pragma once
// Runs an automation script against the game: reads a line, parses it, runs it, and so on to
// the end of the script or `quit`. The first bad line (one that doesn't parse, or a command
// that can't run: an unknown path, an inactive button) prints "script-error LINE: message" and
// ends the script there; the run then exits with status 2. Lines are read one at a time, so a
// tool may feed standard input and read the output as it goes.
//
// What the commands do between frames:
//   key, button, axis, pointer   feed the input; game code sees the change from the next frame
//   pad, pad-axis                a gamepad's SDL events (pad 0), through the pad feed: the
//                                game sees them as it sees a real pad's
//   mouse                        relative motion in points (x right, y down), as a captured
//                                mouse reports it; it turns the camera only while the game
//                                holds the cursor locked
//                                (a tap: down in the next frame, up in the one after)
//   click                        a player's click: refused when the button is inactive, disabled,
//                                not interactable or under a non-interactable canvas group
//   call                         the handler at once; a bare word that reads as a number or
//                                true/false is passed as text when only a text handler fits
//   load                         requests the scene and runs one frame, in which it loads
//   screenshot                   the host's; a headless host has no window and refuses

#include <cstdint>
#include <istream>
#include <string>

#include "app/output.h"
#include "app/script.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"

namespace sb {

// What only the runner that owns the frame loop can do.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual void RunFrames(int64_t frames) = 0;
  virtual void Wait(double realSeconds) = 0;  // frame by frame until that much real time passed
  // Writes a PNG of the window; the error, or empty on success.
  virtual std::string Screenshot(const std::string& file) = 0;
};

class ScriptRunner {
 public:
  enum class Outcome { Ended, Quit, Failed };

  ScriptRunner(Engine& engine, InputState& input, Output& output, ScriptHost& host);

  Outcome Run(std::istream& script);
  // One command; the error message, or empty when it ran.
  std::string Execute(const ScriptCommand& command);
  bool quit() const { return quit_; }
  // Where `pad` commands go; without one they are script errors.
  void SetPadFeed(SdlInput* pads) { pads_ = pads; }

 private:
  std::string Click(const std::string& path);
  std::string Call(const ScriptCommand& command);
  std::string SetPref(const ScriptCommand& command);
  std::string Load(const std::string& scene);
  std::string DumpPath(const std::string& path);
  void Press(const ScriptCommand& command);
  std::string Pad(const ScriptCommand& command);

  Engine& engine_;
  InputState& input_;
  Output& output_;
  ScriptHost& host_;
  SdlInput* pads_ = nullptr;
  bool quit_ = false;
};

}  // namespace sb
