#include "Runtime/Camera/Lighting.h"

#include <string.h>

#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Camera/RenderLoops/ProbeState.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"

namespace
{
    constinit ILighting* s_Lighting = nullptr;
}

ILighting* GetILighting()
{
    return s_Lighting;
}

void SetILighting(ILighting* lighting)
{
    s_Lighting = lighting;
}

// [SECTION] What no lighting area answers
void ILighting::GetAmbientProbe(float coefficients[27]) const
{
    memset(coefficients, 0, sizeof(float) * 27);
}

ColorRGBAf ILighting::GetAmbientSkyColor() const
{
    return ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
}

void ILighting::GetReflectionProbeRecord(const dynamic_array<uint8_t>&, const int16_t*, const AABB&,
                                         ReflectionProbeRecord& out) const
{
    memset(&out, 0, sizeof(out));
}

void ILighting::AssignForwardLights(const VisibleLights&, const ForwardLightEntry*, int, int, bool,
                                    ForwardObjectLights& out, dynamic_array<ForwardObjectLight>&) const
{
    memset(&out, 0, sizeof(out));
}

int ILighting::GatherLights(LightCullingContext&, int& additional)
{
    additional = 0;
    return 0;
}

void ILighting::CullLights(LightCullingContext&, VisibleLights& out)
{
    out.Clear();
}

bool ILighting::PointLightAffectsBox(const VisibleLight&, const AABB&) const
{
    return true;
}

int ILighting::FindLightProbeTetrahedron(const LightProbeData&, const Vector3f&, int, float weights[4]) const
{
    memset(weights, 0, sizeof(float) * 4);
    return -1;
}

// [SECTION] Visible lights
void VisibleLights::Clear()
{
    lights.free_memory();
    for (int32_t& count : groupCounts)
        count = 0;
}

int VisibleLights::GetGroupStart(int group) const
{
    int start = 0;
    for (int g = 0; g < group && g < kVisibleLightGroupCount; ++g)
        start += groupCounts[g];
    return start;
}

bool LightAffectsBox(const VisibleLight& light, const AABB& box)
{
    if (!light.sphericalCulling)
        return AABBIntersectsPlanes(box, &light.cullingPlane, 1);
    const Vector3f d = box.m_Center - light.position;
    if (Dot(d, d) < light.innerRadius * light.innerRadius)
        return true;
    return SphereIntersectsAABB(light.sphereCenter, light.sphereRadius, box);
}

namespace
{
    // Where the vertex lights sit in the built-in block: eight colours, eight positions
    // (kShaderVecLightPosition0 on) and "morva_VertexLightParams".
    const int kVertexLightColor0 = 0;
    const int kVertexLightParams = 32;
}

void ClearVertexLights(ShaderPassContext& context)
{
    // "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE": keywords 0 to 4.
    for (int keyword = 0; keyword < 5; ++keyword)
        context.keywords.Disable(keyword);
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    for (int i = 0; i < 8; ++i)
    {
        values.GetVector((BuiltinVectorParam)(kShaderVecLightPosition0 + i)) = BuiltinVector{0.0f, 0.0f, 1.0f, 0.0f};
        values.GetVector((BuiltinVectorParam)(kVertexLightColor0 + i)) = BuiltinVector{0.0f, 0.0f, 0.0f, 0.0f};
    }
    values.GetVector((BuiltinVectorParam)kVertexLightParams) = BuiltinVector{0.0f, 0.0f, 1.0f, 0.0f};
}
