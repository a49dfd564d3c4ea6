/*
 * Registers the button's handler list as a scene field and turns a press into a run of those
 * handlers, gated by whether the button is interactable at that moment.
 */
#include "platform/ui/button.h"

#include "platform/ui/selectable_fields.h"

namespace sb {
namespace {
std::string DumpButton(const Button& b) {
  return std::string("enabled=") + (b.enabled() ? "1" : "0") +
         " interactable=" + (b.interactable ? "1" : "0");
}
}  // namespace

SB_REGISTER(Button) {
  DescribeSelectable(t);
  t.Field("onClick", &Button::onClick, "handlers called, in order, when the button is pressed")
      .DumpState(&DumpButton);
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  InvokeAll(onClick);
  return true;
}

}  // namespace sb
