#pragma once
// [SECTION] The loaded VR device.
// Code that a VR device changes (present, pause, first scene, splash) asks GetIVRDevice
// first. The device is the VR module's interface slot (ModuleInterfaces.h): null while no
// VR device is loaded, which is always so in this build (no VR module).

#include "Runtime/Core/Startup/ModuleInterfaces.h"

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
    virtual Matrix4x4f GetEyeViewMatrix(int eye) const = 0;
    virtual Matrix4x4f GetEyeProjectionMatrix(int eye) const = 0;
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
    virtual void GetCombinedCullingMatrices(Matrix4x4f& view, Matrix4x4f& projection) const = 0;
    // The aspect the device shows a camera's normalized viewport with.
    virtual float GetAspect(const Rectf& normalizedViewport) const = 0;
    // Around the render of one eye.
    virtual void BeginEye(Camera& camera, int eye) = 0;
    virtual void EndEye(Camera& camera, int eye) = 0;
    // A camera stack's stereo rendering has ended for the camera, then for the frame.
    virtual void EndCameraStereoRendering(Camera& camera) = 0;
    virtual void EndFrameStereoRendering() = 0;
    // The part of the eye textures a frame renders into (1: all of it).
    virtual float GetRenderViewportScale() const { return 1.0f; }
};
