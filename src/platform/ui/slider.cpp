/*
 * Keeps a number within a range and mirrors it in the anchors or fill amount of other objects. A
 * pointer position becomes a fraction of the drag area, then a value, which is constrained, stored
 * and shown before the bindings hear of it. The range fields are public and can change at any
 * time, so reads constrain the stored number again. Fill and handle move only when a value is set
 * or in Awake.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/selectable_fields.h"

namespace sb {

// The table is built on the first call, so static initialisers in other files can use it too.
const std::vector<std::pair<std::string_view, SliderDirection>>&
EnumNames<SliderDirection>::Values() {
  static const std::vector<std::pair<std::string_view, SliderDirection>> values = {
      {"LeftToRight", SliderDirection::LeftToRight},
      {"RightToLeft", SliderDirection::RightToLeft},
      {"BottomToTop", SliderDirection::BottomToTop},
      {"TopToBottom", SliderDirection::TopToBottom},
  };
  return values;
}

// Whether "arg" is present decides the mode, whatever it holds: an explicit null still counts as a
// fixed argument.
void FieldCodec<ValueChangedBinding>::Read(const Json& j, ValueChangedBinding& v,
                                           LoadContext& ctx) {
  v.passValue = !(j.is_object() && j.contains("arg"));
  if (!v.passValue) {
    FieldCodec<HandlerBinding>::Read(j, v.binding, ctx);
    return;
  }
  // Checked as a binding with a float argument, since that is what the handler will get.
  Json withValue = j;
  if (withValue.is_object()) withValue["arg"] = 0.0;
  FieldCodec<HandlerBinding>::Read(withValue, v.binding, ctx);
  // Drops the 0.0 that was put in for the check; InvokeAll supplies the real value.
  v.binding.arg = std::monostate{};
}

// The value is fixed before the first handler runs, so later handlers still get it if an earlier
// one sets the slider again. A binding whose target is null is skipped and the rest run.
void InvokeAll(const std::vector<ValueChangedBinding>& bindings, float value) {
  // Copied first: a handler may change the bindings it came from.
  const std::vector<ValueChangedBinding> copy = bindings;
  for (const ValueChangedBinding& b : copy) {
    GameObject* target = b.binding.target.Get();
    if (!target) continue;
    InvokeHandler(*target, b.binding.component, b.binding.method,
                  b.passValue ? HandlerArg(value) : b.binding.arg);
  }
}

namespace {

std::string DumpSlider(const Slider& s) {
  return std::string("enabled=") + (s.enabled() ? "1" : "0") +
         " interactable=" + (s.interactable ? "1" : "0") + " value=" + FormatNumber(s.value());
}

int AxisOf(SliderDirection d) {
  return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
bool Reversed(SliderDirection d) {
  return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

}  // namespace

SB_REGISTER(Slider) {
  Slider::Describe(t);
}

void Slider::Describe(TypeBuilder<Slider>& t) {
  DescribeSelectable(t);
  t.Field("minValue", &Slider::minValue, "the value at the start of the bar")
      .Field("maxValue", &Slider::maxValue, "the value at the end of the bar")
      .Field("wholeNumbers", &Slider::wholeNumbers, "the value moves in steps of 1")
      .Field("value", &Slider::value_, "the value, between minValue and maxValue")
      .Field("direction", &Slider::direction, "which way the bar fills")
      .Field("fillRect", &Slider::fillRect, "the rect that shows the filled part")
      .Field("handleRect", &Slider::handleRect, "the rect of the handle the player drags")
      .Field("onValueChanged", &Slider::onValueChanged, "handlers called with the new value")
      .Handler("SetValue", &Slider::SetValue)
      .DumpState(&DumpSlider);
}

// Takes the limits in either order, so minValue may be the greater.
float Slider::Constrain(float v) const {
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (!wholeNumbers) return v;
  // Rounded back into the range; a range with no whole number in it keeps its lower end.
  v = std::round(v);
  // The order matters, as flooring can fall below lo. With the range 0.6 to 0.8, 0.7 rounds to 1,
  // floors to 0, and ends at lo, 0.6, because ceil(0.6) is 1, above hi. With 0 to 2.6, 2.6 rounds
  // to 3 and becomes 2.
  if (v > hi) v = std::floor(hi);
  if (v < lo) v = std::ceil(lo) <= hi ? std::ceil(lo) : lo;
  return v;
}

float Slider::value() const {
  return Constrain(value_);
}

// Compares constrained values, so with wholeNumbers going from 3 to 3.2 calls no handler. The new
// value is stored and shown first, so handlers that read the slider see it.
void Slider::SetValue(float v) {
  if (std::isnan(v)) return;
  const float old = value();
  SetValueWithoutNotify(v);
  if (value() != old) InvokeAll(onValueChanged, value());
}

void Slider::SetValueWithoutNotify(float v) {
  if (std::isnan(v)) return;
  value_ = Constrain(v);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (minValue == maxValue) return 0.0f;
  // Also holds for a reversed range: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
  return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
  if (std::isnan(normalized)) return;
  SetValue(minValue + (maxValue - minValue) * std::clamp(normalized, 0.0f, 1.0f));
}

// The handle's parent is preferred, then the fill's; a part that is unset or has no parent
// rectangle is passed over. The drawn rectangle is used so that scaled sliders match the pointer.
Rect Slider::dragArea() const {
  for (const Ref<RectTransform>& part : {handleRect, fillRect})
    if (const RectTransform* rt = part.Get())
      if (const RectTransform* area = rt->parentRectTransform()) return area->drawnRect();
  const auto* own = gameObject().GetComponent<RectTransform>();
  return own ? own->drawnRect() : Rect{};
}

void Slider::SetValueFromPoint(const Vec2& canvasPoint) {
  const Rect area = dragArea();
  const int axis = AxisOf(direction);
  if (area.size[axis] <= 0.0f) return;
  // An area from 100 to 300 and a point at 150 give 0.25, or 0.75 when reversed. Points beyond the
  // ends are clamped in SetNormalizedValue.
  const float t = (canvasPoint[axis] - area.min[axis]) / area.size[axis];
  SetNormalizedValue(Reversed(direction) ? 1.0f - t : t);
}

void Slider::UpdateVisuals() {
  const int axis = AxisOf(direction);
  const bool reversed = Reversed(direction);
  const float n = normalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    Image* image = fill->gameObject().GetComponent<Image>();
    if (image && image->type == ImageType::Filled) {
      image->SetFillAmount(n);
    } else {
      // Only the anchors along the slider's axis change. At n = 0.25 the fill spans 0 to 0.25, or
      // 0.75 to 1 when reversed.
      fill->anchorMin[axis] = reversed ? 1.0f - n : 0.0f;
      fill->anchorMax[axis] = reversed ? 1.0f : n;
    }
  }
  if (RectTransform* handle = handleRect.Get()) {
    handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1.0f - n : n;
  }
}

// The "value" field is bound to value_ itself, bypassing SetValue; this brings it into range and
// places the parts without running bindings.
void Slider::Awake() {
  value_ = Constrain(value_);
  UpdateVisuals();
}

}  // namespace sb
