/*
 * Builds the seven primitive shapes at three levels of detail on the first request and hands out
 * references to them from then on. Each shape function feeds vertices with outward normals and
 * triangles in either winding to a Builder, whose Finish settles the winding, drops triangles
 * without area and fits the bounds. The normals therefore decide which side of a triangle is its
 * front. PrimitiveMesh finds a mesh by its position in one flat list, so the order of kDetails and
 * of the enum values is part of the lookup.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace sb {

const std::vector<std::pair<std::string_view, PrimitiveType>>& EnumNames<PrimitiveType>::Values() {
  static const std::vector<std::pair<std::string_view, PrimitiveType>> values = {
      {"Box", PrimitiveType::Box},         {"Sphere", PrimitiveType::Sphere},
      {"Capsule", PrimitiveType::Capsule}, {"Cylinder", PrimitiveType::Cylinder},
      {"Cone", PrimitiveType::Cone},       {"Plane", PrimitiveType::Plane},
      {"Quad", PrimitiveType::Quad}};
  return values;
}

namespace {

constexpr float kPi = 3.14159265358979f;

// How finely round shapes are cut: around, and from pole to pole.
struct Detail {
  int segments;
  int rings;
};
// Rows follow the order of MeshDetail (Full, Medium, Low), which PrimitiveMesh uses as an index;
// the two must change together.
constexpr Detail kDetails[] = {{24, 16}, {14, 9}, {8, 5}};

class Builder {
 public:
  // The normal may have any length above zero, as MakeCone relies on; a zero one would turn into
  // NaN.
  uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
    mesh_.vertices.push_back({p, glm::normalize(n), uv});
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }
  // Corners in order around the quad (either direction).
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  MeshData Finish();

 private:
  MeshData mesh_;
};

// Orders every triangle clockwise seen from outside (the side its normals face), drops those
// with no area, and fits the bounding sphere.
MeshData Builder::Finish() {
  std::vector<uint32_t> kept;
  const auto& v = mesh_.vertices;
  for (std::size_t i = 0; i + 2 < mesh_.indices.size(); i += 3) {
    uint32_t a = mesh_.indices[i], b = mesh_.indices[i + 1], c = mesh_.indices[i + 2];
    // In a left-handed world this points at the viewer who sees a, b, c run clockwise: a =
    // (0,0,0), b = (0,1,0), c = (1,0,0) gives (0,0,-1), towards a camera that looks along +Z.
    const Vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    // The length is twice the triangle's area. At the bottom pole of a rounded shape the whole
    // ring is one point, so one triangle of each quad there collapses and goes.
    if (glm::length(face) < 1e-9f) continue;
    const Vec3 normals = v[a].normal + v[b].normal + v[c].normal;
    if (glm::dot(face, normals) < 0) std::swap(b, c);
    kept.insert(kept.end(), {a, b, c});
  }
  mesh_.indices = std::move(kept);
  Vec3 lo(1e30f), hi(-1e30f);
  for (const MeshVertex& x : v) {
    lo = glm::min(lo, x.position);
    hi = glm::max(hi, x.position);
  }
  // The centre is that of the bounding box. A box gets centre 0 and radius 0.866, the distance to
  // its corners.
  mesh_.boundsCenter = (lo + hi) * 0.5f;
  for (const MeshVertex& x : v)
    mesh_.boundsRadius = std::max(mesh_.boundsRadius, glm::length(x.position - mesh_.boundsCenter));
  // Moves the mesh out, so a Builder can be finished only once.
  return std::move(mesh_);
}

MeshData MakeBox() {
  Builder b;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      Vec3 n(0.0f);
      n[axis] = side;
      // Two axes across the face, u to the right and v up seen from outside.
      Vec3 u(0.0f), w(0.0f);
      // The indices wrap around: for axis 2 (Z), u runs along X and w along Y.
      u[(axis + 1) % 3] = 1.0f;
      w[(axis + 2) % 3] = 1.0f;
      const Vec3 c = n * 0.5f;
      // Each face has four vertices of its own, since a corner needs a different normal on each of
      // its three faces.
      const uint32_t i0 = b.Vertex(c - u * 0.5f - w * 0.5f, n, {0, 0});
      const uint32_t i1 = b.Vertex(c + u * 0.5f - w * 0.5f, n, {1, 0});
      const uint32_t i2 = b.Vertex(c + u * 0.5f + w * 0.5f, n, {1, 1});
      const uint32_t i3 = b.Vertex(c - u * 0.5f + w * 0.5f, n, {0, 1});
      b.Quad(i0, i1, i2, i3);
    }
  }
  return b.Finish();
}

// A ring of vertices at height y, radius r, with normals n(angle).
template <class NormalFn>
uint32_t Ring(Builder& b, int segments, float y, float r, float v, NormalFn normal) {
  uint32_t first = 0;
  // One vertex more than there are segments: the last repeats the first position with u = 1, so
  // the texture closes at the seam instead of running back to 0.
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * s / segments;
    const Vec3 dir(std::sin(a), 0.0f, std::cos(a));
    const uint32_t i =
        b.Vertex(Vec3(dir.x * r, y, dir.z * r), normal(dir), {1.0f * s / segments, v});
    if (s == 0) first = i;
  }
  return first;
}

// Joins two rings given by their first indices; both must have been made with this same segment
// count.
void Strip(Builder& b, int segments, uint32_t lower, uint32_t upper) {
  for (int s = 0; s < segments; ++s) b.Quad(lower + s, lower + s + 1, upper + s + 1, upper + s);
}

// The rim gets its own vertices, because the side's have normals that point outward rather than
// along Y.
void Cap(Builder& b, int segments, float y, float r, float facing) {
  const Vec3 n(0.0f, facing, 0.0f);
  const uint32_t centre = b.Vertex(Vec3(0, y, 0), n, {0.5f, 0.5f});
  uint32_t first = 0;
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * s / segments;
    const uint32_t i = b.Vertex(Vec3(std::sin(a) * r, y, std::cos(a) * r), n,
                                {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    if (s == 0) first = i;
  }
  for (int s = 0; s < segments; ++s) b.Triangle(centre, first + s, first + s + 1);
}

// Half spheres of radius r centred at y = -offset and +offset, joined by a tube; offset 0
// makes a sphere.
MeshData MakeRounded(float r, float offset, Detail d) {
  Builder b;
  // Total height, which maps y to v. For the capsule it is 2, so the lower equator at y = -0.5
  // gets v = 0.25.
  const float height = 2 * (r + offset);
  std::vector<uint32_t> rings;
  const auto addRing = [&](float phi, float centreY) {
    const float y = centreY - std::cos(phi) * r;
    rings.push_back(
        Ring(b, d.segments, y, std::sin(phi) * r, (y + height / 2) / height,
             [&](const Vec3& dir) { return dir * std::sin(phi) + Vec3(0, -std::cos(phi), 0); }));
  };
  for (int ring = 0; ring <= d.rings; ++ring) {
    const float phi = kPi * ring / d.rings;  // 0 at the bottom pole
    // An odd ring count has no ring on the equator: with 9, ring 4 belongs to the lower half and
    // ring 5 to the upper, and the strip between them also forms the tube.
    if (ring * 2 < d.rings) {
      addRing(phi, -offset);
    } else if (ring * 2 > d.rings) {
      addRing(phi, offset);
    } else {
      addRing(phi, -offset);
      // A sphere skips this second ring, which would lie exactly on the first.
      if (offset > 0) addRing(phi, offset);  // the tube joins the two equators
    }
  }
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) Strip(b, d.segments, rings[i], rings[i + 1]);
  return b.Finish();
}

MeshData MakeCylinder(Detail d) {
  Builder b;
  const auto outward = [](const Vec3& dir) { return dir; };
  const int n = d.segments;
  // The two rings may be built in either order, as Strip goes by the index each call returns.
  Strip(b, n, Ring(b, n, -1.0f, 0.5f, 0.0f, outward), Ring(b, n, 1.0f, 0.5f, 1.0f, outward));
  Cap(b, n, 1.0f, 0.5f, 1.0f);
  Cap(b, n, -1.0f, 0.5f, -1.0f);
  return b.Finish();
}

MeshData MakeCone(Detail d) {
  Builder b;
  // The side's normal leans up by the slope: radius 0.5 over height 1.
  const auto slanted = [](const Vec3& dir) { return dir + Vec3(0, 0.5f, 0); };
  const int n = d.segments;
  const uint32_t base = Ring(b, n, -0.5f, 0.5f, 0.0f, slanted);
  // Each segment has its own tip vertex, with the normal of the segment's middle angle; a single
  // shared tip could hold only one normal.
  for (int s = 0; s < n; ++s) {
    const float a = 2 * kPi * (s + 0.5f) / n;
    const uint32_t tip = b.Vertex(Vec3(0, 0.5f, 0), slanted(Vec3(std::sin(a), 0, std::cos(a))),
                                  {(s + 0.5f) / n, 1.0f});
    b.Triangle(base + s, base + s + 1, tip);
  }
  Cap(b, n, -0.5f, 0.5f, -1.0f);
  return b.Finish();
}

MeshData MakeFlat(const Vec3& u, const Vec3& w, const Vec3& n, float size) {
  Builder b;
  const float h = size / 2;
  const uint32_t i0 = b.Vertex(-u * h - w * h, n, {0, 0});
  const uint32_t i1 = b.Vertex(u * h - w * h, n, {1, 0});
  const uint32_t i2 = b.Vertex(u * h + w * h, n, {1, 1});
  const uint32_t i3 = b.Vertex(-u * h + w * h, n, {0, 1});
  b.Quad(i0, i1, i2, i3);
  return b.Finish();
}

MeshData Make(PrimitiveType type, Detail d) {
  switch (type) {
    case PrimitiveType::Box:
      return MakeBox();
    case PrimitiveType::Sphere:
      return MakeRounded(0.5f, 0.0f, d);
    case PrimitiveType::Capsule:
      return MakeRounded(0.5f, 0.5f, d);
    case PrimitiveType::Cylinder:
      return MakeCylinder(d);
    case PrimitiveType::Cone:
      return MakeCone(d);
    case PrimitiveType::Plane:
      return MakeFlat({1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 10.0f);
    case PrimitiveType::Quad:
      return MakeFlat({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1.0f);
  }
  return MakeBox();
}

}  // namespace

// The first call builds all 21 meshes, later ones only look up. Low (2) and Capsule (2) give 2 * 7
// + 2 = 16. A type outside the enum shows the box.
const MeshData& PrimitiveMesh(PrimitiveType type, MeshDetail detail) {
  static const std::vector<MeshData> meshes = [] {
    std::vector<MeshData> all;
    for (const Detail& d : kDetails)
      for (int i = 0; i < kPrimitiveCount; ++i)
        all.push_back(Make(static_cast<PrimitiveType>(i), d));
    return all;
  }();
  const int i = static_cast<int>(type);
  return meshes[static_cast<int>(detail) * kPrimitiveCount +
                (i >= 0 && i < kPrimitiveCount ? i : 0)];
}

}  // namespace sb
