/*
 * Holds the registered lighting-area pointer, the neutral answers of ILighting's own methods, and
 * the reference-counted list of active lights. The neutral answers still fill their outputs, so
 * callers can go on without a special case: no lights, no probe cell, a zeroed reflection record,
 * an empty forward-lights block. ActiveLights owns one reference per non-null light, taken in
 * CopyFrom and given back in Clear. The remaining functions test a light against a box and reset
 * the vertex-light shader inputs.
 */
#include "Runtime/Camera/Lighting.h"

#include <string.h>

#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderLoops/ProbeState.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"

namespace
{
    // Not owned: SetILighting only replaces the pointer, and it stays null until the first call,
    // so users of GetILighting check it.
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

void ILighting::GetReflectionProbeRecord(const dynamic_array<uint8_t>&, const int16_t*, const AABB&, int,
                                         ReflectionProbeBlendData& out) const
{
    memset(&out, 0, sizeof(out));
}

size_t ILighting::AssignForwardLights(dynamic_array<uint8_t>& out, const ActiveLights&, const ForwardLightEntry*, int,
                                      const RenderNode&, bool, const ForwardLightsParams& params, float) const
{
    return AppendEmptyForwardLightsBlock(out, params.probeContext != nullptr ? params.probeContext->ambientProbe : nullptr);
}

size_t AppendEmptyForwardLightsBlock(dynamic_array<uint8_t>& out, const float* ambientProbe)
{
    // The block is handed back as an offset because a later resize may move the buffer; the
    // reference below holds only until then. Appending to 64 bytes returns 64.
    const size_t offset = out.size();
    out.resize(offset + ForwardLightsBlock::GetSize(0), 0);
    ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(out.data() + offset);
    if (ambientProbe != nullptr)
        memcpy(block.sh.sh, ambientProbe, sizeof(block.sh.sh));
    // These three must not stay at the 0 the resize filled in.
    block.mainLightOcclusion = 1.0f;
    block.lastPixelLightFade = 1.0f;
    block.lastVertexLightFade = 1.0f;
    return offset;
}

int ILighting::GatherLights(LightCullingContext& context, ActiveLights&)
{
    context.lightCount = 0;
    return 0;
}

void ILighting::CullLights(LightCullingContext&, ActiveLights&)
{
}

bool ILighting::PointLightAffectsBox(const ActiveLight&, const AABB&) const
{
    // Without a real test the answer errs towards lit, so no affected box is dropped.
    return true;
}

int ILighting::FindLightProbeTetrahedron(const LightProbeData&, const Vector3f&, int, float weights[4]) const
{
    memset(weights, 0, sizeof(float) * 4);
    return -1;
}

// [SECTION] Active lights
int ActiveLight::GetShadowType() const
{
    return light != nullptr ? light->m_Shadows.m_Type : kShadowNone;
}

void ActiveLights::Clear()
{
    // The references go back before the records that hold the pointers are freed.
    for (ActiveLight& record : lights)
        if (record.light != nullptr)
            record.light->Release();
    lights.free_memory();
    for (int32_t& count : groupCounts)
        count = 0;
    hasMainLight = false;
    directionalCastsShadows = false;
    directionalHasShadowmaskBit = false;
    onScreenLocalHasShadowmaskBit = false;
}

void ActiveLights::CopyFrom(const ActiveLights& other)
{
    // Clear would empty the source first if a list were copied onto itself.
    if (&other == this)
        return;
    Clear();
    // This copies bare pointers; the loop after it takes this list's own references, without which
    // the next Clear would release those of the other list.
    lights = other.lights;
    for (ActiveLight& record : lights)
        if (record.light != nullptr)
            record.light->Retain();
    for (int g = 0; g < kActiveLightGroupCount; ++g)
        groupCounts[g] = other.groupCounts[g];
    hasMainLight = other.hasMainLight;
    directionalCastsShadows = other.directionalCastsShadows;
    directionalHasShadowmaskBit = other.directionalHasShadowmaskBit;
    onScreenLocalHasShadowmaskBit = other.onScreenLocalHasShadowmaskBit;
}

int ActiveLights::GetGroupStart(int group) const
{
    // Groups lie one after another in the list, so a start is the sum of the counts before it.
    // Counts 2, 0, 3 put group 2 at index 2; a group past the last gives the total.
    int start = 0;
    for (int g = 0; g < group && g < kActiveLightGroupCount; ++g)
        start += groupCounts[g];
    return start;
}

bool LightAffectsBox(const ActiveLight& light, const AABB& box)
{
    if (light.type == kLightDirectional)
        return true;
    // A box whose centre the light reaches is lit; else the culling sphere must touch it.
    const Vector3f d = box.m_Center - light.GetPosition();
    // Squared lengths avoid a square root: range 10 and offset (6, 0, 7) compare 85 with 100, so
    // the box is lit.
    if (Dot(d, d) < light.GetRange() * light.GetRange())
        return true;
    return SphereIntersectsAABB(light.GetSphereCenter(), light.GetSphereRadius(), box);
}

void ClearVertexLights(ShaderPassContext& context)
{
    // "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE": keywords 0 to 4.
    for (int keyword = 0; keyword < 5; ++keyword)
        context.keywords.Disable(keyword);
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // The keywords are already off by now; only the device's values are skipped.
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    for (int i = 0; i < 8; ++i)
    {
        // The eight position and colour parameters must be consecutive enum values. Black is what
        // switches a slot off; the position stays a non-zero direction along z, with w 0.
        values.GetVector((BuiltinVectorParam)(kShaderVecLightPosition0 + i)) = BuiltinVector{0.0f, 0.0f, 1.0f, 0.0f};
        values.GetVector((BuiltinVectorParam)(kShaderVecLightColor0 + i)) = BuiltinVector{0.0f, 0.0f, 0.0f, 0.0f};
    }
    values.GetVector(kShaderVecVertexLightParams) = BuiltinVector{0.0f, 0.0f, 1.0f, 0.0f};
}
