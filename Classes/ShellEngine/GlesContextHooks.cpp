/*
 * Connects the GLES device to the host's main display context through a table of plain functions,
 * which the install step hands over. Creating the master context or first making it current
 * fetches the host's context into one file-level pointer, which later calls bind again. Presenting
 * gathers the device's frame counters and passes them to the host. The back buffer's blit program
 * is built on first request and lives in the same file-level state.
 */
#include "Classes/ShellEngine/GlesContextHooks.h"

#include <string.h>

#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
    // Borrowed from the host and not deleted here; null means it is fetched at the next bind.
    constinit host::GLContext* s_CurrentContext = nullptr;
    constinit BlitProgramGLES s_BlitProgram;

    host::GLContext* MainDisplayContext()
    {
        return static_cast<host::GLContext*>(HostMainContextGLES());
    }
}

void* GetMasterGraphicsContext()
{
    return HostGetEAGLContext();
}

bool CreateMasterGraphicsContext()
{
    // Read before the display is set up, and it alone decides the result: the steps below run even
    // when it is null.
    void* master = GetMasterGraphicsContext();
    HostInitMainDisplayRendering();
    s_CurrentContext = MainDisplayContext();
    host::MakeGLContextCurrent(s_CurrentContext);
    GetRenderManager().RefreshCameraAspects();
    // A program of an earlier device named objects of its context: forget it, delete nothing.
    s_BlitProgram = BlitProgramGLES();
    return master != nullptr;
}

bool IsGraphicsContextValid()
{
    return true;
}

bool CheckGraphicsContextLost(bool* lost)
{
    if (lost != nullptr)
        *lost = false;
    return true;
}

bool MakeMasterContextCurrent()
{
    if (s_CurrentContext == nullptr)
        s_CurrentContext = MainDisplayContext();
    host::MakeGLContextCurrent(s_CurrentContext);
    return true;
}

void ClearCurrentGraphicsContext()
{
    // The stored pointer stays, so the next MakeMasterContextCurrent binds the same context
    // without asking the host.
    host::MakeGLContextCurrent(nullptr);
}

void FillMorvaFrameStats(MorvaFrameStats& stats)
{
    // Zeroed first, so without a device the host gets all zeros, and slots not filled below stay
    // zero.
    memset(&stats, 0, sizeof(stats));
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    const GfxFrameCounters& c = device->GetFrameStats().GetCounters();
    stats.counters64[7] = c.triangles;
    stats.counters64[8] = c.secondTriangles;
    stats.counters32a[1] = (int32_t)c.batches;
    stats.counter64b = c.vertices;
    stats.counters32b[0] = (int32_t)c.drawCalls;
    stats.counters32b[1] = (int32_t)c.setPassCalls;
    stats.counters32b[2] = (int32_t)c.renderTargetChanges;
    stats.counter64c = c.batchingTicks;
    // List order picks the slot: grabs lands in counters32c[1], dynamicBufferAllocations in
    // counters32c[7].
    const uint32_t rest[8] = {c.resolves,        c.grabs,
                              c.readbacks,       c.dynamicBatches,
                              c.dynamicBatchedMeshes, c.dynamicBatchedPrimitives,
                              c.dynamicBatchedVertices, c.dynamicBufferAllocations};
    for (int i = 0; i < 8; ++i)
        stats.counters32c[i] = (int32_t)rest[i];
}

void PresentFrameGLES()
{
    MorvaFrameStats stats;
    FillMorvaFrameStats(stats);
    HostPresent(&stats);
}

BlitProgramGLES* GetBackBufferBlitProgram()
{
    if (s_BlitProgram.GetProgram() == 0)
    {
        // Decided at build time; while a program exists, a later colour space change does not
        // rebuild it.
        const bool sRGB = IsLinearColorSpace() && GetGraphicsCaps().hasSRGBReadWrite;
        if (!s_BlitProgram.Create(0, sRGB))
            return nullptr;
    }
    return &s_BlitProgram;
}

void ReleaseBackBufferBlitProgram()
{
    s_BlitProgram.Release();
}

void InstallGLESContextHooks()
{
    GLESContextHooks hooks = {};
    hooks.createMasterGraphicsContext = &CreateMasterGraphicsContext;
    hooks.isGraphicsContextValid = &IsGraphicsContextValid;
    hooks.checkGraphicsContextLost = &CheckGraphicsContextLost;
    hooks.makeMasterContextCurrent = &MakeMasterContextCurrent;
    hooks.clearCurrentGraphicsContext = &ClearCurrentGraphicsContext;
    hooks.presentFrame = &PresentFrameGLES;
    hooks.releaseBackBufferBlitProgram = &ReleaseBackBufferBlitProgram;
    GLESSetContextHooks(&hooks);
    // The null device presents through the same function, so its frames reach HostPresent too.
    GfxDeviceNull::SetPresentHook(&PresentFrameGLES);
}

void ForgetGLESContextHooksState()
{
    s_CurrentContext = nullptr;
    s_BlitProgram = BlitProgramGLES();
}
