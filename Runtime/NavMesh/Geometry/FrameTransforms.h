#pragma once
// Points and directions through a rigid 4x4 matrix (surface frames, tile frames), in the
// float order every navigation unit uses, so that the query and the carving agree bit for
// bit on where a point lands.

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

namespace navmesh_frames
{
    inline Vector3f MultiplyPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
    }

    // The rotation part only.
    inline Vector3f MultiplyVector(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z, m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }
}  // namespace navmesh_frames
