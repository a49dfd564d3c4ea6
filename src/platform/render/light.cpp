/*
 * Registers the light and scene settings components with their serialised fields, and tracks which
 * of them are enabled. OnEnable and OnDisable add and remove the component in a list kept per
 * type, and current() returns the first entry of that list, so the renderer needs no search
 * through the scene.
 */
#include "platform/render/light.h"

#include "platform/data/field_codecs.h"
#include "platform/render/enabled_list.h"

namespace sb {

const std::vector<std::pair<std::string_view, FogMode>>& EnumNames<FogMode>::Values() {
  static const std::vector<std::pair<std::string_view, FogMode>> values = {
      {"Linear", FogMode::Linear},
      {"Exponential", FogMode::Exponential},
      {"ExponentialSquared", FogMode::ExponentialSquared}};
  return values;
}

namespace {

template <class T>
EnabledList<T>& Enabled() {
  // One list per component type, created on first use. It is never deleted, so a component
  // disabled during static destruction still finds it alive.
  static auto* list = new EnabledList<T>();
  return *list;
}

template <class T>
T* First() {
  T* found = nullptr;
  // ForEach visits the remaining entries too; the check keeps the first one, and an empty list
  // gives null.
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
  t.Field("color", &Light::color).Field("intensity", &Light::intensity);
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
  t.Field("ambientLight", &RenderSettings::ambientLight)
      .Field("fog", &RenderSettings::fog)
      .Field("fogColor", &RenderSettings::fogColor)
      .Field("fogMode", &RenderSettings::fogMode)
      .Field("fogDensity", &RenderSettings::fogDensity)
      .Field("fogStartDistance", &RenderSettings::fogStartDistance)
      .Field("fogEndDistance", &RenderSettings::fogEndDistance)
      .Field("skyColor", &RenderSettings::skyColor)
      .Field("horizonColor", &RenderSettings::horizonColor)
      .Field("groundColor", &RenderSettings::groundColor);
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
