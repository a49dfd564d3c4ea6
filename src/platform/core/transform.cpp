/*
 * Keeps each object's local pose and derives its world pose from the parent chain on demand. A
 * change marks the transform and its descendants stale and notifies watchers; Recompute later
 * refreshes the cached matrix, rotation and scale. World-space setters convert into the parent's
 * space and go through the local setters. Reparenting and reordering move the owning pointers
 * between the children_ and roots_ lists, so those steps also decide which object owns which.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace sb {
namespace {

// fmod keeps the sign of its input, so -90 stays -90 and becomes 270 by the addition, while 720
// gives 0.
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d >= 359.9995f) d = 0.0f;  // -0.0001 reads as 0, not 359.9999
  return d;
}

}  // namespace

// The product turns a vector about z first, then x, then y. EulerFromQuat undoes exactly this
// order, so the two must change together.
Quat QuatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

// In this matrix r12 is -sin(x), and the other elements used are sines and cosines of y or z times
// cos(x), which atan2 cancels. The result can differ from the angles put in and still be the same
// rotation: (100, 0, 0) reads back as (80, 180, 180).
Vec3 EulerFromQuat(const Quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; the rotation is Ry * Rx * Rz.
  const float r12 = m[2][1];
  float x, y, z;
  if (std::abs(r12) < 0.99999f) {
    x = std::asin(std::clamp(-r12, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = 90 or -90 cos(x) is almost 0, and y and z turn about the same axis. Setting z to 0
    // puts the whole turn into y, read from the first column. An x of -90 is returned as 270.
    x = r12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Transform* Transform::parent() const {
  GameObject* p = gameObject().parent();
  return p ? &p->transform() : nullptr;
}

// The local matrix scales first, then rotates, then translates. world_.scale is a plain product
// per axis, so under a rotated parent with uneven scale only the matrix holds the resulting shear.
void Transform::Recompute() const {
  const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.0f), localScale_);
  if (const Transform* p = parent()) {
    const WorldPose& up = p->World();
    world_.matrix = up.matrix * local;
    world_.rotation = glm::normalize(up.rotation * localRotation_);
    world_.scale = up.scale * localScale_;
  } else {
    world_.matrix = local;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  stale_ = false;
}

// watchers_ is left out of the copy, because a watcher has a single next_ link and can be in one
// list only.
Transform::Transform(const Transform& other)
    : ComponentOf<Transform>(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_),
      world_(other.world_),
      stale_(other.stale_),
      version_(other.version_) {}

// Detaches the watchers, so that a later RemoveWatcher on one finds watched_ null and returns
// instead of following a dead pointer.
Transform::~Transform() {
  for (TransformWatcher* w = watchers_; w;) {
    TransformWatcher* next = w->next_;
    w->watched_ = nullptr;
    w->next_ = nullptr;
    w = next;
  }
}

void Transform::AddWatcher(TransformWatcher& watcher) {
  // Removing first lets a watcher move here from another transform and keeps a repeated add from
  // linking it twice.
  RemoveWatcher(watcher);
  watcher.watched_ = this;
  watcher.next_ = watchers_;
  watchers_ = &watcher;
}

// Works on the transform the watcher is attached to, which need not be this one. Walking the links
// rather than the nodes lets the head be unlinked like any other entry.
void Transform::RemoveWatcher(TransformWatcher& watcher) {
  Transform* t = watcher.watched_;
  if (!t) return;
  for (TransformWatcher** link = &t->watchers_; *link; link = &(*link)->next_) {
    if (*link != &watcher) continue;
    *link = watcher.next_;
    break;
  }
  watcher.watched_ = nullptr;
  watcher.next_ = nullptr;
}

void Transform::MarkStale() {
  // A stale transform is taken to have stale descendants, so the walk stops here. Ten changes with
  // no recompute between them walk the subtree once and raise version_ by one.
  if (stale_) return;
  stale_ = true;
  ++version_;
  // Runs after the flag and version are set, so watchers see the new state. next_ is read after
  // the call, so WorldPoseChanged must not detach its own watcher.
  for (TransformWatcher* w = watchers_; w; w = w->next_) w->WorldPoseChanged();
  for (const auto& child : gameObject().children_) child->transform().MarkStale();
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}

void Transform::SetPosition(const Vec3& p) {
  const Transform* parentT = parent();
  SetLocalPosition(parentT ? parentT->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
  const Transform* parentT = parent();
  // World rotation is parent times local, so the parent's inverse goes on the left to solve for
  // local.
  SetLocalRotation(parentT ? glm::inverse(parentT->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

// Multiplying delta on the left turns about the world axes, on the right about the object's own
// axes.
void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
  const Quat delta = QuatFromEuler(eulerDegrees);
  if (worldSpace)
    SetRotation(delta * rotation());
  else
    SetLocalRotation(localRotation_ * delta);
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  const Vec3 dir = worldTarget - position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (glm::length(dir) < 1e-6f) return;
  const Vec3 f = glm::normalize(dir);
  Vec3 up = worldUp;
  // When looking along up the cross product below vanishes. With up (0, 1, 0) and a target
  // straight overhead, (0, 0, 1) takes over and right becomes (-1, 0, 0).
  if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
  const Vec3 r = glm::normalize(glm::cross(up, f));
  const Vec3 u = glm::cross(f, r);
  glm::mat3 basis(r, u, f);  // columns: right, up, forward
  SetRotation(glm::quat_cast(basis));
}

// World pose and active state are read before the move because both depend on the old parent. The
// object is then held by a local pointer between leaving one list and entering the other.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject& self = gameObject();
  if (newParent == parent()) return;
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  const bool wasActive = self.activeInHierarchy();

  Scene* scene = self.scene();
  std::unique_ptr<GameObject> owned;
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == &self) {
        owned = std::move(*it);
        list.erase(it);
        return;
      }
  };
  if (GameObject* old = self.parent())
    take(old->children_);
  else if (scene)
    take(scene->roots_);
  // An object found in no list is not owned by one, so nothing has been changed yet and the call
  // ends.
  if (!owned) return;

  if (newParent) {
    GameObject& p = newParent->gameObject();
    self.parent_ = &p;
    p.children_.push_back(std::move(owned));
    if (p.scene_ != scene) self.MoveToScene(p.scene_);
  } else {
    self.parent_ = nullptr;
    if (scene) scene->roots_.push_back(std::move(owned));
  }

  // The new parent alters the world pose even if the local values stay the same, so the cache must
  // be dropped in either mode.
  MarkStale();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // World scale 6 under a parent of scale 2 gives local 3. On an axis where the parent's scale
    // is 0 the world value is kept, which avoids dividing by zero.
    const Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1.0f);
    SetLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
  }
  // Comes last, so that the comparison with wasActive is made with the new parent and pose in
  // place.
  self.ActivationChanged(wasActive);
}

int Transform::childCount() const {
  return static_cast<int>(gameObject().children().size());
}

Transform* Transform::GetChild(int index) const {
  const auto& children = gameObject().children();
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return &children[index]->transform();
}

// An empty path gives this transform, so "Arm/" finds the same child as "Arm". There is no
// backtracking: of two children named "Arm" only the first is searched for "Hand".
Transform* Transform::Find(std::string_view path) const {
  const GameObject* current = &gameObject();
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& c : current->children())
      if (c->name() == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return &current->transform();
}

// Counts a transform as its own child, which also makes SetParent refuse an object as its own
// parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    if (&o->transform() == &ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  const GameObject& self = gameObject();
  if (const GameObject* p = self.parent()) {
    for (std::size_t i = 0; i < p->children().size(); ++i)
      if (p->children()[i].get() == &self) return static_cast<int>(i);
  } else if (const Scene* s = self.scene()) {
    for (std::size_t i = 0; i < s->roots_.size(); ++i)
      if (s->roots_[i].get() == &self) return static_cast<int>(i);
  }
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  GameObject& self = gameObject();
  std::vector<std::unique_ptr<GameObject>>* list = nullptr;
  if (GameObject* p = self.parent())
    list = &p->children_;
  else if (Scene* s = self.scene())
    list = &s->roots_;
  if (!list) return;
  const int from = GetSiblingIndex();
  // The index is the final position, after removal: moving A to 2 in A, B, C, D leaves B, C, D,
  // then gives B, C, A, D. The upper limit of size - 1 is the end of the shortened list.
  index = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
  auto moved = std::move((*list)[from]);
  list->erase(list->begin() + from);
  list->insert(list->begin() + index, std::move(moved));
}

// An object without a parent is its own root.
Transform& Transform::root() {
  GameObject* o = &gameObject();
  while (o->parent()) o = o->parent();
  return o->transform();
}

}  // namespace sb
