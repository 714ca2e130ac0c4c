#pragma once
// [SECTION] DrawKey: the state one draw of a render job needs, compared with the previous
// draw's to decide whether the node may join the current batch.
//
//   DrawKey key = {material, shader, pass, flags, lightmapWord, lights};
//   if (CompareForwardDrawKeys(previous, key) != 0) batcher.Flush(...);
//
// A non-zero answer is the first difference: 3 material, 4 pass, 5 mirroring, 6 main-light
// shadow range, 1 any other flag, 15 lightmaps, 7 (forward) the lights. Only zero versus
// non-zero decides; the numbers say why, for the counters.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

class SharedMaterialData;
class Shader;
struct ActiveLight;
namespace Pictrix
{
    class Pass;
}

enum DrawKeyFlags : uint32_t
{
    kDrawKeySubShaderMask = 0x7FFFu,  // 0x7FFF: none
    kDrawKeyMirrored = 1u << 15,
    kDrawKeyLODFade = 1u << 16,
    kDrawKeyLODFadeNegative = 1u << 17,
    kDrawKeyMainLightShadows = 1u << 18,
};

// The lights one object draws with in the forward loop, as the lighting area's choice
// leaves them: this head, then (pixel + vertex) light pointers (pixel lights first), then as
// many occlusion values in the same order. The loop keeps each block's offset in its byte
// buffer; GetSize(lightCount) is what one block takes there.
struct ForwardLightsBlock
{
    SphericalHarmonicsL2 sh;          // ambient or probe lighting plus the lights folded in
    const ActiveLight* mainLight;     // null: none
    float mainLightOcclusion;         // 1 without probes
    int32_t pixelLightCount;          // additional per-pixel lights
    int32_t vertexLightCount;         // at most 4 (8 in vertex-lit mode)
    float lastPixelLightFade;         // weight of the last automatic pixel light
    float lastVertexLightFade;        // weight of the last vertex light

    int GetLightCount() const { return pixelLightCount + vertexLightCount; }
    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight** GetLights() { return reinterpret_cast<const ActiveLight**>(this + 1); }
    const float* GetLightOcclusion() const { return reinterpret_cast<const float*>(GetLights() + GetLightCount()); }
    float* GetLightOcclusion() { return reinterpret_cast<float*>(GetLights() + GetLightCount()); }
    // Head, pointers and occlusion values, rounded up to 8 bytes.
    static size_t GetSize(int lightCount)
    {
        const size_t size = sizeof(ForwardLightsBlock) + (size_t)lightCount * (sizeof(void*) + sizeof(float));
        return (size + 7) & ~(size_t)7;
    }
};
static_assert(sizeof(ForwardLightsBlock) % 8 == 0, "the pointers after the head stay aligned");

struct DrawKey
{
    const SharedMaterialData* material;
    const Shader* shader;
    const Pictrix::Pass* pass;
    uint32_t flags;                     // DrawKeyFlags
    uint32_t lightmapWord;              // the node's two lightmap indices
    const ForwardLightsBlock* lights;   // forward loop only; null without light data
};

// The flags word of a draw: the sub-shader (0x7FFF none), the mirroring and the LOD fade's
// presence and sign.
inline uint32_t MakeDrawKeyFlags(int subShader, bool mirrored, float lodFade)
{
    uint32_t flags = (uint32_t)subShader & kDrawKeySubShaderMask;
    if (mirrored)
        flags |= kDrawKeyMirrored;
    if (lodFade != 0.0f)
        flags |= kDrawKeyLODFade;
    if (lodFade < 0.0f)
        flags |= kDrawKeyLODFadeNegative;
    return flags;
}

int CompareDrawKeys(const DrawKey& a, const DrawKey& b);
// With the two stencil words: 8 bit 5 differs, 9 bits 0-3 differ, 1 any other bit.
int CompareDrawKeysWithStencil(const DrawKey& a, const DrawKey& b, uint32_t stencilA, uint32_t stencilB);
int CompareForwardDrawKeys(const DrawKey& a, const DrawKey& b);
// The same lights in the same order, every fade and occlusion within 1e-6 (the spherical
// harmonics are per-draw values and do not count).
bool ForwardLightsEqual(const ForwardLightsBlock& a, const ForwardLightsBlock& b);
