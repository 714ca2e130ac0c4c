#include "Runtime/Camera/Shadows/ShadowCulling.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RendererCullingJobs.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderingConstants.h"

namespace
{
    Vector4f Transform4(const Matrix4x4f& m, const Vector4f& v)
    {
        return Vector4f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                        m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                        m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                        m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
    }

    Vector3f Column3(const Matrix4x4f& m, int column)
    {
        return Vector3f(m[column * 4], m[column * 4 + 1], m[column * 4 + 2]);
    }

    // The world point of a clip-space point; a vanishing w gives the origin.
    Vector3f ClipToWorld(const Matrix4x4f& clipToWorld, float x, float y, float z)
    {
        const Vector4f p = Transform4(clipToWorld, Vector4f(x, y, z, 1.0f));
        if (fabsf(p.w) <= 1e-7f)
            return Vector3f(0.0f, 0.0f, 0.0f);
        return Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
    }

    // A custom or oblique projection: some side edge of the frustum does not run from the
    // near corner straight away from the camera to far / near times as far.
    bool IsPlainPerspective(const Matrix4x4f& clipToWorld, const Vector3f& position, float projectionNear,
                            float projectionFar)
    {
        if (projectionNear <= 0.0f)
            return false;
        const float stretch = projectionFar / projectionNear;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (const auto& c : corners)
        {
            const Vector3f nearCorner = ClipToWorld(clipToWorld, c[0], c[1], -1.0f);
            const Vector3f farCorner = ClipToWorld(clipToWorld, c[0], c[1], 1.0f);
            const Vector3f pushed = position + (nearCorner - position) * stretch;
            if (SqrMagnitude(farCorner - pushed) > 0.01f * SqrMagnitude(farCorner - nearCorner))
                return false;
        }
        return true;
    }

    Plane ToPlane(const Vector4f& v) { return Plane(Vector3f(v.x, v.y, v.z), v.w); }

    float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}

// [SECTION] Camera state
void PrepareCameraShadowCullState(const Camera& camera, int shadowProjection, float shadowDistance,
                                  CameraShadowCullState& out)
{
    const RectInt pixels = camera.GetPixelRectInt();
    out.viewportWidth = pixels.width;
    out.viewportHeight = pixels.height;
    out.cameraToWorld = camera.GetCameraToWorldMatrix();
    // The camera looks down its view space's -z.
    Vector3f forward = -Column3(out.cameraToWorld, 2);
    const float length = Magnitude(forward);
    out.viewDirection = length > 1e-5f ? forward / length : Vector3f(0.0f, 0.0f, 0.0f);
    out.cameraPosition = camera.GetPosition();
    out.cullingMatrix = camera.GetCullingMatrix();
    out.cullingMask = camera.GetCullingMask();
    out.stereo = false;
    out.orthographic = camera.GetOrthographic();
    out.orthographicSize = camera.GetOrthographicSize();
    out.shadowDistance = shadowDistance;
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.nearClip = camera.GetNear();
    out.farClip = camera.GetFar();
    out.fieldOfView = camera.GetFov();
    out.aspect = camera.GetAspect();
    out.shadowFarRatio = out.projectionFar > 0.0f ? shadowDistance / out.projectionFar : 0.0f;

    if (out.orthographic)
    {
        const float h = out.orthographicSize, w = h * out.aspect;
        out.standardProjection.SetOrtho(-w, w, -h, h, out.projectionNear, out.projectionFar);
    }
    else
        out.standardProjection.SetPerspective(out.fieldOfView, out.aspect, out.projectionNear, out.projectionFar);

    out.worldToClip = camera.GetWorldToClipMatrix();
    out.shadowCullViewProjection = out.worldToClip;
    Matrix4x4f::InvertFull(out.worldToClip, out.clipToWorld);
    if (!out.orthographic &&
        !IsPlainPerspective(out.clipToWorld, out.cameraPosition, out.projectionNear, out.projectionFar))
    {
        out.shadowCullViewProjection = out.standardProjection;
        out.shadowCullViewProjection *= camera.GetWorldToCameraMatrix();
        Matrix4x4f::InvertFull(out.shadowCullViewProjection, out.clipToWorld);
    }

    Vector4f planes[6];
    ExtractProjectionPlanes(out.shadowCullViewProjection, planes);
    const Vector3f& f = out.viewDirection;
    const float pf = Dot(out.cameraPosition, f);
    planes[4] = Vector4f(f.x, f.y, f.z, -pf - out.nearClip);
    planes[5] = Vector4f(-f.x, -f.y, -f.z, pf + shadowDistance);
    for (int i = 0; i < 6; ++i)
        out.shadowFrustum[i] = out.shadowFrustumWorking[i] = ToPlane(planes[i]);

    if (shadowProjection == 1)
    {
        const float h = out.orthographic ? 0.4f : 0.4f * Clamp01(1.0f - out.fieldOfView / 180.0f);
        out.fadeCenter = out.cameraPosition + out.viewDirection * (h * shadowDistance);
        out.fadeRadius = (1.0f - h) * shadowDistance;
        out.fadeSphere = true;
    }
    else
    {
        out.fadeCenter = Vector3f(0.0f, 0.0f, 0.0f);
        out.fadeRadius = 1e15f;
        out.fadeSphere = false;
    }
    out.fadeRadiusSquared = out.fadeRadius * out.fadeRadius;

    memcpy(out.layerCullDistances, camera.GetLayerCullDistances(), sizeof(out.layerCullDistances));
    out.layerCullSpherical = camera.GetLayerCullSpherical();
}

// [SECTION] Queries
bool AreShadowsSupported()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasNativeShadowMaps && caps.hasRenderToCubemap && caps.npotRenderTextureSupport > 0;
}

bool CanLightCastShadows(int lightType)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (!AreShadowsSupported() || quality == nullptr || quality->GetCurrent().shadows == 0)
        return false;
    return lightType != 1 || quality->GetCurrent().shadowDistance > 0.0f;
}

bool AreSoftShadowsEnabled(int shadowsSetting, float shadowDistance)
{
    return !GetGraphicsCaps().gl.isES2Level && shadowsSetting > 1 && shadowDistance > 0.0f;
}

// [SECTION] Fade values
void GetShadowFadeCenterAndType(const CameraShadowCullState& state, Vector4f& centerAndType, float& shadowDistance,
                                float& fadeRadius)
{
    centerAndType = Vector4f(state.fadeCenter.x, state.fadeCenter.y, state.fadeCenter.z, state.fadeSphere ? 1.0f : 0.0f);
    shadowDistance = state.shadowDistance;
    fadeRadius = state.fadeSphere ? state.fadeRadius : state.shadowDistance;
}

Vector4f ComputeShadowFadeParams(float cameraFarClip, float strength, float shadowDistance, float fadeRadius)
{
    if (fadeRadius > 0.0f)
    {
        const float band = 0.2f * shadowDistance;
        return Vector4f(1.0f - strength, cameraFarClip / shadowDistance, 1.0f / band, 1.0f - fadeRadius / band);
    }
    return Vector4f(1.0f - strength, INFINITY, 0.0f, 1.0f);
}

// [SECTION] Culling
void CullShadowCastersForLights(int lightCount, const SceneCullingInput& input, CullResults& /*results*/)
{
    if (lightCount <= 0 || input.renderingPath == kRenderPathVertex || CountNonEmptyRendererLists(input) == 0)
        return;
    // No shadowed-light entries exist yet: the per-light caster jobs come with them.
}
