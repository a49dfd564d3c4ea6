#pragma once
// How a scene's navigation mesh is baked. A level designer puts one NavMeshSettings component
// anywhere in the scene; without one the defaults below apply (sized for a 100 x 100 m city).
//
//   NavMeshBakeSettings, DefaultNavMeshBakeSettings()   the values the baker uses
//   NavMeshSettings                                     the designer's component, same fields
//   Validated(settings, where, warnings)                bad values replaced, each one reported

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sb {

struct NavMeshBakeSettings {
  float agentRadius = 0.5f;     // walls are kept this far away
  float agentHeight = 2.0f;     // clearance an agent needs under a ceiling
  float agentMaxClimb = 0.4f;   // steps up to this height are walkable
  float agentMaxSlope = 45.0f;  // degrees
  float cellSize = 0.3f;        // horizontal resolution
  float cellHeight = 0.2f;      // vertical resolution
};

NavMeshBakeSettings DefaultNavMeshBakeSettings();

class NavMeshSettings final : public ComponentOf<NavMeshSettings> {
 public:
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;
  float cellSize = 0.3f;
  float cellHeight = 0.2f;

  NavMeshBakeSettings ToBakeSettings() const;
};

// Settings the baker can work with: each value out of its range is replaced by its default and
// reported as "WHERE: FIELD ..." in warnings.
NavMeshBakeSettings Validated(const NavMeshBakeSettings& settings, const std::string& where,
                              std::vector<std::string>& warnings);

}  // namespace sb
