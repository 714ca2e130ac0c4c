/*
 * Decides whether two consecutive draws may share a batch. The base comparison tests material,
 * pass, flags and lightmaps and returns at the first difference; the stencil and forward variants
 * run it first and add only their own test, so its answers take precedence over theirs.
 */
#include "Runtime/Camera/RenderLoops/DrawKey.h"

#include <math.h>

namespace
{
    inline bool Close(float a, float b)
    {
        // A NaN difference fails this test, so the draws are split.
        return fabsf(a - b) <= 1e-6f;
    }
}

int CompareDrawKeys(const DrawKey& a, const DrawKey& b)
{
    if (a.material != b.material)
        return 3;
    if (a.pass != b.pass)
        return 4;
    // XOR leaves just the differing bits; several can be set, and mirroring is reported before the
    // shadow range.
    const uint32_t flags = a.flags ^ b.flags;
    if (flags != 0)
    {
        if ((flags & kDrawKeyMirrored) != 0)
            return 5;
        if ((flags & kDrawKeyMainLightShadows) != 0)
            return 6;
        return 1;
    }
    return a.lightmapWord != b.lightmapWord ? 15 : 0;
}

int CompareDrawKeysWithStencil(const DrawKey& a, const DrawKey& b, uint32_t stencilA, uint32_t stencilB)
{
    if (int result = CompareDrawKeys(a, b))
        return result;
    // Refs 192 and 224 differ in 0x20 and answer 8; 128 and 192 differ in 0x40 and answer 1.
    const uint32_t stencil = stencilA ^ stencilB;
    if (stencil == 0)
        return 0;
    if ((stencil & 0x20u) != 0)
        return 8;
    if ((stencil & 0x0Fu) != 0)
        return 9;
    return 1;
}

int CompareForwardDrawKeys(const DrawKey& a, const DrawKey& b)
{
    if (int result = CompareDrawKeys(a, b))
        return result;
    // Two null blocks also count as different.
    if (a.lights == nullptr || b.lights == nullptr)
        return 7;
    return ForwardLightsEqual(*a.lights, *b.lights) ? 0 : 7;
}

bool ForwardLightsEqual(const ForwardLightsBlock& a, const ForwardLightsBlock& b)
{
    if (a.mainLight != b.mainLight || !Close(a.mainLightOcclusion, b.mainLightOcclusion) ||
        a.pixelLightCount != b.pixelLightCount || a.vertexLightCount != b.vertexLightCount ||
        !Close(a.lastPixelLightFade, b.lastPixelLightFade) || !Close(a.lastVertexLightFade, b.lastVertexLightFade))
        return false;
    // Both counts match by now, so one length bounds both blocks' arrays.
    const int count = a.GetLightCount();
    const ActiveLight* const* lightsA = a.GetLights();
    const ActiveLight* const* lightsB = b.GetLights();
    const float* occlusionA = a.GetLightOcclusion();
    const float* occlusionB = b.GetLightOcclusion();
    for (int i = 0; i < count; ++i)
        if (lightsA[i] != lightsB[i] || !Close(occlusionA[i], occlusionB[i]))
            return false;
    return true;
}
