#include "Runtime/NavMesh/Components/NavMeshObstacle.h"

#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(NavMeshObstacle, 208);

void NavMeshObstacle::AddToManager()
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->RegisterObstacle(*this, m_ManagerIndex);
}

void NavMeshObstacle::RemoveFromManager()
{
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterObstacle(m_ManagerIndex);
}

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(NavMeshObstacle)
