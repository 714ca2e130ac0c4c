#pragma once
// [SECTION] The loaded VR device.
// Code that a VR device changes (present, pause, first scene, splash) asks GetIVRDevice
// first. The device is the VR module's interface slot (ModuleInterfaces.h): null while no
// VR device is loaded. The VR module's VRDevice (Runtime/VR) implements it.

#include "Runtime/Core/Startup/ModuleInterfaces.h"

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"

class Camera;
class RenderTexture;
struct Rectf;
struct RenderTextureDesc;

// What cameras ask of the device. Tests install a fake through SetIVRDevice.
class IVRDevice
{
public:
    virtual ~IVRDevice() = default;

    virtual bool GetActive() const = 0;
    // The device dictates the field of view (and keeps it in GetFieldOfView).
    virtual bool ControlsFieldOfView() const = 0;
    virtual float GetFieldOfView() const = 0;
    // False: the device has no separation of its own.
    virtual bool GetStereoSeparation(float& separation) const = 0;
    virtual int GetEyeTextureWidth() const = 0;
    virtual int GetEyeTextureHeight() const = 0;
    // Eye 0 left, 1 right, 2 the centre.
    virtual Matrix4x4f GetEyeViewMatrix(const Camera& camera, int eye) const = 0;
    virtual Matrix4x4f GetEyeProjectionMatrix(const Camera& camera, int eye) const = 0;
    // 2 and 5 are the single-pass kinds.
    virtual int GetStereoRenderingPath() const = 0;
    virtual void AddCamera(Camera& camera) = 0;
    virtual void RemoveCamera(Camera& camera) = 0;
    // The texture an eye's image goes into (null: none yet) and the description the eye
    // textures share (false: no eye textures).
    virtual RenderTexture* GetEyeTexture(int eye) const = 0;
    virtual bool GetEyeTextureDesc(RenderTextureDesc& out) const = 0;
    // A camera's stereo render starts, culled once for both eyes or once per eye.
    virtual void StartStereoRendering(Camera& camera, bool combinedCulling) = 0;
    // The view and projection that one culling for both eyes uses.
    virtual void GetCombinedCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection) const = 0;
    // The aspect the device shows a camera's normalized viewport with.
    virtual float GetAspect(const Rectf& normalizedViewport) const = 0;
    // Around the render of one eye.
    virtual void BeginEye(Camera& camera, int eye) = 0;
    virtual void EndEye(Camera& camera, int eye) = 0;
    // A camera stack's stereo rendering has ended for the camera, then for the frame.
    virtual void EndCameraStereoRendering(Camera& camera) = 0;
    virtual void EndFrameStereoRendering() = 0;

    // The eye textures are made again at the next frame's start.
    virtual void RequestEyeTextureRecreation() = 0;
    // Render thread: a VR event the graphics device replays in command order.
    virtual void HandleRenderEvent(int code, intptr_t data) = 0;
    // The provider presents the frame itself (the player's present is skipped), on the
    // render thread for the threaded form.
    virtual bool GetProviderPresents() const = 0;
    virtual bool GetProviderPresentsThreaded() const = 0;
    // Asked before the player's pause state changes (false refuses), told after it entered
    // the deep pause (true) or running (false).
    virtual bool AllowPauseChange(int pauseState) = 0;
    virtual void OnPauseChanged(bool deep) = 0;
    virtual void OnPlayerQuit() = 0;
};
