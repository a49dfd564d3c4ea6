#pragma once
// Clips what lies under its object to its rectangle: parts outside are not drawn and can't be
// hit (a scroll view's viewport).

#include "platform/core/component.h"

namespace sb {

class RectMask2D final : public ComponentOf<RectMask2D> {};

}  // namespace sb
