/*
 * Passes the name unchanged to the analytics that Services holds.
 */
#include "vocabulary/design_event.h"

#include "platform/services/services.h"

namespace sb {

void DesignEvent(std::string_view name) {
  Services::analytics().DesignEvent(name);
}

}  // namespace sb
