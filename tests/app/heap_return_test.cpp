// Free heap pages going back to the system after scene changes: when the passes run, and that a
// pass gives back the pages of freed blocks in the middle of the heap.

#include "app/heap_return.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

#include "testing/engine_fixture.h"

// The sanitizer's allocator keeps pages of its own and never trims.
#if defined(__SANITIZE_ADDRESS__)
#define SB_TEST_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SB_TEST_OWN_ALLOCATOR 1
#endif
#endif

namespace sb::testing {
namespace {

class HeapReturnTest : public EngineTest {};

TEST_F(HeapReturnTest, PassesInTheLoadsFrameAndWhenTheSceneHasSettled) {
  HeapReturn& heap = engine.AddSystem<HeapReturn>(HeapReturnDef{3});
  Frames(5);
  EXPECT_EQ(heap.passes(), 0) << "no scene has loaded";
  heap.SceneLoaded(engine, scene());
  Frames(1);
  EXPECT_EQ(heap.passes(), 1);
  Frames(3);
  EXPECT_EQ(heap.passes(), 1);
  Frames(1);
  EXPECT_EQ(heap.passes(), 2);
  Frames(10);
  EXPECT_EQ(heap.passes(), 2);

  // A load while the last one settles: its own pass, and one settled pass after it only.
  heap.SceneLoaded(engine, scene());
  Frames(2);
  heap.SceneLoaded(engine, scene());
  Frames(1);
  EXPECT_EQ(heap.passes(), 4);
  Frames(4);
  EXPECT_EQ(heap.passes(), 5);
  Frames(10);
  EXPECT_EQ(heap.passes(), 5);
}

TEST_F(HeapReturnTest, WithoutASettledPassOnlyTheLoadsFramePasses) {
  HeapReturn& heap = engine.AddSystem<HeapReturn>(HeapReturnDef{0});
  heap.SceneLoaded(engine, scene());
  Frames(100);
  EXPECT_EQ(heap.passes(), 1);
}

[[maybe_unused]] double ResidentMb() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

TEST(ReturnFreeHeapPages, GivesBackFreedBlocksInTheMiddleOfTheHeap) {
#ifdef SB_TEST_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
#else
  // Blocks under the allocator's own mapping size, every other one freed: holes it keeps.
  constexpr std::size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]> > blocks;
  for (int i = 0; i < 512; ++i) {
    blocks.emplace_back(new char[kBlock]);
    for (std::size_t at = 0; at < kBlock; at += 4096) blocks.back()[at] = 1;
  }
  for (std::size_t i = 0; i < blocks.size(); i += 2) blocks[i].reset();
  const double before = ResidentMb();
  ReturnFreeHeapPages();
  const double after = ResidentMb();
  // 256 freed blocks are 16 MB; most of each is whole pages.
  EXPECT_LT(after, before - 10.0) << before << " MB before, " << after << " MB after";
  for (std::size_t i = 1; i < blocks.size(); i += 2) EXPECT_EQ(blocks[i][4096], 1);
#endif
}

}  // namespace
}  // namespace sb::testing
