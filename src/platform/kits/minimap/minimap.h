#pragma once
// A radar-style map in the user interface: one icon per tracked object, placed relative to the
// target (the player) in the mapArea rectangle, whose centre is the target and whose half
// size (the smaller side) is worldRadius metres. With rotateWithTarget the map turns so that
// the target's heading points up; else north (+Z) is up and targetIcon turns instead. Icons
// of objects farther than the radius sit on the edge (clampToEdge) or hide. An icon hides while
// its object is inactive and goes when the object is destroyed. Hiding uiRoot hides the lot.
//
// Tracked objects carry a MinimapMarker, which joins the scene's minimap (Singleton) when
// it is enabled and names its icon's look; code may also AddMarker any object. Icons are
// copies of markerTemplate (a UI object with an Image), else plain Images, made under mapArea.
//
//   target, uiRoot, mapArea, markerTemplate, worldRadius, rotateWithTarget, clampToEdge,
//   targetIcon                        designer fields
//   SetTarget(object), targetObject()
//   AddMarker(object), RemoveMarker(object), HasMarker, MarkerIcon, markerCount
//   SetUIVisible(on), uiVisible()     uiRoot's activation (handler "SetUIVisible", bool)

#include <vector>

#include "platform/core/singleton.h"
#include "platform/ui/sprite.h"

namespace sb {

template <class T>
class TypeBuilder;
class RectTransform;
class MinimapMarker;

class Minimap final : public Singleton<Minimap> {
 public:
  Ref<Transform> target;
  Ref<GameObject> uiRoot;
  Ref<RectTransform> mapArea;
  Ref<GameObject> markerTemplate;
  float worldRadius = 100.0f;
  bool rotateWithTarget = true;
  bool clampToEdge = true;
  Ref<RectTransform> targetIcon;

  // Target
  void SetTarget(GameObject* object);
  GameObject* targetObject() const;

  // Markers
  RectTransform* AddMarker(GameObject& tracked);  // its icon; null without a mapArea
  void RemoveMarker(GameObject& tracked);         // its icon goes at once
  bool HasMarker(const GameObject& tracked) const;
  RectTransform* MarkerIcon(const GameObject& tracked) const;
  std::size_t markerCount() const { return markers_.list.size(); }

  // User interface
  void SetUIVisible(bool on);
  bool uiVisible() const;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  static void Describe(TypeBuilder<Minimap>& t);

 private:
  struct Entry {
    Ref<GameObject> tracked;
    Ref<MinimapMarker> marker;
    bool viaMarker = false;  // else added by code, with no marker component
    Ref<RectTransform> icon;
  };
  // Runtime state: a copy of the minimap (Instantiate) tracks nothing yet.
  struct Markers {
    Markers() = default;
    Markers(const Markers&) {}
    Markers& operator=(const Markers&) { return *this; }
    std::vector<Entry> list;
  };

  RectTransform* MakeIcon(const GameObject& tracked, const MinimapMarker* marker);
  void Place(const Entry& entry, const Transform& center, float heading, float halfSize) const;

  Markers markers_;
};

class MinimapMarker final : public ComponentOf<MinimapMarker> {
 public:
  Ref<Sprite> icon;
  Vec4 color{1.0f, 0.25f, 0.2f, 1.0f};
  Vec2 size{16.0f, 16.0f};
  bool rotateWithObject = false;  // the icon turns with the object's heading

  void RemoveMarker();  // for good: enabling it again does not bring the icon back
  bool removed() const { return removed_; }

  void OnEnable() override;

  static void Describe(TypeBuilder<MinimapMarker>& t);

 private:
  friend class Minimap;
  bool removed_ = false;
};

}  // namespace sb
