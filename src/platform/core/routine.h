#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the frame loop.
//
//   Routine Component::Blink() {
//     co_await WaitForSecondsRealtime{0.5f};
//     co_await NextFrame{};
//     co_await OtherRoutine();       // runs to its end first
//   }
//
// A routine is stopped when its owner's object is deactivated or destroyed (not when the
// component is only disabled). Resumption is a loop in the scheduler, never recursion, so deep
// chains of awaits cannot overflow the stack.
//
// g++ 12: build a WaitUntil/WaitWhile predicate in a named local first, never inside the
// co_await expression itself, and pass data to a routine as parameters by value.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace sb {

class Component;
class Time;

struct WaitForSeconds {
  float seconds;  // game time
};
struct WaitForSecondsRealtime {
  float seconds;  // real time, unaffected by the time scale
};
struct NextFrame {};
struct WaitForFixedUpdate {};
// Not aggregates on purpose: g++ 12 mishandles aggregate temporaries with non-trivial members
// in a co_await expression (destroys their copy twice).
struct WaitUntil {
  template <class F>
  explicit WaitUntil(F f) : predicate(std::move(f)) {}
  std::function<bool()> predicate;  // tested once per frame
};
struct WaitWhile {
  template <class F>
  explicit WaitWhile(F f) : predicate(std::move(f)) {}
  std::function<bool()> predicate;
};

struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

class RoutineScheduler;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine runs it to its end before the awaiting one goes on.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
  void await_resume() const noexcept {}

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// How a suspended routine waits; kept in its task record.
enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime, Until, While, FixedUpdate };

struct Routine::promise_type {
  RoutineScheduler* scheduler = nullptr;
  uint32_t task = 0;
  std::exception_ptr error;

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  struct WaitAwaiter {
    promise_type* promise;
    WaitKind kind;
    double seconds;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) noexcept;
    void await_resume() const noexcept {}
  };
  WaitAwaiter await_transform(WaitForSeconds w) {
    return {this, WaitKind::GameTime, w.seconds, {}};
  }
  WaitAwaiter await_transform(WaitForSecondsRealtime w) {
    return {this, WaitKind::RealTime, w.seconds, {}};
  }
  WaitAwaiter await_transform(NextFrame) { return {this, WaitKind::NextFrame, 0, {}}; }
  WaitAwaiter await_transform(WaitForFixedUpdate) { return {this, WaitKind::FixedUpdate, 0, {}}; }
  // Taken by reference and emptied: g++ 12 may destroy a temporary of the co_await
  // expression twice, which is harmless only for an empty std::function.
  WaitAwaiter await_transform(WaitUntil&& w) {
    return {this, WaitKind::Until, 0, std::exchange(w.predicate, nullptr)};
  }
  WaitAwaiter await_transform(WaitWhile&& w) {
    return {this, WaitKind::While, 0, std::exchange(w.predicate, nullptr)};
  }
  // Waits until a routine started elsewhere has ended.
  WaitAwaiter await_transform(RoutineHandle h);
  Routine&& await_transform(Routine&& r) { return std::move(r); }
};

class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait. Owner may be null for engine-owned ones.
  RoutineHandle Start(Component* owner, Routine routine, const Time& time);
  void Stop(RoutineHandle handle);
  void StopAllOwnedBy(const Component& owner);
  void StopAll();
  bool IsRunning(RoutineHandle handle) const;
  std::size_t RunningCount() const { return live_; }

  // Frame loop steps: after each fixed step, and once a frame after Update.
  void ResumeFixed(const Time& time);
  void ResumeFrame(const Time& time);

 private:
  friend struct Routine::promise_type;
  friend class Routine;

  struct Task {
    uint32_t generation = 1;
    bool alive = false;
    bool stopRequested = false;
    bool pushedChild = false;
    WaitKind wait = WaitKind::None;
    int waitFrame = 0;  // frame in which the wait began; frame waits resume on a later one
    double until = 0.0;
    RoutineHandle awaited;  // for a wait on another routine
    Ref<Component> owner;
    bool hasOwner = false;
    std::function<bool()> predicate;
    std::vector<Routine::Handle> stack;  // innermost routine last
  };

  bool Ready(const Task& task, const Time& time) const;
  void Run(uint32_t index);
  void Finish(uint32_t index);
  void Compact();

  std::vector<Task> tasks_;
  std::vector<uint32_t> order_;  // live tasks in start order, holes compacted after a pass
  std::vector<uint32_t> free_;
  std::vector<uint32_t> finished_;  // freed once they are out of order_
  std::size_t live_ = 0;
  std::vector<uint32_t> running_;  // tasks inside a resume right now, innermost last
  int fixedSteps_ = 0;
  const Time* time_ = nullptr;
};

}  // namespace sb
