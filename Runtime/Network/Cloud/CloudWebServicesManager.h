#pragma once
// [SECTION] CloudWebServicesManager (class 301, game-manager slot 20): owns one
// CloudServiceHandler per service kind and updates the initialised ones once per frame in the
// player loop's cloud phase (slot 9), which it fills while it exists. No stored fields of its
// own (the stored form is the "Base" node only). Main thread.

#include <stdint.h>

#include <list>
#include <map>

#include "Runtime/Objects/GameManagers/GameManager.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    class CloudServiceHandler;
}
}

class CloudWebServicesManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(CloudWebServicesManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 301 };
    enum { kCloudPlayerLoopSlot = 9 };

    CloudWebServicesManager(MemLabelIdentifier label, CreationMode mode);

    // The handler of kind 1 or 2, made on first request; null for any other kind. The caller
    // gets no reference of its own (AddRef to keep it).
    MorvaEngine::CloudWebService::CloudServiceHandler* GetService(int32_t kind);

    // The cloud phase: updates the handlers in the update list, dropping those that ask.
    void Update();

    // The handler's initialisation and shut-down.
    void AddToUpdateList(MorvaEngine::CloudWebService::CloudServiceHandler* handler);
    void RemoveFromUpdateList(MorvaEngine::CloudWebService::CloudServiceHandler* handler);
    size_t GetUpdateListSize() const { return m_UpdateList.size(); }

protected:
    ~CloudWebServicesManager() override;

private:
    static void PlayerLoopUpdate();

    std::map<int32_t, MorvaEngine::CloudWebService::CloudServiceHandler*> m_Handlers;
    std::list<MorvaEngine::CloudWebService::CloudServiceHandler*> m_UpdateList;
};

// The manager in slot 20, or null.
CloudWebServicesManager* GetCloudWebServicesManager();
