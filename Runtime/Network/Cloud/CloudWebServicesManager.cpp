#include "Runtime/Network/Cloud/CloudWebServicesManager.h"

#include "Runtime/Network/Cloud/CloudServiceHandler.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

using namespace MorvaEngine::CloudWebService;

MORVA_ATTACH_CLASS(CloudWebServicesManager, 301);

CloudWebServicesManager* GetCloudWebServicesManager()
{
    GameManager* manager = GetGameManagerIfExists(kCloudWebServicesManagerSlot);
    return manager != nullptr && manager->Is<CloudWebServicesManager>() ? static_cast<CloudWebServicesManager*>(manager) : nullptr;
}

CloudWebServicesManager::CloudWebServicesManager(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode)
{
    GetPlayerLoopSlots().slots[kCloudPlayerLoopSlot] = &PlayerLoopUpdate;
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    if (GetPlayerLoopSlots().slots[kCloudPlayerLoopSlot] == &PlayerLoopUpdate)
        GetPlayerLoopSlots().slots[kCloudPlayerLoopSlot] = nullptr;
    // Handlers shut down unlink themselves; none may walk this list again.
    std::map<int32_t, CloudServiceHandler*> handlers;
    handlers.swap(m_Handlers);
    m_UpdateList.clear();
    for (auto& entry : handlers)
        entry.second->Release();
}

template<class TransferFunction>
void CloudWebServicesManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(CloudWebServicesManager)

CloudServiceHandler* CloudWebServicesManager::GetService(int32_t kind)
{
    auto found = m_Handlers.find(kind);
    if (found != m_Handlers.end())
        return found->second;
    if (kind != kCloudServiceAnalytics && kind != kCloudServiceEditor)
        return nullptr;
    CloudServiceHandler* handler = MORVA_NEW(CloudServiceHandler, kMemCloudService)(kind);
    m_Handlers[kind] = handler;
    return handler;
}

void CloudWebServicesManager::AddToUpdateList(CloudServiceHandler* handler)
{
    m_UpdateList.push_back(handler);
}

void CloudWebServicesManager::RemoveFromUpdateList(CloudServiceHandler* handler)
{
    m_UpdateList.remove(handler);
}

void CloudWebServicesManager::Update()
{
    for (auto it = m_UpdateList.begin(); it != m_UpdateList.end();)
    {
        if ((*it)->Update())
            it = m_UpdateList.erase(it);
        else
            ++it;
    }
}

void CloudWebServicesManager::PlayerLoopUpdate()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->Update();
}
