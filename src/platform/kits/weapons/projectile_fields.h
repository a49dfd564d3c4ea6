#pragma once
// Internal: the registry entries a Projectile and its subclasses share.

#include "platform/data/field_codecs.h"
#include "platform/kits/weapons/projectile.h"

namespace sb {

template <class T>
void Projectile::DescribeProjectile(TypeBuilder<T>& t) {
  t.template Field<float>("speed", &T::speed)
      .template Field<float>("lifeTime", &T::lifeTime)
      .template Field<float>("radius", &T::radius)
      .template Field<int>("hitMask", &T::hitMask);
}

}  // namespace sb
