/*
 * Converts between quaternions and their axis-angle, look-direction and Euler forms, writing each
 * answer through a result pointer. The two Euler calls must keep the same rotation order, or a
 * value sent through both would come back changed.
 */
#include "Runtime/Core/ScriptBindings/QuaternionBindings.h"

#include <cmath>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/Vector3.h"

namespace
{
    constexpr float kPi = 3.1415927f;
    const Quaternionf kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

    float Length(const Vector3f& v) { return std::sqrt(Dot(v, v)); }
}

namespace QuaternionBindings
{
    void INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis, Quaternionf* result)
    {
        const float length = Length(*axis);
        // Written as a negated greater-than so that a NaN length also takes the identity path.
        if (!(length > 0.000001f))
        {
            *result = kIdentity;
            return;
        }
        // Degrees to half the angle in radians: 90 gives 0.25 * 2 * pi * 0.5, about 0.785.
        const float half = angle / 360.0f * 2.0f * kPi * 0.5f;
        // Dividing by the length here normalises the axis, so the caller need not.
        const float s = std::sin(half) / length;
        *result = Quaternionf(axis->x * s, axis->y * s, axis->z * s, std::cos(half));
    }

    void INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* upwards, Quaternionf* result)
    {
        Quaternionf q = kIdentity;
        if (!LookRotationToQuaternion(*forward, *upwards, q))
        {
            // No rotation came from the two vectors together; if forward has a usable length, turn
            // +Z onto it and ignore upwards.
            const float length = Length(*forward);
            if (length > 0.00001f)
            {
                Matrix3x3f m;
                RotationBetween(Vector3f(0.0f, 0.0f, 1.0f), *forward / length, m);
                MatrixToQuaternion(m, q);
            }
            else
                LogString("Look rotation viewing vector is zero");
        }
        *result = q;
    }

    // Negates the vector part only, which equals the inverse just for unit quaternions; the caller
    // supplies one.
    void INTERNAL_CALL_Inverse(const Quaternionf* rotation, Quaternionf* result)
    {
        *result = Quaternionf(-rotation->x, -rotation->y, -rotation->z, rotation->w);
    }

    void INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation, Vector3f* result)
    {
        // Normalised before the conversion; a near-zero quaternion cannot be, so it reads as the
        // identity.
        const float length = Magnitude(*rotation);
        const Quaternionf q = length < 0.00001f ? kIdentity : *rotation / length;
        *result = QuaternionToEuler(q, kRotationOrderZXY);
    }

    void INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler, Quaternionf* result)
    {
        *result = EulerToQuaternion(*euler, kRotationOrderZXY);
    }
}
