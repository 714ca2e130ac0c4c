#include "Runtime/Objects/GameManagers/GraphicsSettings.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(GraphicsSettings, 30);

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(GraphicsSettings)
