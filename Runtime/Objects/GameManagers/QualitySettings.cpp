#include "Runtime/Objects/GameManagers/QualitySettings.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(QualitySettings, 47);

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(QualitySettings)
