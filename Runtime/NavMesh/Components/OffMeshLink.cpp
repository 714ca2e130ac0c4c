#include "Runtime/NavMesh/Components/OffMeshLink.h"

#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(OffMeshLink, 191);

void OffMeshLink::AddToManager()
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->RegisterOffMeshLink(*this, m_ManagerIndex);
}

void OffMeshLink::RemoveFromManager()
{
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterOffMeshLink(m_ManagerIndex);
}

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(OffMeshLink)
