/*
 * Checks how scene and prefab files become live objects: values, hierarchy, references, prefab
 * instances, variants and assets, and the message for each kind of mistake. Probe has a field of
 * each kind the loader must read, Panel supplies handlers, and TestRect takes the "rect" key.
 * Tests write files into the fixture's assets directory, load a scene through the engine or build
 * it straight from the source, then find objects by path and compare fields. A large table pairs
 * broken snippets with the exact message expected, and the remaining tests cover limits, caching
 * and recovery after a failure.
 */
#include "platform/data/scene_loader.h"

#include <gmock/gmock.h>

#include "data_fixture.h"
#include "platform/core/asset.h"
#include "platform/data/field_codecs.h"
#include "platform/data/handler_binding.h"

namespace sb {

// Stands outside the unnamed namespace together with its EnumNames, which has to be specialized in
// the template's own namespace.
enum class Mood { Calm, Angry };
template <>
struct EnumNames<Mood> {
  // Returns a reference to a function-local static, so the list outlives the call, and its
  // string_views point at literals. The order shows in the error text: "expected one of Calm,
  // Angry".
  static const std::vector<std::pair<std::string_view, Mood>>& Values() {
    static const std::vector<std::pair<std::string_view, Mood>> values{{"Calm", Mood::Calm},
                                                                       {"Angry", Mood::Angry}};
    return values;
  }
};

namespace {

// A data asset read from assets/notes/NAME.txt; a file starting with "bad" fails to load.
class Note : public Asset {
 public:
  using Asset::Asset;
  // Holds the first word of the file only, because the loader reads it with >>.
  std::string text;
};
// Counts loads over the whole program run and is never reset, so a test must compare the values
// before and after.
int noteLoads = 0;

// An asset type with no kind registered.
class Orphan : public Asset {};

SB_REGISTER_ASSET_KIND(Note, "notes", ".txt") {
  // Counted before the text is judged, so a failed load counts as well.
  ++noteLoads;
  std::string text;
  std::ifstream(path) >> text;
  // "bad apple" is read as "bad" and refused. The loader then reports "the note says bad" after
  // the file's path, and no half-made Note is returned.
  if (text.rfind("bad", 0) == 0) {
    error = "the note says bad";
    return nullptr;
  }
  auto note = std::make_unique<Note>(name);
  note->text = text;
  return note;
}

// A field of every codec kind.
class Probe : public ComponentOf<Probe> {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec2 size{0};
  Vec3 offset{0};
  Vec4 color{1};
  Mood mood = Mood::Calm;
  Ref<GameObject> target;
  // The file names an object here, and the loader looks for a Probe on it. An object without one
  // is an error, unlike for target, which takes any object.
  Ref<Probe> buddy;
  Ref<GameObject> spawn;  // a template
  Ref<Note> note;
  // Its type has no registered kind, so naming any asset here has to fail with a message.
  Ref<Orphan> orphan;
  std::vector<int> numbers;
  std::vector<Ref<GameObject>> points;
  HandlerBindings onClick;

  // Not registered as a field, so files can't set it; it shows how often the engine woke this
  // component.
  int awakes = 0;
  void Awake() override { ++awakes; }
};

// The names given here are the keys that files use, and Dump looks fields up by the same names.
SB_REGISTER(Probe) {
  t.Field("flag", &Probe::flag)
      .Field("count", &Probe::count)
      .Field("speed", &Probe::speed)
      .Field("label", &Probe::label)
      .Field("size", &Probe::size)
      .Field("offset", &Probe::offset)
      .Field("color", &Probe::color)
      .Field("mood", &Probe::mood)
      .Field("target", &Probe::target)
      .Field("buddy", &Probe::buddy)
      .Field("spawn", &Probe::spawn)
      .Field("note", &Probe::note)
      .Field("orphan", &Probe::orphan)
      .Field("numbers", &Probe::numbers)
      .Field("points", &Probe::points)
      .Field("onClick", &Probe::onClick);
}

// Handlers with and without an argument.
class Panel : public ComponentOf<Panel> {
 public:
  // Starts at -1 so that a call with level 0 could be told from no call at all.
  int played = -1;
  int pings = 0;
  void Play(int level) { played = level; }
  void Ping() { ++pings; }
};

// Registers handlers and no fields, which is why a stray key on a Panel gives "Panel has no
// fields".
SB_REGISTER(Panel) {
  t.Handler("Play", &Panel::Play).Handler("Ping", &Panel::Ping);
}

// Stands in for the UI's RectTransform.
class TestRect : public ComponentOf<TestRect> {
 public:
  // The round trip leaves pivot out of its "rect" and expects 0.5 to remain, so these defaults are
  // part of the test.
  Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, anchoredPosition{0}, sizeDelta{100};
};

SB_REGISTER(TestRect) {
  t.Field("anchorMin", &TestRect::anchorMin)
      .Field("anchorMax", &TestRect::anchorMax)
      .Field("pivot", &TestRect::pivot)
      .Field("anchoredPosition", &TestRect::anchoredPosition)
      .Field("sizeDelta", &TestRect::sizeDelta);
}

// Reads a field through the registry, the way it was registered, and returns it as text. An
// unregistered type or unknown field gives "?", so a misspelt name fails a comparison instead of
// following a null pointer.
std::string Dump(const Component& c, const std::string& field) {
  const TypeInfo* type = ComponentRegistry::Get().Of(c);
  const FieldInfo* f = type ? type->FindField(field) : nullptr;
  return f ? f->dump(c) : "?";
}

class SceneLoaderTest : public testing::DataTest {
 protected:
  // The loader takes the rect component's type by name, so this has to be set before a scene with
  // a "rect" key is built.
  SceneLoaderTest() { source.SetRectTypeName("TestRect"); }

  GameObject* Find(const std::string& path) { return engine.scenes().FindByPath(path); }
  // Gives null when no object has that path, so a test that reads through the result should know
  // that the object exists.
  Probe* ProbeAt(const std::string& path) {
    GameObject* o = Find(path);
    return o ? o->GetComponent<Probe>() : nullptr;
  }
  // Writes a prefab whose root points at its own child by the path /Crate/Lid. Each copy has to
  // end up pointing at its own Lid, whatever the copy is called and wherever it stands, and
  // several tests check that.
  void WriteCrate() {
    Write("prefabs/props/crate.json", R"({
      "name": "Crate", "tag": "Loot",
      "components": [{"type": "Probe", "count": 7, "target": {"ref": "/Crate/Lid"}}],
      "children": [{"name": "Lid", "transform": {"position": [0, 1, 0]},
                    "components": [{"type": "Probe", "label": "lid"}]}]
    })");
  }
  // Prefabs and notes that the broken snippets use.
  void WriteHelpers() {
    // Each file is sound on its own; the circle appears only when one of them is loaded and asks
    // for the other. The variants ping and pong do the same through their base instead of a child.
    Write("prefabs/loop/a.json", R"({"name": "A", "children": [{"prefab": "loop/b"}]})");
    Write("prefabs/loop/b.json", R"({"name": "B", "children": [{"prefab": "loop/a"}]})");
    Write("prefabs/self.json", R"({"name": "Self", "children": [{"prefab": "self"}]})");
    Write("prefabs/broken.json",
          R"({"name": "Broken", "components": [{"type": "Probe", "count": "x"}]})");
    // Refers to /World, which the scene using it does have. A prefab's paths start at its own
    // root, so the reference must fail all the same.
    Write("prefabs/outside.json",
          R"({"name": "Out", "components": [{"type": "Probe", "target": {"ref": "/World"}}]})");
    Write("prefabs/crate.json", R"({"name": "Crate", "children": [{"name": "Lid"}]})");
    Write("prefabs/probed.json", R"({"name": "Probed", "components": [{"type": "Probe"}]})");
    // Its base doesn't exist, so the error belongs to this file and not to the scene that uses the
    // variant.
    Write("prefabs/variants/orphan.json", R"({"prefab": "variants/gone"})");
    Write("prefabs/variants/ping.json", R"({"prefab": "variants/pong"})");
    Write("prefabs/variants/pong.json", R"({"prefab": "variants/ping"})");
    // The crate has a child Lid and no Lip, so the override has nothing to land on.
    Write("prefabs/variants/wrong_path.json",
          R"({"prefab": "crate", "overrides": {"objects": {"Lip": {"active": false}}}})");
    Write("notes/sour.txt", "bad apple");
  }
};

TEST_F(SceneLoaderTest, RoundTripsValuesHierarchyReferencesInstancesAndAssets) {
  WriteCrate();
  Write("notes/hello.txt", "hi");
  // World refers to /Later before that object appears, so references can be resolved only once all
  // objects exist. Two children share the name Marker, which is allowed because no path goes
  // through it. One crate is renamed and overridden, and the other is used as it is, so overridden
  // and inherited values can be compared in a single load.
  Write("scenes/Round.json", R"({
    "layers": {"Player": 8},
    "objects": [
      {"name": "World", "tag": "Respawn", "layer": "Player",
       "transform": {"position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2]},
       "components": [{
         "type": "Probe", "flag": true, "count": 42, "speed": 1.5, "label": "say \"hi\"",
         "size": [3, 4], "offset": [5, 6, 7], "color": [0.1, 0.2, 0.3, 0.4], "mood": "Angry",
         "target": {"ref": "/Later/Deep"}, "buddy": {"ref": "/Later/Deep"},
         "spawn": {"prefab": "props/crate"}, "note": "hello",
         "numbers": [1, 2, 3], "points": [{"ref": "/World"}, null, {"ref": "/Later"}],
         "onClick": [{"target": "/Later", "component": "Panel", "method": "Play", "arg": 2},
                     {"target": "/Later", "component": "Panel", "method": "Ping"}]}],
       "children": [
         {"name": "Marker"}, {"name": "Marker", "active": false},
         {"prefab": "props/crate", "name": "Box", "transform": {"position": [0, 0, 5]},
          "overrides": {"tag": "Opened",
                        "components": [{"type": "Probe", "count": 9, "enabled": false}],
                        "objects": {"Lid": {"active": false}}}}
       ]},
      {"name": "Later", "layer": 3, "active": false,
       "components": [{"type": "Panel"}],
       "children": [{"name": "Deep", "components": [{"type": "Probe", "label": "deep"}]},
                    {"prefab": "props/crate"}]},
      {"name": "Canvas", "layer": "UI",
       "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [1280, 720]}}
    ]})");
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Round"));

  GameObject* world = Find("/World");
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->tag(), "Respawn");
  // The name Player stands for 8 through the file's own "layers" table.
  EXPECT_EQ(world->layer(), 8);
  EXPECT_NEAR(world->transform().localPosition().z, 3.0f, 1e-5f);
  EXPECT_NEAR(world->transform().localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(world->transform().localScale().x, 2.0f, 1e-5f);

  Probe* p = world->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Dump(*p, "flag"), "1");
  EXPECT_EQ(Dump(*p, "count"), "42");
  EXPECT_EQ(Dump(*p, "speed"), "1.5");
  // Dump quotes and escapes text, so the quotes within the label appear with backslashes.
  EXPECT_EQ(Dump(*p, "label"), R"("say \"hi\"")");
  EXPECT_EQ(Dump(*p, "size"), "3,4");
  EXPECT_EQ(Dump(*p, "offset"), "5,6,7");
  EXPECT_EQ(Dump(*p, "color"), "0.1,0.2,0.3,0.4");
  EXPECT_EQ(Dump(*p, "mood"), "Angry");
  EXPECT_EQ(Dump(*p, "target"), "/Later/Deep");  // forward reference
  // Compared as a pointer: the path names an object, but the field must hold the Probe on it.
  EXPECT_EQ(p->buddy.Get(), ProbeAt("/Later/Deep"));
  EXPECT_EQ(Dump(*p, "note"), R"("hello")");
  EXPECT_EQ(p->note.Get()->text, "hi");
  EXPECT_EQ(Dump(*p, "numbers"), "[1,2,3]");
  // The null entry keeps its place as an empty reference, so the entries after it don't move up.
  EXPECT_EQ(Dump(*p, "points"), "[/World,none,/Later]");
  EXPECT_EQ(Dump(*p, "onClick"), "[/Later:Panel.Play,/Later:Panel.Ping]");
  ASSERT_NE(p->spawn.Get(), nullptr);
  // The field holds the prefab's template, which lives in a scene of its own and isn't part of the
  // loaded one.
  EXPECT_EQ(p->spawn.Get()->scene(), &engine.scenes().templates());

  // Both handlers run although /Later is inactive. The first binding passes its stored 2 to Play,
  // and the second calls Ping without an argument.
  InvokeAll(p->onClick);
  const Panel* panel = Find("/Later")->GetComponent<Panel>();
  EXPECT_EQ(panel->played, 2);
  EXPECT_EQ(panel->pings, 1);

  // Hierarchy, in file order, with repeated names allowed where no path needs them.
  ASSERT_EQ(world->children().size(), 3u);
  EXPECT_EQ(world->children()[0]->name(), "Marker");
  EXPECT_FALSE(world->children()[1]->activeSelf());
  EXPECT_FALSE(Find("/Later")->activeSelf());
  EXPECT_EQ(Find("/Later")->layer(), 3);

  // The instance: its own name and position, overrides, the prefab's values elsewhere, and its
  // inner reference following the copy.
  GameObject* box = Find("/World/Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->tag(), "Opened");
  EXPECT_NEAR(box->transform().localPosition().z, 5.0f, 1e-5f);
  Probe* bp = box->GetComponent<Probe>();
  // The instance's 9 replaces the prefab's 7.
  EXPECT_EQ(bp->count, 9);
  EXPECT_FALSE(bp->enabled());
  // The prefab says /Crate/Lid. In this copy, named Box and placed under World, that has to become
  // /World/Box/Lid.
  EXPECT_EQ(bp->target.Get(), Find("/World/Box/Lid"));
  EXPECT_FALSE(Find("/World/Box/Lid")->activeSelf());
  // The override switched the Lid off and gave no position, so the prefab's y of 1 remains.
  EXPECT_NEAR(Find("/World/Box/Lid")->transform().localPosition().y, 1.0f, 1e-5f);
  GameObject* plain = Find("/Later/Crate");  // the prefab root's name, no "(Clone)"
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->tag(), "Loot");
  // The unchanged copy keeps the prefab's 7, which shows that Box's overrides didn't leak into the
  // shared template.
  EXPECT_EQ(plain->GetComponent<Probe>()->count, 7);
  EXPECT_TRUE(plain->GetComponent<Probe>()->enabled());

  GameObject* canvas = Find("/Canvas");
  // The file declares only Player, so UI is a layer name known without a declaration.
  EXPECT_EQ(canvas->layer(), 5);
  const auto* rect = canvas->GetComponent<TestRect>();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->anchorMax, Vec2(1, 1));
  EXPECT_EQ(rect->sizeDelta, Vec2(1280, 720));
  EXPECT_EQ(rect->pivot, Vec2(0.5f));  // its own default

  // Hooks ran once the scene went live; the template never wakes.
  EXPECT_EQ(p->awakes, 1);
  // Awake ran once although the override disables this component, because its object is active.
  EXPECT_EQ(bp->awakes, 1);
  EXPECT_EQ(p->spawn.Get()->GetComponent<Probe>()->awakes, 0);
  // Nothing in a correct scene should cause even a warning.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneLoaderTest, LoadsEachPrefabAndAssetOnce) {
  WriteCrate();
  Write("notes/hello.txt", "hi");
  // Names the crate three times and the note twice, once by its bare name and once as {"asset":
  // "notes/hello"}. Both spellings must lead to the same asset.
  Write("scenes/Twice.json", R"({"objects": [
    {"prefab": "props/crate", "name": "A"}, {"prefab": "props/crate", "name": "B"},
    {"name": "C", "components": [{"type": "Probe", "note": "hello", "spawn": {"prefab": "props/crate"}},
                                 {"type": "Probe", "note": {"asset": "notes/hello"}}]}]})");
  const int loadsBefore = noteLoads;
  // Loading the scene twice shows that the note and the template are kept from one load to the
  // next as well as shared within one.
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Twice"));
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Twice"));
  EXPECT_EQ(noteLoads - loadsBefore, 1);
  // A single root in the template scene means that six uses of the crate over two loads made one
  // template.
  EXPECT_EQ(engine.scenes().templates().rootObjects().size(), 1u);
  const auto probes = Find("/C")->GetComponents<Probe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->note.Get(), probes[1]->note.Get());
  EXPECT_NE(Find("/A"), Find("/B"));
  // Sharing a template must not mean sharing references: each copy points at its own Lid.
  EXPECT_EQ(Find("/A")->GetComponent<Probe>()->target.Get(), Find("/A/Lid"));
  EXPECT_EQ(Find("/B")->GetComponent<Probe>()->target.Get(), Find("/B/Lid"));
}

TEST_F(SceneLoaderTest, TemplateFromFieldInstantiatesIntoIndependentCopies) {
  WriteCrate();
  Write("scenes/Spawner.json", R"({"objects": [
    {"name": "Spawner", "components": [{"type": "Probe", "spawn": {"prefab": "props/crate"}}]}]})");
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Spawner"));
  const GameObject* crate = ProbeAt("/Spawner")->spawn.Get();
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->scene(), &engine.scenes().templates());
  EXPECT_EQ(crate->name(), "Crate");

  // The copies are checked without running a frame, so Awake and the references must be done by
  // the time Instantiate returns.
  GameObject& one = engine.Instantiate(*crate);
  GameObject& two = engine.Instantiate(*crate, Vec3(4, 0, 0), Quat(1, 0, 0, 0));
  Probe* p1 = one.GetComponent<Probe>();
  Probe* p2 = two.GetComponent<Probe>();
  EXPECT_EQ(p1->awakes, 1);
  EXPECT_EQ(p1->target.Get(), &one.transform().GetChild(0)->gameObject());
  EXPECT_EQ(p2->target.Get(), &two.transform().GetChild(0)->gameObject());
  // Changes one copy, then checks that neither the other copy nor the template moved from 7.
  p1->count = 100;
  EXPECT_EQ(p2->count, 7);
  EXPECT_EQ(crate->GetComponent<Probe>()->count, 7);
  // Making copies must not redirect the template's own reference, or later copies would start from
  // a wrong one.
  EXPECT_EQ(crate->GetComponent<Probe>()->target.Get(),
            &crate->transform().GetChild(0)->gameObject());
  EXPECT_NEAR(two.transform().position().x, 4.0f, 1e-5f);
}

TEST_F(SceneLoaderTest, PrefabsNestAndScenesReferenceIntoInstances) {
  WriteCrate();
  // Load is the crate's name within the cart, so the cart's path uses Load, while crate.json still
  // says Crate. The three references, from scene, cart and crate, have to meet at the same Lid.
  Write("prefabs/props/cart.json", R"({
    "name": "Cart", "components": [{"type": "Probe", "target": {"ref": "/Cart/Load/Lid"}}],
    "children": [{"prefab": "props/crate", "name": "Load"}]})");
  Write("scenes/Yard.json", R"({"objects": [
    {"name": "Boss", "components": [{"type": "Probe", "target": {"ref": "/Cart/Load/Lid"}}]},
    {"prefab": "props/cart"}]})");
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Yard"));
  GameObject* lid = Find("/Cart/Load/Lid");
  ASSERT_NE(lid, nullptr);
  EXPECT_EQ(ProbeAt("/Boss")->target.Get(), lid);
  EXPECT_EQ(ProbeAt("/Cart")->target.Get(), lid);
  EXPECT_EQ(ProbeAt("/Cart/Load")->target.Get(), lid);
}

// A variant is its base with overrides, as deep as needed; references from "./" follow the
// prefab whatever its root is called, so a copy of the file under another name works as it is.
TEST_F(SceneLoaderTest, AnOverrideReachesTheComponentOfItsTypeAtItsIndex) {
  // The Panel between the Probes shows that an index counts components of the same type only:
  // index 1 is the Probe with count 2, not the Panel.
  Write("prefabs/cars/base.json", R"({"name": "Car", "components": [
    {"type": "Probe", "count": 1}, {"type": "Panel"}, {"type": "Probe", "count": 2},
    {"type": "Probe", "count": 3}]})");
  // The entries come in the order 2, then 1, to show that the index decides and not the place in
  // the list. Index 2 turns 3 into 30, and index 1 sets only a label and leaves the count at 2.
  Write("prefabs/cars/van.json", R"({"prefab": "cars/base", "name": "Van", "overrides": {
    "components": [{"type": "Probe", "index": 2, "count": 30}, {"type": "Probe", "index": 1, "label": "second"}]}})");
  // The scene adds a second layer over the van: without an index, its 10 replaces the 1 of the
  // first Probe.
  Write("scenes/Road.json", R"({"objects": [{"prefab": "cars/van", "overrides": {"components": [
    {"type": "Probe", "count": 10}]}}]})");
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Road"));
  const std::vector<Probe*> probes = Find("/Van")->GetComponents<Probe>();
  ASSERT_EQ(probes.size(), 3u);
  EXPECT_EQ(probes[0]->count, 10);  // no index: the first
  EXPECT_EQ(probes[1]->count, 2);
  EXPECT_EQ(probes[1]->label, "second");
  EXPECT_EQ(probes[2]->count, 30);
  // No component may have a field the index key would hide.
  for (const TypeInfo* type : ComponentRegistry::Get().All())
    EXPECT_EQ(type->FindField(kComponentIndexKey), nullptr) << type->name;
}

TEST_F(SceneLoaderTest, VariantsLayerTheirOverridesOnTheirBase) {
  // The base of both variants. "./Arm/Gun" starts at the prefab's root and "." is the root itself,
  // so neither depends on the name Robot, which the variants replace.
  Write("prefabs/robots/base.json", R"({
    "name": "Robot", "components": [{"type": "Probe", "count": 1, "target": {"ref": "./Arm/Gun"}}],
    "children": [{"name": "Arm", "transform": {"position": [1, 0, 0]},
                  "children": [{"name": "Gun", "components": [{"type": "Probe", "label": "gun"}]}]},
                 {"name": "Shield", "components": [{"type": "Probe", "buddy": {"ref": "."}}]}]})");
  // The keys under "objects" are paths from the root without a leading slash. The target
  // "./Shield" stands in an override on Arm/Gun but still starts at the prefab's root, not at the
  // Gun.
  Write("prefabs/robots/red.json", R"({"prefab": "robots/base", "name": "Red",
    "overrides": {"tag": "Red", "components": [{"type": "Probe", "count": 2}],
                  "objects": {"Arm": {"transform": {"scale": [2, 2, 2]}},
                              "Arm/Gun": {"components": [{"type": "Probe", "target": {"ref": "./Shield"}}]}}}})");
  // A variant of a variant, which adds children both at the root and under Arm. The Drone is
  // itself an instance of the base, so one robot ends up inside another, each with its own meaning
  // of "./".
  Write("prefabs/robots/dark_red.json", R"({"prefab": "robots/red", "name": "DarkRed",
    "overrides": {"children": [{"name": "Cape", "components": [{"type": "Probe", "target": {"ref": "./Arm"}}]}],
                  "objects": {"Shield": {"active": false},
                              "Arm": {"children": [{"prefab": "robots/base", "name": "Drone"}]},
                              "Arm/Gun": {"components": [{"type": "Probe", "label": "dark"}]}}}})");
  Write("scenes/Arena.json", R"({"objects": [
    {"prefab": "robots/dark_red", "name": "P1", "transform": {"position": [0, 0, 5]},
     "overrides": {"components": [{"type": "Probe", "buddy": {"ref": "./Arm/Gun"}}]}},
    {"prefab": "robots/base"}]})");
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Arena"));

  GameObject* p1 = Find("/P1");
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->tag(), "Red");
  // The base says 1, red says 2, and the two later layers leave the count alone, so 2 holds.
  EXPECT_EQ(ProbeAt("/P1")->count, 2);
  EXPECT_EQ(ProbeAt("/P1")->target.Get(), Find("/P1/Arm/Gun"));
  EXPECT_EQ(ProbeAt("/P1")->buddy.Get(), ProbeAt("/P1/Arm/Gun"));
  // The label comes from dark_red and the target below from red: a later layer replaces the fields
  // it names and keeps the rest of the component.
  EXPECT_EQ(ProbeAt("/P1/Arm/Gun")->label, "dark");
  EXPECT_EQ(ProbeAt("/P1/Arm/Gun")->target.Get(), Find("/P1/Shield"));
  // "." in the base means the root of whatever was built from it, here P1.
  EXPECT_EQ(ProbeAt("/P1/Shield")->buddy.Get(), ProbeAt("/P1"));
  EXPECT_FALSE(Find("/P1/Shield")->activeSelf());
  EXPECT_NEAR(Find("/P1/Arm")->transform().localScale().x, 2.0f, 1e-6f);
  // The scale comes from red and the position from the base, so a transform is merged key by key
  // and not replaced as a whole.
  EXPECT_NEAR(Find("/P1/Arm")->transform().localPosition().x, 1.0f, 1e-6f);
  EXPECT_NEAR(p1->transform().position().z, 5.0f, 1e-6f);
  // Children a variant adds come after the base's own.
  EXPECT_EQ(p1->transform().GetChild(2)->gameObject().name(), "Cape");
  EXPECT_EQ(ProbeAt("/P1/Cape")->target.Get(), Find("/P1/Arm"));
  // Within the Drone, "./Arm/Gun" starts at the Drone's own root, not at P1, although P1 has an
  // Arm/Gun as well.
  EXPECT_EQ(ProbeAt("/P1/Arm/Drone")->target.Get(), Find("/P1/Arm/Drone/Arm/Gun"));
  // The base is untouched by its variants.
  EXPECT_EQ(Find("/Robot")->tag(), "Untagged");
  // A plain instance of the base in the same scene shows that red's 2 never reached the base.
  EXPECT_EQ(ProbeAt("/Robot")->count, 1);
  EXPECT_EQ(ProbeAt("/Robot/Arm/Gun")->label, "gun");
  EXPECT_EQ(ProbeAt("/Robot")->target.Get(), Find("/Robot/Arm/Gun"));
  EXPECT_TRUE(Find("/Robot/Shield")->activeSelf());
}

TEST_F(SceneLoaderTest, FailedSceneLeavesTheCurrentOneRunning) {
  Write("scenes/Good.json",
        R"({"objects": [{"name": "Keep", "components": [{"type": "Probe"}]}]})");
  Write("scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Good"));
  // Unlike LoadSceneNow, this is followed by frames, which give the requested load time to take
  // place and fail.
  engine.scenes().LoadScene("Bad");
  Frames(2);
  EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Good");
  ASSERT_NE(ProbeAt("/Keep"), nullptr);
  // Still 1, so the old scene was kept as it was and not torn down and built again.
  EXPECT_EQ(ProbeAt("/Keep")->awakes, 1);
  // The caller gets no result from LoadScene, so the reason has to reach the log, with file and
  // object.
  EXPECT_TRUE(
      log.Contains("Scene 'Bad' couldn't be loaded: assets/scenes/Bad.json: /A: unknown component "
                   "type \"Nope\""));
}

TEST_F(SceneLoaderTest, JoinsTheFirstProblemsOfAFailedBuild) {
  Write("scenes/Many.json", R"({"objects": [{"name": "A", "components": [
    {"type": "N1"}, {"type": "N2"}, {"type": "N3"}, {"type": "N4"}, {"type": "N5"}, {"type": "N6"},
    {"type": "N7"}]}]})");
  std::string error;
  // Reading succeeds although the types are unknown; component types are looked up only when the
  // scene is built.
  auto data = source.Read("Many", error);
  ASSERT_NE(data, nullptr);
  Scene scene("Many", -1);
  EXPECT_FALSE(source.Build(*data, scene, error));
  EXPECT_THAT(
      error, ::testing::StartsWith("assets/scenes/Many.json: /A: unknown component type \"N1\"; "
                                   "assets/scenes/Many.json: /A: unknown component type \"N2\"; "));
  // Seven problems are found and five are spelled out, which leaves "and 2 more".
  EXPECT_THAT(error, ::testing::EndsWith("\"N5\"; and 2 more"));
  // A failed build must not leave half a scene behind.
  EXPECT_TRUE(scene.rootObjects().empty());
}

TEST_F(SceneLoaderTest, RejectsNamesOutsideTheAssets) {
  // A scene name allows no folders, so "a/b" is refused here, while asset names such as
  // "enemies/soldier" may have parts separated by a slash.
  for (const std::string name : {"../x", "a/b", "", "a b", "a.b", "/etc/passwd"}) {
    std::string error;
    EXPECT_EQ(source.Read(name, error), nullptr) << name;
    EXPECT_THAT(error, ::testing::HasSubstr("invalid scene name")) << name;
  }
  EXPECT_TRUE(IsValidAssetName("enemies/soldier"));
  for (const char* name : {"../x", "a//b", "/a", "a/", "a/../b", "a/./b", "a\\b", ""})
    EXPECT_FALSE(IsValidAssetName(name)) << name;
  std::string error;
  EXPECT_EQ(source.Read("Missing", error), nullptr);
  // A well-formed name without a file gets another message, which gives the path that was looked
  // for.
  EXPECT_EQ(error, "assets/scenes/Missing.json: /: no such scene file");
}

// One row of the table below: a scene's text and a problem it must cause.
struct Broken {
  const char* scene;
  const char* message;  // one of the problems, in full
};

// The base classes are built first, so the assets directory and the rect type are ready when the
// helper files are written. They are written for each case, needed or not; a helper that no
// snippet uses adds no problem.
class ProblemTest : public SceneLoaderTest, public ::testing::WithParamInterface<Broken> {
 protected:
  ProblemTest() { WriteHelpers(); }
};

TEST_P(ProblemTest, IsReportedWithItsLocation) {
  // Looks for the message among all problems, since one mistake can cause several: a broken prefab
  // gives its own error and another at the place that uses it. Two rows share that snippet and
  // check one message each.
  const std::vector<std::string> problems = Problems(GetParam().scene);
  EXPECT_THAT(problems, ::testing::Contains(std::string(GetParam().message)))
      << ::testing::PrintToString(problems);
}

// Joined to the text after it as adjacent literals. Rows whose fault lies in a prefab file spell
// out that file's path instead.
#define F "assets/scenes/Broken.json: "
// The location tells how far the loader got. An object without a usable name is given by its
// place, as in /[0], and a named one by its path, as in /A. An instance is /[0] while its keys and
// prefab are being checked and /Crate once the copy exists and its overrides are applied. For a
// circle, the error falls in the file that closes it: b.json asks for loop/a again, so the chain
// reads loop/a -> loop/b -> loop/a.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProblemTest,
    ::testing::Values(
        Broken{"{\"objects\": [\n  {\"name\": }\n]}",
               F "/: invalid JSON at line 2, column 12: syntax error while parsing value - "
                 "unexpected '}'; expected '[', '{', or a literal"},
        Broken{R"([])", F "/: expected {\"objects\": [...]}, found an array"},
        Broken{R"({})", F "/: missing key \"objects\""},
        Broken{R"({"objects": [], "extra": 1})",
               F "/: unknown key \"extra\" (a scene file has objects, layers)"},
        Broken{R"({"objects": [{"tag": "x"}]})", F "/[0]: missing key \"name\""},
        Broken{R"({"objects": [{"name": "A", "children": [{"name": "a/b"}]}]})",
               F "/A/[0]: an object's name must not hold '/' or control characters: \"a/b\""},
        Broken{R"({"objects": [{"name": "A", "colour": 1}]})",
               F "/A: unknown key \"colour\" (an object has name, active, tag, layer, transform, "
                 "rect, components, children)"},
        Broken{R"({"objects": [{"name": "A", "active": 1}]})",
               F "/A: \"active\" must be true or false, found a whole number"},
        Broken{R"({"objects": [{"name": "A", "layer": "Enemy"}]})",
               F "/A: unknown layer \"Enemy\" (declare it in the file's \"layers\")"},
        Broken{R"({"objects": [{"name": "A", "layer": 32}]})",
               F "/A: a layer number is 0..31, found 32"},
        Broken{R"({"layers": {"Enemy": 40}, "objects": []})",
               F "/: layers.Enemy: a layer is a whole number 0..31, found 40"},
        Broken{R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
               F "/A: transform.position: expected an array of 3 numbers, found an array"},
        Broken{R"({"objects": [{"name": "A", "transform": {"rotation": [1, 2, 3]}}]})",
               F "/A: transform.rotation: unknown key (a transform has position, euler, scale)"},
        Broken{R"({"objects": [{"name": "A", "transform": {}, "rect": {}}]})",
               F "/A: an object has \"transform\" or \"rect\", not both"},
        Broken{R"({"objects": [{"name": "A", "rect": {"size": [1, 2]}}]})",
               F "/A: rect.size: unknown field (a rect has anchorMin, anchorMax, pivot, "
                 "anchoredPosition, sizeDelta)"},
        Broken{R"({"objects": [{"name": "A", "components": [{"count": 1}]}]})",
               F "/A: components[0]: missing key \"type\""},
        Broken{R"({"objects": [{"name": "A", "components": [{"type": "Probee"}]}]})",
               F "/A: unknown component type \"Probee\""},
        Broken{R"({"objects": [{"name": "A", "components": [{"type": "Panel", "speed": 1}]}]})",
               F "/A: Panel.speed: unknown field (Panel has no fields)"},
        Broken{
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "many"}]}]})",
            F "/A: Probe.count: expected a whole number, found text"},
        Broken{R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mood": "Sad"}]}]})",
               F "/A: Probe.mood: expected one of Calm, Angry, found \"Sad\""},
        Broken{R"({"objects": [{"name": "A", "components": [{"type": "Probe", "enabled": 0}]}]})",
               F "/A: Probe.enabled: expected true or false, found a whole number"},
        Broken{
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": {"ref": "/B"}}]}]})",
            F "/A: Probe.target: unresolved reference \"/B\": no root object \"B\""},
        Broken{
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": {"ref": "/A/X"}}]}]})",
            F "/A: Probe.target: unresolved reference \"/A/X\": /A has no child \"X\""},
        Broken{
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": {"ref": "A"}}]}]})",
            F "/A: Probe.target: unresolved reference \"A\": a path starts at the root, as in "
              "\"/Root/Child\", or at \"./\" in a prefab"},
        Broken{
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "buddy": {"ref": "/B"}}]},
                               {"name": "B"}]})",
            F "/A: Probe.buddy: object /B has no Probe"},
        Broken{
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": {"ref": "/M/X"}}]},
                               {"name": "M", "children": [{"name": "X"}, {"name": "X"}]}]})",
            F "/A: Probe.target: unresolved reference \"/M/X\": 2 objects named \"X\" under /M, "
              "so the path is ambiguous"},
        Broken{R"({"objects": [{"name": "Canvas", "children": [{"name": "Play", "components": [
                   {"type": "Probe", "onClick": [{"target": "/Canvas", "component": "Panel", "method": "Playy"}]}]}]}]})",
               F "/Canvas/Play: Probe.onClick: unknown handler Panel.Playy"},
        Broken{R"({"objects": [{"name": "A", "components": [{"type": "Panel"}, {"type": "Probe",
                   "onClick": [{"target": "/A", "component": "Panel", "method": "Ping", "arg": 3}]}]}]})",
               F "/A: Probe.onClick: handler Panel.Ping takes another argument"},
        Broken{R"({"objects": [{"name": "A", "components": [{"type": "Probe",
                   "onClick": [{"target": "/A", "component": "Panel", "method": "Play", "arg": 1}]}]}]})",
               F "/A: Probe.onClick: handler target /A has no Panel"},
        Broken{R"({"objects": [{"prefab": "enemies/none"}]})",
               F "/[0]: no prefab enemies/none (assets/prefabs/enemies/none.json is missing)"},
        Broken{R"({"objects": [{"prefab": "../secret"}]})",
               F "/[0]: invalid prefab name \"../secret\" (letters, digits, _ and - in parts "
                 "separated by /)"},
        Broken{R"({"objects": [{"prefab": "self"}]})",
               "assets/prefabs/self.json: /Self/[0]: prefab self contains itself or is based on "
               "itself: self -> self"},
        Broken{R"({"objects": [{"prefab": "loop/a"}]})",
               "assets/prefabs/loop/b.json: /B/[0]: prefab loop/a contains itself or is based on "
               "itself: loop/a -> loop/b -> loop/a"},
        Broken{R"({"objects": [{"prefab": "broken"}]})",
               "assets/prefabs/broken.json: /Broken: Probe.count: expected a whole number, found "
               "text"},
        Broken{R"({"objects": [{"prefab": "broken"}]})", F "/[0]: prefab broken has errors"},
        Broken{R"({"objects": [{"name": "World"}, {"prefab": "outside"}]})",
               "assets/prefabs/outside.json: /Out: Probe.target: unresolved reference \"/World\": "
               "a prefab's paths start at its root, /Out"},
        Broken{R"({"objects": [{"prefab": "crate", "children": []}]})",
               F "/[0]: unknown key \"children\" (a prefab instance has prefab, name, transform, "
                 "rect, overrides)"},
        Broken{
            R"({"objects": [{"prefab": "crate", "overrides": {"components": [{"type": "Probe"}]}}]})",
            F "/Crate: Probe: the instance has no Probe to override"},
        Broken{R"({"objects": [{"prefab": "probed", "overrides": {"components": [
                   {"type": "Probe", "index": 1}]}}]})",
               F "/Probed: Probe[1]: the instance has 1 Probe (index 0..0), none at index 1"},
        Broken{R"({"objects": [{"prefab": "probed", "overrides": {"components": [
                   {"type": "Probe", "index": -1}]}}]})",
               F "/Probed: Probe.index: expected a whole number from 0 (which Probe of the "
                 "object), found -1"},
        Broken{R"({"objects": [{"name": "A", "components": [{"type": "Probe", "index": 0}]}]})",
               F "/A: Probe.index: \"index\" picks a component to override; it belongs in an "
                 "instance's overrides"},
        Broken{
            R"({"objects": [{"prefab": "crate", "overrides": {"objects": {"Lip": {"active": false}}}}]})",
            F "/Crate: overrides.objects: no object \"Lip\" in the instance: /Crate has no "
              "child \"Lip\""},
        Broken{R"({"objects": [{"prefab": "crate", "overrides": {"activ": false}}]})",
               F "/Crate: overrides.activ: unknown key (an override has active, tag, layer, "
                 "transform, rect, components, children, objects, materials)"},
        Broken{R"({"objects": [{"prefab": "variants/orphan"}]})",
               "assets/prefabs/variants/orphan.json: /[0]: no prefab variants/gone "
               "(assets/prefabs/variants/gone.json is missing)"},
        Broken{R"({"objects": [{"prefab": "variants/ping"}]})",
               "assets/prefabs/variants/pong.json: /[0]: prefab variants/ping contains itself or "
               "is based on itself: variants/ping -> variants/pong -> variants/ping"},
        Broken{R"({"objects": [{"prefab": "variants/wrong_path"}]})",
               "assets/prefabs/variants/wrong_path.json: /Crate: overrides.objects: no object "
               "\"Lip\" in the instance: /Crate has no child \"Lip\""},
        Broken{
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": {"ref": "./B"}}]}]})",
            F "/A: Probe.target: unresolved reference \"./B\": a path from \"./\" belongs in a "
              "prefab or in an instance's overrides"},
        Broken{R"({"objects": [{"prefab": "probed", "overrides": {"components": [
                   {"type": "Probe", "target": {"ref": "./Lip"}}]}}]})",
               F "/Probed: Probe.target: unresolved reference \"./Lip\": /Probed has no child "
                 "\"Lip\""},
        Broken{
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "note": "absent"}]}]})",
            F "/A: Probe.note: no Note absent (assets/notes/absent.txt is missing)"},
        Broken{R"({"objects": [{"name": "A", "components": [{"type": "Probe", "note": "sour"}]}]})",
               F "/A: Probe.note: Note sour: assets/notes/sour.txt: the note says bad"},
        Broken{R"({"objects": [{"name": "A", "components": [{"type": "Probe", "note": "../x"}]}]})",
               F "/A: Probe.note: invalid asset name \"../x\" (letters, digits, _ and - in parts "
                 "separated by /)"},
        Broken{R"({"objects": [{"name": "A", "components": [{"type": "Probe", "orphan": "x"}]}]})",
               F "/A: Probe.orphan: no asset kind is registered for Orphan"}));
#undef F

TEST_F(SceneLoaderTest, RectNeedsItsComponentType) {
  // Replaces the name set by the fixture's constructor. Even an empty "rect" needs the component,
  // so it can't be skipped in silence.
  source.SetRectTypeName("NoSuchRect");
  EXPECT_THAT(Problems(R"({"objects": [{"name": "A", "rect": {}}]})"),
              ::testing::ElementsAre("assets/scenes/Broken.json: /A: rect: no component type "
                                     "NoSuchRect is registered to take a rect"));
}

TEST_F(SceneLoaderTest, RefusesHierarchiesDeeperThanTheLimit) {
  // Builds 200 objects, each the only child of the one before. Each opening piece leaves an object
  // and its list open, so just as many "]}" close them before the last one ends the file.
  std::string text = R"({"objects": [)";
  for (int i = 0; i < 200; ++i) text += R"({"name": "a", "children": [)";
  for (int i = 0; i < 200; ++i) text += "]}";
  text += "]}";
  const auto problems = Problems(text);
  // One problem, not one for each of the 72 levels past the limit of 128: the loader stops at the
  // first object that lies too deep.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], ::testing::EndsWith(": objects nested more than 128 deep"));
}

TEST_F(SceneLoaderTest, ReportsABrokenPrefabOnceAndEachPlaceThatUsesIt) {
  // All the helpers exist here, yet only the broken prefab is reported, so prefabs are read when a
  // scene asks for them.
  WriteHelpers();
  EXPECT_THAT(Problems(R"({"objects": [{"prefab": "broken"}, {"prefab": "broken"}]})"),
              ::testing::ElementsAre(
                  "assets/prefabs/broken.json: /Broken: Probe.count: expected a whole number, "
                  "found text",
                  "assets/scenes/Broken.json: /[0]: prefab broken has errors",
                  "assets/scenes/Broken.json: /[1]: prefab broken has errors"));
}

TEST_F(SceneLoaderTest, ReloadsPrefabsAfterTheTemplatesWent) {
  WriteCrate();
  std::vector<std::string> errors;
  GameObject* first = source.LoadPrefab("props/crate", errors);
  ASSERT_NE(first, nullptr);
  // A second request returns the template already built.
  EXPECT_EQ(source.LoadPrefab("props/crate", errors), first);
  // This ends the templates too, so first must not be followed from here on. Comparing it with
  // again would prove nothing either, as a new object may get the old address.
  engine.scenes().UnloadAll();
  GameObject* again = source.LoadPrefab("props/crate", errors);
  ASSERT_NE(again, nullptr);
  // The source has to notice that its remembered template is gone and build a new one in the
  // template scene, without handing out the old pointer.
  EXPECT_EQ(again->scene(), &engine.scenes().templates());
  // The same list went through all three calls, so this covers the reload as well as the first
  // load.
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace sb
