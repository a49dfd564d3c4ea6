/*
 * Moves a focus over the widgets a pointer could use, driven by keys and pad buttons. Once a frame
 * EndOfFrame reads the keys, checks whether the mouse moved, and hands a navigation press to
 * Navigate, which presses a button, changes a slider, or picks another widget from a freshly built
 * list in reading order. Focus keeps focus_, the hover look and the frame in step, guided by
 * showing_. The mouse clears showing_ but keeps focus_, so the next key can bring the focus back
 * where it was.
 */
#include "platform/input/ui_navigator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/input/cursor.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raycast.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace sb {

SB_REGISTER(NavigationBack) {}

namespace {

constexpr float kRowHeight = 24.0f;  // centres this close in height read as one row
constexpr float kFrameMargin = 6.0f;
constexpr float kFrameWidth = 4.0f;
const Vec4 kFrameColor{1.0f, 0.82f, 0.1f, 1.0f};

struct Candidate {
  Selectable* selectable;
  Vec2 centre;
};

// What the pointer could use now: interactable, and the widget a pointer at its centre hits.
std::optional<Vec2> ReachableAt(const Selectable& s) {
  if (!s.IsInteractable()) return std::nullopt;
  const auto* rect = s.gameObject().GetComponent<RectTransform>();
  if (!rect) return std::nullopt;
  const Vec2 centre = rect->drawnRect().center();
  // The centre has to hit this very widget: a dialog lying over it returns something else, which
  // takes the widget out of reach.
  const UiHit hit = UiRaycast(centre);
  if (hit.button != &s && hit.slider != &s) return std::nullopt;
  return centre;
}

bool Reachable(const Selectable& s) {
  return ReachableAt(s).has_value();
}

std::vector<Candidate> Candidates(Engine& engine) {
  std::vector<Candidate> found;
  engine.scenes().ForEachObject(false, [&](GameObject& o) {
    for (const auto& c : o.components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()))
        if (const auto centre = ReachableAt(*s)) found.push_back({s, *centre});
    return true;
  });
  // Reading order: rows from the top, then from the left.
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    // Rounding gives whole row numbers, a consistent order for the sort: heights 600 and 590 both
    // give -25, one row, while 560 gives -23 and comes later.
    const float rowA = std::round(-a.centre.y / kRowHeight),
                rowB = std::round(-b.centre.y / kRowHeight);
    if (rowA != rowB) return rowA < rowB;
    return a.centre.x < b.centre.x;
  });
  return found;
}

// The nearest candidate that way; the one it starts from when none is.
Selectable* Toward(const std::vector<Candidate>& all, const Candidate& from, Vec2 direction) {
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (const Candidate& c : all) {
    if (c.selectable == from.selectable) continue;
    const Vec2 d = c.centre - from.centre;
    const float along = glm::dot(d, direction);
    if (along <= 1.0f) continue;
    const float across = std::abs(d.x * direction.y - d.y * direction.x);
    if (across > 2.0f * along) continue;  // more beside than that way
    // Distance sideways costs double. Going up, a widget 100 straight above scores 100, one 50
    // above and 30 aside scores 50 + 60 = 110, so the further but straighter one wins.
    const float score = along + 2.0f * across;
    if (!best || score < bestScore) {
      best = c.selectable;
      bestScore = score;
    }
  }
  return best ? best : from.selectable;
}

void Edge(Scene& scene, GameObject& frame, Vec2 anchorMin, Vec2 anchorMax, Vec2 size) {
  GameObject& edge = scene.CreateObject("Edge", &frame);
  auto& rect = edge.AddComponent<RectTransform>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.pivot = Vec2(0.5f);
  rect.anchoredPosition = Vec2(0.0f);
  rect.sizeDelta = size;
  auto& image = edge.AddComponent<Image>();
  image.color = kFrameColor;
  // Otherwise the frame itself could take pointer hits, which ReachableAt relies on.
  image.raycastTarget = false;
}

}  // namespace

bool UiNavigator::BackOffered(Engine& engine) {
  for (const Candidate& c : Candidates(engine))
    if (c.selectable->gameObject().GetComponent<NavigationBack>()) return true;
  return false;
}

Selectable* UiNavigator::Neighbour(Engine& engine, Selectable& from, Vec2 direction) {
  const std::vector<Candidate> all = Candidates(engine);
  for (const Candidate& c : all)
    if (c.selectable == &from) return Toward(all, c, direction);
  return &from;
}

void UiNavigator::MouseUsed() {
  // Cleared first, as Focus reads it: focusing the same widget again then removes hover and frame
  // but keeps it as focus_.
  showing_ = false;
  Focus(focus_.Get());
}

void UiNavigator::SceneUnloading(Engine&, Scene&) {
  // showing_ stays as it is, so after a scene change the next move starts at the first widget, or
  // Offer works at once if keys were in use.
  focus_ = Ref<Selectable>();
  frame_ = Ref<GameObject>();
}

void UiNavigator::EndOfFrame(Engine& engine) {
  // With the mouse captured the keys steer the robot.
  if (Cursor::lockState() == CursorLockMode::Locked) {
    if (showing_) MouseUsed();
    return;
  }
  const Keys keys = ReadKeys();
  // Runs before Navigate, so when the mouse moves in the same frame as a key press, the key has
  // the last word.
  WatchMouse();
  if (keys.move == Move::None && !keys.submit && !keys.back) {
    // The focused widget may have gone or been covered (its panel closed, a dialog over it).
    if (Selectable* current = focus_.Get(); current && !Reachable(*current)) Focus(nullptr);
    return;
  }
  Navigate(engine, keys);
}

UiNavigator::Keys UiNavigator::ReadKeys() const {
  const bool shift = Input::GetKey(Key::LeftShift);
  Keys keys;
  Move& move = keys.move;
  // One move per frame: a later line overrides an earlier one, so Right beats Left and Tab beats
  // the arrows.
  if (Input::GetKeyDown(Key::UpArrow) || Input::GetButtonDown("UI Up")) move = Move::Up;
  if (Input::GetKeyDown(Key::DownArrow) || Input::GetButtonDown("UI Down")) move = Move::Down;
  if (Input::GetKeyDown(Key::LeftArrow) || Input::GetButtonDown("UI Left")) move = Move::Left;
  if (Input::GetKeyDown(Key::RightArrow) || Input::GetButtonDown("UI Right")) move = Move::Right;
  if (Input::GetKeyDown(Key::Tab)) move = shift ? Move::Previous : Move::Next;
  keys.submit = Input::GetKeyDown(Key::Return) || Input::GetButtonDown("UI Submit");
  keys.back =
      (escapeIsBack_ && Input::GetKeyDown(Key::Escape)) || Input::GetButtonDown("UI Cancel");
  return keys;
}

// The mouse moving while the focus shows counts as the mouse in use (MouseUsed).
void UiNavigator::WatchMouse() {
  const Vec2 mouse = Input::mousePosition();
  if (mouseSeen_ && mouse != lastMouse_ && showing_) MouseUsed();
  lastMouse_ = mouse;
  mouseSeen_ = true;
}

void UiNavigator::Navigate(Engine& engine, const Keys& keys) {
  const Move move = keys.move;
  const bool submit = keys.submit;
  Selectable* current = focus_.Get();
  const std::vector<Candidate> all = Candidates(engine);
  if (keys.back) {
    for (const Candidate& c : all)
      if (auto* b = dynamic_cast<Button*>(c.selectable);
          b && b->gameObject().GetComponent<NavigationBack>()) {
        b->Press();
        // Stops here, since the press may have closed the panel that the list describes. Without a
        // back button the remaining steps still run.
        return;
      }
  }
  if (all.empty()) {
    Focus(nullptr);
    return;
  }
  auto at = std::find_if(all.begin(), all.end(),
                         [&](const Candidate& c) { return c.selectable == current; });
  // Nothing focused yet: the first key shows the focus on the first widget.
  if (at == all.end()) {
    if (move != Move::None || submit) {
      showing_ = true;
      Focus(all.front().selectable);
    }
    return;
  }
  if (!showing_) {  // back from the mouse: show where the focus is first
    showing_ = true;
    Focus(current);
    // A move only brings the focus back into view; submit goes on to act on the widget in the same
    // frame.
    if (!submit) return;
  }
  auto* slider = dynamic_cast<Slider*>(current);
  if (slider && (move == Move::Left || move == Move::Right)) {
    // A range of 0 to 5 moves by 0.5. Up, Down and Tab don't enter this branch, so a slider can be
    // left.
    const float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 10.0f;
    slider->SetValue(slider->value() + (move == Move::Right ? step : -step));
    return;
  }
  const std::size_t i = static_cast<std::size_t>(at - all.begin()), n = all.size();
  switch (move) {
    case Move::Next:
      Focus(all[(i + 1) % n].selectable);
      break;
    case Move::Previous:
      // Adding n first keeps the unsigned index from going below zero: with 3 widgets, 0 goes to
      // (0 + 3 - 1) % 3 = 2.
      Focus(all[(i + n - 1) % n].selectable);
      break;
    case Move::Up:
      Focus(Toward(all, *at, {0.0f, 1.0f}));
      break;
    case Move::Down:
      Focus(Toward(all, *at, {0.0f, -1.0f}));
      break;
    case Move::Left:
      Focus(Toward(all, *at, {-1.0f, 0.0f}));
      break;
    case Move::Right:
      Focus(Toward(all, *at, {1.0f, 0.0f}));
      break;
    case Move::None:
      break;
  }
  // A move in the same frame wins over submit, as current may then no longer be the focus.
  if (submit && move == Move::None)
    if (auto* button = dynamic_cast<Button*>(current)) button->Press();
}

void UiNavigator::Focus(Selectable* s) {
  // The old widget loses its hover before focus_ changes, as afterwards nothing here remembers it.
  if (Selectable* old = focus_.Get(); old && old != s) old->SetHovered(false);
  focus_ = Ref<Selectable>(s);
  if (s && showing_) {
    s->SetHovered(true);
    ShowFrame(s);
  } else {
    if (s) s->SetHovered(false);
    HideFrame();
  }
}

void UiNavigator::ShowFrame(Selectable* s) {
  GameObject& target = s->gameObject();
  GameObject* frame = frame_.Get();
  if (!frame || frame->transform().parent() != &target.transform()) {
    HideFrame();
    Scene* scene = target.scene();
    if (!scene) return;
    frame = &scene->CreateObject("FocusFrame", &target);
    auto& rect = frame->AddComponent<RectTransform>();
    rect.anchorMin = Vec2(0.0f);
    rect.anchorMax = Vec2(1.0f);
    rect.pivot = Vec2(0.5f);
    rect.anchoredPosition = Vec2(0.0f);
    // Anchored to the whole widget, so this is the extra size: 6 on each side, making a 200 x 50
    // widget's frame 212 x 62.
    rect.sizeDelta = Vec2(2.0f * kFrameMargin);
    Edge(*scene, *frame, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, kFrameWidth});
    Edge(*scene, *frame, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, kFrameWidth});
    Edge(*scene, *frame, {0.0f, 0.0f}, {0.0f, 1.0f}, {kFrameWidth, 0.0f});
    Edge(*scene, *frame, {1.0f, 0.0f}, {1.0f, 1.0f}, {kFrameWidth, 0.0f});
    frame_ = Ref<GameObject>(frame);
  }
  frame->transform().SetSiblingIndex(static_cast<int>(target.children().size()) - 1);
  frame->SetActive(true);
}

void UiNavigator::HideFrame() {
  // The frame is only switched off, so ShowFrame can use it again for the same widget.
  if (GameObject* frame = frame_.Get()) frame->SetActive(false);
}

}  // namespace sb
