#include "Runtime/Objects/GameManagers/OcclusionCullingSettings.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(OcclusionCullingSettings, 29);

template<class TransferFunction>
void OcclusionCullingSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(OcclusionCullingSettings)
