#pragma once
// [SECTION] GfxDeviceNull: the device of the headless player and of tests.
// It draws nothing: every operation the base leaves open answers as a device without
// pixels (states, buffers and surfaces are made but hold no GPU data, read-backs fail,
// nothing is presented on screen). It is always valid unless a test makes it lose the
// device. It keeps the state the player reads back (sRGB write, culling, viewport and
// scissor, active display, its two back-buffer surface records and the bound render
// targets, asynchronous-upload settings) and counts
// the calls a frame makes, so tests can see what the frame did. It never queues an upload,
// so it holds no upload fence: every fence counts as passed. Renderer kind 4.
// Main thread (rendering is direct).
//
//   GfxDeviceNull device;
//   device.SetDeviceLost(true, false);    // lost for good: IsValidState stays false
//   device.SetDeviceLost(true, true);     // lost until HandleInvalidState

#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceNull : public GfxDevice
{
public:
    GfxDeviceNull();
    ~GfxDeviceNull() override;

    // [SECTION] Device state
    bool IsValidState() override;
    // A recoverable loss recovers (true); an unrecoverable one stays (false).
    bool HandleInvalidState() override;
    void InvalidateState() override;
    void Finish() override;
    void Clear(uint32_t, const ColorRGBAf&, float, uint32_t) override {}
    void ReloadResources() override {}

    // [SECTION] Frames
    void BeginFrame() override;
    void EndFrame() override;
    // Nothing is presented while the device is lost; otherwise the frame statistics are
    // copied to the destination, then the present hook runs.
    void PresentFrame(int eye) override;
    // The shell's present step (its OpenGL ES one), for every null device; null: none.
    typedef void (*PresentHook)();
    static void SetPresentHook(PresentHook hook);
    static PresentHook GetPresentHook();
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void SyncPendingJobFences() override;
    void SetDynamicVBOFrame(uint32_t frame) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    DynamicVBO* CreateDynamicVBO() override { return nullptr; }

    // [SECTION] Render state
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetInvertCulling(bool enable) override { m_InvertCulling = enable; }
    void SetForceCullMode(int mode) override { m_ForceCullMode = mode; }
    void SetWireframe(bool enable) override { m_Wireframe = enable; }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetOddNegativeScale(bool oddNegativeScale) override { m_OddNegativeScale = oddNegativeScale; }
    bool GetOddNegativeScale() const { return m_OddNegativeScale; }
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }
    void SetTextures(int, int, const GfxTextureBinding*) override {}
    void SetTextureParams(TextureID, int, int, int, int, float, bool, int, int) override {}

    // [SECTION] Shaders
    void SetShaderPropertiesCopied(const ShaderPropertySheet&) override {}
    void SetShadersMainThread(const Pictrix::SubProgram* const*, const ShaderPropertySheet*, const void*) override {}
    bool IsShaderActive(int) const override { return false; }
    void DestroySubProgram(Pictrix::SubProgram*) override {}
    void BeforeDrawCall() override {}

    // [SECTION] Buffers: objects without storage; a write cannot be mapped.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
    void* BeginBufferWrite(GfxBuffer*, size_t, size_t) override { return nullptr; }
    void EndBufferWrite(GfxBuffer*, size_t) override {}
    void DeleteBuffer(GfxBuffer* buffer) override;

    // [SECTION] Render surfaces and targets: records without API objects; the back
    // buffer is bound until a setup says otherwise.
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardContents(RenderSurfaceBase*&) override {}
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    int GetRenderSurfaceSize(bool) const override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase*, int) override { return true; }
    bool CreateDepthSurfacePlatform(RenderSurfaceBase*, int) override { return true; }
    // A bound surface that goes away leaves the back buffer bound.
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    // Setups SetRenderTargets handed on.
    int GetSetRenderTargetsCount() const { return m_SetRenderTargetsCount; }

    // [SECTION] Textures and read-back: nothing is kept, nothing can be read.
    void UploadTexture2D(TextureID, const uint8_t*, size_t, int, int, int, int, uint32_t, int) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int, int, int, int, int, int, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, size_t, size_t, int, int, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, size_t, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    bool CaptureScreenshotSupported() const override { return false; }
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageView&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}

    // [SECTION] Displays and uploads
    int GetActiveDisplay() const override { return m_ActiveDisplay; }
    int SetActiveDisplay(int displayIndex) override;
    void AsyncResourceUpload(int timeSliceMs, int bufferSizeMB, bool persistentBuffer) override;
    int GetAsyncUploadTimeSlice() const { return m_AsyncUploadTimeSlice; }
    int GetAsyncUploadBufferSize() const { return m_AsyncUploadBufferSize; }
    bool GetAsyncUploadPersistentBuffer() const { return m_AsyncUploadPersistentBuffer; }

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
    int GetFinishCount() const { return m_FinishCount; }
    // Successful recoveries from a loss.
    int GetRecoveryCount() const { return m_RecoveryCount; }
    int GetSyncPendingJobFencesCount() const { return m_SyncPendingJobFencesCount; }
    int GetDynamicVBOFrameCount() const { return m_DynamicVBOFrameCount; }
    uint32_t GetLastDynamicVBOFrame() const { return m_LastDynamicVBOFrame; }
    int GetBeginFrameStatsCount() const { return m_BeginFrameStatsCount; }
    int GetAcquireThreadOwnershipCount() const { return m_AcquireThreadOwnershipCount; }
    int GetReleaseThreadOwnershipCount() const { return m_ReleaseThreadOwnershipCount; }

private:
    template<class State, class Desc>
    State* FindOrMakeState(dynamic_array<State*>& made, const Desc& desc);

    bool m_Lost = false;
    bool m_LossRecoverable = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_OddNegativeScale = false;
    bool m_ScissorEnabled = false;
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_Scissor = {0, 0, 0, 0};
    int m_ActiveDisplay = 0;
    int m_AsyncUploadTimeSlice = 0;
    int m_AsyncUploadBufferSize = 0;
    bool m_AsyncUploadPersistentBuffer = false;

    RenderSurfaceBase* m_ActiveColors[kGfxMaxRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 0;
    int m_SetRenderTargetsCount = 0;

    dynamic_array<DeviceBlendState*> m_BlendStates;
    dynamic_array<DeviceDepthState*> m_DepthStates;
    dynamic_array<DeviceStencilState*> m_StencilStates;
    dynamic_array<DeviceRasterState*> m_RasterStates;

    int m_BeginFrameCount = 0;
    int m_EndFrameCount = 0;
    int m_PresentCount = 0;
    int m_ResetFrameStatsCount = 0;
    int m_InvalidateStateCount = 0;
    int m_FinishCount = 0;
    int m_RecoveryCount = 0;
    int m_SyncPendingJobFencesCount = 0;
    int m_DynamicVBOFrameCount = 0;
    uint32_t m_LastDynamicVBOFrame = 0;
    int m_BeginFrameStatsCount = 0;
    int m_AcquireThreadOwnershipCount = 0;
    int m_ReleaseThreadOwnershipCount = 0;
};
