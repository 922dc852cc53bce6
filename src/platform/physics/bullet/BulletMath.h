// Conversions between the game's vectors and Bullet's.
#pragma once
#ifndef HEWN_BACKEND_BULLET  // set by the build for this backend's own library only
#error \
    "platform/physics/bullet/BulletMath.h belongs to the Bullet physics backend: reach it through its facility's header"
#endif

#include <btBulletDynamicsCommon.h>  // btVector3, btQuaternion, btTransform

#include "platform/core/Math.h"

namespace hewn::bullet {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform toBt(Vec3 p, Quat q) {
    return btTransform(toBt(q), toBt(p));
}
inline Vec3 fromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline Quat fromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}

}  // namespace hewn::bullet
