/*
 * Sorts the lights of one object into a main light, pixel lights, vertex lights and a spherical
 * harmonics remainder, and appends the result to a byte buffer as one block of variable size.
 * FindForwardLightsForObject drives this: it filters the list if asked, walks it once, works out
 * the fades at the two boundaries, writes the block and lastly adds light probes and occlusion.
 * AddLightToSH folds a light into the harmonics; CalculateLightOcclusion needs a block whose main
 * light and light array are already written. The list must arrive with the most important light
 * first, because slots are handed out in that order.
 */
#include "Runtime/Lighting/ForwardLights.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Camera/LightProbeSampling.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Renderers/RenderingConstants.h"

namespace
{
    constexpr int kMaxForwardVertexLights = 4;
    constexpr int kMaxVertexLitLights = 8;
    // Neighbours this far apart in importance differ in render mode: no fade across.
    constexpr float kRenderModeGap = 1000.0f;
    // Lists up to this long are worked on the stack.
    constexpr int kStackLights = 32;

    const float kImportanceOffsets[kLightRenderModeCount] = {
        0.0f,     // automatic
        1000.0f,  // important
        -1000.0f, // not important
    };

    float ClampFade(float f)
    {
        return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    }

    float Clamp01(float f) { return ClampFade(f); }

    bool UsesProbes(const RenderNode& node)
    {
        const uint32_t usage = (node.rendererFlags & kRendererLightProbeMask) >> kRendererLightProbeShift;
        return usage == 1 || usage == 2;
    }

    bool IsSingleProbe(const RenderNode& node)
    {
        return (node.rendererFlags & kRendererFixedLightProbeIndex) != 0;
    }

    // Work lists of one object: the stack for short light lists, job-temporary memory else.
    struct ForwardScratch
    {
        // One allocation carries three arrays in a row: count entries, count pixel pointers, count
        // vertex pointers. A list of 32 lights stays on the stack, one of 33 goes to the heap. The
        // object must stay where it was made, since its pointers may lead into its own arrays and
        // its destructor frees the heap block.
        explicit ForwardScratch(int count)
            : heap(count > kStackLights ? (uint8_t*)MORVA_MALLOC(kMemTempJobAlloc, (sizeof(ForwardLightEntry) + 2 * sizeof(void*)) * (size_t)count) : nullptr)
        {
            entries = heap != nullptr ? reinterpret_cast<ForwardLightEntry*>(heap) : stackEntries;
            pixel = heap != nullptr ? reinterpret_cast<const ActiveLight**>(heap + sizeof(ForwardLightEntry) * (size_t)count)
                                    : stackPixel;
            vertex = heap != nullptr ? pixel + count : stackVertex;
        }
        ~ForwardScratch()
        {
            if (heap != nullptr)
                MORVA_FREE(kMemTempJobAlloc, heap);
        }

        uint8_t* heap;
        ForwardLightEntry* entries;
        const ActiveLight** pixel;
        // Room for count lights is enough even when the demoted pixel light joins, because that
        // light held a pixel slot and so was not in this list before.
        const ActiveLight** vertex;
        ForwardLightEntry stackEntries[kStackLights];
        const ActiveLight* stackPixel[kStackLights];
        const ActiveLight* stackVertex[kStackLights];
    };
}

float GetLightImportanceOffset(int renderMode)
{
    // An unknown mode counts as automatic instead of reading outside the table.
    return renderMode >= 0 && renderMode < kLightRenderModeCount ? kImportanceOffsets[renderMode] : 0.0f;
}

void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight)
{
    const ColorRGBAf& color = light.m_FinalColor;
    if (light.m_Type == kLightDirectional)
    {
        // The harmonics take the direction towards the light, so the forward vector is negated; v
        // below likewise runs from the box to the light. There is no falloff for a directional
        // light.
        sh.AddLightFromDirection(-light.GetForward(),
                                 ColorRGBAf(color.r * weight, color.g * weight, color.b * weight, color.a * weight));
        return;
    }
    const Vector3f v = light.GetPosition() - bounds.m_Center;
    const float lengthSquared = Dot(v, v);
    // A light at the centre of the box has no direction; the zero vector avoids dividing by a
    // length near zero.
    const Vector3f direction = lengthSquared > 1e-5f ? v * (1.0f / sqrtf(lengthSquared)) : Vector3f(0.0f, 0.0f, 0.0f);
    const float range = light.GetEffectiveRange();
    const float rangeSquared = range * range;
    const float extentSquared = Dot(bounds.m_Extent, bounds.m_Extent);
    // 1 / (1 + 25 / r^2 x max(d^2, e^2)), and a light smaller than the object lights only
    // part of it (r^2 / e^2 more): one division either way.
    const float spread = rangeSquared + 25.0f * (lengthSquared > extentSquared ? lengthSquared : extentSquared);
    // With range 10, distance 10 and a small box, spread is 100 + 2500 and a is 100 / 2600, about
    // 0.04. With range 1, distance 0 and a squared extent of 4, spread is 101 and a is 1 / 404,
    // which is the falloff 1 / 101 times the covered share 1 / 4.
    const float a = extentSquared > rangeSquared ? (rangeSquared * rangeSquared) / (spread * extentSquared)
                                                 : rangeSquared / spread;
    const float scale = a * weight;
    sh.AddLightFromDirection(direction, ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale));
}

void CalculateLightOcclusion(ForwardLightsBlock& block, int lightCount, const RenderNode& node,
                             const ForwardLightsParams& params, float shadowFade)
{
    float* occlusion = block.GetLightOcclusion();
    const ActiveLight* const* lights = block.GetLights();
    const LightingContext* context = params.probeContext;
    const ActiveLight* main = block.mainLight;
    if (context == nullptr)
    {
        // Without probe data everything counts as unoccluded.
        block.mainLightOcclusion = 1.0f;
        for (int i = 0; i < lightCount; ++i)
            occlusion[i] = 1.0f;
        return;
    }
    if (IsSingleProbe(node))
    {
        // For a fixed probe this field holds the index of a probe, not of a tetrahedron. The
        // stored occlusion is used as it is; shadowFade plays no part in this branch.
        const int probe = node.lightProbeSample.tetrahedronIndex;
        block.mainLightOcclusion = main != nullptr && main->probeOcclusionLightIndex != -1
                                       ? GetProbeOcclusionForLightAtProbe(*context, probe, main->probeOcclusionLightIndex)
                                       : 1.0f;
        for (int i = 0; i < lightCount; ++i)
        {
            const int index = lights[i]->probeOcclusionLightIndex;
            occlusion[i] = index == -1 ? 1.0f : GetProbeOcclusionForLightAtProbe(*context, probe, index);
        }
        return;
    }
    const LightProbeSample& sample = node.lightProbeSample;
    // An index of -1 marks a light without occlusion in the probes, which gets 1. For the others
    // shadowFade lifts the value towards 1 with distance: 0.3 stays 0.3 at a fade of 0, becomes
    // 0.8 at 0.5, and is held at 1 from 0.7 on.
    block.mainLightOcclusion =
        main != nullptr && main->probeOcclusionLightIndex != -1
            ? Clamp01(GetProbeOcclusionForLight(*context, sample, main->probeOcclusionLightIndex) + shadowFade)
            : 1.0f;
    for (int i = 0; i < lightCount; ++i)
    {
        const int index = lights[i]->probeOcclusionLightIndex;
        occlusion[i] = index == -1 ? 1.0f : Clamp01(GetProbeOcclusionForLight(*context, sample, index) + shadowFade);
    }
}

size_t FindForwardLightsForObject(dynamic_array<uint8_t>& out, const ForwardLightEntry* list, int count,
                                  const ActiveLights& lights, const RenderNode& node, bool filterOffScreen,
                                  const ForwardLightsParams& params, float shadowFade)
{
    const uint8_t flags = params.flags;
    const bool vertexLit = (flags & kForwardLightsVertexLit) != 0;
    const ActiveLight* records = lights.lights.data();
    ForwardScratch scratch(count > 0 ? count : 0);

    // The fade band's lights are left out of a filtered list.
    const ForwardLightEntry* entries = list;
    int n = count;
    if (!vertexLit && filterOffScreen)
    {
        // Filtering keeps the order, so the copy is still sorted and the comparisons between
        // neighbours below stay valid. The caller's list is left untouched.
        n = 0;
        for (int i = 0; i < count; ++i)
            if (!records[list[i].lightIndex].offScreen)
                scratch.entries[n++] = list[i];
        entries = scratch.entries;
    }

    // The ambient probe, or zero in vertex-lit mode and for probe-lit objects.
    SphericalHarmonicsL2 sh;
    // With the probe flag set the sum starts from zero, because the object's own probe is added at
    // the end and the ambient probe would come on top of it.
    if (!vertexLit && (flags & kForwardLightsUseProbes) == 0 && params.probeContext != nullptr)
        memcpy(sh.sh, params.probeContext->ambientProbe, sizeof(sh.sh));
    else
        sh.SetZero();
    const ActiveLight* main = nullptr;
    int pixelCount = 0, vertexCount = 0;
    // A fade of 1 leaves the last light at full weight; it stands whenever no boundary is found.
    float lastPixelFade = 1.0f, lastVertexFade = 1.0f;
    const ActiveLight** pixel = scratch.pixel;
    const ActiveLight** vertex = scratch.vertex;

    if (vertexLit)
    {
        // There is no main light, harmonics or fade in this mode: the first eight lights of the
        // list are taken in order, whatever their type or render mode.
        vertexCount = n < kMaxVertexLitLights ? n : kMaxVertexLitLights;
        for (int i = 0; i < vertexCount; ++i)
            vertex[i] = &records[entries[i].lightIndex];
    }
    else
    {
        const uint32_t layerBit = 1u << (node.layer & 31);
        // The scene's main light, when there is one, is record 0. It is passed over for an object
        // on a layer that its culling mask leaves out, and when it has a cookie.
        if (lights.hasMainLight && !lights.lights.empty() && (records[0].cullingMask & layerBit) != 0 &&
            !records[0].hasCookie)
            main = &records[0];

        // With this flag the list is not walked at all, so the main light can then come only from
        // record 0.
        if ((flags & kForwardLightsMainLightOnly) == 0)
        {
            const int maxPixel = params.maxPixelLights;
            int lastPixel = -1;
            for (int i = 0; i < n; ++i)
            {
                const uint32_t index = entries[i].lightIndex;
                if (index == 0 && main != nullptr)
                    continue;
                const ActiveLight& light = records[index];
                // While there is no main light, the first directional light that has no cookie and
                // is not marked unimportant takes the place, and it uses up no pixel slot.
                if (main == nullptr && light.renderMode != kLightRenderModeNotImportant &&
                    light.type == kLightDirectional && !light.hasCookie)
                {
                    main = &light;
                    continue;
                }
                // Important lights become pixel lights even beyond maxPixel, automatic ones only
                // while slots remain. With maxPixel 2 and three important lights, all three are
                // taken and no automatic one is.
                bool candidate = light.renderMode == kLightRenderModeImportant ||
                                 (light.renderMode != kLightRenderModeNotImportant && pixelCount < maxPixel);
                // Applied after the choice, so it holds back important lights too; they go on to
                // the vertex or harmonics step.
                if ((flags & kForwardLightsNoPixelLights) != 0)
                    candidate = false;
                if (candidate)
                {
                    pixel[pixelCount++] = &light;
                    // Keeps the position in the list, not the pixel index, because the fade
                    // compares list neighbours. It stays -1 when an important light took the last
                    // slot or the slots were never filled.
                    if (pixelCount == maxPixel && light.renderMode != kLightRenderModeImportant)
                        lastPixel = i;
                    continue;
                }
                if ((flags & kForwardLightsPixelOnly) != 0)
                    continue;
                // Directional lights take no vertex slot and go straight into the harmonics, as
                // does any light once the four slots are full.
                if (light.type == kLightDirectional || vertexCount == kMaxForwardVertexLights)
                    AddLightToSH(node.worldAABB, *light.light, sh, 1.0f);
                else
                    vertex[vertexCount++] = &light;
            }

            // Fades: the last automatic pixel light shares its weight with its demoted self,
            // the last vertex light fades against the next light.
            const int pixelBefore = pixelCount, vertexBefore = vertexCount;
            bool demotedIntoFull = false;
            // The fade needs a neighbour on both sides, so a light at either end of the list keeps
            // its full weight.
            if (lastPixel >= 1 && lastPixel < n - 1)
            {
                const float gap = entries[lastPixel - 1].importance - entries[lastPixel + 1].importance;
                if (gap < kRenderModeGap)
                {
                    // With importances 5, 3 and 2 around the last pixel light, gap is 3 and f is 1
                    // / 3.001, about 0.33. When the light draws level with the next one f reaches
                    // 0, so the two can swap places without a visible jump. The small addend keeps
                    // the division valid when all three are equal.
                    const float f =
                        ClampFade((entries[lastPixel].importance - entries[lastPixel + 1].importance) / (gap + 0.001f));
                    lastPixelFade = f;
                    if ((flags & kForwardLightsPixelOnly) == 0)
                    {
                        const ActiveLight& demoted = records[entries[lastPixel].lightIndex];
                        if (demoted.light->m_Type == kLightDirectional)
                            AddLightToSH(node.worldAABB, *demoted.light, sh, 1.0f - f);
                        else
                        {
                            // The demoted light goes to the front, since it comes before the
                            // vertex lights in importance. With two vertex lights the shift starts
                            // at index 2 and the count becomes 3; with four it starts at index 3,
                            // replaces the last one and the count stays 4.
                            demotedIntoFull = vertexCount == kMaxForwardVertexLights;
                            const int moved = demotedIntoFull ? vertexCount - 1 : vertexCount;
                            for (int k = moved; k > 0; --k)
                                vertex[k] = vertex[k - 1];
                            vertex[0] = &demoted;
                            vertexCount = demotedIntoFull ? vertexCount : vertexCount + 1;
                        }
                    }
                }
            }
            // Derived from the counts, not tracked: lights before the vertex lights in the
            // list (the main light, folded or dropped ones) are not accounted for.
            const int lastVertex = pixelBefore + vertexBefore - 1 - (demotedIntoFull ? 1 : 0);
            if (vertexCount >= 1 && lastVertex >= 1 && lastVertex < n - 1)
            {
                const float gap = entries[lastVertex - 1].importance - entries[lastVertex + 1].importance;
                if (gap < kRenderModeGap)
                    lastVertexFade =
                        ClampFade((entries[lastVertex].importance - entries[lastVertex + 1].importance) / (gap + 0.001f));
            }
        }
    }

    const int total = pixelCount + vertexCount;
    const size_t offset = out.size();
    const size_t size = ForwardLightsBlock::GetSize(total);
    // Every field is written below; only the rounding after the occlusion values is cleared.
    out.resize_without_fill(offset + size);
    const size_t used = sizeof(ForwardLightsBlock) + (size_t)total * (sizeof(void*) + sizeof(float));
    memset(out.data() + offset + used, 0, size - used);
    // This reference holds only until out grows again, which is why the function answers an offset
    // and not a pointer.
    ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(out.data() + offset);
    block.sh = sh;
    block.mainLight = main;
    block.mainLightOcclusion = 1.0f;
    block.pixelLightCount = pixelCount;
    block.vertexLightCount = vertexCount;
    block.lastPixelLightFade = lastPixelFade;
    block.lastVertexLightFade = lastVertexFade;
    const ActiveLight** blockLights = block.GetLights();
    for (int i = 0; i < pixelCount; ++i)
        blockLights[i] = pixel[i];
    // Pixel lights come first, so vertex light i sits at pixelLightCount + i; the occlusion array
    // is indexed the same way.
    for (int i = 0; i < vertexCount; ++i)
        blockLights[pixelCount + i] = vertex[i];
    float* occlusion = block.GetLightOcclusion();
    for (int i = 0; i < total; ++i)
        occlusion[i] = 1.0f;

    if ((flags & kForwardLightsUseProbes) != 0)
    {
        if (!vertexLit && params.probeContext != nullptr && UsesProbes(node))
        {
            SphericalHarmonicsL2 probe;
            if (IsSingleProbe(node))
                GetProbeSH(*params.probeContext, node.lightProbeSample.tetrahedronIndex, probe.sh);
            else
                InterpolateProbeSH(*params.probeContext, node.lightProbeSample, probe.sh);
            // Added to the lights already folded into the harmonics, so it must not overwrite
            // them.
            block.sh.Add(probe);
        }
        // Depends on the main light and light array written above. It also runs in vertex-lit mode
        // and for objects that take no probe lighting.
        CalculateLightOcclusion(block, total, node, params, shadowFade);
    }
    return offset;
}
