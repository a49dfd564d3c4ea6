/*
 * Trims the heap at the end of the frame that loaded a scene, and once more after a countdown.
 */
#include "app/heap_return.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace sb {

void ReturnFreeHeapPages() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

void HeapReturn::EndOfFrame(Engine&) {
  if (due_ < 0) return;
  if (due_ > 0) {
    --due_;
    return;
  }
  ReturnFreeHeapPages();
  ++passes_;
  // With settleFrames at 60, the next 60 calls count down and the 61st trims again; settlePass_ is
  // false by then, so due_ goes to -1.
  due_ = settlePass_ ? def_.settleFrames : -1;
  settlePass_ = false;
}

}  // namespace sb
