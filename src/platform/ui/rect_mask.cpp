/*
 * Registers the mask component with no designer fields to load.
 */
#include "platform/ui/rect_mask.h"

#include "platform/data/registry.h"

namespace sb {

SB_REGISTER(RectMask2D) {}

}  // namespace sb
