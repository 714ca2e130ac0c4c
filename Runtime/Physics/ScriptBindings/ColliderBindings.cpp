/*
 * Each call resolves the managed self to its native Collider and forwards to it; the body getter
 * answers with a managed wrapper, not a native pointer.
 */
#include "Runtime/Physics/ScriptBindings/ColliderBindings.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace ColliderBindings
{
    void set_enabled(ScriptingObjectPtr self, ScriptingBool value)
    {
        ScriptingObjectToNative<Collider>(self)->SetEnabled(ScriptingBoolToNative(value));
    }

    ScriptingObjectPtr get_attachedRigidbody(ScriptingObjectPtr self)
    {
        return GetOrCreateManagedWrapper(ScriptingObjectToNative<Collider>(self)->GetAttachedRigidbody());
    }
}
