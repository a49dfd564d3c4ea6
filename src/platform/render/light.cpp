/*
 * Keeps a list of the enabled objects for each of two component types and answers which one is
 * current. OnEnable and OnDisable add and remove the object, and current() takes the first that
 * the list visits. The Describe methods give the fields their data names and help texts for
 * registration.
 */
#include "platform/render/light.h"

#include "platform/data/field_codecs.h"
#include "platform/render/enabled_list.h"

namespace sb {

// These strings are the names that stand for the modes in data, so renaming one affects files that
// use it. A new FogMode needs a row here.
const std::vector<std::pair<std::string_view, FogMode>>& EnumNames<FogMode>::Values() {
  static const std::vector<std::pair<std::string_view, FogMode>> values = {
      {"Linear", FogMode::Linear},
      {"Exponential", FogMode::Exponential},
      {"ExponentialSquared", FogMode::ExponentialSquared}};
  return values;
}

namespace {

// One list per component type, made on first use. It is deliberately not deleted, so a component
// disabled during process exit still finds it.
template <class T>
EnabledList<T>& Enabled() {
  static auto* list = new EnabledList<T>();
  return *list;
}

// Null when the list visits nothing. The walk runs to its end, and the test on found keeps later
// objects from replacing the first.
template <class T>
T* First() {
  T* found = nullptr;
  Enabled<T>().ForEach([&](T& t) {
    if (!found) found = &t;
  });
  return found;
}

}  // namespace

SB_REGISTER(Light) {
  Light::Describe(t);
}

void Light::Describe(TypeBuilder<Light>& t) {
  t.Field("color", &Light::color, "the light's colour")
      .Field("intensity", &Light::intensity, "brightness; 1 as is");
}

Light* Light::current() {
  return First<Light>();
}
void Light::OnEnable() {
  Enabled<Light>().Add(*this);
}
void Light::OnDisable() {
  Enabled<Light>().Remove(*this);
}

SB_REGISTER(RenderSettings) {
  RenderSettings::Describe(t);
}

void RenderSettings::Describe(TypeBuilder<RenderSettings>& t) {
  t.Field("ambientLight", &RenderSettings::ambientLight, "light everywhere, from no direction")
      .Field("fog", &RenderSettings::fog, "far things fade into the fog colour")
      .Field("fogColor", &RenderSettings::fogColor, "the colour far things fade to")
      .Field("fogMode", &RenderSettings::fogMode, "how fog thickens with distance")
      .Field("fogDensity", &RenderSettings::fogDensity, "fog thickness for the exponential modes")
      .Field("fogStartDistance", &RenderSettings::fogStartDistance,
             "where linear fog begins, in metres")
      .Field("fogEndDistance", &RenderSettings::fogEndDistance, "0: the camera's far clip")
      .Field("skyColor", &RenderSettings::skyColor, "colour at the top of the sky")
      .Field("horizonColor", &RenderSettings::horizonColor, "colour of the sky at the horizon")
      .Field("groundColor", &RenderSettings::groundColor, "colour below the horizon");
}

RenderSettings* RenderSettings::current() {
  return First<RenderSettings>();
}
void RenderSettings::OnEnable() {
  Enabled<RenderSettings>().Add(*this);
}
void RenderSettings::OnDisable() {
  Enabled<RenderSettings>().Remove(*this);
}

}  // namespace sb
