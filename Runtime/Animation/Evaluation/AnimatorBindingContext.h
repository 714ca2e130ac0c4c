#pragma once
// [SECTION] The binding context an Animator hands to its playables: what its controller
// binding, avatar and clip set are, read by binding and evaluation alike. The Animator keeps
// one and refreshes it after every binding change (Animator::RefreshBindingContext);
// playables only read it. Everything is null or 0 while the Animator is unbound.

#include <stdint.h>

class Animator;
struct ControllerBinding;

namespace kinetra
{
    struct AvatarConstant;
    struct ClipBindingSet;
    struct ClipSetBindings;
    struct TransformValueBinding;
    struct ValueArray;
    struct ValueArrayConstant;
}

struct AnimatorBindingContext
{
    const kinetra::ValueArrayConstant* m_ValueConstant = nullptr;  // the controller binding's curves
    const kinetra::ValueArray* m_DefaultValues = nullptr;          // their values at bind time
    const ControllerBinding* m_ControllerBinding = nullptr;
    const kinetra::AvatarConstant* m_AvatarConstant = nullptr;
    // Per avatar node its position, rotation and scale slots (the root-motion bone's re-rooting).
    const kinetra::TransformValueBinding* m_SkeletonMap = nullptr;
    // The clip set's clip table: entries indexed by clip, the gravity-weight slot.
    const kinetra::ClipSetBindings* m_ClipTable = nullptr;
    // The clip set itself: its generic bindings name what the curves animate.
    const kinetra::ClipBindingSet* m_ClipSet = nullptr;
    uint8_t m_HasRootTransform = 0;
    uint8_t m_GenericRootMotion = 0;  // not human, and the output has a motion output
    uint8_t m_Human = 0;
    uint8_t m_SingleLayer = 0;
    uint8_t m_Valid = 0;              // no playable claims to be an absolute root
    Animator* m_Animator = nullptr;

    bool HasMotion() const { return m_Human != 0 || m_GenericRootMotion != 0; }
};
