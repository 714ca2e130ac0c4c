#include "Runtime/Objects/GameManagers/GameManagerLoading.h"

#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Persistence/PreloadData.h"

namespace
{
// The managers the engine needs before graphics, in loading order.
const int kFirstStageSlots[] = {
    kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot,
    kGraphicsSettingsSlot, kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot,
};

// In the global managers file the manager of slot N is the object of local ID N + 1.
InstanceID ManagerInstanceID(PersistentManager* manager, const core::string& path, int slot)
{
    if (manager == nullptr)
        return kInstanceIDNone;
    return manager->GetInstanceIDFromPathAndPathID(path, slot + 1);
}

core::string FirstStageFailure(int slot)
{
    return Format("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with "
                  "mismatching\r\neditor and platform support versions.",
                  GetGameManagerSlotClassName(slot), slot);
}
}  // namespace

core::string LoadGlobalGameManagers(const core::string& managersPath)
{
    PersistentManager* persistentManager = GetPersistentManager();
    GameManagerTable& table = GetGameManagerTable();
    for (int slot : kFirstStageSlots)
    {
        Object* object = PPtr<Object>::FromInstanceID(ManagerInstanceID(persistentManager, managersPath, slot)).Get();
        const TypeRecord* expected = table.types[slot];
        if (object == nullptr || expected == nullptr || !object->GetTypeRecord()->IsDerivedFrom(expected))
        {
            SetGameManager(slot, nullptr);
            return FirstStageFailure(slot);
        }
        SetGameManager(slot, static_cast<GameManager*>(object));
    }
    return core::string();
}

core::string LoadGlobalGameManagerAssets(const core::string& managersPath, const core::string& assetsPath,
                                         uint32_t slotMask)
{
    PersistentManager* persistentManager = GetPersistentManager();
    GameManagerTable& table = GetGameManagerTable();
    for (int slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
    {
        if ((slotMask & (1u << slot)) == 0 || table.types[slot] == nullptr)
            continue;
        // No class test here, but a slot only ever holds a manager: anything else counts as
        // no object.
        InstanceID id = ManagerInstanceID(persistentManager, managersPath, slot);
        SetGameManager(slot, PPtr<GameManager>::FromInstanceID(id).Get());
    }

    InstanceID preloadID = persistentManager != nullptr ? persistentManager->GetInstanceIDFromPathAndPathID(assetsPath, 1)
                                                        : kInstanceIDNone;
    PreloadData* preload = PPtr<PreloadData>::FromInstanceID(preloadID).Get();
    if (preload == nullptr)
        return core::string("PreloadData is missing. It should always be there.");

    // What the preload data lists comes first, in one batch, woken before the rest.
    const size_t assetCount = preload->m_Assets.size();
    if (assetCount != 0)
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        ids.reserve(assetCount);
        for (const PPtr<Object>& asset : preload->m_Assets)
            ids.PushBack(asset.GetInstanceID());
        LoadProgress progress;
        persistentManager->LoadObjectsThreaded(ids.data(), (int)ids.size(), progress, true);
        persistentManager->IntegrateAllQueuedObjects();
    }

    if (persistentManager->LoadFileCompletely(assetsPath) != 0)
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
