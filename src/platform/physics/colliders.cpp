/*
 * Connects the four concrete colliders to data files and to the physics world. The codec lets a
 * ShapeField load and print as its plain value, the registrations name the fields, and each
 * Describe packs the current values into the ShapeDesc a shape is built from. The specialisations
 * stand above the registrations because they must be declared before first use.
 */
#include "platform/physics/colliders.h"

#include "platform/data/field_codecs.h"

namespace sb {

// A collider's field reads and prints as its value.
template <class T>
struct FieldCodec<ShapeField<T>> {
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return FieldCodec<T>::Kind(); }
  static void Read(const Json& j, ShapeField<T>& field, LoadContext& ctx) {
    // Starts from the current value, so whatever the inner codec leaves unset is kept. Assigning
    // back goes through ShapeField, which counts an edit even if the value is equal, and the world
    // then looks for changed colliders.
    T value = field;
    FieldCodec<T>::Read(j, value, ctx);
    field = value;
  }
  static std::string Dump(const ShapeField<T>& field) { return FieldCodec<T>::Dump(field.get()); }
  static Json Write(const ShapeField<T>& field) { return FieldCodec<T>::Write(field.get()); }
  static Json Schema() { return FieldCodec<T>::Schema(); }
};

template <>
struct EnumNames<MeshPrimitive> {
  static const std::vector<std::pair<std::string_view, MeshPrimitive>>& Values() {
    static const std::vector<std::pair<std::string_view, MeshPrimitive>> values = {
        {"Custom", MeshPrimitive::Custom},
        {"Box", MeshPrimitive::Box},
        {"Plane", MeshPrimitive::Plane}};
    return values;
  }
};

// Fills in only what a box uses; the rest keeps ShapeDesc's defaults.
ShapeDesc BoxCollider::Describe() const {
  ShapeDesc d;
  d.type = ShapeType::Box;
  d.center = center;
  d.size = size;
  return d;
}

ShapeDesc SphereCollider::Describe() const {
  ShapeDesc d;
  d.type = ShapeType::Sphere;
  d.center = center;
  d.radius = radius;
  return d;
}

ShapeDesc CapsuleCollider::Describe() const {
  ShapeDesc d;
  d.type = ShapeType::Capsule;
  d.center = center;
  d.radius = radius;
  // The height includes both caps: radius 0.5 and height 2 leave a straight part of 1.
  d.height = height;
  d.direction = direction;
  return d;
}

ShapeDesc MeshCollider::Describe() const {
  ShapeDesc d;
  d.type = ShapeType::Mesh;
  d.primitive = primitive;
  // Addresses, not copies, so a description costs little for a large mesh but must not outlive
  // this collider.
  d.vertices = &vertices;
  d.triangles = &triangles;
  return d;
}

// Fields declared on Collider itself are named through the concrete type.
template <class T>
void TriggerField(TypeBuilder<T>& t) {
  // The member belongs to Collider, so &T::isTrigger is a pointer to a Collider member. Naming the
  // field type explicitly lets it convert to a pointer to a member of T.
  t.template Field<ShapeField<bool>>("isTrigger", &T::isTrigger,
                                     "reports what enters and leaves instead of blocking");
}

SB_REGISTER(BoxCollider) {
  TriggerField(t);
  t.Field("center", &BoxCollider::center, "the box centre, in the object's local space")
      .Field("size", &BoxCollider::size, "the box size, in the object's local space");
}

SB_REGISTER(SphereCollider) {
  TriggerField(t);
  t.Field("center", &SphereCollider::center, "the sphere centre, in the object's local space")
      .Field("radius", &SphereCollider::radius, "scaled by the largest axis of the scale");
}

SB_REGISTER(CapsuleCollider) {
  TriggerField(t);
  t.Field("center", &CapsuleCollider::center, "the capsule centre, in the object's local space")
      .Field("radius", &CapsuleCollider::radius, "radius of the capsule's caps")
      .Field("height", &CapsuleCollider::height, "end to end, caps included")
      .Field("direction", &CapsuleCollider::direction, "0 X, 1 Y, 2 Z");
}

SB_REGISTER(MeshCollider) {
  TriggerField(t);
  t.Field("primitive", &MeshCollider::primitive,
          "a built-in shape, or Custom for vertices and triangles")
      .Field("vertices", &MeshCollider::vertices,
             "the mesh's points, in local space (primitive Custom)")
      .Field("triangles", &MeshCollider::triangles, "three vertex indices per triangle");
}

}  // namespace sb
