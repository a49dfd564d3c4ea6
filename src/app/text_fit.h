#pragma once
// Whether the interface's texts can be read: every Text on a screen canvas of the loaded scenes
// (inactive ones too, as they would show), laid out as the renderer lays it out at a screen size,
// must fit its rectangle (no line wider, no lines taller than it) and stay inside the masks over
// it (a scroll view's excepted), and its colour must stand out from what is drawn behind it by
// the WCAG AA contrast: 4.5:1, or 3:1 for large text. Behind a text are the images drawn before it
// whose rectangles hold its middle, over the level, which is taken as a dark grey (kSceneBehind).
// A star burst's stars, at their farthest and largest, must stay off the letters of the texts of
// the panel it plays in (a bonus card's title and amount).
//
//   CheckTextLayout(scenes, font, screen)   one line per problem: "SCENE: PATH: ..."
//   ContrastRatio(a, b)                      WCAG contrast of two opaque colours, 1 .. 21

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/transform.h"

namespace sb {

class Font;

inline constexpr Vec3 kSceneBehind{0.2f, 0.2f, 0.2f};
inline constexpr float kMinContrast = 4.5f;
// Large text (24 canvas units and up, 18 points at the reference size) needs 3:1.
inline constexpr int kLargeTextSize = 24;
inline constexpr float kMinContrastLarge = 3.0f;

float ContrastRatio(const Vec3& a, const Vec3& b);
std::vector<std::string> CheckTextLayout(const SceneManager& scenes, const Font& font,
                                         const Vec2& screen);

}  // namespace sb
