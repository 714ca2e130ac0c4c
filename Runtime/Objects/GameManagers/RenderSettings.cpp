#include "Runtime/Objects/GameManagers/RenderSettings.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(RenderSettings, 104);

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(RenderSettings)
