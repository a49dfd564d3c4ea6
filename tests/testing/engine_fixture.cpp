#include "testing/engine_fixture.h"
