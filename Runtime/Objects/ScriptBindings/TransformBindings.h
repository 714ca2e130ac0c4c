/*
 * Declares the native entry points through which script code reads and changes a transform,
 * together with a look-at helper for C++ callers. Each entry point takes the script object first.
 * Vectors, quaternions and matrices come in through const pointers and go out through a non-const
 * pointer given last, so those calls return void. ComputeLookAtRotation stands apart: it works
 * from its arguments alone, and its bool tells whether q was written.
 */
#pragma once
// Internal calls of MorvaEngine.Transform. Vectors, quaternions and matrices cross by
// address as plain floats.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

// Forward declarations are enough because these types appear here only behind pointers and
// references. Code that reads their members, such as TransformLookAt.cpp, has to include the maths
// headers itself.
struct Matrix4x4f;
struct Quaternionf;
struct Vector3f;

namespace TransformBindings
{
    void INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value);
    void INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value);
    void INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value);
    void INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value);
    void INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value);
    void INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value);
    void INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value);
    void INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value);
    void INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value);
    void INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value);
    ScriptingObjectPtr get_parentInternal(ScriptingObjectPtr self);
    // A null or destroyed parent makes the transform a root.
    void set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent);
    void SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, ScriptingBool worldPositionStays);
    void INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value);
    // The angle in radians.
    void INTERNAL_CALL_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float angle);
    void INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp);
    void INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* result);
    void INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result);
    void INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result);
    int32_t get_childCount(ScriptingObjectPtr self);
    // Has the same signature as get_childCount but is a symbol of its own, so removing either one
    // breaks whatever binds to that name.
    int32_t GetChildCount(ScriptingObjectPtr self);
    void SetAsFirstSibling(ScriptingObjectPtr self);
    void SetAsLastSibling(ScriptingObjectPtr self);
    void SetSiblingIndex(ScriptingObjectPtr self, int32_t index);
    int32_t GetSiblingIndex(ScriptingObjectPtr self);
    ScriptingObjectPtr Find(ScriptingObjectPtr self, ScriptingStringPtr name);
    ScriptingBool IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent);
    // The index is a signed int32, so the signature rules out neither a negative number nor one
    // past the last child.
    ScriptingObjectPtr GetChild(ScriptingObjectPtr self, int32_t index);

    // The rotation looking from position at target with up; false (q untouched) when the
    // target is at the position.
    bool ComputeLookAtRotation(const Vector3f& position, const Vector3f& target, const Vector3f& up, Quaternionf& q);
}
