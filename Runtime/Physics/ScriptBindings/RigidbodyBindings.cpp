/*
 * Forwards managed rigidbody calls to the native Rigidbody behind self. Vectors and rotations
 * arrive by pointer and are dereferenced without a null test, so callers must pass valid ones. The
 * force mode goes through unchanged, leaving Rigidbody to interpret it.
 */
#include "Runtime/Physics/ScriptBindings/RigidbodyBindings.h"

#include "Runtime/Physics/Rigidbody.h"

namespace RigidbodyBindings
{
    void set_isKinematic(ScriptingObjectPtr self, ScriptingBool value)
    {
        ScriptingObjectToNative<Rigidbody>(self)->SetIsKinematic(ScriptingBoolToNative(value));
    }

    void INTERNAL_CALL_AddForce(ScriptingObjectPtr self, const Vector3f* force, int32_t mode)
    {
        ScriptingObjectToNative<Rigidbody>(self)->AddForce(*force, mode);
    }

    void INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, const Vector3f* position)
    {
        ScriptingObjectToNative<Rigidbody>(self)->MovePosition(*position);
    }

    void INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, const Quaternionf* rotation)
    {
        ScriptingObjectToNative<Rigidbody>(self)->MoveRotation(*rotation);
    }
}
