#pragma once
// [SECTION] The "cardboard" provider: phone-in-a-viewer headsets through the viewer library
// "gvr". At initialization the plug-in class found by name in the platform's class registry
// loads the library and fills its function table; head and eye poses, fields of view, the
// recommended size, the swap chain the eye textures render into, frame submission, viewer
// names and the lens function all come through that table. The provider reaches the engine
// only through the provider records (VRProvider.h). Main-thread events and render-thread
// events run on their own threads; the render thread reads only the published copy of the
// render record, which the main thread republishes at initialization and at main event 2.

#include <stdint.h>

#include "Platform/VR/ViewerLibrary.h"

struct VRDeviceDescriptor;
struct VRDeviceState;
struct VRNodePose;
struct EyeSurfaceDesc;
class Matrix4x4f;

struct CardboardRenderRecord
{
    const viewer::LibraryBlock* library = nullptr;
    void* context = nullptr;
    uint64_t secondHandle = 0;
    uint8_t secondVariant = 0;
    float viewportScale = 1.0f;
    int32_t samples = -1;
    uint8_t use32BitDisplayBuffer = 0;
    uint8_t viewportScaleChanged = 0;
    uint8_t stereoPath = 0;
    viewer::Matrix headPose = {};
    int64_t poseTime = 0;
};

// Render-thread state; the main thread reads its sizes, fields of view and image index at
// main event 2, when the render thread is synchronised.
struct CardboardRenderContext
{
    const CardboardRenderRecord* record = nullptr;
    float eyeFov[2][4] = {};
    int32_t eyeWidth = 0;
    int32_t eyeHeight = 0;
    int32_t imageIndex = -1;
    bool sizeChanged = false;
    bool multiview = false;
    int32_t lastSize[2] = {0, 0};
    int32_t samples = 0;
    void* swapChain = nullptr;
    void* frame = nullptr;
    void* viewportList = nullptr;
    void* viewports[2] = {nullptr, nullptr};
    int32_t imageNames[3] = {0, 0, 0};
    bool paused = false;
    bool graphicsStarted = false;

    void CheckRecommendedSize();
    void EnsureViewports();
    void UpdateViewports();
    void ApplyViewportScale();
    void CreateSwapChain(int width, int height, int samples);
    void AcquireFrame(bool bind);
    void SubmitFrame();
    void ReleaseSwapChain();
    void ReleaseViewports();
    // Everything the library made for this context; the device calls it before the
    // library's context goes, when the render thread is done with it.
    void Release();
    void HandleRenderEvent(int code, intptr_t data);

    const viewer::LibraryBlock& Library() const { return *record->library; }
};

class CardboardDevice
{
public:
    explicit CardboardDevice(VRDeviceState* state);
    ~CardboardDevice();
    CardboardDevice(const CardboardDevice&) = delete;
    CardboardDevice& operator=(const CardboardDevice&) = delete;

    bool Initialize();
    void HandleEvent(int code, intptr_t data);
    bool GetNodePose(int index, VRNodePose* pose) const;
    bool GetProjection(int eye, Matrix4x4f* matrix, float nearPlane, float farPlane) const;
    void RefreshDeviceInfo(VRDeviceState* state) const;
    bool OnEyeSurfaceCreated(int eye, int set, const EyeSurfaceDesc* desc, intptr_t* surfaceId);
    void GetDistortionGrid(int eye, int columns, int rows, float* positions, float* texCoords, uint16_t* indices) const;
    bool TakeDistortionChanged();
    // The point p whose distortion (green channel) is target, within 0.001; at most 100 steps.
    void InverseDistortion(int eye, const float target[2], float out[2]) const;
    viewer::Point Distortion(int eye, float u, float v) const;
    // Where the inverse distortion of target starts.
    static void InverseDistortionStart(const float target[2], float out[2]);

    const viewer::LibraryBlock& GetLibrary() const { return m_Library; }
    const CardboardRenderContext& GetRenderContext() const { return m_Render; }
    CardboardRenderContext& GetRenderContext() { return m_Render; }
    const CardboardRenderRecord& GetRenderRecord() const { return m_RenderRecord; }
    const float* GetEyeFov(int eye) const { return m_EyeFov[eye == 1 ? 1 : 0]; }
    const viewer::Matrix& GetTrackingPose() const { return m_TrackingPose; }

private:
    void PublishRecord();
    viewer::Matrix PredictedPose(int64_t offset) const;
    void DestroyContext();
    void SendEnableStatus(bool enabled) const;

    float m_RenderScaleOffset[2] = {-0.3f, -0.3f};
    VRDeviceState* m_State;
    viewer::LibraryBlock m_Library;
    float m_EyeFov[2][4] = {};
    CardboardRenderRecord* m_RenderRecordCopy = nullptr;
    CardboardRenderContext m_Render;
    CardboardRenderRecord m_RenderRecord;
    viewer::Matrix m_TrackingPose = {};
    bool m_SecondVariant = false;  // the other device of this family; never registered
    bool m_DistortionChanged = false;
};

// The "cardboard" descriptor; the VR module registers it before "None".
VRDeviceDescriptor MakeCardboardDescriptor();
void RegisterCardboardDevice();
// The descriptor's initialize.
bool CardboardInitialize(VRDeviceState* state, bool enable);
// The one device while it lives (main event 15 deletes it).
CardboardDevice* GetCardboardDevice();
