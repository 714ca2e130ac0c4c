#pragma once
// [SECTION] The loaded VR device.
// Code that a VR device changes (present, pause, first scene, splash) asks GetIVRDevice
// first. The device is the VR module's interface slot (ModuleInterfaces.h): null while no
// VR device is loaded. The VR module's VRDevice (Runtime/VR) implements it; tests install
// fakes through SetIVRDevice.

#include <stdint.h>

#include "Runtime/Core/Startup/ModuleInterfaces.h"

#include "Runtime/Core/Math/Matrix4x4.h"

class Camera;
struct RenderSurfaceBase;
class RenderTexture;
struct Rectf;
struct RenderTextureDesc;

// The operations in slot order. Eyes: 0 left, 1 right, 2 both or the centre. "Active" is
// GetActive: most queries answer false, 0 or null while the device does not render.
class IVRDevice
{
public:
    virtual ~IVRDevice() = default;

    virtual void Shutdown() = 0;
    virtual bool GetActive() const = 0;
    // The provider's answer before graphics are (re)created; 0 is a failure.
    virtual int PrepareGraphics(void* arguments) = 0;
    virtual bool GetProviderFlagB() const = 0;
    virtual bool GetProviderFlagA() const = 0;
    virtual int GetDepthBufferFormat() const = 0;
    virtual bool GetRendersToBackBuffer() const = 0;
    virtual void OnPlayerQuit() = 0;
    // Render thread, from the back end: the colour surface of an eye texture was made or is
    // released; true when the provider supplies (or owns) its storage.
    virtual bool OnEyeSurfaceCreated(uintptr_t nativeTexture, RenderSurfaceBase* surface, bool& providerOwned,
                                     intptr_t& surfaceId) = 0;
    virtual bool OnEyeSurfaceReleased(RenderSurfaceBase* surface) = 0;
    // The eye textures are made again at the next frame's start.
    virtual void RequestEyeTextureRecreation() = 0;
    // The frame entries: after the late update, after input, each fixed step, before and
    // after present.
    virtual void FrameBegin() = 0;
    virtual void UpdateTracking() = 0;
    virtual void FixedUpdate() = 0;
    virtual void DrawOcclusionMesh(const Rectf& viewport) = 0;
    virtual void BeforePresent() = 0;
    virtual void AfterPresent() = 0;
    // After the player entered the deep pause (true) or running (false).
    virtual void OnPauseChanged(bool deep) = 0;
    // A stereo camera's render: it begins, then each eye between SetupEye and EndEye, then
    // its camera stack ends (camera null: a stack without a current camera).
    virtual void BeginStereoCamera(Camera& camera, bool singlePass) = 0;
    virtual void SetupEye(Camera* camera, int eye, int fullViewport) = 0;
    virtual void EndEye(Camera& camera, int eye) = 0;
    virtual void EndStereoCameraStack(Camera* camera) = 0;
    virtual bool GetEyeTexturesAllowed() const = 0;
    virtual Matrix4x4f GetEyeViewMatrix(const Camera& camera, int eye) const = 0;
    virtual Matrix4x4f GetEyeProjectionMatrix(const Camera& camera, int eye) const = 0;
    // The view and projection one culling for both eyes uses, and the separation behind them.
    virtual void GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection,
                                    float& separation) const = 0;
    // The provider presents the frame itself (the player's present is skipped), on the
    // render thread for the threaded form.
    virtual bool GetProviderPresentsThreaded() const = 0;
    virtual bool GetProviderPresents() const = 0;
    virtual bool GetDoubleWideViewport(int eye, const Rectf& in, Rectf& out) const = 0;
    virtual bool GetStereoShadowCull() const = 0;
    // The device dictates the field of view (GetFieldOfView).
    virtual bool HasFieldOfView() const = 0;
    virtual float GetFieldOfView() const = 0;
    // The aspect an eye shows a camera's normalized viewport with.
    virtual float GetEyeAspect(const Rectf& normalizedViewport, int eye, int fullViewport) const = 0;
    // The device has its own eye separation (GetEyeSeparation).
    virtual bool HasEyeSeparation() const = 0;
    virtual float GetEyeSeparation() const = 0;
    virtual float GetRenderViewportScale() const = 0;
    virtual int GetEyeTextureWidth() const = 0;
    virtual int GetEyeTextureHeight() const = 0;
    virtual bool UsesSinglePassLayout() const = 0;
    virtual void TrackCamera(Camera& camera) = 0;
    virtual void UntrackCamera(Camera& camera) = 0;
    // Render thread: a VR event the graphics device replays in command order.
    virtual void HandleRenderEvent(int code, intptr_t data) = 0;
    virtual bool ShouldShowSplash() const = 0;
    virtual void CreateSplash() = 0;
    virtual bool CanPauseForUserAbsence() const = 0;
    // Asked before the player's pause state changes; false refuses the change.
    virtual bool AllowPauseChange(int pauseState) = 0;
    virtual bool ShowSplash(void* texture, const float* position, float scale, void* arguments) = 0;
    virtual void HideSplash() = 0;
    virtual const char* GetDeviceName() const = 0;
    virtual const char* GetModelName() const = 0;
    // Always filled (the defaults sized by GetEyeTextureWidth/Height without eye textures);
    // true when eye textures exist.
    virtual bool GetEyeTextureDesc(RenderTextureDesc& out) const = 0;
    // The current set's texture of the eye (null: none yet).
    virtual RenderTexture* GetEyeTexture(int eye) const = 0;
    virtual void RenderMirror() = 0;
    virtual int GetEyeTextureDimension() const = 0;

    // What camera stacks ask beyond the slots: the eye textures' stereo method (2 and 5
    // the single-pass kinds).
    virtual int GetStereoRenderingPath() const = 0;

    // Active with both eyes drawn in one render (the single-pass layout): what renders then
    // keeps the camera's own projection rather than an eye's.
    bool GetActiveCombined() const { return GetActive() && UsesSinglePassLayout(); }
};
