/*
 * Keeps a short list of the objects that can move or need island work, so a step does not walk all
 * the static ones. Adding a rigid body puts it on the list, and other moving objects are added
 * through Stir; removal takes them off. The island passes, box updates and kinematic bookkeeping
 * then run over that list, sorted into world order where the order counts.
 */
#include <algorithm>
#include <new>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "platform/physics/world_impl.h"

namespace sb {
namespace {

bool InWorldOrder(const btCollisionObject* a, const btCollisionObject* b) {
  return a->getWorldArrayIndex() < b->getWorldArrayIndex();
}

// The island passes of Bullet's manager, over the world's stirring objects only. Bullet's own
// passes give every static or kinematic object the tags below; those left out keep them.
class StirringIslands final : public btSimulationIslandManager {
 public:
  explicit StirringIslands(SteppingWorld& world) : world_(world) {}

  // Tags number the non-static objects from 0: a kinematic object followed by two dynamic ones
  // gives tags 0 and 1 and a union-find of size 2. The second pass counts the same way, so both
  // need the same list in the same order.
  void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
    int index = 0;
    for (btCollisionObject* o : world_.Stirring()) {
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(btScalar(1));
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
  }

  void storeIslandActivationState(btCollisionWorld*) override {
    int index = 0;
    for (btCollisionObject* o : world_.Stirring()) {
      if (!o->isStaticOrKinematicObject()) {
        o->setIslandTag(getUnionFind().find(index));
        // Bullet later uses this as an index into the world's object array, not into the stirring
        // list. The second dynamic object may have element 1 but array index 7, and 7 is stored.
        getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
        o->setCompanionId(-1);
        ++index;
      } else {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
      }
    }
  }

 private:
  SteppingWorld& world_;
};

}  // namespace

SteppingWorld::SteppingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  // The base made its own manager, and frees whichever it owns at the end.
  m_islandManager->~btSimulationIslandManager();
  btAlignedFree(m_islandManager);
  // Uses Bullet's aligned allocator because the base destructor destroys the manager in place and
  // releases it with btAlignedFree.
  void* memory = btAlignedAlloc(sizeof(StirringIslands), 16);
  m_islandManager = new (memory) StirringIslands(*this);
  m_ownsIslandManager = true;
}

void SteppingWorld::Stir(btCollisionObject& object) {
  if (std::find(stirring_.begin(), stirring_.end(), &object) == stirring_.end())
    stirring_.push_back(&object);
}

void SteppingWorld::Settle(btCollisionObject* object) {
  const auto it = std::find(stirring_.begin(), stirring_.end(), object);
  if (it != stirring_.end()) stirring_.erase(it);
}

const std::vector<btCollisionObject*>& SteppingWorld::Stirring() {
  // Removals reorder the world's array; the list is short.
  if (!std::is_sorted(stirring_.begin(), stirring_.end(), InWorldOrder))
    std::sort(stirring_.begin(), stirring_.end(), InWorldOrder);
  return stirring_;
}

void SteppingWorld::addRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::addRigidBody(body);
  Stir(*body);
}

void SteppingWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  Stir(*body);
}

void SteppingWorld::removeRigidBody(btRigidBody* body) {
  Settle(body);
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

// Bullet passes a rigid body on to removeRigidBody, which settles it again; the second Settle
// finds nothing and does no harm.
void SteppingWorld::removeCollisionObject(btCollisionObject* object) {
  Settle(object);
  btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void SteppingWorld::updateAabbs() {
  if (getForceUpdateAllAabbs()) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  // Those left out are asleep: Bullet would skip them too.
  for (btCollisionObject* o : Stirring())
    if (o->isActive()) updateSingleAabb(o);
}

void SteppingWorld::saveKinematicState(btScalar timeStep) {
  // Order does not matter here, so the list is used unsorted. Colliders with their own plain
  // collision object upcast to null and are skipped.
  for (btCollisionObject* o : stirring_) {
    btRigidBody* body = btRigidBody::upcast(o);
    if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

}  // namespace sb
