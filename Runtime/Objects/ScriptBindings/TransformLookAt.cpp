// The look-at rotation of the transform bindings, apart from Transform.h (whose rotation
// order names clash with the maths header's).
#include <cmath>

#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/ScriptBindings/TransformBindings.h"

namespace
{
    // The shortest rotation carrying (0, 0, 1) onto the unit vector to.
    Quaternionf FromForwardTo(const Vector3f& to)
    {
        const Vector3f forward(0.0f, 0.0f, 1.0f);
        const float d = Dot(forward, to);
        if (d < -0.999999f)
            return Quaternionf(0.0f, 1.0f, 0.0f, 0.0f);  // half a turn about up
        const Vector3f axis = Cross(forward, to);
        return Normalize(Quaternionf(axis.x, axis.y, axis.z, 1.0f + d));
    }
}

namespace TransformBindings
{
    bool ComputeLookAtRotation(const Vector3f& position, const Vector3f& target, const Vector3f& up, Quaternionf& q)
    {
        Vector3f d = target - position;
        Quaternionf look(0.0f, 0.0f, 0.0f, 1.0f);
        if (LookRotationToQuaternion(d, up, look))
        {
            q = look;
            return true;
        }
        const float length = std::sqrt(SqrMagnitude(d));
        if (!(length > 0.00001f))
            return false;
        q = FromForwardTo(Vector3f(d.x / length, d.y / length, d.z / length));
        return true;
    }
}
