/*
 * Checks copying of object trees, lookup of singletons and the seeded random generator. A copy
 * must take over state, wake according to its own activity, and have references inside the copied
 * tree point at the new objects while outside ones stay. The singleton tests show that a lookup
 * searches live, active objects and reports none rather than making one.
 */
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/singleton.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

// Carries one plain value, a wake counter and two references, so a copy can be checked for each
// kind of state.
class Health : public ComponentOf<Health> {
 public:
  int health = 100;
  int awakeCount = 0;
  Ref<GameObject> eye;    // points inside the same template
  Ref<GameObject> world;  // points outside it
  void Awake() override { ++awakeCount; }
};

class Director : public Singleton<Director> {};

using InstantiateTest = testing::EngineTest;

TEST_F(InstantiateTest, CopiesTreeStateAndRemapsInnerReferences) {
  // The remapper is handed the copied component and a map from originals to copies. Both
  // references go through it without distinction; the map changes those whose target was copied
  // and leaves the rest.
  RegisterRefRemapper(typeid(Health), [](Component& c, const CloneMap& map) {
    map.Remap(static_cast<Health&>(c).eye);
    map.Remap(static_cast<Health&>(c).world);
  });
  auto& world = Create("World");
  auto& prefab = engine.scenes().templates().CreateObject("Soldier");
  auto& eye = engine.scenes().templates().CreateObject("Eye", &prefab);
  prefab.SetTag("Enemy");
  prefab.SetLayer(8);
  auto& h = prefab.AddComponent<Health>();
  h.health = 250;
  h.eye = &eye;
  h.world = &world;
  EXPECT_EQ(h.awakeCount, 0);  // templates never wake

  auto& copy = engine.Instantiate(prefab, {1, 2, 3}, QuatFromEuler({0, 90, 0}), &world.transform());
  EXPECT_EQ(copy.name(), "Soldier(Clone)");
  EXPECT_EQ(copy.tag(), "Enemy");
  EXPECT_EQ(copy.layer(), 8);
  EXPECT_EQ(copy.parent(), &world);
  auto* ch = copy.GetComponent<Health>();
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->health, 250);
  EXPECT_EQ(ch->awakeCount, 1);
  // The copy's reference must lead to the copy's own child, not to the template's eye.
  EXPECT_EQ(ch->eye.Get(), &copy.transform().GetChild(0)->gameObject());
  EXPECT_EQ(ch->world.Get(), &world);
  EXPECT_NEAR(copy.transform().position().z, 3.0f, 1e-5f);
  EXPECT_NEAR(copy.transform().eulerAngles().y, 90.0f, 1e-3f);
  // Copying must not wake the source.
  EXPECT_EQ(h.awakeCount, 0);
}

TEST_F(InstantiateTest, CopyOfInactiveObjectStaysAsleep) {
  auto& live = Create("Live");
  // Deactivated before the component is added, so the original hasn't woken either.
  live.SetActive(false);
  live.AddComponent<Health>();
  auto& copy = engine.Instantiate(live);
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_EQ(copy.GetComponent<Health>()->awakeCount, 0);
  copy.SetActive(true);
  EXPECT_EQ(copy.GetComponent<Health>()->awakeCount, 1);
}

TEST_F(InstantiateTest, SingletonFindsLiveInstanceNeverCreatesOne) {
  EXPECT_EQ(Director::Instance(), nullptr);
  // Asked twice, since a first miss must not leave an instance behind for the second.
  EXPECT_EQ(Director::Instance(), nullptr);
  std::size_t directors = 0;
  engine.scenes().ForEachObject(true, [&](GameObject& o) {
    directors += o.GetComponents<Director>().size();
    return true;
  });
  EXPECT_EQ(directors, 0u);

  auto& a = Create("A");
  auto& first = a.AddComponent<Director>();
  EXPECT_EQ(Director::Instance(), &first);
  engine.Destroy(a);
  // Destruction takes effect in the frame, so the lookup is repeated after one.
  Frames(1);
  EXPECT_EQ(Director::Instance(), nullptr);  // a destroyed cache is searched again
  auto& second = Create("B").AddComponent<Director>();
  EXPECT_EQ(Director::Instance(), &second);
}

TEST_F(InstantiateTest, SingletonSkipsInactiveObjects) {
  auto& a = Create("A");
  a.SetActive(false);
  a.AddComponent<Director>();
  EXPECT_EQ(Director::Instance(), nullptr);
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
  // The first two share a seed and must agree; the third has another and must differ at least
  // once.
  Random a(42), b(42), c(43);
  bool differs = false;
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 1000; ++i) {
    const int x = a.Range(2, 5);
    EXPECT_EQ(x, b.Range(2, 5));
    differs |= x != c.Range(2, 5);
    ASSERT_GE(x, 2);
    ASSERT_LT(x, 5);
    // Maps 2, 3 and 4 to indexes 0, 1 and 2. The asserts above keep a bad value from writing
    // outside the array.
    ++seen[x - 2];
    const float f = a.Range(-1.0f, 1.0f);
    // The other generators draw a float too, to stay in step; otherwise their next integer would
    // come from a different place in the sequence.
    b.Range(-1.0f, 1.0f);
    c.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(differs);
  // An even spread gives about 333 of each value in 1000 draws, so 250 leaves room for chance.
  for (int n : seen) EXPECT_GT(n, 250);
  EXPECT_EQ(a.Range(7, 7), 7);  // an empty range gives its minimum
}

}  // namespace
}  // namespace sb
