#include "Runtime/Objects/ScriptBindings/TransformBindings.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace
{
    Transform& Self(ScriptingObjectPtr self) { return *ScriptingObjectToNative<Transform>(self); }
}

namespace TransformBindings
{
    void INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetPosition(); }
    void INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetPosition(*value); }
    void INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetLocalPosition(); }
    void INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalPosition(*value); }
    void INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value) { *value = Self(self).GetRotation(); }
    void INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetRotation(*value); }
    void INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value) { *value = Self(self).GetLocalRotation(); }
    void INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetLocalRotation(*value); }
    void INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetLocalScale(); }
    void INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalScale(*value); }

    ScriptingObjectPtr get_parentInternal(ScriptingObjectPtr self) { return GetOrCreateManagedWrapper(Self(self).GetParent()); }

    void set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
    {
        Self(self).SetParent(ScriptingOptionalObjectToNative<Transform>(parent), true);
    }

    void SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, ScriptingBool worldPositionStays)
    {
        Self(self).SetParent(ScriptingOptionalObjectToNative<Transform>(parent), ScriptingBoolToNative(worldPositionStays));
    }

    void INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value) { *value = Self(self).GetWorldToLocalMatrix(); }

    void INTERNAL_CALL_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float angle)
    {
        Self(self).RotateAround(*axis, angle);
    }

    void INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp)
    {
        Transform& transform = Self(self);
        Quaternionf q;
        if (ComputeLookAtRotation(transform.GetPosition(), *worldPosition, *worldUp, q))
            transform.SetRotation(q);
    }

    void INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* result)
    {
        *result = Self(self).TransformDirection(*direction);
    }

    void INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
    {
        *result = Self(self).TransformPoint(*position);
    }

    void INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
    {
        *result = Self(self).InverseTransformPoint(*position);
    }

    int32_t get_childCount(ScriptingObjectPtr self) { return Self(self).GetChildrenCount(); }
    int32_t GetChildCount(ScriptingObjectPtr self) { return Self(self).GetChildrenCount(); }
    void SetAsFirstSibling(ScriptingObjectPtr self) { Self(self).SetSiblingIndex(0); }
    void SetAsLastSibling(ScriptingObjectPtr self) { Self(self).SetSiblingIndex(2147483647); }
    void SetSiblingIndex(ScriptingObjectPtr self, int32_t index) { Self(self).SetSiblingIndex(index); }
    int32_t GetSiblingIndex(ScriptingObjectPtr self) { return Self(self).GetSiblingIndex(); }

    ScriptingObjectPtr Find(ScriptingObjectPtr self, ScriptingStringPtr name)
    {
        Transform& transform = Self(self);
        ScriptingStringArgument path(name);
        return GetOrCreateManagedWrapper(transform.FindRelative(path.c_str(), false));
    }

    ScriptingBool IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
    {
        Transform& transform = Self(self);
        return ScriptingBoolFromNative(transform.IsChildOf(*ScriptingObjectToNative<Transform>(parent)));
    }

    ScriptingObjectPtr GetChild(ScriptingObjectPtr self, int32_t index)
    {
        Transform& transform = Self(self);
        if (index < 0 || index >= transform.GetChildrenCount())
            RaiseMorvaException("Transform child out of bounds");
        return GetOrCreateManagedWrapper(&transform.GetChild(index));
    }
}
