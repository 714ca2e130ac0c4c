// The legacy animation component's stored form over every transfer kind.
#include "Runtime/Animation/Components/Animation.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(Animation, 111);

namespace
{
    // The version whose culling was the bool "m_AnimateOnlyIfVisible".
    const int kVersionWithVisibilityFlag = 2;

    // Folds the two retired culling values into kAnimationBasedOnRenderers and passes any other
    // number through unchanged.
    int32_t ReadCullingType(int32_t stored)
    {
        return stored == kAnimationCullingRetiredFirst || stored == kAnimationCullingRetiredLast ? kAnimationBasedOnRenderers
                                                                                                 : stored;
    }
}

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Animation, "m_Animation");
    transfer.Transfer(m_Animations, "m_Animations");
    // The remap visits object references, so it stops after the two fields above; what follows is
    // plain values.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        int32_t wrapMode = m_WrapMode;
        transfer.Transfer(wrapMode, "m_WrapMode");
        m_WrapMode = wrapMode;
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // This has to run before cullingType is copied from the member below: the flag's 0 or
            // 1 is then the starting value there and goes through ReadCullingType too, unless the
            // field read replaces it.
            if (transfer.IsStoredVersion(kVersionWithVisibilityFlag))
            {
                uint8_t onlyIfVisible = 0;
                transfer.TransferWithTypeString(onlyIfVisible, "m_AnimateOnlyIfVisible", "bool");
                m_CullingType = onlyIfVisible;
            }
        }
        transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        transfer.Align();
        int32_t cullingType = m_CullingType;
        transfer.Transfer(cullingType, "m_CullingType");
        // Only a read converts retired values; for a write the member stays as it was.
        if constexpr (TransferFunction::IsReading())
            m_CullingType = ReadCullingType(cullingType);
    }
}

MORVA_IMPLEMENT_TRANSFERS(Animation)
