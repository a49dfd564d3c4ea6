/*
 * Runs coroutines as tasks, each a stack of frames with the innermost awaited child on top. Start
 * runs a routine at once up to its first wait; after that ResumeFixed and ResumeFrame walk order_
 * in start order and call Run on tasks whose wait is over. A wait only records its condition in
 * the task, and Run returns when the top frame suspends on one. Finish frees the frames and
 * retires the handle, and Compact later makes the slot reusable.
 */
#include "platform/core/routine.h"

#include <algorithm>
#include <string>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sb {
namespace {
// Forgives rounding in summed frame times: ten steps of 0.1 add up to just under 1.0, yet a wait
// until 1.0 is then due.
constexpr double kWaitEpsilon = 1e-6;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();  // never started
}

// Awaiting a child does not resume it here. Its frame moves onto the parent's task, and
// pushedChild tells the loop in Run to go on with the new top instead of treating the suspension
// as a wait.
void Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
  promise_type& parent = awaiting.promise();
  Handle child = Release();
  child.promise().scheduler = parent.scheduler;
  child.promise().task = parent.task;
  auto& task = parent.scheduler->tasks_[parent.task];
  task.stack.push_back(child);
  task.pushedChild = true;
}

void Routine::promise_type::WaitAwaiter::await_suspend(std::coroutine_handle<>) noexcept {
  RoutineScheduler& s = *promise->scheduler;
  auto& task = s.tasks_[promise->task];
  task.wait = kind;
  // Ready demands a later frame than this one, so even a wait of 0 seconds lasts until the next
  // frame.
  task.waitFrame = s.time_ ? s.time_->frameCount() : 0;
  if (kind == WaitKind::FixedUpdate) task.waitFrame = s.fixedSteps_;
  const double now = !s.time_                     ? 0.0
                     : kind == WaitKind::RealTime ? s.time_->unscaledTimeAsDouble()
                                                  : s.time_->timeAsDouble();
  task.until = now + seconds;
  task.predicate = std::exchange(predicate, nullptr);
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(RoutineHandle h) {
  RoutineScheduler* s = scheduler;
  // Polled like any While wait; a handle whose task has finished reads as not running, which ends
  // the wait.
  return {this, WaitKind::While, 0, [s, h] { return s->IsRunning(h); }};
}

RoutineScheduler::RoutineScheduler() {
  tasks_.emplace_back();
}  // index 0 is never used

RoutineScheduler::~RoutineScheduler() {
  StopAll();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, const Time& time) {
  time_ = &time;
  Routine::Handle h = routine.Release();
  if (!h) return {};
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(tasks_.size());
    tasks_.emplace_back();
  }
  Task& t = tasks_[index];
  t.alive = true;
  t.stopRequested = false;
  t.wait = WaitKind::None;
  t.hasOwner = owner != nullptr;
  t.owner = Ref<Component>(owner);
  t.stack.clear();
  t.stack.push_back(h);
  h.promise().scheduler = this;
  h.promise().task = index;
  if (owner) ++owner->routineCount_;
  ++live_;
  order_.push_back(index);
  // Taken before Run, which may finish the task and bump its generation; the caller's handle then
  // correctly reads as not running.
  const RoutineHandle handle{index, t.generation};
  Run(index);
  return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  return h.index != 0 && h.index < tasks_.size() && tasks_[h.index].alive &&
         tasks_[h.index].generation == h.generation && !tasks_[h.index].stopRequested;
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (!IsRunning(h)) return;
  // A task in running_ has a frame executing further up the call stack, and destroying that frame
  // now would be undefined behaviour.
  if (std::find(running_.begin(), running_.end(), h.index) != running_.end()) {
    tasks_[h.index].stopRequested = true;  // finished once its resume returns
    return;
  }
  Finish(h.index);
}

void RoutineScheduler::StopAllOwnedBy(const Component& owner) {
  const ObjectId id = owner.id();
  for (uint32_t i = 1; i < tasks_.size(); ++i) {
    const Task& t = tasks_[i];
    if (t.alive && t.hasOwner && t.owner.id() == id) Stop({i, t.generation});
  }
}

void RoutineScheduler::StopAll() {
  for (uint32_t i = 1; i < tasks_.size(); ++i)
    if (tasks_[i].alive) Stop({i, tasks_[i].generation});
}

void RoutineScheduler::Finish(uint32_t index) {
  Task& t = tasks_[index];
  if (!t.alive) return;
  // Move the frames out first: destroying one may run destructors that start routines.
  std::vector<Routine::Handle> stack = std::move(t.stack);
  t.stack.clear();
  t.alive = false;
  t.stopRequested = false;
  t.predicate = nullptr;
  if (t.hasOwner) {
    if (Component* c = t.owner.Get()) --c->routineCount_;
  }
  t.owner.Reset();
  t.hasOwner = false;
  ++t.generation;
  if (t.generation == 0) t.generation = 1;
  --live_;
  // Not put in free_ yet: order_ still lists this index, and reusing it now would list the new
  // task twice and could resume it twice in a pass.
  finished_.push_back(index);
  // Innermost first, since a child may refer to objects in the frame that awaits it.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
}

void RoutineScheduler::Run(uint32_t index) {
  running_.push_back(index);
  for (;;) {
    Task& t = tasks_[index];
    if (t.stopRequested || t.stack.empty()) break;
    Routine::Handle h = t.stack.back();
    t.wait = WaitKind::None;
    t.pushedChild = false;
    h.resume();
    Task& after = tasks_[index];  // resuming may have grown tasks_
    if (after.stopRequested) break;
    if (h.done()) {
      // Copied out because destroying the frame also destroys the promise that holds it.
      std::exception_ptr error = h.promise().error;
      after.stack.pop_back();
      h.destroy();
      if (error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          Log::Error(std::string("a routine stopped on an error: ") + e.what());
        } catch (...) {
          Log::Error("a routine stopped on an error");
        }
        break;  // the outer frames are destroyed by Finish
      }
      // The parent is now on top and resumes in the same pass, without losing a frame.
      continue;
    }
    if (after.pushedChild) continue;
    running_.pop_back();
    return;  // waiting
  }
  running_.pop_back();
  Finish(index);
}

bool RoutineScheduler::Ready(const Task& t, const Time& time) const {
  const int frame = time.frameCount();
  switch (t.wait) {
    case WaitKind::None:
      return true;
    case WaitKind::NextFrame:
      return frame > t.waitFrame;
    case WaitKind::GameTime:
      return frame > t.waitFrame && time.timeAsDouble() >= t.until - kWaitEpsilon;
    case WaitKind::RealTime:
      return frame > t.waitFrame && time.unscaledTimeAsDouble() >= t.until - kWaitEpsilon;
    case WaitKind::Until:
      return frame > t.waitFrame && (!t.predicate || t.predicate());
    case WaitKind::While:
      return frame > t.waitFrame && !(t.predicate && t.predicate());
    case WaitKind::FixedUpdate:
      // Left to ResumeFixed, which counts steps instead of frames: a wait begun after step 5
      // resumes in step 6.
      return false;
  }
  return false;
}

void RoutineScheduler::ResumeFixed(const Time& time) {
  time_ = &time;
  ++fixedSteps_;
  // Routines started during the pass are appended beyond count; Start has already run their first
  // stretch.
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t index = order_[i];
    Task& t = tasks_[index];
    if (t.alive && t.wait == WaitKind::FixedUpdate && fixedSteps_ > t.waitFrame) Run(index);
  }
}

void RoutineScheduler::ResumeFrame(const Time& time) {
  time_ = &time;
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t index = order_[i];
    if (index == 0) continue;
    Task& t = tasks_[index];
    if (t.alive && Ready(t, time)) Run(index);
  }
  Compact();
}

void RoutineScheduler::Compact() {
  // Keep start order. Finished slots are reused only once they have left order_.
  if (finished_.empty()) return;
  std::size_t out = 0;
  for (uint32_t index : order_)
    if (tasks_[index].alive) order_[out++] = index;
  order_.resize(out);
  free_.insert(free_.end(), finished_.begin(), finished_.end());
  finished_.clear();
}

}  // namespace sb
