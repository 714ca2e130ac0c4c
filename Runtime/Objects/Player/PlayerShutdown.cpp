// The player's shut-down: quit, the engine's clean-up and the destruction of every object
// in its fixed order, then the engine core.
#include "Runtime/Objects/Player/PlayerLifecycle.h"

#include <algorithm>

#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Objects/BatchDelete.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/IAudio.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Startup/StartupInitializers.h"
#include "Runtime/Files/AssetCatalogFileSystemHandler.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/Creation/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Persistence/ScriptingExecutionOrderFwd.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycleInternal.h"
#include "Runtime/Objects/Player/PlayerLoop.h"
#include "Runtime/Objects/Player/Screenshot.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Shaders/ShaderSystem.h"

class ManagedBehaviour;

namespace
{
    enum : int { kHideFlagDontSave = 4 };

    bool IsRootGameObject(GameObject& gameObject)
    {
        Transform* transform = gameObject.QueryTransform();
        return transform == nullptr || transform->GetParent() == nullptr;
    }

    // The instance IDs of every live object of the type (or a subclass), in table order.
    void CollectInstanceIDs(const TypeRecord* type, dynamic_array<InstanceID>& ids)
    {
        ids.clear();
        Object::FindObjectIDsOfType(type, ids);
    }

    // Outright: out of the table, destructor, free; none of the destroy rules' checks.
    void DeleteOutright(InstanceID instanceID)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DeleteObjectInternal(object);
    }

    void ShutDownScriptComponents()
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        CollectInstanceIDs(::TypeOf<ManagedBehaviour>(), ids);
        std::stable_sort(ids.begin(), ids.end(), [](InstanceID a, InstanceID b) {
            return GetExecutionOrder(a, ::TypeOf<ManagedBehaviour>()) < GetExecutionOrder(b, ::TypeOf<ManagedBehaviour>());
        });
        const ScriptingHooks& hooks = GetScriptingHooks();
        for (InstanceID instanceID : ids)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object == nullptr || hooks.IsDestroyStarted(object))
                continue;
            // The disable callbacks, then the destroy callbacks; script code may destroy it.
            hooks.ManagedBehaviourPreUnload(object);
            object = Object::IDToPointer(instanceID);
            if (object != nullptr)
                static_cast<Morva::Component*>(object)->GameObjectWillBeDestroyed();
        }
    }
}

// [SECTION] Quit
void PlayerQuit()
{
    PlayerState& state = GetPlayerState();
    // Termination after a quit from the frame step finds nothing left to shut down.
    if (state.quitDone)
        return;
    state.quitDone = true;
    if (state.resHandler != nullptr)
    {
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->Unmount(state.resHandler);
        MORVA_DELETE(state.resHandler, kMemFile);
        state.resHandler = nullptr;
    }

    PlayerCleanup(true);
    WaitForScreenshotWriter();
    HostShutdownDisplays();
    CoreShutdown();
}

bool PlayerCleanup(bool forced)
{
    SetPlayerPauseState(kPlayerPaused);
    if (!BroadcastApplicationQuit(forced))
    {
        SetPlayerPauseState(kPlayerRunning);
        return false;
    }
    GetEngineCallbacks().playerQuit.Invoke();

    // A first scene still loading behind the splash: the player's reference goes.
    PlayerState& state = GetPlayerState();
    if (state.firstSceneOperation != nullptr)
    {
        state.firstSceneOperation->Release();
        state.firstSceneOperation = nullptr;
    }
    DestroyPreloadManager();
    PlayerPrefsSynchronize();

    CleanupEngine();

    ShutdownScriptingRuntime();
    ShutdownJobSystem();
    ShutdownInput();
    // Also stops the asynchronous read manager, right after the persistent manager.
    CleanupPersistentManager();
    return true;
}

bool BroadcastApplicationQuit(bool forced)
{
    // The quit flags are set before anything could object, so a quit is never cancelled
    // and forced changes nothing.
    (void)forced;
    if (GetPlayerSettingsIfExists() == nullptr)
        return true;

    if (InputManager* input = GetInputManagerIfExists())
        input->RequestQuit();
    SendMessageToAllGameObjects(EngineMessages::OnApplicationQuit, MessageData());

    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    for (int slot : {(int)kNetworkManagerSlot, (int)kMasterServerInterfaceSlot})
    {
        if (GameManager* manager = GetGameManagerIfExists(slot))
            manager->NetworkQuitCleanup();
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->LeaveFullscreen();
        screen->SetPointerInside(false);
        screen->ReleaseCursorLock();
    }
    if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
    {
        scenes->AbortLoadingScenes();
        dynamic_array<MorvaScene*> loaded(kMemTempAlloc);
        scenes->CollectLoadedScenes(loaded);
        // All of them, the last loaded one too (UnloadSceneNow keeps that one).
        for (MorvaScene* scene : loaded)
        {
            scene->SetLoadState(kSceneUnloading);
            scenes->UnloadSceneContents(*scene);
            scenes->RemoveScene(scene);
        }
    }
    return true;
}

// [SECTION] Engine clean-up
void CleanupEngine()
{
    if (IsGraphicsDeviceCreated())
        GetGraphicsDevice().Finish();

    CleanupAllObjects();

    CleanupScriptingManager();
    GetMessageHandler().Cleanup();
    if (TypeRegistry* registry = GetTypeRegistryIfExists())
        registry->CallCleanupClassHooks();

    GetGlobalCallbacks().cleanupModules.Invoke();

    // The graphics settings' class clean-up destroyed the render manager; none is made anew.
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->ReleaseShadowResources();
    CleanupRenderBufferManager();
    CleanupEngineGraphics();
    CleanupBatchDelete();
    // No stereo screen manager exists in this build (HasStereoScreenManager).

    // What start-up made beside the steps above: nothing of it may outlive the objects.
    RemovePlayerEngineHooks();
    UnregisterCorePlayerLoopSlots();
    DestroySceneManager();
    DestroyScreenManager();
    // The shell's screen buffers are wrapped by device records (their texture ids): they go
    // while the device can still take those back.
    HostShutdownDisplays();
    DestroyGfxDevice();
}

void CleanupEngineGraphics()
{
    PlayerState& state = GetPlayerState();
    if (!state.graphicsInitialized)
        return;
    ReleaseShaderSystemGraphicsState();
    if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
        resources->DestroyAllResources();
    ReleaseGraphicsCaps();
    state.graphicsInitialized = false;
}

void CleanupAllObjects()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.cleanupAllObjectsBegin.Invoke();

    dynamic_array<InstanceID> ids(kMemTempAlloc);

    // Root game objects (each takes its hierarchy), then any root left by the first pass;
    // objects that are neither saved with a scene nor persistent stay for the passes below.
    CollectInstanceIDs(::TypeOf<GameObject>(), ids);
    for (InstanceID instanceID : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(instanceID));
        if (gameObject == nullptr || gameObject->IsPersistent() || (gameObject->GetHideFlags() & kHideFlagDontSave) != 0)
            continue;
        if (IsRootGameObject(*gameObject))
            DestroyObjectImmediate(gameObject);
    }
    CollectInstanceIDs(::TypeOf<GameObject>(), ids);
    for (InstanceID instanceID : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(instanceID));
        if (gameObject == nullptr || gameObject->IsPersistent())
            continue;
        Transform* transform = gameObject->QueryTransform();
        if (transform != nullptr && transform->GetParent() == nullptr)
            DestroyObjectImmediate(gameObject);
    }

    ShutDownScriptComponents();

    // The text module is not linked: it has no caches to drop. Every temporary buffer goes,
    // taken ones too; each deletion takes the object lock itself.
    if (RenderBufferManager* buffers = GetRenderBufferManagerPtr())
        buffers->Cleanup();
    // Each deletion below takes the object lock itself, after the persistent manager forgot
    // the object: holding it across them would take the manager's lock inside the object
    // lock, against the engine's lock order. The loading thread has stopped by now.

    // Components before the rest: a component's clean-up still reaches its game object (a
    // behaviour takes its image filter off the camera beside it), which must be alive then.
    for (const TypeRecord* type : { ::TypeOf<Morva::Component>(), ::TypeOf<Object>() })
    {
        CollectInstanceIDs(type, ids);
        for (InstanceID instanceID : ids)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object != nullptr && !object->Is<GameManager>() && (object->GetHideFlags() & kHideFlagDontSave) == 0)
                DeleteOutright(instanceID);
        }
    }
    callbacks.cleanupAllObjectsMiddle.Invoke();
    for (const TypeRecord* type : { ::TypeOf<Morva::Component>(), ::TypeOf<Object>() })
    {
        CollectInstanceIDs(type, ids);
        for (InstanceID instanceID : ids)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object != nullptr && !object->Is<GameManager>())
                DeleteOutright(instanceID);
        }
    }

    // The managers in reverse slot order; the player settings (slot 0) go with the rest.
    for (int slot = kGameManagerSlotCount - 1; slot >= 1; --slot)
    {
        GameManager* manager = GetGameManagerIfExists(slot);
        if (manager == nullptr)
            continue;
        // A persistent manager is first forgotten by its file.
        DeleteObjectInternal(manager);
        SetGameManager(slot, nullptr);
    }

    CollectInstanceIDs(::TypeOf<Object>(), ids);
    for (InstanceID instanceID : ids)
        DeleteOutright(instanceID);

    ReleaseAllMaterialGraphicsState();
}

// [SECTION] Engine core
void CoreShutdown()
{
    PlayerState& state = GetPlayerState();
    if (!state.coreInitialized)
        return;
    state.coreInitialized = false;

    ShutdownStartupInitializers();
    DestroyFileSystem();
    FileSystem::SetCurrentDirectory("");
    // The process registrar's clean-ups: the player's quit is the end of the process.
    ExecuteCleanup();
    MemoryManager& memory = GetMemoryManager();
    memory.OnFrameEnd(true);
    memory.DetachThread();
}
