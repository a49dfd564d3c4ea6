#pragma once
// Scene lighting.
//
// Light: a directional light (the sun). It shines along its object's forward (+Z); colour and
// intensity scale what it adds. The renderer uses the first enabled light on an active object.
//
// RenderSettings: one per scene, on any object: ambient light, fog, and the sky that cameras
// with the Skybox clear show. Linear fog runs from fogStartDistance to fogEndDistance, or to
// the camera's far clip when fogEndDistance is 0; the exponential modes thicken by fogDensity.
// Without one, the renderer uses the defaults below with fog off.
//
//   Light::current(), RenderSettings::current()   what the renderer uses now (null: none)

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

template <class E>
struct EnumNames;
template <class T>
class TypeBuilder;

class Light final : public ComponentOf<Light> {
 public:
  Vec4 color{1.0f, 0.957f, 0.839f, 1.0f};
  float intensity = 1.0f;

  static Light* current();
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Light>& t);
};

enum class FogMode { Linear, Exponential, ExponentialSquared };
template <>
struct EnumNames<FogMode> {
  static const std::vector<std::pair<std::string_view, FogMode>>& Values();
};

class RenderSettings final : public ComponentOf<RenderSettings> {
 public:
  Vec4 ambientLight{0.26f, 0.28f, 0.32f, 1.0f};
  bool fog = false;
  Vec4 fogColor{0.6f, 0.68f, 0.78f, 1.0f};
  FogMode fogMode = FogMode::Linear;
  float fogDensity = 0.01f;
  float fogStartDistance = 0.0f;
  float fogEndDistance = 0.0f;  // 0: the camera's far clip
  Vec4 skyColor{0.30f, 0.50f, 0.85f, 1.0f};
  Vec4 horizonColor{0.75f, 0.83f, 0.92f, 1.0f};
  Vec4 groundColor{0.36f, 0.34f, 0.31f, 1.0f};

  static RenderSettings* current();
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<RenderSettings>& t);
};

}  // namespace sb
