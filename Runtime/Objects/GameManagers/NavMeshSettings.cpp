#include "Runtime/Objects/GameManagers/NavMeshSettings.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(NavMeshSettings, 196);

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(NavMeshSettings)
