#pragma once
// [SECTION] GfxDeviceNull: the device of the headless player and of tests.
// It draws nothing and is always valid unless a test makes it lose the device. It keeps
// the state the player reads back (inside-frame, sRGB write, inverted projection, active
// display, stereo eye, back-buffer surfaces, asynchronous-upload settings) and counts the
// calls the player loop makes, so tests can see what a frame did. It never queues an
// upload, so it holds no upload fence: every fence counts as passed. Renderer code 4.
// Main thread (rendering is direct).
//
//   GfxDeviceNull device;
//   device.SetDeviceLost(true, false);    // lost for good: IsValidState stays false
//   device.SetDeviceLost(true, true);     // lost until RecoverFromInvalidState

#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceNull : public GfxDevice
{
public:
    GfxDeviceNull();
    ~GfxDeviceNull() override;

    // [SECTION] Device state
    bool IsValidState() override;
    // A recoverable loss recovers (true); an unrecoverable one stays (false).
    bool RecoverFromInvalidState() override;
    void InvalidateState() override;
    void FinishRendering() override;
    int GetRendererCode() const override { return 4; }

    // [SECTION] Frames
    void BeginFrame() override;
    void EndFrame() override;
    // Nothing is presented while the device is lost; otherwise the frame statistics are
    // copied to the destination.
    void PresentFrame(int eye) override;
    bool PresentsInSameFrame() const override { return m_PresentsInSameFrame; }
    void ResetFrameStats() override;
    void SetFrameStatsDestination(unsigned long long* words) override { m_FrameStatsDestination = words; }
    void EndOfRenderingBookkeeping() override;
    void EndDynamicGeometryFrame() override;
    void BeginFrameTiming() override;
    void BeginSurfaceChange() override;
    void EndSurfaceChange() override;

    // [SECTION] Render state
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    void SetInvertProjectionMatrix(bool enable) override { m_InvertProjectionMatrix = enable; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    void SetBackBufferSurfaces(void* colorSurface, void* depthSurface) override;
    void* GetBackBufferColorSurface() const { return m_ColorSurface; }
    void* GetBackBufferDepthSurface() const { return m_DepthSurface; }
    void SetActiveDisplay(int displayIndex) override { m_ActiveDisplay = displayIndex; }
    int GetActiveDisplay() const { return m_ActiveDisplay; }
    void SetStereoEye(int eye) override { m_StereoEye = eye; }
    int GetStereoEye() const { return m_StereoEye; }
    void SetAsyncUploadSettings(int timeSliceMs, int bufferSizeMB, bool persistentBuffer) override;
    int GetAsyncUploadTimeSlice() const { return m_AsyncUploadTimeSlice; }
    int GetAsyncUploadBufferSize() const { return m_AsyncUploadBufferSize; }
    bool GetAsyncUploadPersistentBuffer() const { return m_AsyncUploadPersistentBuffer; }

    // [SECTION] Frame statistics
    // What renderers add to the frame's counters (nothing draws on this device yet); an
    // index outside the seven words is ignored.
    void AddFrameStat(int word, unsigned long long amount);
    const unsigned long long* GetFrameStats() const { return m_FrameStats; }

    // [SECTION] Test controls
    // lost false makes the device valid again at once.
    void SetDeviceLost(bool lost, bool recoverable);
    void SetPresentsInSameFrame(bool presentsInSameFrame) { m_PresentsInSameFrame = presentsInSameFrame; }

    // [SECTION] Call counts
    int GetBeginFrameCount() const { return m_BeginFrameCount; }
    int GetEndFrameCount() const { return m_EndFrameCount; }
    int GetPresentCount() const { return m_PresentCount; }
    int GetResetFrameStatsCount() const { return m_ResetFrameStatsCount; }
    int GetInvalidateStateCount() const { return m_InvalidateStateCount; }
    int GetFinishRenderingCount() const { return m_FinishRenderingCount; }
    // Successful recoveries from a loss.
    int GetRecoveryCount() const { return m_RecoveryCount; }
    int GetEndOfRenderingCount() const { return m_EndOfRenderingCount; }
    int GetEndDynamicGeometryFrameCount() const { return m_EndDynamicGeometryFrameCount; }
    int GetBeginFrameTimingCount() const { return m_BeginFrameTimingCount; }
    int GetBeginSurfaceChangeCount() const { return m_BeginSurfaceChangeCount; }
    int GetEndSurfaceChangeCount() const { return m_EndSurfaceChangeCount; }

private:
    bool m_Lost = false;
    bool m_LossRecoverable = false;
    bool m_PresentsInSameFrame = true;
    bool m_SRGBWrite = false;
    bool m_InvertProjectionMatrix = false;
    void* m_ColorSurface = nullptr;
    void* m_DepthSurface = nullptr;
    int m_ActiveDisplay = 0;
    int m_StereoEye = 0;
    int m_AsyncUploadTimeSlice = 0;
    int m_AsyncUploadBufferSize = 0;
    bool m_AsyncUploadPersistentBuffer = false;
    unsigned long long m_FrameStats[kFrameStatWordCount] = {};
    unsigned long long* m_FrameStatsDestination = nullptr;

    int m_BeginFrameCount = 0;
    int m_EndFrameCount = 0;
    int m_PresentCount = 0;
    int m_ResetFrameStatsCount = 0;
    int m_InvalidateStateCount = 0;
    int m_FinishRenderingCount = 0;
    int m_RecoveryCount = 0;
    int m_EndOfRenderingCount = 0;
    int m_EndDynamicGeometryFrameCount = 0;
    int m_BeginFrameTimingCount = 0;
    int m_BeginSurfaceChangeCount = 0;
    int m_EndSurfaceChangeCount = 0;
};
