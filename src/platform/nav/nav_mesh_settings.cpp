/*
 * Registers the designer's fields by name, copies them into the plain struct the baker takes, and
 * replaces values outside the accepted ranges. ToBakeSettings copies without checking, so a bad
 * value survives until Validated runs. Validated hands each field to Check, which repairs it in
 * place and appends a line to the caller's warnings.
 */
#include "platform/nav/nav_mesh_settings.h"

#include <cmath>

#include "platform/data/field_codecs.h"

namespace sb {

SB_REGISTER(NavMeshSettings) {
  t.Field("agentRadius", &NavMeshSettings::agentRadius, "metres walls are kept away")
      .Field("agentHeight", &NavMeshSettings::agentHeight, "metres of clearance under a ceiling")
      .Field("agentMaxClimb", &NavMeshSettings::agentMaxClimb, "metres of step it walks up")
      .Field("agentMaxSlope", &NavMeshSettings::agentMaxSlope,
             "steepest walkable slope, in degrees")
      .Field("cellSize", &NavMeshSettings::cellSize, "metres; horizontal detail of the mesh")
      .Field("cellHeight", &NavMeshSettings::cellHeight, "metres; vertical detail of the mesh");
}

NavMeshBakeSettings DefaultNavMeshBakeSettings() {
  // The values come from the struct's member initialisers. NavMeshSettings repeats the same
  // numbers, so a changed default has to be edited in both to stay equal.
  return NavMeshBakeSettings{};
}

// Copied by hand: a new setting needs a line here, a registration above and a range in Validated.
NavMeshBakeSettings NavMeshSettings::ToBakeSettings() const {
  NavMeshBakeSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentMaxClimb = agentMaxClimb;
  s.agentMaxSlope = agentMaxSlope;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  return s;
}

namespace {

// Keeps value when lo <= value <= hi (strictly above lo when open), else the default.
void Check(float& value, float fallback, float lo, bool open, float hi, const char* field,
           const std::string& where, std::vector<std::string>& warnings) {
  // With open set, lo itself fails: agentHeight 0 becomes 2, while agentRadius 0 passes. NaN and
  // infinities fail too.
  const bool ok = std::isfinite(value) && (open ? value > lo : value >= lo) && value <= hi;
  if (ok) return;
  // Built before value is overwritten, so the warning shows the rejected number.
  warnings.push_back(where + ": " + field + " " + FormatNumber(value) + " is outside " +
                     (open ? "(" : "[") + FormatNumber(lo) + ", " + FormatNumber(hi) + "]; using " +
                     FormatNumber(fallback));
  value = fallback;
}

}  // namespace

NavMeshBakeSettings Validated(const NavMeshBakeSettings& settings, const std::string& where,
                              std::vector<std::string>& warnings) {
  const NavMeshBakeSettings d;
  NavMeshBakeSettings s = settings;
  Check(s.agentRadius, d.agentRadius, 0.0f, false, 50.0f, "agentRadius", where, warnings);
  Check(s.agentHeight, d.agentHeight, 0.0f, true, 100.0f, "agentHeight", where, warnings);
  Check(s.agentMaxClimb, d.agentMaxClimb, 0.0f, false, 100.0f, "agentMaxClimb", where, warnings);
  Check(s.agentMaxSlope, d.agentMaxSlope, 0.0f, false, 89.0f, "agentMaxSlope", where, warnings);
  Check(s.cellSize, d.cellSize, 0.01f, false, 10.0f, "cellSize", where, warnings);
  Check(s.cellHeight, d.cellHeight, 0.01f, false, 10.0f, "cellHeight", where, warnings);
  return s;
}

}  // namespace sb
