/*
 * Checks the single layout that JSON data files are written in, and the function that checks files
 * against it or rewrites them. Gadget and Step are registered here so that the formatter knows
 * their field order and default values, which the Gadget cases depend on. Text goes through
 * Canonical, which parses it and formats the result, and the outcome is compared with the expected
 * text character by character. The last test applies the same rules to real files in the fixture's
 * assets directory, first checking them and then rewriting them.
 */
#include "platform/data/canonical_json.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "data_fixture.h"
#include "platform/data/field_codecs.h"

namespace sb {
namespace {

// A record held in a list field. Unlike a component, a record keeps values that equal its
// defaults: the plan entry with duration 1.0 is written out with it.
struct Step {
  float duration = 1.0f;
  int count = 0;
};

}  // namespace

// A specialization has to stand in the template's own namespace or one around it, so the unnamed
// namespace closes first and reopens afterwards. It also has to come before the registration that
// uses std::vector<Step>.
template <>
struct RecordFields<Step> {
  static void Describe(RecordBuilder<Step>& r) {
    // This order is the order of the written keys: {"count": 2, "duration": 1.0} comes out with
    // duration first.
    r.Field("duration", &Step::duration).Field("count", &Step::count);
  }
};

namespace {

// The initial values are part of the test data, because a plain object's component drops the
// fields that equal them. With speed at 2.5, an input of 2.5 disappears while 2.50001 stays; with
// count at 3, the input 4 stays. Changing a default here changes the expected texts.
class Gadget : public ComponentOf<Gadget> {
 public:
  float speed = 2.5f;
  int count = 3;
  std::string label = "gadget";
  Vec3 offset{0.0f, 1.0f, 0.0f};
  Ref<GameObject> target;
  std::vector<int> steps;
  std::vector<Step> plan;
};

// The expected texts list a component's keys in this order after type and enabled or index, and a
// key that isn't registered, such as zz, comes last.
SB_REGISTER(Gadget) {
  t.Field("speed", &Gadget::speed, "metres a second")
      .Field("count", &Gadget::count)
      .Field("label", &Gadget::label)
      .Field("offset", &Gadget::offset)
      .Field("target", &Gadget::target)
      .Field("steps", &Gadget::steps)
      .Field("plan", &Gadget::plan);
}

// Takes text rather than a Json value so that the formatter's own output can be fed back in.
std::string Canonical(const std::string& text) {
  return CanonicalText(Json::parse(text));
}

TEST(CanonicalJson, WritesFilesOneWay) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
  };
  // Whether a default is dropped depends on where it stands: speed 2.5 goes from a plain Gadget
  // but stays in an instance's overrides, where leaving it out would let the prefab's value
  // through. In the long list, eleven numbers with their indent take 97 columns and the twelfth
  // would make 106, so the line breaks before it.
  const Case cases[] = {
      {"defaults of a plain object and its components go; keys take their order",
       R"({"objects": [{"transform": {"scale": [1, 1, 1], "position": [0, 0.0, 0], "euler": [0, 90, 0]},
           "tag": "Untagged", "name": "A", "layer": 0, "active": true, "children": [],
           "components": [{"label": "gadget", "type": "Gadget", "enabled": true, "speed": 2.5,
                           "count": 4, "target": null, "steps": [], "offset": [0, 1.0, 0]}]}]})",
       R"({
  "objects": [
    {
      "name": "A",
      "transform": {"euler": [0, 90, 0]},
      "components": [
        {"type": "Gadget", "count": 4}
      ]
    }
  ]
}
)"},
      {"an instance keeps every value it gives: each replaces the prefab's; index follows type",
       R"({"objects": [{"overrides": {"objects": {"Gun": {"active": true}},
           "components": [{"type": "Gadget", "speed": 2.5, "enabled": true},
                          {"speed": 3, "index": 1, "type": "Gadget"}]},
           "transform": {"position": [0, 0, 0]}, "name": "B", "prefab": "props/box"}]})",
       R"({
  "objects": [
    {
      "prefab": "props/box",
      "name": "B",
      "transform": {"position": [0, 0, 0]},
      "overrides": {
        "components": [
          {"type": "Gadget", "enabled": true, "speed": 2.5},
          {"type": "Gadget", "index": 1, "speed": 3}
        ],
        "objects": {"Gun": {"active": true}}
      }
    }
  ]
}
)"},
      {"references, a changed value, unknown keys and records in their registered order stay",
       R"({"name": "P", "components": [{"type": "Gadget", "target": {"ref": "/P"}, "zz": 1,
           "speed": 2.50001, "plan": [{"count": 2, "duration": 1.0}]}]})",
       R"({
  "name": "P",
  "components": [
    {
      "type": "Gadget",
      "speed": 2.50001,
      "target": {"ref": "/P"},
      "plan": [
        {"duration": 1.0, "count": 2}
      ],
      "zz": 1
    }
  ]
}
)"},
      {"an instance without overrides keeps to one line, however long; one with them spreads",
       R"({"objects": [{"prefab": "world/lamp_post", "name": "LampAtTheNorthEastCornerOfThePlaza",
           "transform": {"position": [93.3, 0.15, 43.3], "euler": [0, 45, 0]}},
          {"prefab": "world/lamp_post", "name": "LampAtTheSouthWestCornerOfThePlaza",
           "transform": {"position": [6.7, 0.15, 6.7]}, "overrides": {"active": false}}]})",
       R"({
  "objects": [
    {"prefab": "world/lamp_post", "name": "LampAtTheNorthEastCornerOfThePlaza", "transform": {"position": [93.3, 0.15, 43.3], "euler": [0, 45, 0]}},
    {
      "prefab": "world/lamp_post",
      "name": "LampAtTheSouthWestCornerOfThePlaza",
      "transform": {"position": [6.7, 0.15, 6.7]},
      "overrides": {"active": false}
    }
  ]
}
)"},
      {"a long list of numbers fills its lines; numbers stay as written",
       R"({"name": "M", "components": [{"type": "Gadget", "steps": [100000, 200000, 300000, 400000,
           500000, 600000, 700000, 800000, 900000, 1000000, 1100000, 1200000, 1300000, 1400000]}]})",
       R"({
  "name": "M",
  "components": [
    {
      "type": "Gadget",
      "steps": [
        100000, 200000, 300000, 400000, 500000, 600000, 700000, 800000, 900000, 1000000, 1100000,
        1200000, 1300000, 1400000
      ]
    }
  ]
}
)"},
      {"a clip leaves out wrapMode Once and Linear interpolation; a track opens on one line",
       R"({"wrapMode": "Once", "length": 1.5, "events": [{"method": "Hit", "time": 0.5}],
           "tracks": [{"keys": [{"value": [0, 1, 2], "time": 0}], "interpolation": "Linear",
                       "property": "localPosition", "path": "Arm"}]})",
       R"({
  "length": 1.5,
  "tracks": [
    {"path": "Arm", "property": "localPosition", "keys": [
      {"time": 0, "value": [0, 1, 2]}
    ]}
  ],
  "events": [
    {"time": 0.5, "method": "Hit"}
  ]
}
)"},
      {"other files only get the layout, keys by name",
       R"({"mainTexture": "robots/robot1", "color": [1, 1, 1, 1], "label": "é"})",
       R"({"color": [1, 1, 1, 1], "label": "é", "mainTexture": "robots/robot1"}
)"},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, since all cases share the same two expectations.
    SCOPED_TRACE(c.what);
    const std::string once = Canonical(c.in);
    EXPECT_EQ(once, c.out);
    EXPECT_EQ(Canonical(once), once);  // canonical text is a fixed point
  }
}

// The kind is read from the top-level keys alone, with no file name given. An array has no keys
// and falls to Other.
TEST(CanonicalJson, KindsByTheirKeys) {
  EXPECT_EQ(KindOfDataFile(Json::parse(R"({"objects": []})")), DataFileKind::Scene);
  EXPECT_EQ(KindOfDataFile(Json::parse(R"({"prefab": "a", "name": "b"})")), DataFileKind::Prefab);
  EXPECT_EQ(KindOfDataFile(Json::parse(R"({"length": 1})")), DataFileKind::Clip);
  EXPECT_EQ(KindOfDataFile(Json::parse(R"({"scenes": ["A"]})")), DataFileKind::Other);
  EXPECT_EQ(KindOfDataFile(Json::parse(R"([1, 2])")), DataFileKind::Other);
}

class FormatFilesTest : public testing::DataTest {
 protected:
  std::string Read(const std::string& relative) {
    // Binary mode keeps line ends as they are on disk, so that comparing two files compares their
    // real bytes.
    std::ifstream in(assets / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // FormatFiles takes paths as strings and starts its messages with them, so the expected messages
  // are built from this same text.
  std::string File(const std::string& relative) { return (assets / relative).string(); }
};

TEST_F(FormatFilesTest, ChecksThenRewrites) {
  Write("scenes/Loose.json", R"({"objects": [{"name": "A", "active": true}]})");
  Write("scenes/Tidy.json", "{\n  \"objects\": [\n    {\"name\": \"A\"}\n  ]\n}\n");
  Write("scenes/Broken.json", R"({"objects": [)");
  const std::vector<std::string> files = {File("scenes/Loose.json"), File("scenes/Tidy.json"),
                                          File("scenes/Broken.json")};
  std::ostringstream checked;
  // With true it only checks. Two of the three files fail, Loose and Broken, yet the result is 1,
  // so it is a status and not a count.
  EXPECT_EQ(FormatFiles(files, true, checked), 1);
  EXPECT_THAT(checked.str(),
              ::testing::HasSubstr(File("scenes/Loose.json") +
                                   ": not in canonical form from line 1 (shiftbot --format "));
  EXPECT_THAT(checked.str(), ::testing::Not(::testing::HasSubstr("Tidy.json")));
  EXPECT_THAT(checked.str(),
              ::testing::HasSubstr(File("scenes/Broken.json") + ": /: invalid JSON at line 1"));
  // A check must leave the file as it was, even one that it reports.
  EXPECT_EQ(Read("scenes/Loose.json"), R"({"objects": [{"name": "A", "active": true}]})");

  std::ostringstream written;
  // Broken.json is left out, so the rewrite has nothing to complain about and returns 0 without
  // printing.
  EXPECT_EQ(FormatFiles({files[0], files[1]}, false, written), 0);
  EXPECT_EQ(written.str(), "");
  // Loose loses its default "active": true and gains the line breaks, which makes it byte for byte
  // the same as Tidy.
  EXPECT_EQ(Read("scenes/Loose.json"), Read("scenes/Tidy.json"));
  std::ostringstream again;
  EXPECT_EQ(FormatFiles({files[0], files[1]}, true, again), 0);
}

}  // namespace
}  // namespace sb
