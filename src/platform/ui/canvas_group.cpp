/*
 * Answers what the groups over an object add up to: their combined alpha, and whether they let its
 * widgets take input and catch the pointer. The three queries share one upward walk, ForEachGroup,
 * and differ only in the visitor they pass. They read the hierarchy afresh on each call, and with
 * no enabled group the answers are 1, true and true.
 */
#include "platform/ui/canvas_group.h"

#include <algorithm>
#include <cmath>

#include "platform/data/field_codecs.h"

namespace sb {
namespace {

std::string DumpCanvasGroup(const CanvasGroup& g) {
  return std::string("enabled=") + (g.enabled() ? "1" : "0") +
         " interactable=" + (g.interactable ? "1" : "0") + " alpha=" + FormatNumber(g.alpha());
}

// Calls visit on each enabled group over object, nearest first, until one ignores its parents
// or visit returns false.
template <class Visit>
void ForEachGroup(const GameObject& object, Visit visit) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    bool last = false;
    for (const CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      if (!visit(*g)) return;
      // Only noted here, not acted on, so that other groups on the same object still count before
      // the walk stops.
      last = last || g->ignoreParentGroups;
    }
    if (last) return;
  }
}

}  // namespace

SB_REGISTER(CanvasGroup) {
  CanvasGroup::Describe(t);
}

// A static member, so that it can register the private alpha_ directly; such writes bypass
// SetAlpha, which is why alpha() clamps again.
void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
  t.Field("alpha", &CanvasGroup::alpha_, "opacity of everything below, 0 to 1")
      .Field("interactable", &CanvasGroup::interactable, "its widgets take input")
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts, "it catches pointer input")
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups,
             "groups above have no say over it")
      .DumpState(&DumpCanvasGroup);
}

float CanvasGroup::alpha() const {
  return std::clamp(alpha_, 0.0f, 1.0f);
}

void CanvasGroup::SetAlpha(float alpha) {
  // std::clamp would pass NaN through, so it is turned into 0 first.
  alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

float GroupAlpha(const GameObject& object) {
  float alpha = 1.0f;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    alpha *= g.alpha();
    return true;
  });
  return alpha;
}

bool GroupsAllowInteraction(const GameObject& object) {
  bool allowed = true;
  // The assignment is also the visitor's result: the first false ends the walk and stays as the
  // answer.
  ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
  return allowed;
}

bool GroupsBlockRaycasts(const GameObject& object) {
  bool blocks = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { return blocks = g.blocksRaycasts; });
  return blocks;
}

}  // namespace sb
