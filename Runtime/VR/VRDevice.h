#pragma once
// [SECTION] VRDevice: the engine side of the one active VR display.
// The device manager creates it for a registered provider, installs it as the current
// device (SetIVRDevice) and deletes it again. While it exists cameras render stereo through
// it, the graphics device forwards render-thread VR events to it, and it takes part in each
// frame through five player-loop entries. It keeps the render scale and render viewport
// scale, follows the presence of the headset, pauses the player while the user is absent
// and selects the audio drivers the headset asks for. The eye textures (VREyeTextures.h)
// and the node tracker (VRNodeTracker.h) are its own. Main thread, except the surface calls
// and HandleRenderEvent, which the render thread makes.

#include <stdint.h>

#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/VR/VRProvider.h"

class VRNodeTracker;
class VRSplashScreen;
class VREyeTextureManager;

// The player's pause (SetPlayerPause, above this library); the player installs it.
typedef void (*VRPlayerPauseFunction)(int state);
void SetVRPlayerPauseFunction(VRPlayerPauseFunction function);

class VRDevice : public IVRDevice
{
public:
    typedef VRSplashScreen* (*SplashFactory)();

    explicit VRDevice(const VRDeviceDescriptor* descriptor);
    ~VRDevice() override;

    // [SECTION] The slots (IVRDevice)
    void Shutdown() override;
    bool GetActive() const override { return m_Active; }
    int PrepareGraphics(void* arguments) override;
    bool GetProviderFlagB() const override { return m_Descriptor->providerFlagB != 0; }
    bool GetProviderFlagA() const override { return m_Descriptor->providerFlagA != 0; }
    int GetDepthBufferFormat() const override;
    bool GetRendersToBackBuffer() const override { return m_Descriptor->rendersToBackBuffer != 0; }
    void OnPlayerQuit() override;
    bool OnEyeSurfaceCreated(uintptr_t nativeTexture, RenderSurfaceBase* surface, bool& providerOwned,
                             intptr_t& surfaceId) override;
    bool OnEyeSurfaceReleased(RenderSurfaceBase* surface) override;
    void RequestEyeTextureRecreation() override { m_RecreateEyeTextures = true; }
    void FrameBegin() override;
    void UpdateTracking() override;
    void FixedUpdate() override;
    void DrawOcclusionMesh(const Rectf& viewport) override;
    void BeforePresent() override;
    void AfterPresent() override;
    void OnPauseChanged(bool deep) override;
    void BeginStereoCamera(Camera& camera, bool singlePass) override;
    void SetupEye(Camera* camera, int eye, int fullViewport) override;
    void EndEye(Camera& camera, int eye) override;
    void EndStereoCameraStack(Camera* camera) override;
    bool GetEyeTexturesAllowed() const override { return m_EyeTexturesAllowed; }
    Matrix4x4f GetEyeViewMatrix(const Camera& camera, int eye) const override;
    Matrix4x4f GetEyeProjectionMatrix(const Camera& camera, int eye) const override;
    void GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection,
                            float& separation) const override;
    bool GetProviderPresentsThreaded() const override { return m_Active && m_State.providerPresentsThreaded != 0; }
    bool GetProviderPresents() const override { return m_Active && m_State.providerPresents != 0; }
    bool GetDoubleWideViewport(int eye, const Rectf& in, Rectf& out) const override;
    bool GetStereoShadowCull() const override { return m_Active && m_State.noStereoShadowCull == 0; }
    bool HasFieldOfView() const override { return m_Active && m_State.fieldOfViewValid != 0; }
    float GetFieldOfView() const override { return m_State.fieldOfView; }
    float GetEyeAspect(const Rectf& rect, int eye, int fullViewport) const override;
    bool HasEyeSeparation() const override { return m_Active && m_State.eyeSeparationValid != 0; }
    float GetEyeSeparation() const override;
    float GetRenderViewportScale() const override { return m_RenderViewportScale; }
    int GetEyeTextureWidth() const override;
    int GetEyeTextureHeight() const override;
    bool UsesSinglePassLayout() const override;
    void TrackCamera(Camera& camera) override;
    void UntrackCamera(Camera& camera) override;
    void HandleRenderEvent(int code, intptr_t data) override;
    bool ShouldShowSplash() const override;
    void CreateSplash() override;
    bool CanPauseForUserAbsence() const override { return m_Active && m_State.isUserAbsent != nullptr; }
    bool AllowPauseChange(int pauseState) override;
    bool ShowSplash(void* texture, const float* position, float scale, void* arguments) override;
    void HideSplash() override;
    const char* GetDeviceName() const override { return m_Descriptor->deviceName; }
    const char* GetModelName() const override { return m_State.modelName; }
    bool GetEyeTextureDesc(RenderTextureDesc& out) const override;
    RenderTexture* GetEyeTexture(int eye) const override;
    void RenderMirror() override;
    int GetEyeTextureDimension() const override;
    int GetStereoRenderingPath() const override;

    // [SECTION] Device operations
    bool Initialize(bool enable);

    void SetRenderScale(float scale);
    float GetRenderScale() const { return m_RenderScale; }
    void SetRenderViewportScale(float scale);

    void StartRendering();
    void StopRendering();
    void UpdatePresence();
    void UpdateUserPresence();
    void UpdateSplash();

    Rectf GetEyeViewport(const Rectf& rect, int eye, int fullViewport, int layout) const;
    Matrix4x4f ComputeProjection(const Camera& camera, int eye, float nearOffset, float farOffset) const;

    void SetSplashFactory(SplashFactory factory) { m_SplashFactory = factory; }
    bool IsSplashRunning() const { return m_Splash != nullptr; }

    const VRDeviceDescriptor& GetDescriptor() const { return *m_Descriptor; }
    VRDeviceState& GetState() { return m_State; }
    const VRDeviceState& GetState() const { return m_State; }
    VRNodeTracker* GetNodeTracker() const { return m_NodeTracker; }
    bool GetPresent() const { return m_Present; }
    bool GetPausedByDevice() const { return m_PausedByDevice; }
    int GetCurrentEye() const { return m_CurrentEye; }
    bool IsEyeTextureRecreationPending() const { return m_RecreateEyeTextures; }
    // Re-applies the audio drivers (Initialize, the audio module's reset).
    void ApplyAudioDrivers();
    // Inserts a CPU fence, waits for it, then main event 2.
    void SyncRenderThread();
    VREyeTextureManager* GetEyeTextureManager() const { return m_EyeTextures; }
    void SetEyeTextureManager(VREyeTextureManager* manager) { m_EyeTextures = manager; }

private:
    void SendEvent(int code, intptr_t data);
    void SendRenderEvent(int code, intptr_t data);
    bool AudioIdentifiersChanged() const;
    void UpdateTrackedCameras();

    const VRDeviceDescriptor* m_Descriptor;
    VRDeviceState m_State;
    VRNodeTracker* m_NodeTracker = nullptr;
    VRSplashScreen* m_Splash = nullptr;
    VREyeTextureManager* m_EyeTextures = nullptr;
    int32_t m_SavedOrientation = 0;
    bool m_EnableRequested = false;
    bool m_Present = false;
    bool m_ReloadWhenPresent = false;
    bool m_Active = false;
    bool m_EyeTexturesAllowed = true;
    bool m_RecreateEyeTextures = false;
    float m_RenderScale = 1.0f;
    float m_RenderViewportScale = 1.0f;
    int32_t m_CurrentEye = -1;
    uint32_t m_PendingFence = 0;
    bool m_PausedByDevice = false;
    bool m_PrepareFailed = false;
    bool m_CamerasIdle = true;
    uint8_t m_AudioOutputId[16] = {};
    uint8_t m_AudioInputId[16] = {};
    SplashFactory m_SplashFactory = nullptr;
};

// The current device as a VRDevice (the VR module installs only VRDevices), or null.
VRDevice* GetVRDevice();
