#pragma once
// A played robot shown on a stage (the robot shop): when its object wakes, it copies one form's
// model out of the robot's prefab under itself, in the skin that form wears in play, so the
// stage shows exactly the robot a level will load. Only the model's renderers stay: its
// weapons and sounds are switched off before the copy shows and removed at the frame's end.
// The copy is named as in the prefab ("Body"), so clips written for the played robot animate
// it here too. A missing prefab, form or model is logged and leaves the stage empty.
//
// With `robots` set (every robot's prefab, in the shop's order), the stage shows the one the
// player plays: the saved "PLAYER_ID", as the levels read it; an index out of the list's range
// shows the first robot.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sb {

class GameObject;

class RobotShowcase final : public ComponentOf<RobotShowcase> {
 public:
  Ref<GameObject> robot;                // the robot's prefab, as the levels place it
  std::vector<Ref<GameObject>> robots;  // or every robot's: the one in play shows
  std::string form = "Robot";           // the form whose model shows, by its path in the prefab
  std::string model = "Body";           // the model, by its path inside the form
  Ref<GameObject> shown;                // the copy on the stage, once made (not a designer field)

  void Awake() override;

 private:
  void Build();
  GameObject* Chosen() const;
};

}  // namespace sb
