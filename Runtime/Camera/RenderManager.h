#pragma once
// [SECTION] RenderManager: renders the cameras (first cut).
// The player loop's view of the cameras: off-screen cameras (those drawing into render
// textures), each display's on-screen cameras, the per-frame camera work without drawing
// (batch mode), the renderer bookkeeping before rendering, the renderer scene's per-frame
// and end-of-frame steps, previous-frame matrices, stereo set-up and shadow resources.
// No camera exists yet: every operation has nothing to draw, and each is counted so tests
// can see what a frame asked for. Main thread.

class RenderManager
{
public:
    enum Operation
    {
        kRecordPreviousMatrices = 0,
        kRenderOffscreenCameras,
        kRenderOnscreenCameras,
        kUpdateCamerasWithoutRendering,
        kUpdateRenderersBeforeRendering,
        kRendererSceneFrameUpdate,
        kRendererSceneEndOfFrame,
        kSetupStereoCamera,
        kReleaseShadowResources,
        kResetCamerasRenderingInto,
        kRefreshCameraAspects,
        kOperationCount
    };

    constexpr RenderManager() = default;

    // Whether an enabled camera has camera flag 4 (it needs last frame's matrices).
    bool AnyCameraNeedsPreviousMatrices() const { return false; }
    void RecordPreviousMatrices();
    void RenderOffscreenCameras();
    void RenderOnscreenCameras(int display);
    // Batch mode: every camera's per-frame work, nothing drawn.
    void UpdateCamerasWithoutRendering();
    void UpdateRenderersBeforeRendering();
    // Applies the render nodes' pending transform updates.
    void RendererSceneFrameUpdate();
    void RendererSceneEndOfFrame();
    void SetupStereoCamera();
    void ReleaseShadowResources();
    // Every camera whose target colour or depth surface is one of these renders to the back
    // buffer again (before the shell drops the surfaces).
    void ResetCamerasRenderingInto(void* colorSurface, void* depthSurface);
    // Cameras whose aspect follows their target take the target's again (a new back buffer).
    void RefreshCameraAspects();

    // [SECTION] Call counts (tests)
    int GetCallCount(Operation operation) const;
    // The display of the last RenderOnscreenCameras; -1 before any.
    int GetLastOnscreenDisplay() const { return m_LastOnscreenDisplay; }
    void ResetCallCounts();

private:
    int m_CallCounts[kOperationCount] = {};
    int m_LastOnscreenDisplay = -1;
};

RenderManager& GetRenderManager();
