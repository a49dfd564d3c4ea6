// libFuzzer target: scene files of any content through the loader, then, when one builds,
// through activation, a frame and the field dumps. Also checks that whatever the quick JSON
// reader accepts, nlohmann's parser reads the same. Built and run by tests/fuzz/run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/data/handler_binding.h"
#include "platform/data/json_file.h"
#include "platform/data/scene_loader.h"

namespace sb {

// The specialization of EnumNames has to stand ahead of the registration of Probe, because that is
// where its mood field can first instantiate the template. A value added here needs a name in the
// list too.
enum class Mood { Calm, Angry };
template <>
struct EnumNames<Mood> {
  static const std::vector<std::pair<std::string_view, Mood>>& Values() {
    static const std::vector<std::pair<std::string_view, Mood>> values{{"Calm", Mood::Calm},
                                                                       {"Angry", Mood::Angry}};
    return values;
  }
};

namespace {

class Note : public Asset {
 public:
  using Asset::Asset;
};

// Holds one field for each kind of value the run should push through the codecs: scalars, vectors,
// an enum, references to an object, a component and an asset, flat and nested lists, and handler
// bindings. A new kind needs both a member and a Field line below, since only registered fields
// are dumped after the frame.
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
  Ref<Probe> buddy;
  Ref<Note> note;
  std::vector<int> numbers;
  std::vector<Ref<GameObject>> points;
  std::vector<std::vector<float>> grid;
  HandlerBindings onClick;
};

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
      .Field("note", &Probe::note)
      .Field("numbers", &Probe::numbers)
      .Field("points", &Probe::points)
      .Field("grid", &Probe::grid)
      .Field("onClick", &Probe::onClick);
}

// Gives onClick bindings something to name: one handler with an int, one without an argument and
// one with a string. The bodies are empty because only the binding and the call matter.
class Panel : public ComponentOf<Panel> {
 public:
  void Play(int) {}
  void Ping() {}
  void Say(const std::string&) {}
};

SB_REGISTER(Panel) {
  t.Handler("Play", &Panel::Play).Handler("Ping", &Panel::Ping).Handler("Say", &Panel::Say);
}

// The rect type for this run. Fixture passes its name to the JSON source as a string, so renaming
// the class means changing that string as well.
class FuzzRect : public ComponentOf<FuzzRect> {
 public:
  Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, anchoredPosition{0}, sizeDelta{100};
};

SB_REGISTER(FuzzRect) {
  t.Field("anchorMin", &FuzzRect::anchorMin)
      .Field("anchorMax", &FuzzRect::anchorMax)
      .Field("pivot", &FuzzRect::pivot)
      .Field("anchoredPosition", &FuzzRect::anchoredPosition)
      .Field("sizeDelta", &FuzzRect::sizeDelta);
}

// Hands the current input to the loader as the scene "Fuzz".
class InputSource final : public SceneSource {
 public:
  explicit InputSource(JsonSceneSource& json) : json_(json) {}
  // A view of the caller's bytes, not a copy: it must be set anew before each load and not be read
  // after the fuzz call that set it has returned.
  std::string_view input;
  std::unique_ptr<SceneData> Read(const std::string&, std::string& error) override {
    return json_.Parse("assets/scenes/Fuzz.json", input, error);
  }
  bool Build(const SceneData& data, Scene& scene, std::string& error) override {
    return json_.Build(data, scene, error);
  }

 private:
  JsonSceneSource& json_;
};

// Equal values of equal types (nlohmann's == takes 1 and 1u and 1.0 as equal).
bool Same(const Json& a, const Json& b) {
  // Types are compared first, so an integer 1 against a float 1.0 already counts as a difference.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      auto i = a.begin();
      auto j = b.begin();
      // The sizes are equal at this point, so j cannot run past its end while i is in range.
      for (; i != a.end(); ++i, ++j)
        if (i.key() != j.key() || !Same(*i, *j)) return false;
      return true;
    }
    case Json::value_t::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
      return true;
    case Json::value_t::number_float:
      // 0.0 == -0.0 holds, so the sign bit is compared as well; otherwise a lost minus sign would
      // go unnoticed.
      return a.get<double>() == b.get<double>() &&
             std::signbit(a.get<double>()) == std::signbit(b.get<double>());
    default:
      return a == b;
  }
}

void CheckQuickReader(std::string_view text) {
  Json quick;
  // The check runs one way: the quick reader may refuse a text, but what it accepts must match.
  if (!QuickParseJson(text, quick)) return;
  Json full;
  try {
    full = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    std::fprintf(stderr, "the quick reader accepted what nlohmann refuses: %s\n", e.what());
    // Aborting makes libFuzzer report the input as a crash and keep it.
    std::abort();
  }
  if (!Same(quick, full)) {
    std::fprintf(stderr, "the quick reader read %s where nlohmann read %s\n", quick.dump().c_str(),
                 full.dump().c_str());
    std::abort();
  }
}

struct Fixture {
  Fixture() {
    Log::SetConsoleEnabled(false);
    AssetKinds::Register(AssetKind{
        &typeid(Note),
        "notes",
        {".txt"},
        [](const std::string& name, const std::string&, std::string&) -> std::unique_ptr<Asset> {
          return std::make_unique<Note>(name);
        }});
    json.SetRectTypeName("FuzzRect");
    engine.scenes().SetSource(&input);
  }
  static std::string Root() {
    const char* root = std::getenv("SB_FUZZ_ASSETS");
    return root ? root : "tests/fuzz/assets";
  }
  // Order matters here: members are initialized from top to bottom, json takes the engine and
  // input takes json.
  Engine engine;
  JsonSceneSource json{engine, Root()};
  InputSource input{json};
};

}  // namespace
}  // namespace sb

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static sb::Fixture* fixture = new sb::Fixture();  // lives for the whole run
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sb::CheckQuickReader(text);
  fixture->input.input = text;
  // A refused scene is a normal outcome, so the run simply ends.
  if (!fixture->engine.scenes().LoadSceneNow("Fuzz")) return 0;
  fixture->engine.Step(1.0 / 60.0);
  fixture->engine.scenes().ForEachObject(true, [](sb::GameObject& o) {
    // The dumped text is dropped; what counts is that each dump of a registered field returns.
    // Components without type information are skipped.
    for (const auto& c : o.components())
      if (const sb::TypeInfo* type = sb::ComponentRegistry::Get().Of(*c))
        for (const sb::FieldInfo& f : type->fields) (void)f.dump(*c);
    return true;
  });
  return 0;
}
