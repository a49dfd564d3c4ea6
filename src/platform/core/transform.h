#pragma once
// Position, rotation and scale of a game object, relative to its parent.
// Axes: +X right, +Y up, +Z forward. Euler angles are degrees, applied Z, then X, then Y,
// and read back in [0, 360).
// World poses are cached: a change to a local pose marks it and everything below it stale, and
// the next read recomputes only what is stale, from the root down.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"

namespace sb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

Quat QuatFromEuler(const Vec3& degrees);
Vec3 EulerFromQuat(const Quat& q);  // degrees, each in [0, 360)

class Transform;

// Told when a transform's world pose may have changed: at the moment it goes stale, so once
// until the pose is next read. Whoever watches reads the pose after each call, or hears of no
// further change. Copies of a watcher or of a transform watch nothing.
class TransformWatcher {
 public:
  virtual void WorldPoseChanged() = 0;
  const Transform* watched() const { return watched_; }

 protected:
  TransformWatcher() = default;
  TransformWatcher(const TransformWatcher&) {}
  TransformWatcher& operator=(const TransformWatcher&) { return *this; }
  ~TransformWatcher() = default;

 private:
  friend class Transform;
  Transform* watched_ = nullptr;
  TransformWatcher* next_ = nullptr;
};

class Transform final : public ComponentOf<Transform> {
 public:
  Transform() = default;
  Transform(const Transform& other);
  ~Transform() override;
  Transform& operator=(const Transform&) = delete;

  // A watcher watches one transform at a time; adding it elsewhere moves it.
  void AddWatcher(TransformWatcher& watcher);
  static void RemoveWatcher(TransformWatcher& watcher);  // from whichever it watches, if any

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkStale();
  }
  void SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkStale();
  }
  void SetLocalEulerAngles(const Vec3& degrees) {
    localRotation_ = QuatFromEuler(degrees);
    MarkStale();
  }
  void SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkStale();
  }

  Vec3 position() const { return Vec3(World().matrix[3]); }
  Quat rotation() const { return World().rotation; }
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  Vec3 lossyScale() const { return World().scale; }
  // Changes whenever the world pose may have changed (a local pose up the chain was set, or the
  // parent changed); equal numbers mean the same world pose.
  uint32_t worldVersion() const {
    World();
    return version_;
  }
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  const Mat4& localToWorldMatrix() const { return World().matrix; }
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }

  void Translate(const Vec3& delta) { SetPosition(position() + delta); }
  void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

  // Hierarchy. SetParent keeps the world pose unless worldPositionStays is false.
  Transform* parent() const;
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  Transform* Find(std::string_view relativePath) const;  // "Child/Grandchild"
  bool IsChildOf(const Transform& ancestor) const;       // true for itself too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  Transform& root();

 private:
  friend class Engine;  // attaches copies to their parents

  struct WorldPose {
    Mat4 matrix{1.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
  };
  const WorldPose& World() const {
    if (stale_) Recompute();
    return world_;
  }
  void Recompute() const;
  // A stale transform's descendants are all stale too, so marking stops at the first one.
  void MarkStale();

  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  mutable WorldPose world_;
  mutable bool stale_ = true;
  uint32_t version_ = 1;
  TransformWatcher* watchers_ = nullptr;
};

}  // namespace sb
