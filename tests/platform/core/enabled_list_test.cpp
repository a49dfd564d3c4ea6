/*
 * Checks that a list of enabled components stays compact and ordered as entries are removed. Both
 * tests fill a list with numbered components, remove many of them, and look at the slot count as
 * well as at the numbers a walk yields. The slot count shows whether gaps were closed, the walk
 * whether the survivors kept their order.
 */
#include "platform/core/enabled_list.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

class Listed : public ComponentOf<Listed> {
 public:
  int number = 0;
};

using EnabledListTest = testing::EngineTest;

// Collects the numbers in walk order, so a comparison checks order as well as content.
std::vector<int> Numbers(EnabledList<Listed>& list) {
  std::vector<int> out;
  list.ForEach([&](Listed& l) { out.push_back(l.number); });
  return out;
}

// A run with no renderer never walks the list: removals alone must keep it from growing.
TEST_F(EnabledListTest, RemovalsCloseTheGapsWithoutAWalk) {
  EnabledList<Listed> list;
  std::vector<Listed*> items;
  for (int level = 0; level < 50; ++level) {
    items.clear();
    for (int i = 0; i < 200; ++i) {
      Listed& l = Create("Item").AddComponent<Listed>();
      l.number = level * 1000 + i;
      items.push_back(&l);
      list.Add(l);
    }
    // The last item stays, so the gaps lie in front of a live entry and can't be dropped by
    // trimming the end.
    for (int i = 0; i < 199; ++i) list.Remove(*items[i]);
    // Without closing gaps the count would grow by 200 per level, to 10000 after 50 levels.
    EXPECT_LE(list.slots(), 200u + 64u) << "level " << level;
    list.Remove(*items[199]);
  }
  EXPECT_LE(list.slots(), 64u);
  // The first walk comes after the slot checks, so it can't have helped to close the gaps.
  EXPECT_TRUE(Numbers(list).empty());
}

TEST_F(EnabledListTest, KeepsOrderAndFindsEntriesAfterClosingGaps) {
  EnabledList<Listed> list;
  std::vector<Listed*> items;
  for (int i = 0; i < 300; ++i) {
    Listed& l = Create("Item").AddComponent<Listed>();
    l.number = i;
    items.push_back(&l);
    list.Add(l);
  }
  std::vector<int> expected;
  for (int i = 0; i < 300; ++i)
    if (i % 3 == 0)
      expected.push_back(i);
    else
      list.Remove(*items[i]);  // enough to close the gaps on the way
  EXPECT_LT(list.slots(), 300u);
  list.Remove(*items[150]);  // moved by the compaction: still found
  expected.erase(std::find(expected.begin(), expected.end(), 150));
  // Item 1 was removed earlier; added again it goes to the end, not back to its old place.
  list.Add(*items[1]);
  expected.push_back(1);
  EXPECT_EQ(Numbers(list), expected);
}

}  // namespace
}  // namespace sb
