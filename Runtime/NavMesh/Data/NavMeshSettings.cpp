/*
 * Ties the life of the navigation module to that of class 196: the start-up hook creates the
 * manager and registers its static handlers with the engine's scene callbacks, and the shut-down
 * hook undoes both. Instances only carry the stored reference to the baked data.
 */
#include "Runtime/NavMesh/Data/NavMeshSettings.h"

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(NavMeshSettings, 196, &NavMeshSettings::InitializeClass, nullptr, &NavMeshSettings::CleanupClass);

namespace navmesh_settings
{
    constexpr int kVersion = 2;
}

void NavMeshSettings::InitializeClass()
{
    // The manager exists before its handlers are registered, so no scene event can reach them
    // ahead of it.
    CreateNavigationManager();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.sceneUnloaded.Register(&NavigationManager::OnSceneUnloaded);
    callbacks.afterSceneAwake.Register(&NavigationManager::OnSceneLoaded);
    callbacks.collectUnreferencedAssetRoots.Register(&NavigationManager::MarkUsedData);
    callbacks.scenesMerged.Register(&NavigationManager::OnScenesMerged);
}

void NavMeshSettings::CleanupClass()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.sceneUnloaded.Unregister(&NavigationManager::OnSceneUnloaded);
    callbacks.afterSceneAwake.Unregister(&NavigationManager::OnSceneLoaded);
    callbacks.collectUnreferencedAssetRoots.Unregister(&NavigationManager::MarkUsedData);
    callbacks.scenesMerged.Unregister(&NavigationManager::OnScenesMerged);
    // Destroyed last, once the engine's callbacks no longer lead into the manager.
    DestroyNavigationManager();
}

bool NavMeshSettings::HasContent() const { return m_NavMeshData.Get() != nullptr; }

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A change of the stored fields has to go together with this version number.
    transfer.SetVersion(navmesh_settings::kVersion);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
}

MORVA_IMPLEMENT_TRANSFERS(NavMeshSettings)
