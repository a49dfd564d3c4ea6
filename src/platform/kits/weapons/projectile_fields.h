#pragma once
// Internal: the registry entries a Projectile and its subclasses share.

#include "platform/data/field_codecs.h"
#include "platform/kits/weapons/projectile.h"

namespace sb {

template <class T>
void Projectile::DescribeProjectile(TypeBuilder<T>& t) {
  t.template Field<float>("speed", &T::speed, "metres a second")
      .template Field<float>("lifeTime", &T::lifeTime,
                             "game seconds before it goes out; 0 or less never")
      .template Field<float>("radius", &T::radius, "metres; 0 sweeps a ray, more a sphere")
      .template Field<int>("hitMask", &T::hitMask, "layers it hits, as a bit mask; -1 all");
}

}  // namespace sb
