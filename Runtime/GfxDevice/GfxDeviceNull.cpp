#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <string.h>

GfxDeviceNull::GfxDeviceNull() = default;
GfxDeviceNull::~GfxDeviceNull() = default;

// [SECTION] Device state
bool GfxDeviceNull::IsValidState()
{
    return !m_Lost;
}

bool GfxDeviceNull::RecoverFromInvalidState()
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
    ++m_InvalidateStateCount;
}

void GfxDeviceNull::FinishRendering()
{
    ++m_FinishRenderingCount;
}

// [SECTION] Frames
void GfxDeviceNull::BeginFrame()
{
    GfxDevice::BeginFrame();
    ++m_BeginFrameCount;
}

void GfxDeviceNull::EndFrame()
{
    GfxDevice::EndFrame();
    ++m_EndFrameCount;
}

void GfxDeviceNull::PresentFrame(int /*eye*/)
{
    if (m_Lost)
        return;
    ++m_PresentCount;
    if (m_FrameStatsDestination != nullptr)
        memcpy(m_FrameStatsDestination, m_FrameStats, sizeof(m_FrameStats));
}

void GfxDeviceNull::ResetFrameStats()
{
    memset(m_FrameStats, 0, sizeof(m_FrameStats));
    ++m_ResetFrameStatsCount;
}

void GfxDeviceNull::EndOfRenderingBookkeeping()
{
    ++m_EndOfRenderingCount;
}

void GfxDeviceNull::EndDynamicGeometryFrame()
{
    ++m_EndDynamicGeometryFrameCount;
}

void GfxDeviceNull::BeginFrameTiming()
{
    ++m_BeginFrameTimingCount;
}

void GfxDeviceNull::BeginSurfaceChange()
{
    ++m_BeginSurfaceChangeCount;
}

void GfxDeviceNull::EndSurfaceChange()
{
    ++m_EndSurfaceChangeCount;
}

// [SECTION] Render state
void GfxDeviceNull::SetBackBufferSurfaces(void* colorSurface, void* depthSurface)
{
    m_ColorSurface = colorSurface;
    m_DepthSurface = depthSurface;
}

void GfxDeviceNull::SetAsyncUploadSettings(int timeSliceMs, int bufferSizeMB, bool persistentBuffer)
{
    m_AsyncUploadTimeSlice = timeSliceMs;
    m_AsyncUploadBufferSize = bufferSizeMB;
    m_AsyncUploadPersistentBuffer = persistentBuffer;
}

// [SECTION] Frame statistics
void GfxDeviceNull::AddFrameStat(int word, unsigned long long amount)
{
    if ((unsigned)word >= (unsigned)kFrameStatWordCount)
        return;
    m_FrameStats[word] += amount;
}

// [SECTION] Test controls
void GfxDeviceNull::SetDeviceLost(bool lost, bool recoverable)
{
    m_Lost = lost;
    m_LossRecoverable = lost && recoverable;
}
