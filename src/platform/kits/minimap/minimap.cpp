/*
 * Keeps a list of tracked objects, each paired with an icon under mapArea, and moves the icons
 * every frame. Entries arrive from a marker's OnEnable, from the scan in Start or from code
 * calling AddMarker, which returns the existing icon for an object already listed. LateUpdate
 * first drops dead entries and remakes lost icons, then places the rest around the target; the
 * later steps dereference tracked objects and rely on that pruning. A marker's removed_ flag,
 * shared with the map, keeps a removed object from joining again.
 */
#include "platform/kits/minimap/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/data/field_codecs.h"
#include "platform/kits/character/motion_support.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace sb {
namespace {

std::string DumpMinimap(const Minimap& m) {
  return "target=" + DumpObject(m.targetObject()) + " markers=" + std::to_string(m.markerCount()) +
         " uiVisible=" + (m.uiVisible() ? "1" : "0");
}

std::string DumpMarker(const MinimapMarker& m) {
  return std::string("removed=") + (m.removed() ? "1" : "0");
}

// Called for every icon each frame, so SetActive runs only on a real change. It compares the
// object's own flag, as a hidden parent says nothing about that.
void SetShown(GameObject& object, bool on) {
  if (object.activeSelf() != on) object.SetActive(on);
}

// Turns a map offset counterclockwise by degrees.
Vec2 Turn(const Vec2& v, float degrees) {
  // Standard rotation: (10, 0) turned by 90 degrees becomes (0, 10), so a point on the right moves
  // to the top.
  const float r = glm::radians(degrees);
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

SB_REGISTER(Minimap) {
  Minimap::Describe(t);
}

SB_REGISTER(MinimapMarker) {
  MinimapMarker::Describe(t);
}

// The marker list is left out of the fields, being runtime state that Start and the markers
// rebuild.
void Minimap::Describe(TypeBuilder<Minimap>& t) {
  t.Field("target", &Minimap::target, "the object at the map's centre, the player")
      .Field("uiRoot", &Minimap::uiRoot, "hidden to hide the whole map")
      .Field("mapArea", &Minimap::mapArea, "the rectangle the map fills")
      .Field("markerTemplate", &Minimap::markerTemplate,
             "copied for each icon; a plain image when none")
      .Field("worldRadius", &Minimap::worldRadius, "metres from the centre to the map's edge")
      .Field("rotateWithTarget", &Minimap::rotateWithTarget,
             "turns the map so the target heads up; else north is up")
      .Field("clampToEdge", &Minimap::clampToEdge, "keeps far icons on the edge; else they hide")
      .Field("targetIcon", &Minimap::targetIcon,
             "the player's arrow, turned when the map doesn't turn")
      .Handler("SetUIVisible", &Minimap::SetUIVisible)
      .DumpState(&DumpMinimap);
}

void MinimapMarker::Describe(TypeBuilder<MinimapMarker>& t) {
  t.Field("icon", &MinimapMarker::icon, "its picture on the map")
      .Field("color", &MinimapMarker::color, "its tint, r g b a from 0 to 1")
      .Field("size", &MinimapMarker::size, "canvas units wide and high")
      .Field("rotateWithObject", &MinimapMarker::rotateWithObject,
             "the icon turns with the object's heading")
      .Handler("RemoveMarker", &MinimapMarker::RemoveMarker)
      .DumpState(&DumpMarker);
}

void Minimap::SetTarget(GameObject* object) {
  target = Ref<Transform>(object ? &object->transform() : nullptr);
}

GameObject* Minimap::targetObject() const {
  const Transform* t = target.Get();
  return t ? &t->gameObject() : nullptr;
}

void Minimap::SetUIVisible(bool on) {
  if (GameObject* root = uiRoot.Get()) SetShown(*root, on);
}

// Looks at the whole hierarchy, so it can be false after SetUIVisible(true) if a parent of uiRoot
// is inactive. Without a uiRoot the component's own state decides, and SetUIVisible does nothing.
bool Minimap::uiVisible() const {
  const GameObject* root = uiRoot.Get();
  return root ? root->activeInHierarchy() : isActiveAndEnabled();
}

// True for a listed object even while it has no icon, for example when mapArea is unset;
// MarkerIcon returns null in that case.
bool Minimap::HasMarker(const GameObject& tracked) const {
  return std::any_of(markers_.list.begin(), markers_.list.end(),
                     [&](const Entry& e) { return e.tracked.Get() == &tracked; });
}

RectTransform* Minimap::MarkerIcon(const GameObject& tracked) const {
  for (const Entry& e : markers_.list)
    if (e.tracked.Get() == &tracked) return e.icon.Get();
  return nullptr;
}

RectTransform* Minimap::AddMarker(GameObject& tracked) {
  // No live icon means the object is new, or is listed with an icon that was destroyed or never
  // made. The search below reuses such an entry, so an object is never listed twice.
  if (RectTransform* icon = MarkerIcon(tracked)) return icon;
  auto* marker = tracked.GetComponent<MinimapMarker>();
  if (marker && marker->removed_) return nullptr;
  auto it = std::find_if(markers_.list.begin(), markers_.list.end(),
                         [&](const Entry& e) { return e.tracked.Get() == &tracked; });
  if (it == markers_.list.end())
    it = markers_.list.insert(markers_.list.end(), Entry{Ref<GameObject>(&tracked), {}, false, {}});
  it->marker = Ref<MinimapMarker>(marker);
  // Remembered apart from the reference, so that LateUpdate can tell a marker that has since died
  // from an object that never had one.
  it->viaMarker = marker != nullptr;
  it->icon = Ref<RectTransform>(MakeIcon(tracked, marker));
  return it->icon.Get();
}

RectTransform* Minimap::MakeIcon(const GameObject& tracked, const MinimapMarker* marker) {
  RectTransform* area = mapArea.Get();
  if (!area) return nullptr;
  GameObject& parent = area->gameObject();
  GameObject* object = nullptr;
  if (const GameObject* original = markerTemplate.Get()) {
    object = &Engine::Current().Instantiate(*original, &parent.transform());
  } else {
    object = &parent.scene()->CreateObject("Marker", &parent);
    object->AddComponent<RectTransform>();
    object->AddComponent<Image>();
  }
  // Runs for template copies too, so each icon can be told apart by its object's name.
  object->SetName("Marker " + tracked.name());
  auto* rect = object->GetComponent<RectTransform>();
  if (!rect) rect = &object->AddComponent<RectTransform>();
  // Placed from the map's centre.
  rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.5f);
  rect->anchoredPosition = Vec2(0.0f);
  // The marker's look is read only here, so changing its colour, size or picture later doesn't
  // alter an icon already made. Objects without a marker keep the look of the template or plain
  // image.
  if (marker) {
    rect->sizeDelta = marker->size;
    if (auto* image = object->GetComponent<Image>()) {
      image->color = marker->color;
      // A marker with no picture leaves the template's own in place.
      if (marker->icon) image->sprite = marker->icon;
    }
  }
  return rect;
}

void Minimap::RemoveMarker(GameObject& tracked) {
  // Set even when the object isn't listed, so a later AddMarker refuses it. An object without a
  // marker component has no such flag and may be added again.
  if (auto* marker = tracked.GetComponent<MinimapMarker>()) marker->removed_ = true;
  auto it = std::find_if(markers_.list.begin(), markers_.list.end(),
                         [&](const Entry& e) { return e.tracked.Get() == &tracked; });
  if (it == markers_.list.end()) return;
  if (RectTransform* icon = it->icon.Get()) {
    // Hidden first so that it leaves the map at once, whenever the destruction itself takes
    // effect.
    SetShown(icon->gameObject(), false);
    Engine::Current().Destroy(icon->gameObject());
  }
  markers_.list.erase(it);
}

void Minimap::Start() {
  // Markers that were enabled before this minimap could be found.
  std::vector<Ref<GameObject>> found;
  // The walk only collects; icons are made afterwards, because AddMarker creates objects in the
  // scene being walked. Markers that already joined are harmless here, since AddMarker returns
  // their icon.
  Engine::Current().scenes().ForEachObject(false, [&](GameObject& o) {
    if (auto* m = o.GetComponent<MinimapMarker>(); m && m->isActiveAndEnabled() && !m->removed())
      found.emplace_back(&o);
    return true;
  });
  for (const Ref<GameObject>& ref : found)
    if (GameObject* o = ref.Get()) AddMarker(*o);
}

// The icons sit under mapArea, which need not be a child of this object, so they are destroyed one
// by one.
void Minimap::OnDestroy() {
  for (const Entry& e : markers_.list)
    if (RectTransform* icon = e.icon.Get()) Engine::Current().Destroy(icon->gameObject());
  markers_.list.clear();
}

void Minimap::LateUpdate() {
  // Objects gone, or whose marker component was removed, leave the map.
  std::erase_if(markers_.list, [](const Entry& e) {
    // A dead marker counts only for entries that came with one; otherwise objects added by code
    // would be dropped at once.
    const bool gone = !e.tracked.Alive() || (e.viaMarker && !e.marker.Alive());
    if (gone)
      if (RectTransform* icon = e.icon.Get()) Engine::Current().Destroy(icon->gameObject());
    return gone;
  });
  for (Entry& e : markers_.list)
    if (!e.icon.Alive()) e.icon = Ref<RectTransform>(MakeIcon(*e.tracked.Get(), e.marker.Get()));

  const Transform* center = target.Get();
  const RectTransform* area = mapArea.Get();
  // Comes after the upkeep above, so dead entries still go while the map is hidden.
  if (!uiVisible() || !area) return;
  const float heading = center ? YawOf(center->forward()) : 0.0f;
  // The smaller side sets the scale: a 300 by 200 area gives 100, and a circle of that radius fits
  // inside it.
  const float halfSize = 0.5f * std::min(area->canvasRect().width(), area->canvasRect().height());
  for (const Entry& e : markers_.list) {
    RectTransform* icon = e.icon.Get();
    if (!icon) continue;
    // With no target there is no centre to measure from, so every icon hides until one is set.
    if (!center || !e.tracked.Get()->activeInHierarchy()) {
      SetShown(icon->gameObject(), false);
      continue;
    }
    Place(e, *center, rotateWithTarget ? heading : 0.0f, halfSize);
  }
  // On a turning map the arrow stays upright, as the map does the turning; on a north-up map it
  // takes the opposite sign, since a positive turn is counterclockwise.
  if (RectTransform* arrow = targetIcon.Get(); arrow && center)
    arrow->transform().SetLocalEulerAngles(Vec3(0.0f, 0.0f, rotateWithTarget ? 0.0f : -heading));
}

void Minimap::Place(const Entry& entry, const Transform& center, float heading,
                    float halfSize) const {
  RectTransform& icon = *entry.icon.Get();
  const Transform& tracked = entry.tracked.Get()->transform();
  const Vec3 offset = tracked.position() - center.position();
  // Canvas units per metre: a half size of 100 and a radius of 200 give 0.5, so an object 60
  // metres away sits 30 units out. A radius of 0 or less puts every icon on the centre.
  const float scale = worldRadius > 0.0f ? halfSize / worldRadius : 0.0f;
  // World x and z become map x and y; height is ignored, so an object straight above the target
  // sits on the centre.
  Vec2 point = Turn(Vec2(offset.x, offset.z), heading) * scale;
  const float length = glm::length(point);
  bool shown = true;
  // The limit is a circle, not the rectangle. Scaling both parts keeps the direction: with a half
  // size of 100, (120, 160) is 200 long and becomes (60, 80).
  if (length > halfSize) {
    if (clampToEdge)
      point *= halfSize / length;
    else
      shown = false;
  }
  icon.anchoredPosition = point;
  const MinimapMarker* marker = entry.marker.Get();
  // Takes the map's own turn into account: an object heading the same way as the target points up
  // on a turning map.
  const float turn = marker && marker->rotateWithObject ? heading - YawOf(tracked.forward()) : 0.0f;
  icon.transform().SetLocalEulerAngles(Vec3(0.0f, 0.0f, turn));
  SetShown(icon.gameObject(), shown);
}

void MinimapMarker::OnEnable() {
  // Without this check, switching the object off and on would bring a removed icon back.
  if (removed_) return;
  if (Minimap* map = Minimap::Instance()) map->AddMarker(gameObject());
}

void MinimapMarker::RemoveMarker() {
  // Set before looking for the map, so the removal holds even when no minimap exists yet.
  removed_ = true;
  if (Minimap* map = Minimap::Instance()) map->RemoveMarker(gameObject());
}

}  // namespace sb
