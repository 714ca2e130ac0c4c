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

    // [SECTION] What cameras, the player and the graphics device ask (IVRDevice)
    bool GetActive() const override { return m_Active; }
    bool ControlsFieldOfView() const override { return HasFieldOfView(); }
    float GetFieldOfView() const override { return m_State.fieldOfView; }
    bool GetStereoSeparation(float& separation) const override;
    int GetEyeTextureWidth() const override;
    int GetEyeTextureHeight() const override;
    Matrix4x4f GetEyeViewMatrix(const Camera& camera, int eye) const override;
    Matrix4x4f GetEyeProjectionMatrix(const Camera& camera, int eye) const override;
    int GetStereoRenderingPath() const override;
    void AddCamera(Camera& camera) override { TrackCamera(camera); }
    void RemoveCamera(Camera& camera) override { UntrackCamera(camera); }
    RenderTexture* GetEyeTexture(int eye) const override;
    bool GetEyeTextureDesc(RenderTextureDesc& out) const override;
    void StartStereoRendering(Camera& camera, bool singlePass) override { BeginStereoCamera(camera, singlePass); }
    void GetCombinedCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection) const override;
    float GetAspect(const Rectf& normalizedViewport) const override;
    void BeginEye(Camera& camera, int eye) override { SetupEye(&camera, eye, 0); }
    void EndEye(Camera& camera, int eye) override;
    void EndCameraStereoRendering(Camera& camera) override { EndStereoCameraStack(&camera); }
    void EndFrameStereoRendering() override {}
    void RequestEyeTextureRecreation() override { m_RecreateEyeTextures = true; }
    void HandleRenderEvent(int code, intptr_t data) override;
    bool GetProviderPresents() const override { return m_Active && m_State.providerPresents != 0; }
    bool GetProviderPresentsThreaded() const override { return m_Active && m_State.providerPresentsThreaded != 0; }
    bool AllowPauseChange(int pauseState) override;
    void OnPauseChanged(bool deep) override;
    void OnPlayerQuit() override;

    // [SECTION] Device operations
    bool Initialize(bool enable);
    void Shutdown();
    int PrepareGraphics(void* arguments);
    bool GetProviderFlagA() const { return m_Descriptor->providerFlagA != 0; }
    bool GetProviderFlagB() const { return m_Descriptor->providerFlagB != 0; }
    bool GetRendersToBackBuffer() const { return m_Descriptor->rendersToBackBuffer != 0; }
    int GetDepthBufferFormat() const;
    bool GetStereoShadowCull() const { return m_Active && m_State.noStereoShadowCull == 0; }
    bool HasFieldOfView() const { return m_Active && m_State.fieldOfViewValid != 0; }
    bool HasEyeSeparation() const { return m_Active && m_State.eyeSeparationValid != 0; }
    float GetEyeSeparation() const;
    bool CanPauseForUserAbsence() const { return m_Active && m_State.isUserAbsent != nullptr; }
    bool GetEyeTexturesAllowed() const { return m_EyeTexturesAllowed; }
    float GetEyeAspect(const Rectf& rect, int eye, int fullViewport) const;
    bool GetDoubleWideViewport(int eye, const Rectf& in, Rectf& out) const;

    void SetRenderScale(float scale);
    float GetRenderScale() const { return m_RenderScale; }
    void SetRenderViewportScale(float scale);
    float GetRenderViewportScale() const { return m_RenderViewportScale; }

    void StartRendering();
    void StopRendering();
    void UpdatePresence();
    void UpdateUserPresence();
    void UpdateSplash();
    // The player-loop entries (the hooks call them on the current device).
    void UpdateTracking();
    void FixedUpdate();
    void FrameBegin();
    void BeforePresent();
    void AfterPresent();

    void BeginStereoCamera(Camera& camera, bool singlePass);
    void SetupEye(Camera* camera, int eye, int fullViewport);
    void EndStereoCameraStack(Camera* camera);
    Rectf GetEyeViewport(const Rectf& rect, int eye, int fullViewport, int layout) const;
    Matrix4x4f ComputeProjection(const Camera& camera, int eye, float nearOffset, float farOffset) const;
    void GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection, float& separation) const;
    void TrackCamera(Camera& camera);
    void UntrackCamera(Camera& camera);

    bool ShouldShowSplash() const;
    void CreateSplash();
    bool ShowSplash(void* texture, const float* position, float scale, void* arguments);
    void HideSplash();
    void SetSplashFactory(SplashFactory factory) { m_SplashFactory = factory; }
    bool IsSplashRunning() const { return m_Splash != nullptr; }

    const char* GetDeviceName() const { return m_Descriptor->deviceName; }
    const char* GetModelName() const { return m_State.modelName; }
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

private:
    void SendEvent(int code, intptr_t data);
    void SendRenderEvent(int code, intptr_t data);
    void SyncRenderThread();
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
