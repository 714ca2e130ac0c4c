/*
 * Decides how rendering is threaded and makes the graphics device to match: a bare back end, or a
 * recording client with the back end behind it. InitializeGfxDevice takes the decision, has
 * CreateGfxDevice build the device and, for a primary device, does the engine-wide set-up that
 * DestroyGfxDevice later takes down. The test seam's values stand in for the machine's and the
 * shell's in both the decision and the creation. The frame-end hook stays in the player loop from
 * set-up until destruction.
 */
#include "Runtime/GfxDevice/Creation/GfxDeviceCreation.h"

#include "Platform/Host/HostShell.h"
#include "Platform/ObjC/ObjCRuntime.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    // Read at each decision and creation, so a change acts on the next device made and leaves an
    // existing one alone.
    constinit GfxDeviceCreationSeam s_Seam{};

    // The client's command stream.
    const uint32_t kDefaultCommandStreamSize = 0x800000;

    int32_t RendererKindForAPI(int32_t api)
    {
        switch (api)
        {
            case kRenderingAPIOpenGLES2: return kGfxRendererOpenGLES20;
            case kRenderingAPIOpenGLES3: return kGfxRendererOpenGLES3x;
            case kRenderingAPIMetal: return kGfxRendererMetal;
            default: return kGfxRendererNone;
        }
    }
}

// [SECTION] Decision
bool IsRendererKindThreadable(int32_t rendererKind)
{
    // Codes 1, 2, 12, 13, 14, 16, 20, 21 and 22, as a mask over code - 1.
    const uint32_t kThreadableMask = (1u << 0) | (1u << 1) | (1u << 11) | (1u << 12) | (1u << 13) | (1u << 15) |
                                     (1u << 19) | (1u << 20) | (1u << 21);
    // Kinds outside 1 to 22 must leave here: kind 0 would shift by -1, which is undefined.
    if (rendererKind < 1 || rendererKind > 22)
        return false;
    // Kind 16 tests bit 15, which is set, so it may sit behind the client; kind 8 tests bit 7,
    // which is clear.
    return (kThreadableMask >> (rendererKind - 1)) & 1u;
}

GfxDeviceCreationDecision DecideGfxDeviceCreation()
{
    const int processors = s_Seam.processorCount > 0 ? s_Seam.processorCount : GetProcessorCount();
    const bool interactive = s_Seam.interactive >= 0 ? s_Seam.interactive != 0 : IsInteractiveSession();
    const int32_t api = s_Seam.renderingAPI >= 0 ? s_Seam.renderingAPI : GetSelectedRenderingAPI();

    GfxDeviceCreationDecision decision = {};
    // Forced threading wins even on one processor or in a non-interactive run; otherwise it takes
    // a second processor, an interactive session and no single-threaded switch. Direct mode does
    // not clear this value, its own bit just outweighs it.
    decision.threaded =
        g_ForceGfxMode == kGfxForceThreaded || (processors > 1 && interactive && g_ForceGfxMode != kGfxForceSingleThreaded);
    decision.creationFlags = decision.threaded ? kGfxCreateThreaded : 0u;
    if (g_ForceGfxMode == kGfxForceDirect)
        decision.creationFlags |= kGfxCreateDirect;
    decision.rendererKind = RendererKindForAPI(api);
    // The threaded bit stays: it only matters behind a client.
    if (!IsRendererKindThreadable(decision.rendererKind))
        decision.creationFlags |= kGfxCreateDirect;
    decision.usesClient = (decision.creationFlags & kGfxCreateDirect) == 0;
    // The threaded flag is bit 0, so a client gets mode 2 - 1 = 1 with a render thread and 2 - 0 =
    // 2 without.
    decision.threadingMode = decision.usesClient ? 2 - (int32_t)(decision.creationFlags & kGfxCreateThreaded)
                                                 : (int32_t)kGfxThreadingModeDirect;
    decision.commandStreamSize = s_Seam.commandStreamSize != 0 ? s_Seam.commandStreamSize : kDefaultCommandStreamSize;
    return decision;
}

// [SECTION] Creation
GfxDevice* InitializeGfxDevice(uint32_t flags)
{
    const bool secondary = (flags & kGfxCreateSecondary) != 0;
    if (!secondary && IsGraphicsDeviceCreated())
    {
        ErrorString("InitializeGfxDevice: a graphics device exists already");
        return &GetGraphicsDevice();
    }

    if (PlayerSettings* settings = GetPlayerSettingsIfExists())
        settings->ApplyForceGfxJobsSwitch();
    if (!secondary)
        GetEngineCallbacks().beforeGraphicsDeviceCreated.Invoke();

    const GfxDeviceCreationDecision decision = DecideGfxDeviceCreation();
    // The caller's flags join only here, so a caller's kGfxCreateDirect gives a bare device even
    // where the decision reports a client.
    GfxDevice* device = CreateGfxDevice(decision.rendererKind, decision.creationFlags | flags);
    if (device == nullptr)
        return nullptr;

    if (!secondary)
    {
        SetGfxDevice(device);
        GetGraphicsCaps().FinishSetup();
        TextureIdMap::Initialize();
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        RegisterGfxJobsPlayerLoopCallbacks();
    }
    else
    {
        GetGraphicsCaps().FinishSetup();
    }

    HostNotifyGfxInited();
    return device;
}

GfxDevice* CreateGfxDevice(int32_t rendererKind, uint32_t creationFlags)
{
    if (s_Seam.refuseCreation)
        return nullptr;
    // The direct bit wins over the other bits, kGfxCreateNoRealDevice included, and this path
    // leaves the threading mode as it was.
    if ((creationFlags & kGfxCreateDirect) != 0)
        return CreateRealGfxDevice(rendererKind);

    const bool threaded = (creationFlags & kGfxCreateThreaded) != 0;
    PrintfConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeClientWorker);
    const uint32_t streamSize = s_Seam.commandStreamSize != 0 ? s_Seam.commandStreamSize : kDefaultCommandStreamSize;
    GfxDeviceClient* client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, threaded, creationFlags, streamSize);
    if ((creationFlags & kGfxCreateNoRealDevice) != 0)
        return client;

    // Flags 0x01 start the thread; 0x11 fails the comparison, and so does a client without the
    // threaded bit.
    const bool startThread = (creationFlags & (kGfxCreateThreaded | kGfxCreateNeverStartThread)) == kGfxCreateThreaded;
    GfxDevice* real = CreateAndStartRealDevice(*client, rendererKind, startThread);
    if (real == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        MORVA_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    client->AcquireThreadOwnership();
    // The cast holds only for a device that reports itself threadable. The call goes straight to
    // the real device, past the command stream, hence the thread ownership taken around it.
    if (real->IsThreadable())
        static_cast<GfxThreadableDevice*>(real)->ReservedThreadableHook(false);
    client->ReleaseThreadOwnership();
    return client;
}

GfxDevice* CreateAndStartRealDevice(GfxDeviceClient& client, int32_t rendererKind, bool startThread)
{
    GfxDevice* real = CreateRealGfxDevice(rendererKind);
    if (real == nullptr)
        return nullptr;
    // The order matters: the worker gets its device, then its hook, and only then does its thread
    // start, so the first command already runs with both.
    client.AttachRealDevice(real, true);
    // Metal's Objective-C calls can leave autoreleased objects behind, which need a pool around
    // each piece of work on the worker's thread to be freed.
    if (real->GetRendererCode() == kGfxRendererMetal && client.GetWorker() != nullptr)
        client.GetWorker()->SetCommandWrapperHook(&objc::RunInAutoreleasePool);
    // A secondary device must not replace the registration of the primary one.
    if ((client.GetCreationFlags() & kGfxCreateSecondary) == 0)
        SetRealGfxDevice(real);
    if (startThread)
        client.StartWorkerThread();
    return real;
}

GfxDevice* CreateRealGfxDevice(int32_t rendererKind)
{
    if (s_Seam.createRealDevice != nullptr)
        return s_Seam.createRealDevice(rendererKind);
    switch (rendererKind)
    {
        case kGfxRendererOpenGLES20:
        case kGfxRendererOpenGLES3x:
        case kGfxRendererOpenGLCore:
            return CreateGfxDeviceGLES(rendererKind);
        case kGfxRendererMetal:
            return CreateGfxDeviceMetal();
        default:
            return nullptr;
    }
}

void DestroyGfxDevice()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    // The hook goes first, so the player loop cannot reach a device that is being destroyed.
    UnregisterGfxJobsPlayerLoopCallbacks();
    MORVA_DELETE(device, kMemGfxDevice);
    // Cleared only after the deletion, so code that runs during it still finds the device as the
    // current one.
    SetGfxDevice(nullptr);
    // What outlives no device: the recording clients' declarations and the texture ids.
    ShutdownSharedVertexDeclarationCache();
    TextureIdMap::Uninitialize();
}

// [SECTION] Frame end
void GfxDeviceFrameEndHook()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr || device->ShouldProcessFrameEnd())
        return;  // the frame's render step did both itself
    // Waiting comes before the frame number moves on, so no job of the old frame is pending when
    // the buffer changes frame.
    device->SyncPendingJobFences();
    device->SetDynamicVBOFrame(DynamicVBO::AdvanceMainThreadFrame());
}

void RegisterGfxJobsPlayerLoopCallbacks()
{
    GetPlayerLoopSlots().slots[kGfxDeviceFrameEndPlayerLoopSlot] = &GfxDeviceFrameEndHook;
}

void UnregisterGfxJobsPlayerLoopCallbacks()
{
    // Clears the slot only while it holds this hook: another function put there stays, and a
    // second call does nothing.
    PlayerLoopFunction& slot = GetPlayerLoopSlots().slots[kGfxDeviceFrameEndPlayerLoopSlot];
    if (slot == &GfxDeviceFrameEndHook)
        slot = nullptr;
}

// [SECTION] Test seam
void SetGfxDeviceCreationSeam(const GfxDeviceCreationSeam& seam)
{
    s_Seam = seam;
}

void ResetGfxDeviceCreationSeam()
{
    s_Seam = GfxDeviceCreationSeam{};
}

// Changes one field and keeps the rest of the seam, unlike SetGfxDeviceCreationSeam, which
// replaces it whole.
void SetGfxDeviceCreationRefused(bool refused)
{
    s_Seam.refuseCreation = refused;
}
