/*
 * Checks how TypeWriter feeds text into an element letter by letter, with a sound for each step.
 * TypeText clears the element and types the first letter before it returns, then a routine on the
 * writer adds one unit after each pause and ends one pause after the last. The tests step real
 * time in small frames and read the text, the recorded plays and the count of running routines.
 * SplitTypingUnits, which decides what one step adds, is tested by itself at the end.
 */
#include "ui/type_writer.h"

#include <gmock/gmock.h>

#include "platform/data/registry.h"
#include "ui_motion_fixture.h"

namespace sb::testing {
namespace {

using ::testing::ElementsAre;

// The default pause of 0.07 s is seven of these frames, so six frames show the state just before a
// letter and the seventh brings it.
constexpr double kTypingDt = 0.01;

class TypeWriterTest : public UiMotionTest {
 protected:
  TypeWriterTest()
      : writer(Create("TypeWriter").AddComponent<TypeWriter>()),
        text(Create("Objective").AddComponent<Text>()) {
    GameObject& speaker = Create("Typing");
    sound = &speaker.AddComponent<AudioSource>();
    // Keeps the source from starting by itself, so that every recorded play comes from typing.
    sound->playOnAwake = false;
    sound->clip = Ref<AudioClip>(MakeClip("type", 0.05f));
  }
  void Type(std::string target, float lapse = 0.07f) {
    writer.TypeText(Ref<Text>(text), std::move(target), lapse, Ref<AudioSource>(sound));
  }

  TypeWriter& writer;
  Text& text;
  AudioSource* sound = nullptr;
};

TEST_F(TypeWriterTest, TypesGoOnRealTimeWithASoundPerLetterAtPitchOne) {
  // The second round all but stops game time; the same frame counts must still hold, since the
  // pauses run on unscaled time.
  for (float timeScale : {1.0f, 0.0001f}) {
    SCOPED_TRACE(timeScale);
    engine.time().SetTimeScale(timeScale);
    // Both rounds share one backend, so without this the second would count four plays instead of
    // two.
    audio.silent()->Clear();
    // Starts from a wrong pitch, so the checks for 1 prove that typing resets it.
    sound->SetPitch(2.0f);
    Type("GO");
    EXPECT_EQ(text.text, "G");  // before TypeText returns
    EXPECT_EQ(writer.typingCount(), 1);
    Frames(6, kTypingDt);
    EXPECT_EQ(text.text, "G");
    Frames(1, kTypingDt);  // 0.07 s
    EXPECT_EQ(text.text, "GO");
    Frames(6, kTypingDt);
    EXPECT_EQ(writer.typingCount(), 1);
    Frames(1, kTypingDt);  // the routine ends one pause after the last letter
    EXPECT_EQ(writer.typingCount(), 0);
    ASSERT_EQ(plays().size(), 2u);
    for (const AudioPlay& p : plays()) {
      EXPECT_EQ(p.clipName, "type");
      EXPECT_FLOAT_EQ(p.pitch, 1.0f);
      EXPECT_FALSE(p.oneShot);  // the source itself restarts
    }
    EXPECT_FLOAT_EQ(sound->pitch(), 1.0f);
  }
}

TEST_F(TypeWriterTest, ClearsOldTextAndKeepsWhatIsWrittenMeanwhile) {
  text.text = "old";
  Type("GO!");
  EXPECT_EQ(text.text, "G");
  // Another writer's change survives because each step appends to the current text and does not
  // rewrite it from a stored prefix.
  text.text += "*";
  Frames(7, kTypingDt);
  EXPECT_EQ(text.text, "G*O");
  Frames(7, kTypingDt);
  EXPECT_EQ(text.text, "G*O!");
}

TEST_F(TypeWriterTest, EmptyTextLeavesTheElementEmptyAndSilent) {
  text.text = "old";
  Type("");
  EXPECT_EQ(text.text, "");
  Frames(5, kTypingDt);
  EXPECT_TRUE(plays().empty());
  EXPECT_EQ(writer.typingCount(), 0);
}

TEST_F(TypeWriterTest, SpacesAndPunctuationSoundAndTakeNoLongerPause) {
  Type("A, b", 0.05f);
  // The letters come at frames 0, 5, 10 and 15, so an extra pause after the comma or the space
  // would leave the text short.
  Frames(15, kTypingDt);
  EXPECT_EQ(text.text, "A, b");
  EXPECT_EQ(plays().size(), 4u);
}

TEST_F(TypeWriterTest, TwoCallsOnOneElementInterleave) {
  Type("AB");
  Type("xy");  // clears the element, then both append their letters each pause
  EXPECT_EQ(text.text, "x");
  EXPECT_EQ(writer.typingCount(), 2);
  Frames(7, kTypingDt);
  // The second call does not cancel the first. Its clearing removed the A, but the first routine
  // still adds its B, just before the second adds y.
  EXPECT_EQ(text.text, "xBy");
}

TEST_F(TypeWriterTest, DeactivatingTheWriterEndsTheTyping) {
  Type("GAME");
  Frames(7, kTypingDt);
  writer.gameObject().SetActive(false);
  Frames(30, kTypingDt);
  EXPECT_EQ(text.text, "GA");
  EXPECT_EQ(writer.typingCount(), 0);
}

TEST_F(TypeWriterTest, AnInactiveWriterTypesNothing) {
  writer.gameObject().SetActive(false);
  text.text = "old";
  Type("GO");
  // The refusal comes before the clearing, so the old text is kept.
  EXPECT_EQ(text.text, "old");
  EXPECT_TRUE(log.AnyContaining("is inactive"));
}

TEST_F(TypeWriterTest, LosingTheElementOrTheSoundDoesNotStopTheGame) {
  writer.TypeText(Ref<Text>(text), "GO", 0.07f, Ref<AudioSource>());
  EXPECT_EQ(text.text, "G");
  Frames(7, kTypingDt);
  EXPECT_EQ(text.text, "GO");
  EXPECT_TRUE(plays().empty());

  Type("LONG");
  // The member text refers to a destroyed component from here on, so the last case passes an empty
  // Ref. Four letters would need 28 frames; after 40 no routine may be left.
  engine.Destroy(text.gameObject());
  Frames(40, kTypingDt);
  EXPECT_EQ(writer.typingCount(), 0);

  writer.TypeText(Ref<Text>(), "GO", 0.07f, Ref<AudioSource>(sound));
  EXPECT_TRUE(log.Contains("TypeText has no text element to type into"));
}

TEST_F(TypeWriterTest, IsTheScenesSingleInstance) {
  EXPECT_EQ(TypeWriter::Instance(), &writer);
}

TEST_F(TypeWriterTest, CharactersBeyondTheBasicPlaneTakeTwoSteps) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the last
  // escape.
  Type(
      "a\xF0\x9F\x98\x80"
      "b");  // a, U+1F600, b: four UTF-16 code units
  EXPECT_EQ(text.text, "a");
  Frames(7, kTypingDt);
  EXPECT_EQ(text.text, "a\xF0\x9F\x98\x80");
  Frames(7, kTypingDt);
  // The second half of the pair adds nothing visible but still takes a pause and a sound, which is
  // why three characters give four plays.
  EXPECT_EQ(text.text, "a\xF0\x9F\x98\x80");
  Frames(7, kTypingDt);
  EXPECT_EQ(text.text,
            "a\xF0\x9F\x98\x80"
            "b");
  EXPECT_EQ(plays().size(), 4u);
}

// The units joined together always give back the input in these cases, so typing loses no bytes. A
// pair puts its whole character in the first entry and leaves the second empty, so the element
// never holds half a character. Bytes that are not valid UTF-8 become one entry each: the cut-off
// E2 82 gives two.
TEST(SplitTypingUnits, OneEntryPerUtf16CodeUnit) {
  struct Case {
    std::string text;
    std::vector<std::string> units;
  };
  const Case cases[] = {
      {"GO", {"G", "O"}},
      {"", {}},
      {"\xC3\xA9t\xC3\xA9", {"\xC3\xA9", "t", "\xC3\xA9"}},  // été
      {"\xE2\x82\xAC", {"\xE2\x82\xAC"}},                    // €
      {"\xF0\x9F\x98\x80", {"\xF0\x9F\x98\x80", ""}},        // a surrogate pair
      {"\xFF"
       "a",
       {"\xFF", "a"}},                             // not UTF-8
      {"\xE2\x82", {"\xE2", "\x82"}},              // cut short
      {"\xC0\xAF", {"\xC0", "\xAF"}},              // overlong
      {"\xED\xA0\x80", {"\xED", "\xA0", "\x80"}},  // an encoded surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitTypingUnits(c.text), c.units);
  }
}

}  // namespace
}  // namespace sb::testing
