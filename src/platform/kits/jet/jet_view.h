#pragma once
// The jet's camera view: moves its own object (put a Camera on it) to follow the jet in one of
// several views, switched in turn. It moves in LateUpdate, after the jet has.
//
// Each view: name, offset (from the jet, in the jet's frame), lookAhead (the view looks at the
// point this far ahead of the jet; 0 looks along the jet's nose), followSmoothing and
// rotationSmoothing (how fast the view closes on its place and direction, per second; 0 is
// rigid, as a cockpit should be). The views default to "Chase" and "Cockpit".
//
//   target                            the jet (its transform); when none, the jet that holds
//                                     this object
//   SwitchView()                      the next view, wrapping to the first after the last;
//                                     placed there at once
//   SetView(index), currentView, viewName()
//   look                              the player's look (look_input.h) turns the view about
//                                     the jet, within maxLookYaw and maxLookPitch; it swings
//                                     back lookReturnDelay seconds after the last look, at
//                                     lookReturnSpeed degrees a second

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/kits/character/look_input.h"

namespace sb {

template <class T>
class TypeBuilder;
template <class R>
struct RecordFields;
template <class R>
class RecordBuilder;

struct JetViewMode {
  std::string name = "Chase";
  Vec3 offset{0.0f, 4.0f, -14.0f};
  float lookAhead = 25.0f;
  float followSmoothing = 10.0f;
  float rotationSmoothing = 8.0f;
};

template <>
struct RecordFields<JetViewMode> {
  static void Describe(RecordBuilder<JetViewMode>& r);
};

class JetView final : public ComponentOf<JetView> {
 public:
  JetView();

  Ref<Transform> target;
  std::vector<JetViewMode> views;
  int currentView = 0;
  LookAxes look;
  float maxLookYaw = 120.0f;
  float maxLookPitch = 40.0f;
  float lookReturnDelay = 1.5f;
  float lookReturnSpeed = 120.0f;

  const FreeLook& freeLook() const { return freeLook_; }

  void SwitchView();
  void SetView(int index);  // wraps into the list
  const std::string& viewName() const;

  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;

  static void Describe(TypeBuilder<JetView>& t);
  static std::string Dump(const JetView& v);

 private:
  void Introduce();
  const JetViewMode* Mode() const;

  bool snap_ = true;
  Ref<Transform> introduced_;
  FreeLook freeLook_;
};

}  // namespace sb
