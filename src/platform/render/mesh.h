#pragma once
// Procedural primitive meshes, built once and shared by every renderer. Sizes, in local units
// (+Y up, +Z forward):
//   Box       1 x 1 x 1, centred
//   Sphere    diameter 1
//   Capsule   radius 0.5, 2 high along Y (two half spheres and a 1 high tube)
//   Cylinder  radius 0.5, 2 high along Y, with caps
//   Cone      base radius 0.5 at y = -0.5, tip at y = +0.5
//   Plane     10 x 10 on XZ, facing +Y
//   Quad      1 x 1 on XY, facing -Z (towards a camera that looks along +Z)
// UVs run 0..1 over each face (Box), around and up (Sphere, Capsule, Cylinder, Cone), or across
// (Plane, Quad), v = 0 at the bottom of the picture.
//
// Triangles wind clockwise seen from outside, as suits a left-handed world; normals point out.
// Round shapes also come coarser, for when they cover few pixels (the same shape and size).

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/transform.h"

namespace sb {

template <class E>
struct EnumNames;

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };
template <>
struct EnumNames<PrimitiveType> {
  static const std::vector<std::pair<std::string_view, PrimitiveType>>& Values();
};
inline constexpr int kPrimitiveCount = 7;

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  uint32_t color = 0xFFFFFFFFu;  // RGBA8, red in the lowest byte
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle
  Vec3 boundsCenter{0.0f};
  float boundsRadius = 0.0f;  // a sphere around every vertex
};

enum class MeshDetail { Full, Medium, Low };
inline constexpr int kMeshDetailCount = 3;

const MeshData& PrimitiveMesh(PrimitiveType type, MeshDetail detail = MeshDetail::Full);

}  // namespace sb
