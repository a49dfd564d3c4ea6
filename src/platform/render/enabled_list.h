#pragma once
// Kept in core so that components below the renderer can list themselves too.
#include "platform/core/enabled_list.h"
