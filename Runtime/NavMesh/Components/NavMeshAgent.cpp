#include "Runtime/NavMesh/Components/NavMeshAgent.h"

#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(NavMeshAgent, 195);

void NavMeshAgent::AddToManager()
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->RegisterAgent(*this, m_ManagerIndex);
}

void NavMeshAgent::RemoveFromManager()
{
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterAgent(m_ManagerIndex);
}

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(NavMeshAgent)
