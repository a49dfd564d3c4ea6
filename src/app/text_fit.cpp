#include "app/text_fit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "platform/core/game_object.h"
#include "platform/kits/star_burst/star_burst.h"
#include "platform/render/font.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace sb {
namespace {

float Channel(float c) {
  return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Luminance(const Vec3& c) {
  return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b);
}

Vec3 Over(const Vec3& below, const Vec4& top) {
  const float a = std::clamp(top.a, 0.0f, 1.0f);
  return below * (1.0f - a) + Vec3(top) * a;
}

struct Checker {
  const Font& font;
  Vec2 screen;
  std::vector<std::string> problems;
  std::map<int, std::unique_ptr<FontFace>> faces;
  std::map<const GameObject*, Rect> inks;  // where each checked text's letters are drawn

  const FontFace& Face(int pixels) {
    auto& face = faces[pixels];
    if (!face) face = font.Metrics(pixels);
    return *face;
  }

  std::string Where(const GameObject& o) const {
    return fmt::format("{}: {} at {}x{}", o.scene() ? o.scene()->name() : std::string("?"),
                       o.Path(), static_cast<int>(screen.x), static_cast<int>(screen.y));
  }

  // What is drawn behind the text: images of its parents, of their earlier siblings and of its
  // own earlier siblings, outermost first, that hold the point. False when a picture is among
  // them (its colours are not known here).
  bool Behind(const GameObject& text, const Vec2& point, Vec3& colour) const {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &text.transform(); t; t = t->parent())
      chain.push_back(&t->gameObject());
    std::reverse(chain.begin(), chain.end());
    colour = kSceneBehind;
    auto add = [&](const GameObject& o) -> bool {
      const auto* image = o.GetComponent<Image>();
      const auto* rect = o.GetComponent<RectTransform>();
      if (!image || !image->enabled() || !rect || !rect->canvasRect().Contains(point)) return true;
      if (image->sprite.Get()) return false;
      colour = Over(colour, image->color);
      return true;
    };
    for (std::size_t i = 0; i < chain.size(); ++i) {
      const GameObject& o = *chain[i];
      if (i + 1 < chain.size() || o.GetComponent<Image>() != nullptr) {
        if (&o != &text && !add(o)) return false;
      }
      if (i + 1 < chain.size()) {
        // Earlier siblings of the next link draw before it, over this one.
        for (const auto& sibling : o.children()) {
          if (sibling.get() == chain[i + 1]) break;
          if (sibling->activeSelf() && !add(*sibling)) return false;
        }
      }
    }
    if (const Image* own = text.GetComponent<Image>(); own && own->enabled()) {
      // An image on the text's own object draws first when it is listed first.
      for (const auto& c : text.components()) {
        if (c.get() == own) {
          if (!add(text)) return false;
          break;
        }
        if (dynamic_cast<const Text*>(c.get())) break;
      }
    }
    return true;
  }

  static std::string Shown(const Text& text) {
    return text.text.size() > 40 ? text.text.substr(0, 37) + "..." : text.text;
  }

  // The lines' box inside the rectangle, placed by the alignment.
  static Rect Ink(const Rect& r, TextAnchor alignment, float wide, float tall) {
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;  // upper, middle, lower
    const float left = column == 0   ? r.min.x
                       : column == 1 ? r.center().x - wide / 2
                                     : r.max().x - wide;
    const float bottom = row == 0 ? r.max().y - tall : row == 1 ? r.center().y - tall / 2 : r.min.y;
    return Rect{{left, bottom}, {wide, tall}};
  }

  // A burst's stars fly out to its radius and at most their largest size: none may cross the
  // letters of a text of the panel it plays in (its parent's other children, and theirs).
  void Check(const StarBurst& burst) {
    const GameObject& o = burst.gameObject();
    const auto* rt = o.GetComponent<RectTransform>();
    const Transform* panel = o.transform().parent();
    if (!rt || !panel) return;
    const float half = std::max(burst.starSize.x, burst.starSize.y) / 2 *
                       std::max(burst.startScale, burst.endScale);
    const float reach = burst.radius + half;
    const Vec2 centre = rt->canvasRect().center();
    for (const auto& [text, ink] : inks) {
      bool inPanel = false;
      for (const Transform* t = text->transform().parent(); t && !inPanel; t = t->parent())
        inPanel = t == panel;
      if (!inPanel || text == &o) continue;
      // The point of the letters' box nearest the centre, against the stars' reach.
      const Vec2 nearest{std::clamp(centre.x, ink.min.x, ink.max().x),
                         std::clamp(centre.y, ink.min.y, ink.max().y)};
      const float gap = glm::length(nearest - centre) - reach;
      if (gap < -1.0f / 2)
        problems.push_back(fmt::format("{}: the stars fly over \"{}\" ({}) by {:.0f}", Where(o),
                                       Shown(*text->GetComponent<Text>()), text->Path(), -gap));
    }
  }

  void Check(const Text& text) {
    const GameObject& o = text.gameObject();
    const auto* rt = o.GetComponent<RectTransform>();
    if (!rt || text.text.empty() || text.fontSize <= 0) return;
    const Canvas* canvas = nullptr;
    for (const Transform* t = &o.transform(); t; t = t->parent())
      if (const auto* c = t->gameObject().GetComponent<Canvas>()) canvas = c;
    if (!canvas || canvas->renderMode == RenderMode::WorldSpace) return;
    const float scale = canvas->scaleFactor();
    const Rect r = rt->canvasRect();
    const int pixels = std::max(4, static_cast<int>(std::lround(text.fontSize * scale)));
    const FontFace& face = Face(pixels);
    const float k = static_cast<float>(text.fontSize) / pixels;
    const float slack = 1.0f / scale;  // a pixel
    const auto lines = LayoutLines(face, DecodeUtf8(text.text), std::max(r.size.x, 0.0f) / k);
    float widest = 0.0f;
    for (const auto& line : lines) widest = std::max(widest, face.Advance(line) * k);
    // The ink of the lines: every line's height but the last one's gap below its descent.
    const float tall = (face.lineHeight() * static_cast<float>(lines.size()) -
                        (face.lineHeight() - face.ascent() - face.descent())) *
                       k;
    const std::string shown = Shown(text);
    inks[&o] = Ink(r, text.alignment, widest, tall);
    if (widest > r.size.x + slack)
      problems.push_back(fmt::format("{}: \"{}\" is {:.0f} wide, its rectangle {:.0f}", Where(o),
                                     shown, widest, r.size.x));
    if (tall > r.size.y + slack)
      problems.push_back(
          fmt::format("{}: \"{}\" needs {:.0f} of height ({} lines), its rectangle "
                      "has {:.0f}",
                      Where(o), shown, tall, lines.size(), r.size.y));
    // A mask over the text cuts what leaves it.
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) {
      const auto* mask = t->gameObject().GetComponent<RectMask2D>();
      const auto* mr = t->gameObject().GetComponent<RectTransform>();
      // A scroll view's content moves under its mask: what is scrolled out is not cut off.
      if (!mask || !mask->enabled() || !mr || t->gameObject().GetComponent<ScrollRect>()) continue;
      const Rect m = mr->canvasRect();
      const int column = static_cast<int>(text.alignment) % 3;
      const float left = column == 0   ? r.min.x
                         : column == 1 ? r.center().x - widest / 2
                                       : r.max().x - widest;
      if (left < m.min.x - slack || left + widest > m.max().x + slack)
        problems.push_back(fmt::format("{}: \"{}\" is cut by the mask of {}", Where(o), shown,
                                       t->gameObject().Path()));
    }
    Vec3 behind;
    if (!Behind(o, r.center(), behind)) return;
    const Vec3 ink = Over(behind, text.color);
    const float ratio = ContrastRatio(ink, behind);
    const float needed = text.fontSize >= kLargeTextSize ? kMinContrastLarge : kMinContrast;
    if (ratio < needed)
      problems.push_back(
          fmt::format("{}: \"{}\" has a contrast of {:.2f}:1 with what is behind "
                      "it (needs {:.1f}:1)",
                      Where(o), shown, ratio, needed));
  }
};

}  // namespace

float ContrastRatio(const Vec3& a, const Vec3& b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::vector<std::string> CheckTextLayout(const SceneManager& scenes, const Font& font,
                                         const Vec2& screen) {
  const Vec2 before = ScreenSize();
  SetScreenSize(screen);
  Checker checker{font, screen, {}, {}};
  scenes.ForEachObject(true, [&](GameObject& o) {
    if (const Text* text = o.GetComponent<Text>()) checker.Check(*text);
    return true;
  });
  scenes.ForEachObject(true, [&](GameObject& o) {
    if (const StarBurst* burst = o.GetComponent<StarBurst>()) checker.Check(*burst);
    return true;
  });
  SetScreenSize(before);
  return checker.problems;
}

}  // namespace sb
