// The animator component's stored form over every transfer kind, and its reset.
#include "Runtime/Animation/Components/Animator.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Animator, 95, &Animator::InitializeClass, nullptr, &Animator::CleanupClass);

namespace
{
    // The last version with the bool "m_AnimatePhysics" in place of the update mode.
    const int kLastVersionWithAnimatePhysics = 2;
}

// Sets the defaults of four settings after the base reset; the avatar, the controller,
// m_LinearVelocityBlending and m_AllowConstantClipSamplingOptimization are not assigned here.
void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kAnimatorAlwaysAnimate;
    m_UpdateMode = kAnimatorUpdateNormal;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
}

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    // The avatar and the controller are the references the remap needs; the fields below are plain
    // values.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // The enum travels through an int32_t copy, which fixes its stored width at four bytes,
        // and is cast back afterwards.
        int32_t cullingMode = m_CullingMode;
        transfer.Transfer(cullingMode, "m_CullingMode");
        m_CullingMode = (AnimatorCullingMode)cullingMode;
        int32_t updateMode = m_UpdateMode;
        transfer.Transfer(updateMode, "m_UpdateMode");
        m_UpdateMode = (AnimatorUpdateMode)updateMode;
        transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kDontAnimate);
        transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kDontAnimate);
        transfer.Align();
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Data of version 2 or below carries a flag instead of the update mode. This runs
            // after the m_UpdateMode transfer, so for such data the flag decides: 1 gives
            // kAnimatorUpdateAnimatePhysics, 0 gives kAnimatorUpdateNormal.
            if (transfer.IsStoredVersionAtMost(kLastVersionWithAnimatePhysics))
            {
                uint8_t animatePhysics = 0;
                transfer.TransferWithTypeString(animatePhysics, "m_AnimatePhysics", "bool");
                m_UpdateMode = animatePhysics != 0 ? kAnimatorUpdateAnimatePhysics : kAnimatorUpdateNormal;
            }
        }
        transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kDontAnimate);
        transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                          kDontAnimate);
        // A second alignment closes the last two flags, as the one above does for the pair before
        // it.
        transfer.Align();
    }
}

MORVA_IMPLEMENT_TRANSFERS(Animator)
