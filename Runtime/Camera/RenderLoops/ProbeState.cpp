/*
 * Puts the probe values of the object about to be drawn where shaders read them: into the device's
 * built-in values, and into the batcher's property sheet for the draws collected next. The setup
 * functions zero a state and write those zeros to the built-ins alone. After that, the IfChanged
 * functions compare an object's record with the state's current one and, on a difference, flush
 * the batcher, store the record and write it out. Setup has to run first, since it also sets the
 * batcher that the apply functions use.
 */
#include "Runtime/Camera/RenderLoops/ProbeState.h"

#include <string.h>

#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    const int kCubeDimension = 4;

    // Into the device's built-in block, and appended to the sheet when there is one.
    void WriteVector(BuiltinShaderParamValues* builtins, ShaderPropertySheet* sheet, int param, const Vector4f& value)
    {
        // Both targets are optional: builtins is null without a device, and sheet is null while a
        // state is being set up.
        if (builtins != nullptr)
        {
            BuiltinVector& slot = builtins->vectors[param];
            slot.x = value.x;
            slot.y = value.y;
            slot.z = value.z;
            slot.w = value.w;
        }
        if (sheet != nullptr)
            sheet->SetVectorWithFlags(PropertyNameToIndex(GetBuiltinVectorName(param)), value, kShaderPropAppend);
    }

    BuiltinShaderParamValues* Builtins()
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        return device != nullptr ? &device->GetBuiltinParamValues() : nullptr;
    }

    void WriteReflectionProbes(const ReflectionProbeBlendData& record, ShaderPropertySheet* sheet)
    {
        BuiltinShaderParamValues* builtins = Builtins();
        for (int p = 0; p < 2; ++p)
        {
            const ReflectionProbeBlendEntry& probe = record.entries[p];
            const float* c = probe.center;
            const float* e = probe.extents;
            // The four vectors of a probe are addressed as base to base + 3, so the built-in
            // parameters must stay consecutive and in this order: decode values, box maximum, box
            // minimum, position.
            const int base = p == 0 ? kShaderVecSpecCube0HDR : kShaderVecSpecCube1HDR;
            WriteVector(builtins, sheet, base,
                        Vector4f(probe.hdrDecode[0], probe.hdrDecode[1], probe.hdrDecode[2], probe.hdrDecode[3]));
            // A box with centre 1 and extent 3 on an axis gives maximum 4 here and minimum -2 in
            // the next vector.
            WriteVector(builtins, sheet, base + 1, Vector4f(c[0] + e[0], c[1] + e[1], c[2] + e[2], 1.0f));
            // Only the first probe's minimum carries the blend distance.
            WriteVector(builtins, sheet, base + 2,
                        Vector4f(c[0] - e[0], c[1] - e[1], c[2] - e[2], p == 0 ? record.blendWeight : 1.0f));
            WriteVector(builtins, sheet, base + 3,
                        Vector4f(probe.position[0], probe.position[1], probe.position[2], probe.boxProjection));
            const int textureParam = p == 0 ? kShaderTexSpecCube0 : kShaderTexSpecCube1;
            if (builtins != nullptr)
            {
                int32_t* fields = builtins->textures[textureParam].fields;
                fields[0] = probe.textureID;
                fields[1] = kCubeDimension;
                fields[3] = 0;
            }
            if (sheet != nullptr)
                sheet->SetTextureID(PropertyNameToIndex(GetBuiltinTextureName(textureParam)), probe.textureID,
                                    kTexPropDimCube, 0);
        }
    }
}

void SetupReflectionProbeState(ReflectionProbeState& state, RenderNodeBatcher& batcher)
{
    // An all-zero record equals kNoReflectionProbes byte for byte, so objects without probes at
    // the start of a loop compare equal and cause no flush.
    memset(&state.current, 0, sizeof(state.current));
    state.batcher = &batcher;
    WriteReflectionProbes(state.current, nullptr);
}

void ApplyReflectionProbeState(ReflectionProbeState& state, const ReflectionProbeBlendData& record)
{
    // Draws already collected belong to the old probes, so they must go out before the built-ins
    // and the sheet change.
    if (state.batcher->HasPendingDraws())
        state.batcher->Flush(kBatchFlushReflectionProbes);
    state.current = record;
    WriteReflectionProbes(record, &state.batcher->GetProperties());
}

namespace
{
    void WriteLightProbes(ShaderPropertySheet* sheet, const float coefficients[27])
    {
        SphericalHarmonicsL2 sh;
        memcpy(sh.sh, coefficients, sizeof(sh.sh));
        Vector4f vectors[SphericalHarmonicsL2::kShaderConstantCount];
        sh.GetShaderConstants(vectors);
        if (sheet != nullptr)
            sheet->Reserve((size_t)sheet->GetPropertyCount() + SphericalHarmonicsL2::kShaderConstantCount);
        BuiltinShaderParamValues* builtins = Builtins();
        for (int i = 0; i < SphericalHarmonicsL2::kShaderConstantCount; ++i)
            WriteVector(builtins, sheet, kShaderVecSHAr + i, vectors[i]);
    }
}

void SetupLightProbeState(LightProbeState& state, RenderNodeBatcher& batcher)
{
    memset(state.current, 0, sizeof(state.current));
    memset(state.second, 0, sizeof(state.second));
    state.batcher = &batcher;
    WriteLightProbes(nullptr, state.current);
}

// Stores nothing in a LightProbeState, so a later ApplyLightProbeStateIfChanged still compares
// with the coefficients last applied through the state.
void SetLightProbeVectors(RenderNodeBatcher& batcher, const float coefficients[27])
{
    WriteLightProbes(&batcher.GetProperties(), coefficients);
}

void ApplyLightProbeState(LightProbeState& state, const float coefficients[27])
{
    state.batcher->Flush(kBatchFlushLightProbes);
    memcpy(state.current, coefficients, sizeof(state.current));
    SetLightProbeVectors(*state.batcher, coefficients);
}

bool ApplyReflectionProbeStateIfChanged(ReflectionProbeState& state, const ReflectionProbeBlendData& record)
{
    // The record is 124 bytes of four-byte fields without padding, so no stray bytes enter the
    // comparison. It is on bits: 0.0 and -0.0 count as different, which costs only an extra flush.
    if (memcmp(&state.current, &record, sizeof(record)) == 0)
        return false;
    ApplyReflectionProbeState(state, record);
    return true;
}

bool ApplyLightProbeStateIfChanged(LightProbeState& state, const float coefficients[27])
{
    if (memcmp(state.current, coefficients, sizeof(state.current)) == 0)
        return false;
    ApplyLightProbeState(state, coefficients);
    return true;
}
