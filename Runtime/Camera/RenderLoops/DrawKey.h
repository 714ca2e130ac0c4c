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

#include <stdint.h>

class SharedMaterialData;
class Shader;
struct VisibleLight;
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

// One light of an object's forward lights with its value (fade or importance).
struct ForwardObjectLight
{
    const VisibleLight* light;
    float value;
};

// The lights an object draws with: the main light, the vertex and additional pixel light
// groups (counts[0] then counts[1] entries of lights) and two trailing values.
struct ForwardObjectLights
{
    ForwardObjectLight mainLight;
    int32_t counts[2];
    const ForwardObjectLight* lights;
    float trailing[2];
};

struct DrawKey
{
    const SharedMaterialData* material;
    const Shader* shader;
    const Pictrix::Pass* pass;
    uint32_t flags;                     // DrawKeyFlags
    uint32_t lightmapWord;              // the node's two lightmap indices
    const ForwardObjectLights* lights;  // forward loop only; null without light data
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
// The same lights in the same order, every value within 1e-6.
bool ForwardLightsEqual(const ForwardObjectLights& a, const ForwardObjectLights& b);
