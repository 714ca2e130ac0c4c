#pragma once
// [SECTION] What the render loops do for the eye of a stereo camera.
// Camera::StereoRender draws each eye between the VR device's SetupEye and EndEye; passes
// drawn in between (depth textures, shadow maps, command buffers) may leave other eye
// state on the device, so each loop hands the eye to the device again before it draws the
// eye's geometry, and the deferred lights keep the eye's state across a shadow map.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"

class Camera;
class GfxDevice;

// With an active VR device and an eye in progress (Camera::GetEyeSettings): the camera's
// own rectangle back, then the device's SetupEye with the eye's settings, so the device
// narrows the rectangle once, as it did for the eye. Nothing otherwise.
void SetupRenderLoopVREye(Camera& camera);

// The device's stereo state (eye, single-pass mode, "morva_StereoScaleOffset") kept while
// the scope lasts: a shadow map is one view for both eyes, drawn for eye 0 without
// single-pass stereo over its whole target. Without stereo nothing is touched.
class StereoShadowRenderScope
{
public:
    StereoShadowRenderScope(GfxDevice& device, bool stereo);
    ~StereoShadowRenderScope();
    StereoShadowRenderScope(const StereoShadowRenderScope&) = delete;
    StereoShadowRenderScope& operator=(const StereoShadowRenderScope&) = delete;

private:
    GfxDevice* m_Device;
    int m_Eye = 0;
    int m_SinglePass = 0;
    Vector2f m_Scale;
    Vector2f m_Offset;
};
