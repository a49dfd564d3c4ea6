/*
 * Checks that activating an ExitDialog draws one ad from its list, shows its sprite and remembers
 * the index, which the button then uses to open the matching address. Deactivating and activating
 * the object again counts as a new opening and draws anew. Build() wires the dialog while
 * inactive, so the first draw waits for the test.
 */
#include "services/exit_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "menus/menu_fixture.h"

namespace sb {
namespace {

class ExitDialogTest : public testing::MenuTest {
 protected:
  ExitDialog& Build(int entries) {
    GameObject& o = Create("ExitDialog");
    o.SetActive(false);
    image = &Create("HouseAd", &o).AddComponent<Image>();
    ExitDialog& dialog = o.AddComponent<ExitDialog>();
    dialog._adsImage = Ref<Image>(image);
    for (int i = 0; i < entries; ++i) {
      sprites.push_back(std::make_unique<Sprite>("ad" + std::to_string(i), 64, 32));
      dialog.adsArray.push_back(
          Ads{Ref<Sprite>(sprites.back().get()), "https://ads.example/" + std::to_string(i), ""});
    }
    return dialog;
  }

  Image* image = nullptr;
  // Held by pointer so that sprites stay put in memory while the vector grows, as the ads refer to
  // them.
  std::vector<std::unique_ptr<Sprite>> sprites;
};

TEST_F(ExitDialogTest, EachOpeningDrawsAnAdAndTheButtonOpensIt) {
  ExitDialog& dialog = Build(3);
  std::set<int> drawn;
  // With even odds, 40 draws miss one of three ads about 3 times in 10 million, so the final count
  // is dependable.
  for (int opening = 0; opening < 40; ++opening) {
    dialog.gameObject().SetActive(true);
    ASSERT_GE(dialog.random, 0);
    ASSERT_LT(dialog.random, 3);
    drawn.insert(dialog.random);
    EXPECT_EQ(image->sprite.Get(), sprites[dialog.random].get());
    TakeLines();
    dialog.OnAdsButtonClick();
    EXPECT_THAT(TakeLines(),
                ::testing::ElementsAre("url https://ads.example/" + std::to_string(dialog.random)));
    dialog.gameObject().SetActive(false);
  }
  EXPECT_EQ(drawn.size(), 3u);
}

TEST_F(ExitDialogTest, SingleAdAlwaysShowsAndNoAdsIsHarmless) {
  ExitDialog& one = Build(1);
  for (int opening = 0; opening < 5; ++opening) {
    one.gameObject().SetActive(true);
    EXPECT_EQ(one.random, 0);
    one.gameObject().SetActive(false);
  }
  ExitDialog& none = Build(0);
  none.gameObject().SetActive(true);
  // -1 means that there was nothing to draw, and the button then opens no page.
  EXPECT_EQ(none.random, -1);
  TakeLines();
  none.OnAdsButtonClick();
  EXPECT_TRUE(TakeLines().empty());
}

}  // namespace
}  // namespace sb
