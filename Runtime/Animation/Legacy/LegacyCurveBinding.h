#pragma once
// [SECTION] Legacy curve binding: every distinct animated property of an Animation
// component's clips (path, target class, attribute, script) is resolved once to a target
// and a kind (LegacyBoundCurveKind, Components/Animation.h); each state gets a table from
// bound curve to the clip curve that drives it. Animation::BindCurves runs the pass.
//
// Attribute rules of BindLegacyProperty:
//   Transform   "m_LocalPosition" 1, "m_LocalRotation" 2, "m_LocalScale" 3, "m_LocalEuler" 4
//   GameObject  "m_IsActive" 7
//   Material    (the target is the renderer) "[n]." material index, then "name" (float),
//               "name.r|g|b|a|x|y|z|w" (component), "name.s..x|y" scale, "name.o..x|y" offset
//   otherwise   the target's float or bool field through the generic binding cache; else,
//               for a native object, the field at the attribute's path of field names in
//               the class's type tree (one tree per class, kept until shutdown): a
//               "PPtr<Material>" field binds 8, a "PPtr<Sprite>" field 9 (blending never
//               writes them: a float curve does not set a reference)
// Nothing is reported: what matches no rule stays kind 0 and blending skips it.

#include <stdint.h>

#include "Runtime/Core/Math/AnimationCurve.h"

class Object;
struct BoundCurve;
struct TypeRecord;

// Fills the record's kind (and value address or material index); false when nothing binds.
bool BindLegacyProperty(Object& target, const TypeRecord* targetClass, const char* attribute, BoundCurve& bound);

// At least one key and finite first and last key times.
template<class T>
bool IsCurveUsable(const AnimationCurve<T>& curve)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return false;
    const float first = curve.GetKey(0).time;
    const float last = curve.GetKey(count - 1).time;
    return __builtin_isfinite(first) && __builtin_isfinite(last);
}

// The binding map's key hash: never 0 or 1.
uint32_t LegacyBindingHash(const char* path, const char* attribute);
