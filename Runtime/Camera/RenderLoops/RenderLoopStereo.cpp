/*
 * Hands a stereo camera's eye back to the VR device, and shields the eye's device state while a
 * shadow map is drawn. The scope saves on construction and restores on destruction, so it must
 * enclose the shadow drawing completely.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopStereo.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"

void SetupRenderLoopVREye(Camera& camera)
{
    IVRDevice* vr = GetIVRDevice();
    const CameraEyeSettings* settings = camera.GetEyeSettings();
    if (vr == nullptr || settings == nullptr || !vr->GetActive())
        return;
    // SetupEye reads the camera's rectangle: given the eye's again it would halve it twice.
    const CameraEyeSettings eye = *settings;
    camera.SetNormalizedViewportRect(eye.viewport);
    vr->SetupEye(&camera, eye.eye, eye.fullViewport);
}

StereoShadowRenderScope::StereoShadowRenderScope(GfxDevice& device, bool stereo)
    : m_Device(stereo ? &device : nullptr), m_Scale(1.0f, 1.0f), m_Offset(0.0f, 0.0f)
{
    // A null device stands for "no stereo"; the destructor makes the same test, so nothing unsaved
    // is ever restored.
    if (m_Device == nullptr)
        return;
    m_Eye = device.GetStereoEye();
    m_SinglePass = device.GetSinglePassStereo();
    // One vector packs both values: x and y hold the scale, z and w the offset.
    const BuiltinVector& scaleOffset = device.GetBuiltinParamValues().GetVector(kShaderVecStereoScaleOffset);
    m_Scale = Vector2f(scaleOffset.x, scaleOffset.y);
    m_Offset = Vector2f(scaleOffset.z, scaleOffset.w);
    device.SetSinglePassStereo(0);
    SetStereoEye(device, 0);
    // Scale 1 and offset 0 leave positions unchanged, so the map fills its whole target.
    device.SetStereoScaleOffset(Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

StereoShadowRenderScope::~StereoShadowRenderScope()
{
    if (m_Device == nullptr)
        return;
    SetStereoEye(*m_Device, m_Eye);
    m_Device->SetSinglePassStereo(m_SinglePass);
    m_Device->SetStereoScaleOffset(m_Scale, m_Offset);
}
