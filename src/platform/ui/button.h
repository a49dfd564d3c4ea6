#pragma once
// A button: a click runs its on-click bindings, in order.
//
//   onClick                           bindings to registered handlers (handler_binding.h)
//   Press()                           what a click does: the bindings run only when the button
//                                     IsInteractable(); false, and nothing happens, otherwise

#include "platform/data/handler_binding.h"
#include "platform/ui/selectable.h"

namespace sb {

class Button final : public ComponentOf<Button, Selectable> {
 public:
  HandlerBindings onClick;

  bool Press();
};

}  // namespace sb
