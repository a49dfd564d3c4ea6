/*
 * Moves its own transform after a target each LateUpdate, easing towards an offset and aim that
 * come from the current mode and are turned by the player's free look. Switching views, being
 * enabled and getting a new target all just set snap_, and the next LateUpdate with a target and a
 * mode uses it up by taking the pose without easing. Introduce hands this view to the jet, whose
 * view key then calls SwitchView.
 */
#include "platform/kits/jet/jet_view.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/kits/character/motion_support.h"
#include "platform/kits/jet/jet_flight_controller.h"

namespace sb {

void RecordFields<JetViewMode>::Describe(RecordBuilder<JetViewMode>& r) {
  r.Field("name", &JetViewMode::name)
      .Field("offset", &JetViewMode::offset)
      .Field("lookAhead", &JetViewMode::lookAhead)
      .Field("followSmoothing", &JetViewMode::followSmoothing)
      .Field("rotationSmoothing", &JetViewMode::rotationSmoothing);
}

SB_REGISTER(JetView) {
  JetView::Describe(t);
}

void JetView::Describe(TypeBuilder<JetView>& t) {
  t.Field("target", &JetView::target, "the jet it follows; the jet above it when none")
      .Field("views", &JetView::views, "the views it switches between in turn")
      .Field("currentView", &JetView::currentView, "the view it starts in, from 0")
      .Field("maxLookYaw", &JetView::maxLookYaw, "degrees the player may look sideways")
      .Field("maxLookPitch", &JetView::maxLookPitch, "degrees the player may look up or down")
      .Field("lookReturnDelay", &JetView::lookReturnDelay,
             "seconds after the last look before it swings back")
      .Field("lookReturnSpeed", &JetView::lookReturnSpeed, "degrees a second it swings back")
      .Handler("SwitchView", &JetView::SwitchView)
      .Handler("SetView", &JetView::SetView)
      .DumpState(&JetView::Dump);
}

std::string JetView::Dump(const JetView& v) {
  return "target=" + DumpObject(v.target ? &v.target.Get()->gameObject() : nullptr) +
         " currentView=" + std::to_string(v.currentView) + " view=" + QuoteText(v.viewName()) +
         " lookYaw=" + FormatNumber(v.freeLook_.yaw) +
         " lookPitch=" + FormatNumber(v.freeLook_.pitch);
}

JetView::JetView() {
  views.push_back(JetViewMode{});
  // On a level jet this sits 0.9 above and 1.5 ahead of its position; with lookAhead 0 it aims
  // along the nose.
  views.push_back(JetViewMode{"Cockpit", Vec3(0.0f, 0.9f, 1.5f), 0.0f, 0.0f, 0.0f});
}

// Wraps again because currentView is a field that can be set without SetView: with two views, -1
// gives 1 and 3 gives 1. Null when there are no views.
const JetViewMode* JetView::Mode() const {
  if (views.empty()) return nullptr;
  const int n = static_cast<int>(views.size());
  return &views[((currentView % n) + n) % n];
}

const std::string& JetView::viewName() const {
  // Static, as the caller gets a reference that must outlive this call.
  static const std::string none;
  const JetViewMode* mode = Mode();
  return mode ? mode->name : none;
}

void JetView::SwitchView() {
  SetView(currentView + 1);
}

void JetView::SetView(int index) {
  const int n = static_cast<int>(views.size());
  // Stepping past the last of two views gives 2 % 2 = 0, the first; an empty list skips the
  // division by zero.
  currentView = n ? ((index % n) + n) % n : 0;
  snap_ = true;
}

// Switched on (or back on), it joins its target at once instead of sliding there.
void JetView::OnEnable() {
  snap_ = true;
  freeLook_ = FreeLook{};
}

void JetView::Start() {
  if (!target)
    if (auto* jet = gameObject().GetComponentInParent<JetFlightController>())
      target = Ref<Transform>(jet->transform());
  SetView(currentView);
  Introduce();
}

// Runs once per target, remembered in introduced_. A jet that already has a view keeps it, yet
// this one still follows.
void JetView::Introduce() {
  Transform* t = target.Get();
  if (!t || introduced_ == target) return;
  introduced_ = target;
  if (auto* jet = t->gameObject().GetComponent<JetFlightController>())
    if (!jet->view) jet->view = Ref<JetView>(this);
}

void JetView::LateUpdate() {
  const Transform* t = target.Get();
  const JetViewMode* mode = Mode();
  DrawnWith(transform(), mode ? t : nullptr);
  if (!t || !mode) return;
  if (!(introduced_ == target)) {
    Introduce();
    snap_ = true;
  }
  const float dt = Engine::Current().time().deltaTime();
  freeLook_.Update(ReadLook(look, dt), dt, -maxLookPitch, maxLookPitch, lookReturnDelay,
                   lookReturnSpeed);
  // Update is given limits for pitch only, so yaw is held here. maxLookYaw must not be negative,
  // or std::clamp gets its bounds reversed.
  freeLook_.yaw = std::clamp(freeLook_.yaw, -maxLookYaw, maxLookYaw);
  // The look turns the whole view about the jet, as if the jet had turned.
  const Quat jet = t->rotation() * freeLook_.rotation();
  const Vec3 wanted = t->position() + jet * mode->offset;
  const Vec3 forward = jet * Vec3(0, 0, 1), up = jet * Vec3(0, 1, 0);
  Transform& self = transform();
  const Vec3 position =
      snap_ ? wanted : glm::mix(self.position(), wanted, SmoothFactor(mode->followSmoothing, dt));
  Vec3 look = forward;
  if (mode->lookAhead > 0.0f) {
    // Measured from the eased position, not the wanted one, so the aim stays on the point ahead
    // while the view lags.
    const Vec3 toAhead = t->position() + forward * mode->lookAhead - position;
    if (glm::length(toAhead) > 1e-3f) look = toAhead;
  }
  const Quat aim = LookRotation(look, up);
  const Quat rotation =
      snap_ ? aim : glm::slerp(self.rotation(), aim, SmoothFactor(mode->rotationSmoothing, dt));
  // Cleared only once position and rotation have both used it; the early return above leaves it
  // pending.
  snap_ = false;
  self.SetPositionAndRotation(position, rotation);
}

}  // namespace sb
