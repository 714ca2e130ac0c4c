/*
 * Exposes a transform's placement, hierarchy and coordinate conversions to script. Each call
 * resolves self through TransformOf and forwards to the native Transform, with vectors,
 * quaternions and matrices crossing by pointer. Related transforms are returned as managed
 * wrappers. The argument checks done here are the child index range and whether a look-at rotation
 * exists.
 */
#include "Runtime/Objects/ScriptBindings/TransformBindings.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace
{
    // Raises for a null or destroyed self, which is why the one-line calls below can use the
    // result without a check.
    Transform& TransformOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<Transform>(self); }
}

namespace TransformBindings
{
    // In these pairs the getter fills storage owned by the caller and the setter reads from it. If
    // self cannot be resolved the exception leaves before the assignment, so *value stays as it
    // was.
    void INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value) { *value = TransformOf(self).GetPosition(); }
    void INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value) { TransformOf(self).SetPosition(*value); }
    void INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value) { *value = TransformOf(self).GetLocalPosition(); }
    void INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value) { TransformOf(self).SetLocalPosition(*value); }
    void INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value) { *value = TransformOf(self).GetRotation(); }
    void INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value) { TransformOf(self).SetRotation(*value); }
    void INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value) { *value = TransformOf(self).GetLocalRotation(); }
    void INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value) { TransformOf(self).SetLocalRotation(*value); }
    void INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value) { *value = TransformOf(self).GetLocalScale(); }
    void INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value) { TransformOf(self).SetLocalScale(*value); }

    // A transform without a parent has a null parent pointer, which is passed to the wrapper
    // lookup as it is.
    ScriptingObjectPtr get_parentInternal(ScriptingObjectPtr self) { return GetOrCreateManagedWrapper(TransformOf(self).GetParent()); }

    // The same as SetParent with worldPositionStays fixed to true. The parent goes through the
    // optional conversion, so null is accepted and means no parent.
    void set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
    {
        TransformOf(self).SetParent(ScriptingOptionalObjectToNative<Transform>(parent), true);
    }

    // A destroyed parent is treated like a null one: it converts to a null pointer and does not
    // raise.
    void SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, ScriptingBool worldPositionStays)
    {
        TransformOf(self).SetParent(ScriptingOptionalObjectToNative<Transform>(parent), ScriptingBoolToNative(worldPositionStays));
    }

    void INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value) { *value = TransformOf(self).GetWorldToLocalMatrix(); }

    void INTERNAL_CALL_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float angle)
    {
        TransformOf(self).RotateAround(*axis, angle);
    }

    void INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp)
    {
        Transform& transform = TransformOf(self);
        Quaternionf q;
        // When no rotation can be computed the transform keeps its present one, and q, which may
        // not have been filled in, is never used.
        if (ComputeLookAtRotation(transform.GetPosition(), *worldPosition, *worldUp, q))
            transform.SetRotation(q);
    }

    // This and the two point conversions read the input in full before writing the result, so the
    // caller may pass the same vector for both.
    void INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* result)
    {
        *result = TransformOf(self).TransformDirection(*direction);
    }

    void INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
    {
        *result = TransformOf(self).TransformPoint(*position);
    }

    void INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
    {
        *result = TransformOf(self).InverseTransformPoint(*position);
    }

    // The two child counts are the same call under two names; change them together.
    int32_t get_childCount(ScriptingObjectPtr self) { return TransformOf(self).GetChildrenCount(); }
    int32_t GetChildCount(ScriptingObjectPtr self) { return TransformOf(self).GetChildrenCount(); }
    void SetAsFirstSibling(ScriptingObjectPtr self) { TransformOf(self).SetSiblingIndex(0); }
    // Passes the largest int32_t instead of the sibling count, relying on SetSiblingIndex to take
    // an index past the end as the last place.
    void SetAsLastSibling(ScriptingObjectPtr self) { TransformOf(self).SetSiblingIndex(2147483647); }
    void SetSiblingIndex(ScriptingObjectPtr self, int32_t index) { TransformOf(self).SetSiblingIndex(index); }
    int32_t GetSiblingIndex(ScriptingObjectPtr self) { return TransformOf(self).GetSiblingIndex(); }

    // Searches relative to this transform, unlike the game object Find, which starts from the
    // roots. The path text must stay in scope until the search returns.
    ScriptingObjectPtr Find(ScriptingObjectPtr self, ScriptingStringPtr name)
    {
        Transform& transform = TransformOf(self);
        ScriptingStringArgument path(name);
        return GetOrCreateManagedWrapper(transform.FindRelative(path.c_str(), false));
    }

    // Self is resolved first, then the parent. Here the parent is required, so a null or destroyed
    // one raises instead of answering false.
    ScriptingBool IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
    {
        Transform& transform = TransformOf(self);
        return ScriptingBoolFromNative(transform.IsChildOf(*ScriptingObjectToNative<Transform>(parent)));
    }

    ScriptingObjectPtr GetChild(ScriptingObjectPtr self, int32_t index)
    {
        Transform& transform = TransformOf(self);
        // GetChild returns a reference and so has no null to report a bad index with; the range
        // must be checked before the call. With three children 0 to 2 pass, while -1 and 3 raise.
        if (index < 0 || index >= transform.GetChildrenCount())
            RaiseMorvaException("Transform child out of bounds");
        return GetOrCreateManagedWrapper(&transform.GetChild(index));
    }
}
