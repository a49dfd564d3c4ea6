#pragma once
// A slider: a value between minValue and maxValue, shown by a fill and a handle that the slider
// places along its direction. Changing the value runs its on-value-changed bindings.
//
//   SliderDirection                   LeftToRight (default), RightToLeft, BottomToTop, TopToBottom
//   ValueChangedBinding               a binding that passes the new value to a float handler, or
//                                     a fixed "arg" as a button's binding does
//   minValue, maxValue, wholeNumbers, direction, fillRect, handleRect, onValueChanged
//   value, SetValue                   always within the range (rounded with wholeNumbers);
//                                     SetValue runs the bindings when the value changes
//   SetValueWithoutNotify             the same without them
//   normalizedValue, SetNormalizedValue    0..1 along the range
//   SetValueFromPoint(canvasPoint)    what a press or drag at that point does
//   dragArea()                        the rectangle the handle moves along

#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/handler_binding.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace sb {

template <class E>
struct EnumNames;
template <class T>
class TypeBuilder;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumNames<SliderDirection> {
  static const std::vector<std::pair<std::string_view, SliderDirection>>& Values();
};

struct ValueChangedBinding {
  HandlerBinding binding;
  bool passValue = true;  // false: the binding's own "arg"
};
void InvokeAll(const std::vector<ValueChangedBinding>& bindings, float value);

template <>
struct FieldCodec<ValueChangedBinding> {
  static constexpr bool kHoldsRefs = true;
  static std::string Kind() { return "value-changed binding"; }
  static void Read(const Json& j, ValueChangedBinding& v, LoadContext& ctx);
  static std::string Dump(const ValueChangedBinding& v) {
    return FieldCodec<HandlerBinding>::Dump(v.binding);
  }
  static void Remap(ValueChangedBinding& v, const CloneMap& map) { map.Remap(v.binding.target); }
  static Json Write(const ValueChangedBinding& v) {
    Json out = FieldCodec<HandlerBinding>::Write(v.binding);
    if (v.passValue) out.erase("arg");
    return out;
  }
  static Json Schema() { return FieldCodec<HandlerBinding>::Schema(); }
};

class Slider final : public ComponentOf<Slider, Selectable> {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  std::vector<ValueChangedBinding> onValueChanged;

  float value() const;
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float normalizedValue() const;
  void SetNormalizedValue(float normalized);

  void SetValueFromPoint(const Vec2& canvasPoint);
  Rect dragArea() const;

  void Awake() override;

  static void Describe(TypeBuilder<Slider>& t);

 private:
  float Constrain(float value) const;
  void UpdateVisuals();

  float value_ = 0.0f;  // as written; value() constrains it
};

}  // namespace sb
