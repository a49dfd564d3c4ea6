#pragma once
// `shiftbot --bake-navmesh`: bakes the navigation mesh of every scene with static geometry into
// assets/navmesh/ (nav_ahead.h), so that players never wait for a bake. Run it when a scene
// changes; --check says when one is due.

#include <ostream>

#include "app/options.h"

namespace sb {

// One line per scene ("navmesh SCENE: baked|current ..."), problems as "FILE: message"; 1 if any
// scene failed to load or bake.
int RunBakeNavMesh(const AppOptions& options, std::ostream& out);

}  // namespace sb
