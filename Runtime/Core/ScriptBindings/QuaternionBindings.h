#pragma once
// Internal calls of MorvaEngine.Quaternion. Quaternions and vectors cross by
// address as plain floats.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Quaternionf;
struct Vector3f;

namespace QuaternionBindings
{
    // The angle in degrees; a (nearly) zero axis gives the identity.
    void INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis, Quaternionf* result);
    void INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* upwards, Quaternionf* result);
    void INTERNAL_CALL_Inverse(const Quaternionf* rotation, Quaternionf* result);
    void INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation, Vector3f* result);
    void INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler, Quaternionf* result);
}
