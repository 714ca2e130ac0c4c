#pragma once
// [SECTION] The binding set of a list of clips: the union of the properties the clips
// animate, and for each clip where each property's first curve sits in that clip's curves.
// Built once per controller (or Animator clip list) through a kinetra allocator and freed
// through the same one; it does not follow later changes of the clips.
//
// Order of the union: animated bindings (state 3) before bindings with one constant value in
// every clip that has them (state 2); within each, Transform bindings by attribute (position,
// then rotation and Euler together, then scale) and path, then the other classes by class,
// reference flag, custom type, path, script and attribute. So the first constant transform
// index is the number of animated transforms, and constant transforms keep their 3 or 4
// floats in m_ConstantValues in transform order.
//
// Value constant of a set: the float bindings (type float, ID the attribute), the reference
// bindings (type int), then the transforms (position, rotation or scale, ID the path), each
// type indexed from 0.
//
// Clip data is outside input, checked here so that evaluation needs no checks: a binding
// whose curves pass the clip's curve total, whose first curve lies past the int16 range, or
// an Euler binding whose custom type names no Euler order, stays unbound (-1); muscle index entries past the total do not raise the curve count to
// sample. Clips that are missing or have no muscle clip keep an entry with only the clip.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Startup/AnimationBinding.h"

class AnimationClip;
typedef int32_t InstanceID;

namespace kinetra
{
namespace memory { class Allocator; }
    struct ValueArrayConstant;

    // One clip of the set. Each index array holds, per slot of its kind, the clip's first curve
    // for it or -1; their lengths are the set's slot counts of that kind (the Euler order array
    // has one entry per rotation, the binding's custom type - 10). Arrays of length 0 are null.
    struct ClipBindings
    {
        AnimationClip* m_Clip;
        int32_t m_CurveCount;  // curves to sample; those past it drive nothing
        int16_t* m_PositionIndex;
        int16_t* m_QuaternionIndex;
        int16_t* m_EulerIndex;
        int16_t* m_EulerOrder;
        int16_t* m_ScaleIndex;
        int16_t* m_FloatIndex;
        int16_t* m_PPtrIndex;
        // The clip's object-reference mapping (32-bit instance IDs), which its reference
        // curves index.
        const uint8_t* m_PPtrCurveMapping;
        uint32_t m_PPtrCurveMappingSize;  // bytes
    };

    enum : int32_t { kClipSetBindingsBuilt = 4 };

    struct ClipSetBindings
    {
        uint32_t m_ClipCount;
        ClipBindings* m_Clips;  // zeroed at creation
        ValueArrayConstant* m_Values;
        int32_t m_GravityWeightIndex;  // float slot of the built-in "GravityWeight", -1 none
        int32_t m_State;               // -1 at creation, kClipSetBindingsBuilt once filled
        bool m_HasRootMotion;          // some clip has motion or root curves
    };

    // Null when the allocator refuses.
    ClipSetBindings* CreateClipSetBindings(uint32_t clipCount, memory::Allocator& allocator);
    // Each entry's seven arrays, the entries, the value constant, the record; null ignored.
    void DestroyClipSetBindings(ClipSetBindings* bindings, memory::Allocator& allocator);

    struct TransformBinding
    {
        uint32_t m_Path;
        uint32_t m_Attribute;  // 1 position, 2 rotation, 3 scale, 4 Euler
    };

    struct ClipBindingSet
    {
        int64_t m_FloatBindingCount;
        GenericBinding* m_FloatBindings;
        int64_t m_PPtrBindingCount;
        GenericBinding* m_PPtrBindings;
        int64_t m_FirstConstantTransform;
        int64_t m_TransformBindingCount;
        TransformBinding* m_TransformBindings;
        int64_t m_ConstantValueCount;
        float* m_ConstantValues;
        ClipSetBindings* m_ClipBindings;
    };

    // A missing clip gives an entry without a clip. Null when the allocator refuses.
    ClipBindingSet* BuildClipBindingSet(const InstanceID* clips, uint32_t clipCount, memory::Allocator& allocator);
    ClipBindingSet* BuildClipBindingSet(AnimationClip* const* clips, uint32_t clipCount, memory::Allocator& allocator);
    void DestroyClipBindingSet(ClipBindingSet* set, memory::Allocator& allocator);

    // Float curves a Transform binding takes: 4 for a rotation, 3 for a position, scale or
    // Euler rotation, 1 otherwise.
    int32_t GetTransformCurveCount(uint32_t attribute);
}
