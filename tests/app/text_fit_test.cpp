#include "app/text_fit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/app.h"
#include "platform/data/build_list.h"
#include "platform/kits/star_burst/star_burst.h"
#include "platform/render/font.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "testing/engine_fixture.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const Vec2 kSizes[] = {{1280.0f, 720.0f}, {1024.0f, 768.0f}};

std::unique_ptr<Font> GameFont() {
  std::string error;
  auto font = Font::Load("assets/fonts/DejaVuSans.ttf", error);
  EXPECT_NE(font, nullptr) << error;
  return font;
}

TEST(ContrastRatio, FollowsTheWcagFormula) {
  EXPECT_NEAR(ContrastRatio({0, 0, 0}, {1, 1, 1}), 21.0f, 0.01f);
  EXPECT_NEAR(ContrastRatio({1, 1, 1}, {1, 1, 1}), 1.0f, 0.001f);
  EXPECT_NEAR(ContrastRatio({0.4627f, 0.4627f, 0.4627f}, {1, 1, 1}), 4.54f, 0.02f);  // #767676
}

// Every scene as shipped, started the way the game starts it, at both screen sizes.
TEST(ShippedTexts, FitTheirRectanglesAndStandOutFromWhatIsBehindThem) {
  const auto font = GameFont();
  ASSERT_NE(font, nullptr);
  const testing::TempDir temp("sb-textfit");
  const std::filesystem::path& data = temp.path();
  std::vector<std::string> problems;
  for (const std::string& scene : ReadBuildList("assets").scenes) {
    AppOptions options;
    options.headless = true;
    options.dataDir = data;
    options.assetsDir = "assets";
    options.seed = 1;
    options.scene = scene;
    std::ostringstream out;
    App app(options, out);
    ASSERT_EQ(app.Start(), 0) << scene;
    for (const Vec2& size : kSizes)
      for (const std::string& p : CheckTextLayout(app.engine().scenes(), *font, size))
        problems.push_back(p);
  }
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_THAT(problems, IsEmpty()) << all;
}

// A broken copy of a panel: a label too long for its rectangle, one with lines that don't fit
// its height, grey on navy, a card's label cut by the mask over it.
class TextFitTest : public testing::EngineTest {
 protected:
  GameObject& Node(GameObject* parent, const std::string& name, Vec2 size, Vec2 at = {0, 0}) {
    GameObject& o = Create(name, parent);
    auto& r = o.AddComponent<RectTransform>();
    r.sizeDelta = size;
    r.anchoredPosition = at;
    return o;
  }
  Text& Label(GameObject& o, const std::string& text, int size, Vec4 color = {1, 1, 1, 1}) {
    auto& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = color;
    return t;
  }
};

TEST_F(TextFitTest, NamesWhatOverflowsIsCutOrCanNotBeRead) {
  const auto font = GameFont();
  ASSERT_NE(font, nullptr);
  GameObject& root = Create("Canvas");
  root.AddComponent<Canvas>();
  GameObject& panel = Node(&root, "Panel", {600, 400});
  panel.AddComponent<Image>().color = {0.1f, 0.12f, 0.2f, 1.0f};
  Label(Node(&panel, "Fits", {400, 60}, {0, 150}), "PLAY", 40);
  Label(Node(&panel, "Wide", {120, 60}, {0, 80}), "CONGRATULATIONS", 40);
  Label(Node(&panel, "Tall", {300, 30}, {0, 0}), "One line of text and then another one", 28);
  Label(Node(&panel, "Grey", {400, 60}, {0, -80}), "Daily Bonus", 30, {0.2f, 0.22f, 0.3f, 1.0f});
  GameObject& view = Node(&panel, "View", {200, 100}, {0, -160});
  view.AddComponent<RectMask2D>();
  Label(Node(&view, "Card", {260, 60}, {80, 0}), "LEVEL 1", 40);

  const auto problems = CheckTextLayout(engine.scenes(), *font, {1280, 720});
  ASSERT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
  EXPECT_THAT(problems[0], HasSubstr("/Canvas/Panel/Wide at 1280x720: \"CONGRATULATIONS\" is"));
  EXPECT_THAT(problems[1], HasSubstr("/Canvas/Panel/Tall at 1280x720: \"One line of text"));
  EXPECT_THAT(problems[1], HasSubstr("(2 lines)"));
  EXPECT_THAT(problems[2], HasSubstr("/Canvas/Panel/Grey at 1280x720: \"Daily Bonus\" has a "
                                     "contrast of 1."));
  EXPECT_THAT(problems[3], HasSubstr("\"LEVEL 1\" is cut by the mask of /Canvas/Panel/View"));

  // At 1024 x 768 the canvas is scaled down; the same problems stand.
  EXPECT_EQ(CheckTextLayout(engine.scenes(), *font, {1024, 768}).size(), 4u);
}

// A bonus card: its stars burst around the coin, between the title above and the amount below;
// what lies outside the card is not the burst's business.
TEST_F(TextFitTest, ABurstsStarsStayOffTheLettersOfItsPanel) {
  const auto font = GameFont();
  ASSERT_NE(font, nullptr);
  GameObject& root = Create("Canvas");
  root.AddComponent<Canvas>();
  GameObject& card = Node(&root, "Card", {620, 460});
  card.AddComponent<Image>().color = {0.1f, 0.12f, 0.2f, 1.0f};
  StarBurst& burst = Node(&card, "Burst", {200, 200}, {0, 40}).AddComponent<StarBurst>();
  burst.starSize = {30, 30};
  burst.radius = 80;
  Label(Node(&card, "Title", {560, 70}, {0, 185}), "Welcome Bonus!", 48);
  Label(Node(&card, "Amount", {500, 60}, {0, -85}), "+1000 coins", 40);
  // A wide rectangle whose letters, left-aligned, start clear of the stars.
  Label(Node(&card, "Note", {600, 40}, {0, 90}), "Hi", 20).alignment = TextAnchor::MiddleLeft;
  Label(Node(&root, "Behind", {300, 60}, {0, 100}), "Menu", 40);
  EXPECT_THAT(CheckTextLayout(engine.scenes(), *font, {1280, 720}), IsEmpty());

  // Wider, the burst crosses the title and the amount; at 1024 x 768 too.
  burst.radius = 120;
  for (const Vec2& size : kSizes) {
    const auto problems = CheckTextLayout(engine.scenes(), *font, size);
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_THAT(problems, ElementsAre(HasSubstr("/Canvas/Card/Burst at"), HasSubstr("at")));
    EXPECT_THAT(problems[0] + problems[1], HasSubstr("the stars fly over \"Welcome Bonus!\""));
    EXPECT_THAT(problems[0] + problems[1], HasSubstr("the stars fly over \"+1000 coins\""));
  }
}

}  // namespace
}  // namespace sb
