/*
 * Pins down the exact text the program prints: time prefixes, escaping, numbers, log lines, and
 * dumps of objects, preferences and time. Three probe components, one with plain fields, one with
 * its own describing function and one not registered, show the forms a component line can take.
 * Output stamps its lines from a time source the test controls, and OutputLogSink writes through
 * it. The dump tests build objects in the engine fixture and compare whole lines, so a change in
 * field order or number format shows up here.
 */
#include "app/output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "app/dump.h"
#include "platform/data/field_codecs.h"
#include "platform/store/memory_preference_store.h"
#include "testing/engine_fixture.h"

namespace sb {

enum class ProbeMood { Calm, Angry };
// Supplies the names used to print the enum, as in "mood=Angry". The specialization has to come
// before the first code that uses EnumNames<ProbeMood>.
template <>
struct EnumNames<ProbeMood> {
  static const std::vector<std::pair<std::string_view, ProbeMood>>& Values() {
    // Built on the first call, so it doesn't depend on the order in which static objects are
    // initialized.
    static const std::vector<std::pair<std::string_view, ProbeMood>> v = {
        {"Calm", ProbeMood::Calm}, {"Angry", ProbeMood::Angry}};
    return v;
  }
};

// A registered type without a state of its own: dumps list every field.
class DumpProbe final : public ComponentOf<DumpProbe> {
 public:
  int count = 3;
  float speed = 1.5f;
  bool armed = true;
  std::string label = "say \"hi\" \\";
  Vec3 offset{1, 2.25f, -3};
  ProbeMood mood = ProbeMood::Angry;
  Ref<GameObject> target;
  // Stays unset and dumps as "none", while target is pointed at an object and dumps as its path.
  Ref<GameObject> missing;
};
// The dump lists the fields in this order, and the expected line in the object test relies on it.
SB_REGISTER(DumpProbe) {
  t.Field("count", &DumpProbe::count)
      .Field("speed", &DumpProbe::speed)
      .Field("armed", &DumpProbe::armed)
      .Field("label", &DumpProbe::label)
      .Field("offset", &DumpProbe::offset)
      .Field("mood", &DumpProbe::mood)
      .Field("target", &DumpProbe::target)
      .Field("missing", &DumpProbe::missing);
}

// A registered type that describes itself.
class StateProbe final : public ComponentOf<StateProbe> {
 public:
  float fill = 0.33333f;
};
// Takes the place of the field list: the line shows "fillAmount=0.3333" and no "fill=" entry.
std::string DescribeStateProbe(const StateProbe& p) {
  return "fillAmount=" + FormatNumber(p.fill);
}
SB_REGISTER(StateProbe) {
  t.Field("fill", &StateProbe::fill).DumpState(&DescribeStateProbe);
}

// Has no SB_REGISTER on purpose; its dump line ends after the type name.
class Unregistered final : public ComponentOf<Unregistered> {};

namespace {

TEST(OutputFormat, TimePrefixHasThreeDecimals) {
  EXPECT_EQ(FormatTimePrefix(0.0), "0.000");
  // The product may miss 1 by a rounding error, which three decimals hide.
  EXPECT_EQ(FormatTimePrefix(1.0 / 60.0 * 60.0), "1.000");
  EXPECT_EQ(FormatTimePrefix(0.0166666), "0.017");
  EXPECT_EQ(FormatTimePrefix(12.3456), "12.346");
  EXPECT_EQ(FormatTimePrefix(86400.5), "86400.500");
  // A time below zero is raised to zero, since plain rounding would give "-0.200".
  EXPECT_EQ(FormatTimePrefix(-0.2), "0.000");
}

TEST(OutputFormat, ControlCharactersNeverBreakALine) {
  EXPECT_EQ(EscapeControlChars("plain \"text\" \\ ok"), "plain \"text\" \\ ok");
  EXPECT_EQ(EscapeControlChars("a\nb\rc\td"), "a\\nb\\rc\\td");
  // DEL (0x7f) is escaped like the characters below 0x20, with two hex digits.
  EXPECT_EQ(EscapeControlChars(std::string("x\x01y\x7f", 4)), "x\\x01y\\x7f");
  EXPECT_EQ(EscapeControlChars("h\xc3\xa9llo"), "h\xc3\xa9llo");  // UTF-8 passes through
}

TEST(OutputFormat, NumbersAndTextAsDumpsPrintThem) {
  EXPECT_EQ(FormatNumber(1.0), "1");
  EXPECT_EQ(FormatNumber(0.5), "0.5");
  EXPECT_EQ(FormatNumber(1.0 / 3.0), "0.3333");
  // Rounds to zero at four decimals, and the sign goes too, so "-0" isn't printed.
  EXPECT_EQ(FormatNumber(-0.00001), "0");
  EXPECT_EQ(QuoteText("a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
}

TEST(OutputLines, PrefixTimeAndLogLevels) {
  std::ostringstream out;
  Output output(out);
  double now = 0.0;
  // The source is asked again for later lines. It captures now by reference, so setting now to 2.5
  // moves the prefix.
  output.SetTimeSource([&] { return now; });
  output.Line("scene MainMenu 0");
  now = 2.5;
  OutputLogSink sink(output);
  sink.Write(LogLevel::Info, "hello\nworld");
  sink.Write(LogLevel::Warning, "careful");
  sink.Write(LogLevel::Error, "broken");
  EXPECT_EQ(out.str(),
            "0.000 scene MainMenu 0\n"
            "2.500 log hello\\nworld\n"
            "2.500 log warning: careful\n"
            "2.500 error broken\n");
}

TEST(OutputLines, OtherThreadsUseTheLastPublishedTime) {
  std::ostringstream out;
  Output output(out);
  double now = 1.25;
  output.SetTimeSource([&] { return now; });
  EXPECT_DOUBLE_EQ(output.Now(), 1.25);  // published on the main thread
  // The worker's line must still say 1.250: a thread other than the main one gets the stored value
  // and doesn't call the source.
  now = 9.0;                             // not yet published
  std::thread worker([&] { output.Line("log from worker"); });
  worker.join();
  EXPECT_EQ(out.str(), "1.250 log from worker\n");
}

class DumpTest : public testing::EngineTest {};

TEST_F(DumpTest, ObjectLineAndOneLinePerComponent) {
  GameObject& root = Create("Root");
  root.transform().SetPosition({1, 2, 3});
  GameObject& child = Create("Child", &root);
  child.SetTag("Player");
  child.SetLayer(8);
  child.transform().SetLocalPosition({0.5f, 0, 0});
  child.transform().SetLocalEulerAngles({0, 90, 0});
  auto& probe = child.AddComponent<DumpProbe>();
  probe.target = Ref<GameObject>(root);
  child.AddComponent<StateProbe>();
  child.AddComponent<Unregistered>();
  // Switching off the parent leaves the child's own active flag at 1 but makes activeInHierarchy
  // 0.
  root.SetActive(false);

  const std::vector<std::string> lines = DumpObjectLines(child);
  // One object line plus four components: the Transform and the three added above.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "object /Root/Child active=1 activeInHierarchy=0 tag=Player layer=8");
  // The position is in world space: (1,2,3) + (0.5,0,0) = (1.5,2,3).
  EXPECT_EQ(lines[1], "component /Root/Child Transform position=1.5,2,3 euler=0,90,0");
  EXPECT_EQ(lines[2],
            "component /Root/Child DumpProbe count=3 speed=1.5 armed=1 label=\"say \\\"hi\\\" "
            "\\\\\" offset=1,2.25,-3 mood=Angry target=/Root missing=none");
  EXPECT_EQ(lines[3], "component /Root/Child StateProbe fillAmount=0.3333");
  EXPECT_EQ(lines[4], "component /Root/Child Unregistered");
}

TEST_F(DumpTest, PrefsSortedWithKindsAndQuotedKeysWhereNeeded) {
  MemoryPreferenceStore store;
  store.SetString("b", "x \"y\"");
  store.SetInt("COINS", 250);
  store.SetFloat("Music", 0.75f);
  store.SetInt("Selected Level", 2);
  store.SetString("", "empty key");
  const std::vector<std::string> lines = DumpPrefLines(store);
  // Sorted by character code, so the empty key comes first and capitals come before "b", which was
  // stored first.
  const std::vector<std::string> expected = {
      "pref \"\" string \"empty key\"", "pref COINS int 250",
      "pref Music float 0.75",          "pref \"Selected Level\" int 2",
      "pref b string \"x \\\"y\\\"\"",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(FormatPrefKey("DAILY_BONUS_NUMBER_"), "DAILY_BONUS_NUMBER_");
  // Quoted because a bare "#" at the start of a word begins a comment in a script line.
  EXPECT_EQ(FormatPrefKey("#hash"), "\"#hash\"");
  EXPECT_EQ(FormatPrefKey("back\\slash"), "\"back\\\\slash\"");
}

TEST_F(DumpTest, TimeLine) {
  Frames(3);
  engine.time().SetTimeScale(0.5f);
  Frames(1);
  // Four frames of 1/60 s give 0.0667 unscaled. Scaled, three full frames and one at half speed
  // give 3.5/60 = 0.0583.
  EXPECT_EQ(DumpTimeLine(engine.time()),
            "time timeScale=0.5 fixedDeltaTime=0.02 time=0.0583 unscaledTime=0.0667 "
            "frameCount=4");
}

}  // namespace
}  // namespace sb
