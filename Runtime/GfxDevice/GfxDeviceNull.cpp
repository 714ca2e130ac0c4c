#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <string.h>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/RenderSurface.h"

GfxDeviceNull::GfxDeviceNull()
    : m_BlendStates(kMemGfxDevice), m_DepthStates(kMemGfxDevice), m_StencilStates(kMemGfxDevice),
      m_RasterStates(kMemGfxDevice)
{
    m_Renderer = kGfxRendererNone;
    m_BackBufferColor = AllocRenderSurface(true);
    m_BackBufferColor->backBuffer = 1;
    m_BackBufferDepth = AllocRenderSurface(false);
    m_BackBufferDepth->backBuffer = 1;
    m_ActiveColors[0] = m_BackBufferColor;
    m_ActiveDepth = m_BackBufferDepth;
    m_ActiveColorCount = 1;
}

GfxDeviceNull::~GfxDeviceNull()
{
    DeleteDefaultChannelBuffers();
    for (DeviceBlendState* state : m_BlendStates)
        MORVA_DELETE(state, kMemGfxDevice);
    for (DeviceDepthState* state : m_DepthStates)
        MORVA_DELETE(state, kMemGfxDevice);
    for (DeviceStencilState* state : m_StencilStates)
        MORVA_DELETE(state, kMemGfxDevice);
    for (DeviceRasterState* state : m_RasterStates)
        MORVA_DELETE(state, kMemGfxDevice);
    // Buffers the caller did not delete go with the device.
    while (GfxBuffer* buffer = m_Buffers.front())
        DeleteBuffer(buffer);
    DeallocRenderSurface(m_BackBufferColor);
    DeallocRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
}

// [SECTION] Device state
bool GfxDeviceNull::IsValidState()
{
    return !m_Lost;
}

bool GfxDeviceNull::HandleInvalidState()
{
    if (!m_Lost)
        return true;
    if (!m_LossRecoverable)
        return false;
    m_Lost = false;
    ++m_RecoveryCount;
    return true;
}

void GfxDeviceNull::InvalidateState()
{
    GfxDevice::InvalidateState();
    ++m_InvalidateStateCount;
}

void GfxDeviceNull::Finish()
{
    ++m_FinishCount;
}

// [SECTION] Frames
void GfxDeviceNull::BeginFrame()
{
    m_InsideFrame = true;
    ++m_BeginFrameCount;
}

void GfxDeviceNull::EndFrame()
{
    m_InsideFrame = false;
    ++m_EndFrameCount;
}

namespace
{
    constinit GfxDeviceNull::PresentHook s_PresentHook = nullptr;
}

void GfxDeviceNull::SetPresentHook(PresentHook hook)
{
    s_PresentHook = hook;
}

GfxDeviceNull::PresentHook GfxDeviceNull::GetPresentHook()
{
    return s_PresentHook;
}

void GfxDeviceNull::PresentFrame(int /*eye*/)
{
    if (m_Lost)
        return;
    ++m_PresentCount;
    CopyFrameStatsToDestination();
    if (s_PresentHook != nullptr)
        s_PresentHook();
}

void GfxDeviceNull::ResetFrameStats()
{
    GfxDevice::ResetFrameStats();
    ++m_ResetFrameStatsCount;
}

void GfxDeviceNull::BeginFrameStats()
{
    GfxDevice::BeginFrameStats();
    ++m_BeginFrameStatsCount;
}

void GfxDeviceNull::SyncPendingJobFences()
{
    GfxDevice::SyncPendingJobFences();
    ++m_SyncPendingJobFencesCount;
}

void GfxDeviceNull::SetDynamicVBOFrame(uint32_t frame)
{
    GfxDevice::SetDynamicVBOFrame(frame);
    ++m_DynamicVBOFrameCount;
    m_LastDynamicVBOFrame = frame;
}

void GfxDeviceNull::AcquireThreadOwnership()
{
    ++m_AcquireThreadOwnershipCount;
}

void GfxDeviceNull::ReleaseThreadOwnership()
{
    ++m_ReleaseThreadOwnershipCount;
}

// [SECTION] Render state
// One object per distinct description, alive as long as the device.
template<class State, class Desc>
State* GfxDeviceNull::FindOrMakeState(dynamic_array<State*>& made, const Desc& desc)
{
    for (State* state : made)
    {
        if (memcmp(&state->sourceState, &desc, sizeof(Desc)) == 0)
            return state;
    }
    State* state = MORVA_NEW(State, kMemGfxDevice)();
    memcpy(&state->sourceState, &desc, sizeof(Desc));
    made.PushBack(state);
    return state;
}

DeviceBlendState* GfxDeviceNull::CreateBlendState(const GfxBlendState& state)
{
    return FindOrMakeState(m_BlendStates, state);
}

DeviceDepthState* GfxDeviceNull::CreateDepthState(const GfxDepthState& state)
{
    return FindOrMakeState(m_DepthStates, state);
}

DeviceStencilState* GfxDeviceNull::CreateStencilState(const GfxStencilState& state)
{
    return FindOrMakeState(m_StencilStates, state);
}

DeviceRasterState* GfxDeviceNull::CreateRasterState(const GfxRasterState& state)
{
    return FindOrMakeState(m_RasterStates, state);
}

void GfxDeviceNull::SetScissorRect(const RectInt& rect)
{
    m_ScissorEnabled = true;
    m_Scissor = rect;
}

// [SECTION] Buffers
GfxBuffer* GfxDeviceNull::CreateBuffer(const GfxBufferDesc& desc, const void*, uint32_t)
{
    GfxBuffer* buffer = new GfxBuffer(desc);
    LinkBuffer(*buffer);
    return buffer;
}

void GfxDeviceNull::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnlinkBuffer(*buffer);
    delete buffer;
}

// [SECTION] Render surfaces and targets
RenderSurfaceBase* GfxDeviceNull::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < m_ActiveColorCount ? m_ActiveColors[index] : nullptr;
}

int GfxDeviceNull::GetRenderSurfaceSize(bool) const
{
    return (int)sizeof(RenderSurfaceBase);
}

void GfxDeviceNull::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    bool bound = surface == m_ActiveDepth;
    for (int i = 0; i < m_ActiveColorCount; ++i)
        bound = bound || m_ActiveColors[i] == surface;
    if (!bound)
        return;
    for (RenderSurfaceBase*& color : m_ActiveColors)
        color = nullptr;
    m_ActiveColors[0] = m_BackBufferColor;
    m_ActiveDepth = m_BackBufferDepth;
    m_ActiveColorCount = 1;
}

void GfxDeviceNull::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    ++m_SetRenderTargetsCount;
    m_ActiveColorCount = setup.colorCount;
    for (int i = 0; i < kGfxMaxRenderTargets; ++i)
        m_ActiveColors[i] = i < setup.colorCount ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
}

// [SECTION] Displays and uploads
int GfxDeviceNull::SetActiveDisplay(int displayIndex)
{
    m_ActiveDisplay = displayIndex;
    return 0;
}

void GfxDeviceNull::AsyncResourceUpload(int timeSliceMs, int bufferSizeMB, bool persistentBuffer)
{
    m_AsyncUploadTimeSlice = timeSliceMs;
    m_AsyncUploadBufferSize = bufferSizeMB;
    m_AsyncUploadPersistentBuffer = persistentBuffer;
    GfxDevice::AsyncResourceUpload(timeSliceMs, bufferSizeMB, persistentBuffer);
}

// [SECTION] Test controls
void GfxDeviceNull::SetDeviceLost(bool lost, bool recoverable)
{
    m_Lost = lost;
    m_LossRecoverable = lost && recoverable;
}
