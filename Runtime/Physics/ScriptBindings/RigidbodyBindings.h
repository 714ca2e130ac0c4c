/*
 * Declares the entry points through which managed code drives a native body. Structures are passed
 * by pointer to const, so these calls take input only and return nothing.
 */
#pragma once
// Internal calls of MorvaEngine.Rigidbody: the kinematic switch, forces and moves.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace RigidbodyBindings
{
    void set_isKinematic(ScriptingObjectPtr self, ScriptingBool value);
    void INTERNAL_CALL_AddForce(ScriptingObjectPtr self, const Vector3f* force, int32_t mode);
    void INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, const Vector3f* position);
    void INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, const Quaternionf* rotation);
}
