// `--check` on every canvas: no two controls a player can press overlap, since a press in the
// shared part would go to one of them only (the upper one), whichever the player aimed at.
//
// Controls are buttons, sliders and on-screen sticks and buttons; a scroll view is left out, as
// it holds buttons of its own. Two controls don't count as overlapping when
//   - one lies under the other (a button inside a slider's area),
//   - they belong to different forms' control groups of a GameplayModel (only one form's
//     group shows at a time), or
//   - a panel between them covers the shared part: an object above one of them, below what the
//     two share, with a graphic that catches presses there (a dialog over the menu), or
//   - the branch of one of them just below what the two share is hidden in the data: a screen
//     or a state shown in place of the other (the shop's buy and play buttons, a menu's pages).
// Areas are the drawn rectangles at the canvas's current size (1280 x 720 headless), clipped by
// the masks above them; touching edges are fine.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gameplay/gameplay_model.h"
#include "platform/core/game_object.h"
#include "platform/data/check_assets.h"
#include "platform/input/on_screen_controls.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace sb {
namespace {

constexpr float kLeastOverlap = 1.0f;  // canvas units on each side; less is a shared edge

struct Control {
  const Component* component = nullptr;
  Rect area;
  int group = -1;  // the form group of a GameplayModel it is in, or -1
};

const Component* ControlOn(const GameObject& o) {
  if (const auto* c = o.GetComponent<Button>()) return c;
  if (const auto* c = o.GetComponent<Slider>()) return c;
  if (const auto* c = o.GetComponent<OnScreenStick>()) return c;
  if (const auto* c = o.GetComponent<OnScreenButton>()) return c;
  return nullptr;
}

bool Contains(const Rect& outer, const Rect& inner) {
  return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y &&
         inner.max().x <= outer.max().x && inner.max().y <= outer.max().y;
}

// The drawn area, cut to every mask above it.
Rect AreaOf(const GameObject& o, const RectTransform& rect) {
  Rect area = rect.drawnRect();
  for (const GameObject* up = o.parent(); up; up = up->parent())
    if (up->GetComponent<RectMask2D>())
      if (const auto* mask = up->GetComponent<RectTransform>())
        area = area.Intersect(mask->drawnRect());
  return area;
}

// Objects in the form groups of every GameplayModel in the file: 0 car, 1 character, 2 jet.
std::map<const GameObject*, int> FormGroups(const CheckedFile& file) {
  std::map<const GameObject*, int> groups;
  for (const GameplayModel* model : ComponentsIn<GameplayModel>(file)) {
    const std::vector<Ref<GameObject>>* lists[] = {&model->CarObjects, &model->CharacterObjects,
                                                   &model->FlyingObjects};
    for (int g = 0; g < 3; ++g)
      for (const Ref<GameObject>& entry : *lists[g])
        if (const GameObject* o = entry.Get()) groups[o] = g;
  }
  return groups;
}

int GroupOf(const GameObject& o, const std::map<const GameObject*, int>& groups) {
  for (const GameObject* up = &o; up; up = up->parent())
    if (auto found = groups.find(up); found != groups.end()) return found->second;
  return -1;
}

bool IsAncestor(const GameObject& ancestor, const GameObject& o) {
  for (const GameObject* up = o.parent(); up; up = up->parent())
    if (up == &ancestor) return true;
  return false;
}

// A panel above `o`, below `shared`, that catches presses all over `part`.
bool PanelCovers(const GameObject& o, const GameObject* shared, const Rect& part) {
  for (const GameObject* up = o.parent(); up && up != shared; up = up->parent()) {
    const Graphic* graphic = up->GetComponent<Graphic>();
    const auto* rect = up->GetComponent<RectTransform>();
    if (graphic && graphic->raycastTarget && rect && Contains(rect->drawnRect(), part)) return true;
  }
  return false;
}

const GameObject* SharedAncestor(const GameObject& a, const GameObject& b) {
  for (const GameObject* up = a.parent(); up; up = up->parent())
    if (IsAncestor(*up, b)) return up;
  return nullptr;
}

// The object on the way from `shared` down to `o` that is a child of `shared` (or `o` itself).
const GameObject& BranchOf(const GameObject& o, const GameObject* shared) {
  const GameObject* branch = &o;
  while (branch->parent() && branch->parent() != shared) branch = branch->parent();
  return *branch;
}

std::string Size(const Rect& r) {
  return std::to_string(static_cast<int>(std::lround(r.width()))) + " x " +
         std::to_string(static_cast<int>(std::lround(r.height())));
}

void CheckControlLayout(const CheckedFile& file, std::vector<std::string>& problems) {
  const std::map<const GameObject*, int> groups = FormGroups(file);
  for (const Canvas* canvas : ComponentsIn<Canvas>(file)) {
    if (!canvas->isRootCanvas() || canvas->renderMode == RenderMode::WorldSpace) continue;
    std::vector<Control> controls;
    for (const RectTransform* rect :
         canvas->gameObject().GetComponentsInChildren<RectTransform>(true)) {
      const GameObject& o = rect->gameObject();
      if (const Component* c = ControlOn(o))
        controls.push_back({c, AreaOf(o, *rect), GroupOf(o, groups)});
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const Control& a = controls[i];
        const Control& b = controls[j];
        const GameObject& ao = a.component->gameObject();
        const GameObject& bo = b.component->gameObject();
        if (IsAncestor(ao, bo) || IsAncestor(bo, ao)) continue;
        if (a.group >= 0 && b.group >= 0 && a.group != b.group) continue;
        const Rect part = a.area.Intersect(b.area);
        if (part.width() < kLeastOverlap || part.height() < kLeastOverlap) continue;
        const GameObject* shared = SharedAncestor(ao, bo);
        if (!BranchOf(ao, shared).activeSelf() || !BranchOf(bo, shared).activeSelf()) continue;
        if (PanelCovers(ao, shared, part) || PanelCovers(bo, shared, part)) continue;
        problems.push_back(Where(file, *a.component) + ": overlaps " + bo.Path() + " (" +
                           std::string(b.component->TypeName()) + ") by " + Size(part) +
                           "; a press there reaches only one of them");
      }
    }
  }
}

[[maybe_unused]] const bool kControlLayoutCheckAdded = (AddAssetCheck(&CheckControlLayout), true);

}  // namespace
}  // namespace sb
