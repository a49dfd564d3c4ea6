#pragma once
// The slow-motion final bullet the gameplay controller spawns when a level's last enemy falls.
// It carries its own camera and the clip "BulletCamModified_Final" (its legacy Animation), whose
// events call SetTimeScale, ActiveTrail, DropBulletPart and TravelTowardsEnemy. Its moves, mesh
// delay and camera zoom run on real time, its clip at real-time speed; on arrival it runs the
// enemy's Death().
//
//   SetAttributes(hit, hitPosition)    target and hit point; starts the first creep (1/11 of the
//                                      enemy's distance, 3 real seconds)
//   SetTimeScale(t), ActiveTrail(), DropBulletPart(no), TravelTowardsEnemy()   the clip's events
//
// Its forward axis points away from the hit point (the model and the camera are set up for
// that). Once it is within camStopDistance of the hit point the camera lets go and widens to
// 85 degrees; the camera's object is switched off whenever the bullet goes.

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace sb {

class Camera;

class Bullet final : public ComponentOf<Bullet> {
 public:
  Ref<Camera> cam;
  Ref<GameObject> targetEnemy;
  float camStopDistance = 2.0f;
  Ref<GameObject> bulletMesh;
  Ref<GameObject> bulletTailObject;
  Vec3 hitPos{0.0f};
  bool isCamSeparated = false;
  Ref<GameObject> endPart_Particle;
  Ref<GameObject> middlePart_Particle;

  void SetAttributes(GameObject* hit, const Vec3& hitPosition);
  void SetTimeScale(float t);
  void ActiveTrail();
  void DropBulletPart(int no);
  void TravelTowardsEnemy();

  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Routine ShowMeshLater();
  void SeparateCamera();
  void Travel();
  void Arrive();
  void SwitchCameraOff();
};

}  // namespace sb
