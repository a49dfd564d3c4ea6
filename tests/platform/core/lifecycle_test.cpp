/*
 * Pins down when components wake, start, update and die, and how scenes, references and lookups
 * follow. Recorders write each hook they receive into a shared journal, and tests compare it with
 * the expected order after stepping whole frames. A scene built in code supplies a parent, its
 * child and an inactive object. Changes of activity act at once, while requested destruction and
 * scene loads wait for a frame, which is why many checks come after one.
 */
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

// Global, so it outlives each test and has to be cleared before the next.
std::vector<std::string> journal;

// Logs its label with each hook. The label is set after the component is added, so tests that add
// one to a live object clear the journal or look just at its end.
class Recorder : public ComponentOf<Recorder> {
 public:
  std::string label;
  void Awake() override { journal.push_back(label + ".Awake"); }
  void OnEnable() override { journal.push_back(label + ".OnEnable"); }
  void Start() override { journal.push_back(label + ".Start"); }
  void Update() override { journal.push_back(label + ".Update"); }
  void OnDisable() override { journal.push_back(label + ".OnDisable"); }
  void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
};

// Overrides no hook, and so gives the engine no reason to call it each frame.
class Idle : public ComponentOf<Idle> {};

// A second base beside Component, as listeners and handlers are.
struct Listener {
  virtual ~Listener() = default;
  virtual int Heard() const = 0;
};
class Base : public Component {};
// Reachable as itself, as Base and as Listener. Listener is a second base, so its address within
// the object generally differs from that of the component, and a lookup has to convert the
// pointer, not reinterpret it.
class Derived final : public ComponentOf<Derived, Base>, public Listener {
 public:
  int Heard() const override { return 7; }
};

class LifecycleTest : public testing::EngineTest {
 protected:
  LifecycleTest() {
    journal.clear();
    // The builder labels each recorder before the loaded scene wakes; the expected journal entries
    // rely on this.
    source.Add("Two", [](Scene& s) {
      auto& a = s.CreateObject("A");
      a.AddComponent<Recorder>().label = "A";
      auto& b = s.CreateObject("B", &a);
      b.AddComponent<Recorder>().label = "B";
      auto& hidden = s.CreateObject("Hidden");
      // Inactive before it gets its recorder, so that recorder has nothing to log until
      // activation.
      hidden.SetActive(false);
      hidden.AddComponent<Recorder>().label = "H";
    });
    // The engine gets a pointer, so the source has to stay alive for as long as scenes may be
    // loaded.
    engine.scenes().SetSource(&source);
  }
  CodeSceneSource source;
};

TEST_F(LifecycleTest, SceneLoadWakesEveryObjectBeforeAnyStart) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Two"));
  Frames(1);
  // Awake and OnEnable come in pairs, parent before child. Both pairs precede the first Start, and
  // both Starts precede the first Update, within a single frame. The hidden object leaves no
  // entry.
  const std::vector<std::string> expected = {"A.Awake", "A.OnEnable", "B.Awake",  "B.OnEnable",
                                             "A.Start", "B.Start",    "A.Update", "B.Update"};
  EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenActivated) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Two"));
  Frames(1);
  journal.clear();
  engine.scenes().FindByPath("/Hidden")->SetActive(true);
  // These two hooks run inside SetActive, before any frame passes.
  EXPECT_EQ(journal, (std::vector<std::string>{"H.Awake", "H.OnEnable"}));
  Frames(1);
  EXPECT_EQ(journal.back(), "H.Update");
  // Entries 0 and 1 came from the activation, so entry 2 is the first one logged by the frame.
  EXPECT_EQ(journal[2], "H.Start");  // before its first Update
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndReactivationSkipsAwakeAndStart) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Two"));
  Frames(1);
  GameObject* a = engine.scenes().FindByPath("/A");
  journal.clear();
  a->SetActive(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.OnDisable", "B.OnDisable"}));
  // The child is inactive through its parent alone; its own flag stays set, which is what lets it
  // return with the parent.
  EXPECT_FALSE(engine.scenes().FindByPath("/A/B")->activeInHierarchy());
  EXPECT_TRUE(engine.scenes().FindByPath("/A/B")->activeSelf());
  Frames(2);
  EXPECT_EQ(journal.size(), 2u);  // no Update while inactive
  a->SetActive(true);
  Frames(1);
  // Coming back adds OnEnable and Update but no second Awake or Start.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.OnDisable", "B.OnDisable", "A.OnEnable",
                                               "B.OnEnable", "A.Update", "B.Update"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateButKeepsItsObjectActive) {
  auto& o = Create("O");
  auto& r = o.AddComponent<Recorder>();
  r.label = "R";
  Frames(1);
  r.SetEnabled(false);
  // Cleared after disabling, so OnDisable is already gone and the empty journal speaks for the
  // three frames alone.
  journal.clear();
  Frames(3);
  EXPECT_EQ(journal, std::vector<std::string>{});
  r.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"R.OnEnable", "R.Update"}));
}

TEST_F(LifecycleTest, ComponentsWithoutPerFrameHooksAreNotCalledEachFrame) {
  for (int i = 0; i < 50; ++i) Create("Idle" + std::to_string(i)).AddComponent<Idle>();
  Create("Busy").AddComponent<Recorder>().label = "R";
  Frames(1);
  // Of the 51 components added, one overrides Update. The idle ones and the transforms must not
  // take a place in the list.
  EXPECT_EQ(engine.updateListSize(), 1u);
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsForGameTimeAndRefsReadNone) {
  auto& o = Create("O");
  auto& r = o.AddComponent<Recorder>();
  r.label = "R";
  Ref<GameObject> object(&o);
  Ref<Recorder> component(&r);
  Frames(1);
  engine.time().SetTimeScale(0.5f);
  engine.Destroy(o, 1.0f);  // one game second = two real seconds at half speed
  // At 60 frames a second and half speed a frame is 1/120 of a game second. After 119 frames 0.99
  // s have passed, after 121 more than 1 s; the exact frame 120 is skipped over, so rounding can't
  // decide the result.
  Frames(119);
  EXPECT_TRUE(object.Alive());
  Frames(2);
  EXPECT_FALSE(object.Alive());
  EXPECT_FALSE(component.Alive());
  EXPECT_EQ(component.Get(), nullptr);
  EXPECT_EQ(journal[journal.size() - 2], "R.OnDisable");
  EXPECT_EQ(journal.back(), "R.OnDestroy");
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
  auto& o = Create("O");
  auto& r = o.AddComponent<Recorder>();
  Ref<Recorder> ref(&r);
  engine.Destroy(r);
  EXPECT_TRUE(ref.Alive());  // destroyed at the end of the frame, not at once
  Frames(1);
  EXPECT_FALSE(ref.Alive());
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  // What remains is the transform, which each object has from the start.
  EXPECT_EQ(o.components().size(), 1u);
}

// Lookups by type remember what converts to what; asked twice, from either side, they agree.
TEST_F(LifecycleTest, GetComponentFindsByOwnTypeBaseAndSecondBase) {
  auto& a = Create("A");
  auto& idle = a.AddComponent<Idle>();
  auto& derived = a.AddComponent<Derived>();
  auto& b = Create("B");
  b.AddComponent<Recorder>();
  // The second round asks for answers the first has already settled, misses included.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(a.GetComponent<Idle>(), &idle);
    EXPECT_EQ(a.GetComponent<Base>(), &derived);
    EXPECT_EQ(a.GetComponent<Derived>(), &derived);
    Listener* listener = a.GetComponent<Listener>();
    ASSERT_NE(listener, nullptr);
    // A virtual call through the second base works only if the pointer was converted properly.
    EXPECT_EQ(listener->Heard(), 7);
    EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(b.GetComponent<Base>(), nullptr);
    EXPECT_EQ(b.GetComponent<Listener>(), nullptr);
    EXPECT_EQ(a.GetComponents<Component>().size(), 3u);  // the transform too
    EXPECT_EQ(a.GetComponent<Transform>(), &a.transform());
  }
}

TEST_F(LifecycleTest, RefToFreedSlotStaysNoneAfterSlotIsReused) {
  auto& a = Create("A");
  Ref<GameObject> stale(&a);
  engine.Destroy(a);
  Frames(1);
  auto& b = Create("B");  // likely reuses the slot
  // Even if the new object sits in the old one's place, the stale reference must not take it for
  // its target.
  EXPECT_FALSE(stale.Alive());
  EXPECT_TRUE(Ref<GameObject>(&b).Alive());
}

TEST_F(LifecycleTest, SceneLoadDestroysOldObjectsButKeepsSurvivors) {
  auto& keep = Create("Keep");
  keep.AddComponent<Recorder>().label = "K";
  auto& lose = Create("Lose");
  Ref<GameObject> lost(&lose);
  engine.scenes().DontDestroyOnLoad(keep);
  // Only requests the load; the old objects go and the new scene arrives in the frame below.
  engine.scenes().LoadScene("Two");
  Frames(1);
  EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Two");
  EXPECT_FALSE(lost.Alive());
  EXPECT_NE(engine.scenes().FindByPath("/Keep"), nullptr);
  EXPECT_NE(engine.scenes().FindByPath("/A/B"), nullptr);
}

// The tag index follows every way an object gets, changes or loses its tag and its scene.
TEST_F(LifecycleTest, FindByTagFollowsTagsActivationCopiesLoadsAndDestroys) {
  // Returns names in the order the search gives them, so the comparisons check order too.
  auto tagged = [&](std::string_view tag) {
    std::vector<std::string> names;
    for (GameObject* o : engine.scenes().FindGameObjectsWithTag(tag)) names.push_back(o->name());
    return names;
  };
  using Names = std::vector<std::string>;
  auto& a = Create("A");
  a.SetTag("Enemy");
  auto& b = Create("B", &a);
  b.SetTag("Enemy");
  auto& keep = Create("Keep");
  auto& kept = Create("Kept", &keep);
  kept.SetTag("Enemy");
  EXPECT_EQ(tagged("Enemy"), (Names{"A", "B", "Kept"}));
  // Keep was never given a tag, yet searching for this one yields nothing.
  EXPECT_TRUE(tagged("Untagged").empty());

  b.SetTag("Friend");
  a.SetActive(false);
  // A drops out by being inactive, B by its new tag; Kept is under another parent.
  EXPECT_EQ(tagged("Enemy"), (Names{"Kept"}));
  EXPECT_EQ(tagged("Friend"), Names{});  // under an inactive parent
  a.SetActive(true);
  EXPECT_EQ(tagged("Friend"), (Names{"B"}));

  engine.Instantiate(a);
  // The copy takes over the tag and comes last. Its child copies B's current tag, Friend, and so
  // isn't listed here.
  EXPECT_EQ(tagged("Enemy"), (Names{"A", "Kept", "A(Clone)"}));
  engine.Destroy(a);
  Frames(1);
  EXPECT_EQ(tagged("Enemy"), (Names{"Kept", "A(Clone)"}));
  EXPECT_EQ(tagged("Friend"), (Names{"B"}));  // the copy's child

  engine.scenes().DontDestroyOnLoad(keep);
  engine.scenes().LoadScene("Two");
  Frames(1);
  // Kept survives because its parent does. The copy belonged to the old scene and went with it,
  // child included.
  EXPECT_EQ(tagged("Enemy"), (Names{"Kept"}));
  EXPECT_TRUE(tagged("Friend").empty());
}

TEST_F(LifecycleTest, FailedLoadKeepsCurrentSceneAndLogs) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Two"));
  engine.time().SetTimeScale(0.1f);
  engine.scenes().LoadScene("Missing");
  Frames(1);
  EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Two");
  EXPECT_TRUE(log.AnyContaining("Scene 'Missing' couldn't be loaded"));
  // Shows that the clock is reset by a load that succeeds, not by the request.
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.1f);  // the scene that stays keeps its clock
}

// A slow motion's time scale and fixed step end with the scene that set them.
TEST_F(LifecycleTest, ALoadedSceneStartsFromTheNormalClock) {
  engine.time().SetTimeScale(0.1f);
  engine.time().SetFixedDeltaTime(0.002f);
  engine.scenes().LoadScene("Two");
  Frames(1);
  EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Two");
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), 0.02f);
}

TEST_F(LifecycleTest, BackgroundLoadReportsProgressThenActivates) {
  // Build indexes are positions in this list, so index 1 is Two. The source has no scene called
  // Zero, which doesn't matter as long as it isn't loaded.
  engine.scenes().SetBuildList({"Zero", "Two"});
  auto op = engine.scenes().LoadSceneAsync(1);
  EXPECT_FLOAT_EQ(op->progress(), 0.0f);
  Frames(1);
  // At 0.9 the load is ready but not yet active; the last step comes with the next frame.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Untitled");  // old scene still runs
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Two");
  EXPECT_EQ(engine.scenes().GetActiveScene().buildIndex(), 1);
}

TEST_F(LifecycleTest, LoadByUnknownBuildIndexIsLoggedAndIgnored) {
  engine.scenes().SetBuildList({"Two"});
  // The list has one entry, so index 5 lies past its end; the scene already running stays.
  engine.scenes().LoadScene(5);
  Frames(1);
  EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Untitled");
  EXPECT_TRUE(log.AnyContaining("build index 5"));
}

}  // namespace
}  // namespace sb
