/*
 * Turns solved lighting into output and evaluates the lights that feed the solve. The solve hands
 * its floats to StoreSolve of a solution space or probe set, which keeps a copy and flags it when
 * it differs from the last one; WriteOutput later encodes that copy into the GPU textures or
 * copies it to the probe output. Store and write share these buffers without a lock, so the caller
 * has to keep them from running at the same time. Lights become StoredLight records that carry
 * their own falloff values, and LightAtPoint evaluates one record at one point.
 */
#include <math.h>
#include <string.h>

#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Core/Math/ColorUtility.h"

namespace gikit
{
    // [SECTION] Solution spaces
    namespace
    {
        constexpr float kRGBMRange = 5.0f;

        // Count 0 and a failed allocation both give null, so users of these buffers test the
        // pointer first.
        float* AllocateFloats(size_t count, const char* description)
        {
            float* values = static_cast<float*>(AllocateAligned(count * sizeof(float), 16, description));
            if (values)
                memset(values, 0, count * sizeof(float));
            return values;
        }

        uint8_t ToByte(float v)
        {
            v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            // Adding 0.5 before the cut rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
            return uint8_t(v * 255.0f + 0.5f);
        }

        // Decoded colour is rgb x alpha x 5. For a largest channel of 0.3, alpha is 0.06 or 15.3
        // steps, rounded up to 16 / 255; the channel is stored as 0.3 / (5 x 0.0627) = 0.956, byte
        // 244, and decodes to about 0.300. Above 5, alpha stops at 1 and the channels clip one by
        // one: (10, 5, 0) is stored as (255, 255, 0).
        void EncodeRGBM(const float* rgb, uint8_t* out)
        {
            float m = rgb[0];
            m = rgb[1] > m ? rgb[1] : m;
            m = rgb[2] > m ? rgb[2] : m;
            float alpha = m / kRGBMRange;
            alpha = alpha > 1.0f ? 1.0f : alpha;
            // Rounding up keeps the quotients below from passing 1; with 15 steps the 0.3 above
            // would give 1.02 and clip.
            alpha = ceilf(alpha * 255.0f) / 255.0f;
            // A colour with no positive channel ends here, before the division by alpha.
            if (alpha <= 0.0f)
            {
                out[0] = out[1] = out[2] = out[3] = 0;
                return;
            }
            for (int c = 0; c < 3; ++c)
                out[c] = ToByte(rgb[c] / (kRGBMRange * alpha));
            out[3] = ToByte(alpha);
        }
    }

    // Takes over both textures, either of which may be null; the destructor releases them.
    SolutionSpace::SolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality, int32_t outputFormat)
        : m_Core(core), m_Textures{irradiance, directionality}, m_OutputFormat(outputFormat)
    {
        GetTextureSize(core, 0, m_Width, m_Height);
        const size_t count = size_t(m_Width) * size_t(m_Height) * 4;
        m_Irradiance = AllocateFloats(count, "SolutionSpace irradiance");
        m_Direction = AllocateFloats(count, "SolutionSpace direction");
    }

    SolutionSpace::~SolutionSpace()
    {
        for (IGpuTexture* texture : m_Textures)
            if (texture)
                texture->Release();
        FreeAligned(m_Irradiance);
        FreeAligned(m_Direction);
    }

    // Both arrays must hold width x height x 4 floats. Until the first write every result counts
    // as changed; otherwise an all-zero solve would match the zeroed buffers and never reach the
    // textures.
    void SolutionSpace::StoreSolve(const float* irradiance, const float* direction)
    {
        if (!m_Irradiance || !m_Direction)
            return;
        const size_t bytes = size_t(m_Width) * size_t(m_Height) * 4 * sizeof(float);
        // Unchanged values are not new output (nothing to write or upload).
        const bool changed = !m_Written || memcmp(m_Irradiance, irradiance, bytes) != 0 || memcmp(m_Direction, direction, bytes) != 0;
        if (!changed)
            return;
        memcpy(m_Irradiance, irradiance, bytes);
        memcpy(m_Direction, direction, bytes);
        m_HasNewOutput = true;
    }

    const float* SolutionSpace::GetSolvedIrradiance(int32_t i) const
    {
        return m_Irradiance && i >= 0 && i < m_Width * m_Height ? m_Irradiance + size_t(i) * 4 : nullptr;
    }

    // Texture 0 takes irradiance, texture 1 direction. One without an updater or a target is
    // skipped, yet the output still counts as written; m_HasOutput records which textures were
    // filled.
    bool SolutionSpace::WriteOutput()
    {
        if (!m_HasNewOutput)
            return false;
        m_HasNewOutput = false;
        for (int t = 0; t < 2; ++t)
        {
            IGpuTextureUpdater* updater = m_Textures[t] ? m_Textures[t]->GetTextureUpdater() : nullptr;
            uint8_t* target = updater ? static_cast<uint8_t*>(updater->GetTarget()) : nullptr;
            if (!target)
                continue;
            const float* values = t == 0 ? m_Irradiance : m_Direction;
            const int32_t pitch = updater->GetRowPitch();
            updater->BeginUpdate();
            for (int32_t y = 0; y < m_Height; ++y)
            {
                // Target rows step by the updater's pitch, while the source rows are packed.
                uint8_t* row = target + size_t(y) * size_t(pitch);
                for (int32_t x = 0; x < m_Width; ++x)
                {
                    const float* v = values + (size_t(y) * size_t(m_Width) + size_t(x)) * 4;
                    uint8_t* texel = row + size_t(x) * 4;
                    // Any format other than RGB9E5 is written as RGBM.
                    if (t == 0 && updater->IsOutputFormat(kOutputFormatRGB9E5))
                    {
                        const uint32_t packed = FloatToRGB9e5(ColorRGBAf(v[0], v[1], v[2], 1.0f));
                        memcpy(texel, &packed, 4);
                    }
                    else if (t == 0)
                        EncodeRGBM(v, texel);
                    else
                    {
                        // Maps -1..1 to a byte: -1 gives 0, 0 gives 128, 1 gives 255. The fourth
                        // value is 0 or 1 from the solve and needs no shift.
                        for (int c = 0; c < 3; ++c)
                            texel[c] = ToByte(v[c] * 0.5f + 0.5f);
                        texel[3] = ToByte(v[3]);
                    }
                }
            }
            updater->EndUpdate();
            m_HasOutput[t] = true;
        }
        m_Written = true;
        return true;
    }

    bool IsOutputReady(const SolutionSpace* space) { return space && space->HasBeenWritten(); }

    // The solve treats a whole system as having these two colours, each taken from the first
    // cluster of its buffer.
    SystemAlbedoData MakeSystemAlbedoData(const AlbedoBuffer* albedo, const EmissiveBuffer* emissive)
    {
        SystemAlbedoData data;
        data.m_AlbedoBuffer = albedo;
        data.m_EmissiveBuffer = emissive;
        GetBufferValue(albedo, data.m_Albedo);
        GetBufferValue(emissive, data.m_Emission);
        return data;
    }

    void BaseSystem::UpdateGpuTextures()
    {
        if (SolutionSpace* space = GetSolutionSpace(GetCurrentSolutionSpaceIndex()))
            space->WriteOutput();
    }

    // [SECTION] Probe sets
    BaseProbeSet::BaseProbeSet(const RadProbeSetCore* core, const ProbePosition* positions, int32_t positionCount, float* output)
        : m_Core(core), m_Positions(positions), m_PositionCount(positions ? positionCount : 0), m_Output(output)
    {
        // 27 floats per probe: nine coefficients for each of three colour channels.
        m_Solved = AllocateFloats(size_t(GetProbeCount()) * 27, "ProbeSet values");
    }

    BaseProbeSet::~BaseProbeSet() { FreeAligned(m_Solved); }

    // A probe without a position is solved at the origin.
    ProbePosition BaseProbeSet::GetPosition(int32_t i) const
    {
        if (i >= 0 && i < m_PositionCount)
            return m_Positions[i];
        return ProbePosition{{0, 0, 0, 1}};
    }

    void BaseProbeSet::StoreSolve(const float* values)
    {
        // kProbeOutputBytes must not exceed the 27 floats per probe that the constructor
        // allocates.
        const size_t bytes = size_t(GetProbeCount()) * kProbeOutputBytes;
        // A version of 0 means nothing was written yet, so the first result passes even if it
        // equals the zeroed buffer.
        if (!m_Solved || (m_OutputVersion > 0 && memcmp(m_Solved, values, bytes) == 0))
            return;
        memcpy(m_Solved, values, bytes);
        m_HasNewOutput = true;
    }

    bool BaseProbeSet::WriteOutput()
    {
        if (!m_HasNewOutput || !m_Output)
            return false;
        memcpy(m_Output, m_Solved, size_t(GetProbeCount()) * kProbeOutputBytes);
        m_HasNewOutput = false;
        // Rises by one per write, so a reader can detect new values by comparing versions.
        ++m_OutputVersion;
        return true;
    }

    // [SECTION] Lights
    const float kFalloffSampleDistances[kFalloffSampleCount] = {
        0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f, 0.2857143f, 0.25f,
        0.21821789f, 0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.071428575f};

    LightFalloffTable::LightFalloffTable()
    {
        // Defaults: linear falloff; the last value is the falloff at distance 0.
        for (int i = 0; i < kFalloffSampleCount; ++i)
            m_Values[i] = 1.0f - kFalloffSampleDistances[i];
        m_Values[kFalloffSampleCount] = 1.0f;
    }

    // t is distance divided by range. With the default table t = 0.75 lies between 1 (value 0) and
    // 0.6814 (value 0.3186), and the blend gives 0.25, the linear falloff.
    float SampleFalloff(const float table[kFalloffSampleCount + 1], float t)
    {
        if (t >= 1.0f)
            return 0.0f;
        if (t <= 0.0f)
            return table[kFalloffSampleCount];
        // Samples run from the farthest distance to the nearest; 1 maps to 0, 0 to the last.
        float farD = 1.0f, farV = 0.0f;
        for (int i = 0; i <= kFalloffSampleCount; ++i)
        {
            const float nearD = i < kFalloffSampleCount ? kFalloffSampleDistances[i] : 0.0f;
            const float nearV = table[i];
            if (t >= nearD)
                return nearV + (farV - nearV) * (t - nearD) / (farD - nearD);
            farD = nearD;
            farV = nearV;
        }
        // Only a NaN gets here, since the last pass compares with distance 0.
        return table[kFalloffSampleCount];
    }

    namespace
    {
        void CopyFalloff(const LightFalloffTable* table, float out[kFalloffSampleCount + 1])
        {
            // The values are copied, so a stored light does not depend on the caller's table
            // afterwards.
            const LightFalloffTable defaults;
            memcpy(out, (table ? table : &defaults)->m_Values, sizeof(float) * (kFalloffSampleCount + 1));
        }
        void Normalise(float v[3])
        {
            const float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (length > 0.0f)
                for (int c = 0; c < 3; ++c)
                    v[c] /= length;
        }
    }

    // The angles are full cone angles in radians, so half of each is measured from the axis. A
    // cone of 90 degrees gives cosOuter 0.707, an inner angle of 60 degrees gives cosInner 0.866.
    StoredLight ToStoredLight(const Spotlight& light)
    {
        StoredLight s;
        s.type = kLightSpot;
        memcpy(s.position, light.m_Position, sizeof(s.position));
        memcpy(s.direction, light.m_Direction, sizeof(s.direction));
        Normalise(s.direction);
        memcpy(s.colour, light.m_Colour, sizeof(s.colour));
        s.range = light.m_Range;
        s.cosOuter = cosf(light.m_ConeAngle * 0.5f);
        s.cosInner = cosf(light.m_InnerAngle * 0.5f);
        CopyFalloff(light.m_FalloffTable, s.falloff);
        return s;
    }

    // Direction and cone cosines keep their defaults; LightAtPoint reads the direction of a point
    // light only for a point exactly at its position.
    StoredLight ToStoredLight(const PointLight& light)
    {
        StoredLight s;
        s.type = kLightPoint;
        memcpy(s.position, light.m_Position, sizeof(s.position));
        memcpy(s.colour, light.m_Colour, sizeof(s.colour));
        s.range = light.m_Range;
        CopyFalloff(light.m_FalloffTable, s.falloff);
        return s;
    }

    StoredLight ToStoredLight(const DirectionalLight& light)
    {
        StoredLight s;
        s.type = kLightDirectional;
        memcpy(s.direction, light.m_Direction, sizeof(s.direction));
        Normalise(s.direction);
        memcpy(s.colour, light.m_Colour, sizeof(s.colour));
        CopyFalloff(nullptr, s.falloff);
        return s;
    }

    // colour and toLight are meaningful only when this returns true.
    bool LightAtPoint(const StoredLight& light, const float point[3], float colour[3], float toLight[3])
    {
        float scale = 1.0f;
        if (light.type == kLightDirectional)
        {
            for (int c = 0; c < 3; ++c)
                toLight[c] = -light.direction[c];
        }
        else
        {
            float d[3] = {light.position[0] - point[0], light.position[1] - point[1], light.position[2] - point[2]};
            const float distance = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // The range test comes first and guards the division below; past it, t stays under 1.
            if (light.range <= 0.0f || distance >= light.range)
                return false;
            scale = SampleFalloff(light.falloff, distance / light.range);
            // At the light's own position there is no direction to divide out. The reversed light
            // direction stands in, which puts the point on a spotlight's axis.
            if (distance > 0.0f)
                for (int c = 0; c < 3; ++c)
                    toLight[c] = d[c] / distance;
            else
                for (int c = 0; c < 3; ++c)
                    toLight[c] = -light.direction[c];
            if (light.type == kLightSpot)
            {
                // The cone: full inside the inner angle, fading out to the outer one.
                const float cosAngle = -(toLight[0] * light.direction[0] + toLight[1] * light.direction[1] + toLight[2] * light.direction[2]);
                if (cosAngle <= light.cosOuter)
                    return false;
                // Entered only when cosInner exceeds cosOuter, so the divisor is positive. With
                // 0.707 and 0.866, a point 40 degrees off the axis (cosine 0.766) gets a factor of
                // about 0.37.
                if (cosAngle < light.cosInner)
                    scale *= (cosAngle - light.cosOuter) / (light.cosInner - light.cosOuter);
            }
        }
        for (int c = 0; c < 3; ++c)
            colour[c] = light.colour[c] * scale;
        return scale > 0.0f;
    }
}
