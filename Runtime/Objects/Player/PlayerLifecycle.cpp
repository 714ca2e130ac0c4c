// The player's start-up: process entry, launch without graphics, graphics start, the first
// scene and the frame step. Shut-down is PlayerShutdown.cpp, pause and focus PlayerPause.cpp.
#include "Runtime/Objects/Player/PlayerLifecycle.h"

#include <stdio.h>
#include <unistd.h>

#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Objects/BatchDelete.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/StartupInitializers.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/AssetCatalogFileSystemHandler.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PlayerDataArchive.h"
#include "Runtime/GfxDevice/Creation/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Network/NetworkModule.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/GameManagers/GameManagerLoading.h"
#include "Runtime/Objects/Persistence/BuiltinResourceFiles.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Player/PlayerLifecycleInternal.h"
#include "Runtime/Objects/Player/PlayerLoop.h"
#include "Runtime/Objects/Player/Screenshot.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Scripting/ManagedEngineEvents.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Serialization/JsonSerializeModule.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Text/IMGUIModule.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Textures/StartupSplash.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRDeviceManager.h"
#include "Runtime/VR/VRSplashScreen.h"

namespace
{
    constinit PlayerState s_PlayerState;

    void PausePlayerForVR(int state)
    {
        SetPlayerPause(state, true);
    }

    // The VR splash loads the first scene behind it.
    AsyncOperation* LoadFirstSceneBehindVRSplash(bool async)
    {
        return PlayerLoadFirstScene(async);
    }

    // The main thread's scratch stack; the memory manager creates its allocators with it.
    enum : size_t { kMainThreadScratchSize = 1024 * 1024 };

    void RendererSceneEndOfFrame()
    {
        GetRenderManager().RendererSceneEndOfFrame();
    }

    // The render-side steps of the reset after a single or first-scene load; the scene
    // code invokes them with the reset callbacks, then runs the delayed calls.
    void ResetRenderingAfterSceneLoad()
    {
        if (RenderBufferManager* buffers = GetRenderBufferManagerPtr())
            buffers->ReleaseTemporaryBuffers(0);
        if (IsGraphicsDeviceCreated())
            GetGraphicsDevice().InvalidateState();
        CollectScriptingGarbage();
        GetRenderManager().UpdateRenderersBeforeRendering();
        ReapplyCurrentQualityLevel();
    }

    core::string GetEngineVersionText()
    {
        return Format("%s (%s)", kEngineReleaseString, kEngineBuildRevision);
    }
}

PlayerState& GetPlayerState()
{
    return s_PlayerState;
}

void ExitWithLaunchFailure(const char* text)
{
    PrintfConsole("   %s\n", text);
    fflush(nullptr);
    _exit(1);
}

// [SECTION] Process entry
void PlayerRecordStartTime()
{
    // The first call fixes time zero.
    GetTimeSinceStartup();
}

void PlayerParseCommandLine(int32_t argc, const char* const* argv)
{
    SetupArgv(argc, argv);
    ParseGfxThreadingSwitches();
    CoreInitialize();
}

void CoreInitialize()
{
    PlayerState& state = GetPlayerState();
    if (state.coreInitialized)
        return;
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    state.coreInitialized = true;
    // The allocators need the command line (its memory switches), which is read by now.
    GetMemoryManager().AttachThread(kMainThreadScratchSize);
    // The process registrar's launch walk; nothing runs twice when the process entry ran it.
    ExecuteInitializations();
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    RunStartupInitializers();
}

bool IsCoreInitialized()
{
    return GetPlayerState().coreInitialized;
}

// [SECTION] Launch without graphics
void PlayerLaunch(const char* bundlePath)
{
    const core::string bundle(bundlePath != nullptr ? bundlePath : "");
    const core::string dataFolder = AppendPathName(bundle, "Data");
    const core::string managedFolder = AppendPathName(dataFolder, "Managed");

    if (!StartScriptingRuntime(managedFolder.c_str()))
        ExitWithLaunchFailure("QUORAX initialization failed");

    PlayerState& state = GetPlayerState();
    if (state.resHandler == nullptr)
    {
        state.resHandler = MORVA_NEW(AssetCatalogFileSystemHandler, kMemFile)();
        GetFileSystem()->Mount(state.resHandler);
    }

    if (!PlayerInitEngineNoGraphics(dataFolder.c_str(), bundle.c_str()))
        ExitWithLaunchFailure("engine initialization failed");

    ScreenManager& screen = GetScreenManager();
    screen.RegisterDefaultOrientations();
    if (PlayerSettings* settings = GetPlayerSettingsIfExists())
        screen.SetDefaultOrientation(settings->defaultScreenOrientation);
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* bundlePath)
{
    NoteDebuggerAttachRequest();
    FileSystem::SetCurrentDirectory(dataFolder);
    CreatePersistentManager();
    RegisterBuiltinResourceFiles(core::string(bundlePath));

    if (!InitializeEngine())
    {
        PrintfConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    MountPlayerDataArchive(dataFolder);

    if (!IsFileCreated(AppendPathName(core::string(dataFolder), "globalgamemanagers").c_str()))
    {
        PrintfConsole("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder);
        return false;
    }

    const core::string error = LoadGlobalGameManagers("globalgamemanagers");
    if (!error.empty())
    {
        PrintfConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    // The first scene is the build list's first entry: a build without one has nothing
    // to start.
    BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (buildSettings == nullptr || buildSettings->scenes.empty())
    {
        PrintfConsole("PlayerInitEngineNoGraphics: the build settings list no scene\n");
        return false;
    }

    GetEngineCallbacks().engineInitializedNoGraphics.Invoke();
    return true;
}

bool InitializeEngine()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    InitializeBatchDelete();

    // Every class but Object (registered at process start); the internal calls were
    // registered when the managed runtime started.
    RegisterBuiltinClasses();

    TypeRegistry& registry = GetTypeRegistry();
    registry.AssignRuntimeTypeIndices();
    // The derived-class renames need the runtime type indices.
    RegisterBuiltinRenamedFields();
    InitializeScriptingManager();
    CreateAsyncReadManager();

    GetMessageHandler().Initialize(registry, *::TypeOf<Object>());
    InitializeGameManagerTypes();
    InitializeRenderBufferManager();

    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The JSON, text, immediate-mode GUI, audio, VR, 2D physics and web-request modules live
    // above the object model's module list: the player links them.
    RegisterJsonSerializeModule(callbacks);
    RegisterTextRenderingModule(callbacks);
    RegisterIMGUIModule(callbacks);
    RegisterAudioModule(callbacks);
    RegisterVRModule(callbacks);
    RegisterPhysics2DModule(callbacks);
    RegisterNetworkModule(callbacks);
    SetVRPlayerPauseFunction(&PausePlayerForVR);
    SetVRFirstSceneLoader(&LoadFirstSceneBehindVRSplash);
    InitializeModules(callbacks);
    callbacks.initializeModules.Invoke();

    CreateScreenManager();
    CreateSceneManager();
    // After the modules' initialise hooks.
    registry.CallInitializeClassHooks();

    RegisterCorePlayerLoopSlots();
    GetEngineCallbacks().resetAfterSceneLoad.Register(ResetRenderingAfterSceneLoad);
    SetScreenshotRequestFunction(RequestScreenshot);
    return true;
}

// [SECTION] Graphics start
void PlayerStartGraphics(bool forceDirectRendering)
{
    // Asking for a direct device forces the mode; the creation decides the threading.
    if (forceDirectRendering)
        g_ForceGfxMode = kGfxForceDirect;

    GfxDevice* device = InitializeGfxDevice(0);
    if (device == nullptr)
        ExitWithLaunchFailure("gfx device initialization failed");
    device->SetFrameStatsDestination(GetLastFrameStats());

    GetScreenManager().CreateHiddenObject();

    if (!PlayerInitEngineGraphics())
        ExitWithLaunchFailure("gfx initialization failed");

    HostStartMotionSensors();
    ResetTouchInput();
    // Touches are processed from the first frame after the splash (PlayerPreFrame).
    if (StartupSplash::IsEnabled())
        StartupSplash::Begin();
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintfConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }

    // An injected reason (start-up tests) comes before the device's own check.
    if (const char* injected = GetGraphicsCapsError())
    {
        PrintfConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", injected);
        return false;
    }
    const core::string capsError = CheckGraphicsRequirements(GetGraphicsCaps());
    if (!capsError.empty())
    {
        PrintfConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", capsError.c_str());
        return false;
    }

    const core::string error = LoadGlobalGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", ~0u);
    if (!error.empty())
    {
        PrintfConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }

    SetShaderTimeValues(-1.0f);
    GetEngineCallbacks().playerGraphicsInitialized.Invoke();
    return true;
}

bool InitializeEngineGraphics()
{
    PlayerState& state = GetPlayerState();
    if (state.graphicsInitialized)
        return true;

    PrintfConsole("Initialize engine version: %s\n", GetEngineVersionText().c_str());

    InitializeJobSystem();

    InitializeGraphicsCaps();
    // The fixed layouts of dynamic geometry (lines, trails) need the device's formats.
    StaticVertexFormat::InitializeAll();
    GetTypeRegistry().CallPostInitializeClassHooks();
    // Numbers the messages' class bits once every class hook registered its handlers.
    GetMessageHandler().BuildHandlerBits();
    InitializeShaderSystem();
    WarmUpPreloadedShaders();
    if (GetBuiltinResourceManager() != nullptr)
        GetBuiltinResourceManager()->InitializeResources();
    if (HasStereoScreenManager())
        GetRenderManager().SetupStereoCamera();

    GetEngineCallbacks().endOfFrame.Register(RendererSceneEndOfFrame);

    state.graphicsInitialized = true;
    GetEngineCallbacks().engineGraphicsInitialized.Invoke();
    return true;
}

void RemovePlayerEngineHooks()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.resetAfterSceneLoad.Unregister(ResetRenderingAfterSceneLoad);
    callbacks.endOfFrame.Unregister(RendererSceneEndOfFrame);
    SetScreenshotRequestFunction(nullptr);
}

bool IsEngineGraphicsInitialized()
{
    return GetPlayerState().graphicsInitialized;
}

// [SECTION] First scene
void PlayerStartFirstScene()
{
    GetEngineCallbacks().beforeFirstSceneLoad.Invoke();

    PlayerState& state = GetPlayerState();
    IVRDevice* vr = GetIVRDevice();
    if (vr != nullptr && vr->ShouldShowSplash())
    {
        // The VR device's splash loads the first scene behind it.
        vr->CreateSplash();
    }
    else if (!StartupSplash::IsEnabled() || vr != nullptr)
    {
        PlayerLoadFirstScene(false);
    }
    else
    {
        state.firstSceneOperation = PlayerLoadFirstScene(true);
        if (state.firstSceneOperation != nullptr)
            state.firstSceneOperation->SetAllowSceneActivation(false);
    }

    if (IsGraphicsDeviceCreated())
        GetGraphicsDevice().BeginFrameStats();
}

LoadSceneOperation* PlayerLoadFirstScene(bool async)
{
    // The scene to load into: an empty active one, which the first scene's integration
    // replaces; nothing carried over as permanent.
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.CreateAndActivateEmptyScene();
    scenes.GetDontDestroyOnLoadScene().DetachRoots();
    if (TimeManager* time = GetTimeManagerIfExists())
        time->ResetClocks(IsWorldPlaying());

    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr || settings->scenes.empty())
        return nullptr;  // refused at launch; nothing to load

    ResolvedSceneFiles files;
    files.path = settings->scenes[0];
    files.levelFilePath = core::string("level0");
    files.sharedAssetsPath = core::string("sharedassets0.assets");
    files.buildIndex = 0;

    if (async)
        return scenes.BeginLoadScene(files, kSceneLoadFirstScene, false);
    scenes.LoadSceneNow(files, kSceneLoadFirstScene);
    return nullptr;
}

// [SECTION] Frames
void PlayerFrame()
{
    PlayerFrameStep(false);
}

void PlayerFrameStep(bool batchMode)
{
    // Every host step renders a frame; batch mode chooses the cameras' work without drawing
    // over drawing and presenting. (Turning rendering off with batch mode would also stop
    // the cameras' work and the end-of-frame coroutines that batch mode still runs.)
    SetBatchMode(batchMode);
    SetFrameRenderingEnabled(true);

    PlayerLoop();

    PlayerState& state = GetPlayerState();
    if (StartupSplash::IsEnabled() && state.firstSceneOperation != nullptr && StartupSplash::IsFading())
    {
        LoadSceneOperation* operation = state.firstSceneOperation;
        if (operation->IsDone())
        {
            state.firstSceneOperation = nullptr;
            operation->Release();
            StartupSplash::PauseTimer(false);
        }
        else if (!operation->GetAllowSceneActivation())
        {
            operation->SetAllowSceneActivation(true);
            StartupSplash::BeginFadeOut();
            StartupSplash::PauseTimer(true);
        }
    }

    InputManager* input = GetInputManagerIfExists();
    if (input == nullptr)
        return;
    if (input->IsQuitRequested())
    {
        // The shell's handler after the shut-down; it ends the application.
        const PlayerShellFunction quit = state.quitApplication != nullptr ? state.quitApplication : &HostRequestQuit;
        PlayerQuit();
        quit();
    }
    else if (input->IsStopPlayerRequested())
    {
        const PlayerShellFunction stop =
            state.destroyDisplayLink != nullptr ? state.destroyDisplayLink : &HostDestroyDisplayLink;
        PlayerQuit();
        stop();
    }
}

void SetPlayerQuitHandlers(PlayerShellFunction quitApplication, PlayerShellFunction destroyDisplayLink)
{
    PlayerState& state = GetPlayerState();
    state.quitApplication = quitApplication;
    state.destroyDisplayLink = destroyDisplayLink;
}

// [SECTION] Memory warnings and queries
void PlayerLowMemory()
{
    HandleLowMemory();
}

void HandleLowMemory()
{
    GetEngineCallbacks().memoryWarning.Invoke();
    if (IsScriptingRuntimeReady())
        SendManagedLowMemory();
}

bool IsRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr && settings->runInBackground;
}
