/*
 * Gives the Text component its outside face: the names its anchor values go by, the fields that
 * can be set by name, and a one-line state dump. The registration block ties these together,
 * pointing at the members and handing DumpText over as the dump function.
 */
#include "platform/ui/text.h"

#include "platform/data/field_codecs.h"

namespace sb {

const std::vector<std::pair<std::string_view, TextAnchor>>& EnumNames<TextAnchor>::Values() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid.
  static const std::vector<std::pair<std::string_view, TextAnchor>> values = {
      {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
      {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
      {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
      {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
      {"LowerRight", TextAnchor::LowerRight},
  };
  return values;
}

namespace {
// FormatVector gets the address of the first colour component and a count of 4, so it relies on
// the four floats lying side by side.
std::string DumpText(const Text& t) {
  return std::string("enabled=") + (t.enabled() ? "1" : "0") + " text=" + QuoteText(t.text) +
         " color=" + FormatVector(&t.color[0], 4);
}
}  // namespace

// color and raycastTarget come from Graphic, so their member pointers belong to the base class;
// that is why these two spell out the value type.
SB_REGISTER(Text) {
  t.Field("text", &Text::text, "what it shows")
      .Field("fontSize", &Text::fontSize, "in canvas pixels")
      .Field("alignment", &Text::alignment, "where the text sits in its rect")
      .Field<Vec4>("color", &Text::color, "colour, r g b a from 0 to 1")
      .Field<bool>("raycastTarget", &Text::raycastTarget, "catches pointer input")
      .DumpState(&DumpText);
}

}  // namespace sb
