/*
 * Picks the lights that matter to one view and turns them into records grouped by type and
 * visibility. Gathering keeps spot and point lights with a reference each and returns directional
 * ones apart. The eye plane must be set up before the culling job is scheduled, because the job's
 * ranges already build the records; a combine step then packs their results into the context.
 * AddDirectionalLights fills the output first, BuildLocalActiveLights appends to it once the job
 * has finished, and ReleaseGatheredLights gives the gathering's references back last.
 */
#include "Runtime/Lighting/LightCulling.h"

#include <math.h>
#include <string.h>

#include <new>

#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"
#include "Runtime/Textures/Texture.h"

namespace
{
    // Start value for minima and maxima: with no points at all the minimum stays above the
    // maximum, which ComputeLightScreenRect takes as no rectangle.
    constexpr float kLightInfinity = __builtin_huge_valf();
    // Bit 3 of a lightmapping mask: mixed with shadow masks.
    constexpr int32_t kShadowmaskBit = (int32_t)kLightmappingMaskMixedShadowmask;

    // Per range of the culling job: its slices of the found, fade-band and rectangle-less
    // lists (found lights without a rectangle join the fade band at full weight, after the
    // band's own).
    struct LightCullingJobData
    {
        // Not owned: the context must stay in place until the combine step has run.
        LightCullingContext* context;
        JobRange ranges[kMaxJobRanges];
        int32_t rangeCount;
        // A range writes these counters only at its own index; the combine step reads them.
        int32_t inViewCounts[kMaxJobRanges];
        int32_t fadeCounts[kMaxJobRanges];
        int32_t emptyCounts[kMaxJobRanges];
        int32_t* inView;   // slices at each range's first light
        int32_t* fadeIndices;
        float* fadeValues;
        int32_t* empty;
        int32_t* candidates;  // the occlusion test's slices
        AABB* boxes;          // the occlusion test's: each sphere's box
    };

    Vector3f SphereCenter(const Vector4f& sphere) { return Vector3f(sphere.x, sphere.y, sphere.z); }

    // Plain comparisons: the library's fminf and fmaxf are calls, and the values here are
    // never NaN.
    inline float Lesser(float a, float b) { return b < a ? b : a; }
    inline float Greater(float a, float b) { return b > a ? b : a; }

    // With the plane from SetupLightCullingPlane this is the depth along the view direction: 0 at
    // the eye, positive in front of it.
    float EyePlaneDistance(const Vector4f& plane, const Vector3f& p)
    {
        return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
    }

    // The pyramid of a spot light: apex, then the base's four corners.
    void SpotPyramid(const SharedLightData& light, Vector3f points[5])
    {
        const Matrix4x4f& m = light.m_LocalToWorld;
        const Vector3f position = light.GetPosition();
        const Vector3f right(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
        const Vector3f up(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
        const Vector3f forward = light.GetForward();
        const float range = light.m_Range;
        // The cotangent is range over half width, so dividing gives half the base's side: range 10
        // at a 90 degree angle (cotangent 1) gives 10, at 60 degrees (about 1.73) about 5.77. The
        // square base encloses the cone's round one.
        const float half = range / light.m_CotanHalfSpotAngle;
        const Vector3f base = position + forward * range;
        points[0] = position;
        // The corners go round the base, so neighbours share an edge; BuildLightPolygons relies on
        // that order.
        points[1] = base + right * half + up * half;
        points[2] = base - right * half + up * half;
        points[3] = base - right * half - up * half;
        points[4] = base + right * half - up * half;
    }

    void CopyRects(float to[2][4], const float from[2][4])
    {
        // Array parameters are pointers here, so sizeof(to) would give a pointer's size; the count
        // is two eyes of four floats.
        memcpy(to, from, sizeof(float) * 8);
    }

    void FillCommonFields(SharedLightData& light, ActiveLight& out)
    {
        // The record gets a reference of its own, apart from the one taken in gathering, so it
        // stays valid after ReleaseGatheredLights.
        light.Retain();
        // Made in place: a default record assigned over out goes through a copy on the stack.
        new (&out) ActiveLight();
        out.light = &light;
        out.probeOcclusionLightIndex = light.m_BakingOutput.probeOcclusionLightIndex;
        out.occlusionMaskChannel = light.m_BakingOutput.occlusionMaskChannel;
        out.lightmappingMask = light.m_BakingOutput.lightmappingMask;
        out.shadowedLightIndex = -1;
        out.bakeMode = GetLightBakeMode(light);
        out.cullingMask = light.m_CullingMask;
        out.hasCookie = light.m_HasCookie != 0;
        out.renderMode = light.m_RenderMode;
        out.type = light.m_Type;
        out.luminance = GetLightLuminance(light);
    }

    // [SECTION] Screen rectangles
    enum { kMaxLightPolygons = 6, kMaxPolygonPoints = 12 };

    // A convex outline, its points in order round the edge. One plane adds at most one point to
    // it, so a quad grows to five at most.
    struct LightPolygon
    {
        Vector3f points[kMaxPolygonPoints];
        int count;
    };

    // Keeps what lies in front of the plane (normal n, offset: n.p >= offset).
    void ClipPolygon(const LightPolygon& in, const Vector3f& normal, float offset, LightPolygon& out)
    {
        out.count = 0;
        for (int i = 0; i < in.count; ++i)
        {
            const Vector3f& a = in.points[i];
            const Vector3f& b = in.points[(i + 1) % in.count];
            const float da = Dot(normal, a) - offset;
            const float db = Dot(normal, b) - offset;
            if (da >= 0.0f && out.count < kMaxPolygonPoints)
                out.points[out.count++] = a;
            // An edge with its ends on different sides adds the crossing point. The divisor cannot
            // be zero then: da = 2 and db = -1 give 2/3 of the way from a to b. If a lies exactly
            // on the plane it may go in twice, which does not matter to the minima and maxima
            // taken later.
            if ((da >= 0.0f) != (db >= 0.0f) && out.count < kMaxPolygonPoints)
                out.points[out.count++] = a + (b - a) * (da / (da - db));
        }
    }

    // The corners of the light's volume: a spot light's apex and base (SpotPyramid), a
    // point light's box of its range; none for other types.
    enum { kMaxLightCorners = 8 };
    int LightCorners(const SharedLightData& light, Vector3f corners[kMaxLightCorners])
    {
        if (light.m_Type == kLightSpot)
        {
            SpotPyramid(light, corners);
            return 5;
        }
        if (light.m_Type == kLightPoint)
        {
            const Vector3f c = light.GetPosition();
            const float r = light.m_Range;
            // Bit 0 of i picks the side on x, bit 1 on y, bit 2 on z, so corner 5 is (+r, -r, +r).
            // The face table in BuildLightPolygons depends on this numbering.
            for (int i = 0; i < 8; ++i)
                corners[i] = c + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
            return 8;
        }
        return 0;
    }

    // The volume's faces over its corners.
    int BuildLightPolygons(int type, const Vector3f* corners, LightPolygon polygons[kMaxLightPolygons])
    {
        if (type == kLightSpot)
        {
            const Vector3f* p = corners;
            polygons[0] = LightPolygon{{p[1], p[2], p[3], p[4]}, 4};
            // Each side joins the apex to one base edge; the modulo closes the ring, so i = 3 uses
            // corners 4 and 1.
            for (int i = 0; i < 4; ++i)
                polygons[1 + i] = LightPolygon{{p[0], p[1 + i], p[1 + (i + 1) % 4]}, 3};
            return 5;
        }
        // Within a row neighbouring corners differ in one bit, so each step follows an edge of the
        // box. An order such as 0, 1, 2, 3 would cross the face, and clipping would cut along its
        // diagonals.
        static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int f = 0; f < 6; ++f)
            polygons[f] = LightPolygon{
                {corners[kFaces[f][0]], corners[kFaces[f][1]], corners[kFaces[f][2]], corners[kFaces[f][3]]}, 4};
        return 6;
    }

    // [SECTION] Culling job
    void CullLightRange(void* userData, unsigned rangeIndex)
    {
        // Ranges may run side by side without a lock: each writes only its own slices and counters
        // and the context entries of its own lights.
        LightCullingJobData& data = *static_cast<LightCullingJobData*>(userData);
        LightCullingContext& context = *data.context;
        const JobRange& range = data.ranges[rangeIndex];
        const int first = (int)range.firstItem;
        const int end = first + (int)range.itemCount;
        const LightCullingParameters& parameters = context.parameters;
        int32_t* inView = data.inView + first;
        int32_t* fadeIndices = data.fadeIndices + first;
        float* fadeValues = data.fadeValues + first;
        int inViewCount = 0, fadeCount = 0;
        for (int i = first; i < end; ++i)
        {
            context.eyeMasks[i] = 0;
            const Vector4f& sphere = context.cullingSpheres[i];
            const Vector3f center = SphereCenter(sphere);
            // How far the centre lies outside the frustum: the deepest of the planes it is
            // behind (0 inside every one).
            float outside = 0.0f;
            for (int p = 0; p < parameters.cullingPlaneCount; ++p)
            {
                const float distance = parameters.cullingPlanes[p].GetDistanceToPoint(center);
                if (distance < -outside)
                    outside = -distance;
            }
            const float r = sphere.w;
            // With radius 5, a centre 3 behind a plane is found, one 7 behind joins the fade band
            // with 1 - (7 - 5) / 5 = 0.6, and one 10 or more behind is dropped. The weight runs
            // from 1 where the sphere just leaves the frustum to 0 one radius further out.
            if (r > outside)
            {
                inView[inViewCount++] = i;
                ComputeLightScreenRect(parameters, *context.lights[i], context.screenRects[i], context.eyeMasks[i]);
            }
            else if (outside < 2.0f * r)
            {
                fadeIndices[fadeCount] = i;
                fadeValues[fadeCount++] = 1.0f - (outside - r) / r;
            }
        }
        IUmbra* umbra = GetIUmbra();
        const SceneCullingInput* input = context.input;
        if (umbra != nullptr && input != nullptr && input->occlusionQuery != nullptr &&
            (input->flags & kSceneCullingUseOcclusion) != 0 && inViewCount > 0)
        {
            // Without a buffer the test is skipped and every light in view stays.
            if (const void* buffer = umbra->GetOcclusionBuffer(umbra->GetQueryVisibility(input->occlusionQuery)))
            {
                // Shadow casters stay: their shadows may fall into view from behind occluders.
                int32_t* candidates = data.candidates + first;
                int candidateCount = 0, kept = 0;
                for (int k = 0; k < inViewCount; ++k)
                {
                    const int i = inView[k];
                    const Vector4f& s = context.cullingSpheres[i];
                    // Boxes are stored by light index rather than by position in the list, because
                    // the candidates are light indices too.
                    data.boxes[i] = AABB(SphereCenter(s), Vector3f(s.w, s.w, s.w));
                    if (context.shadowFlags[i] == 0)
                        candidates[candidateCount++] = i;
                }
                // The candidates are narrowed in place, and the result is how many of them are
                // left.
                const int visible = umbra->CullBoxList(data.boxes, buffer, candidates, candidateCount);
                int c = 0;
                // Both lists rise by light index, so a single cursor matches them. With 2, 4 and 7
                // in view and 4 casting shadows, the candidates are 2 and 7; if only 7 comes back,
                // 4 and 7 are kept. The write position never passes k, so the list can be packed
                // in place.
                for (int k = 0; k < inViewCount; ++k)
                {
                    const int i = inView[k];
                    const bool tested = context.shadowFlags[i] == 0;
                    if (!tested)
                        inView[kept++] = i;
                    else
                    {
                        // The kit keeps the candidates' order.
                        while (c < visible && candidates[c] < i)
                            ++c;
                        if (c < visible && candidates[c] == i)
                            inView[kept++] = i;
                        else
                            context.eyeMasks[i] = 0;
                    }
                }
                inViewCount = kept;
            }
        }
        // The records of the range's lights, made here where the work is spread: on screen,
        // off screen without a rectangle (full weight), and the fade band.
        static const float kNoRects[2][4] = {};
        int32_t* empty = data.empty + first;
        int emptyCount = 0, onScreen = 0;
        for (int k = 0; k < inViewCount; ++k)
        {
            const int i = inView[k];
            const uint8_t mask = context.eyeMasks[i];
            // The sphere touches the frustum but no eye has a rectangle, for instance because the
            // volume itself misses the screen. The light may still matter, so it gets a record at
            // full weight, marked off screen.
            if (mask == 0)
            {
                empty[emptyCount++] = i;
                SetupLocalActiveLight(context, *context.lights[i], context.cullingSpheres[i], kNoRects, false, false,
                                      1.0f, context.records[i]);
                continue;
            }
            inView[onScreen++] = i;
            // Mask 3 means both eye bits are set. Without stereo only bit 0 can be set, so twoEyes
            // stays false.
            SetupLocalActiveLight(context, *context.lights[i], context.cullingSpheres[i], context.screenRects[i],
                                  mask == 3u, true, 1.0f, context.records[i]);
        }
        for (int k = 0; k < fadeCount; ++k)
            SetupLocalActiveLight(context, *context.lights[fadeIndices[k]], context.cullingSpheres[fadeIndices[k]],
                                  kNoRects, false, false, fadeValues[k], context.records[fadeIndices[k]]);
        // Lights that were dropped or found occluded got no record and no reference in this pass.
        // Their entries in context.records must not be read, so go through the index lists.
        data.inViewCounts[rangeIndex] = onScreen;
        data.fadeCounts[rangeIndex] = fadeCount;
        data.emptyCounts[rangeIndex] = emptyCount;
    }

    void CombineLightRanges(void* userData)
    {
        // Expects every range to have finished, since it reads their counts and slices.
        LightCullingJobData* data = static_cast<LightCullingJobData*>(userData);
        LightCullingContext& context = *data->context;
        int visible = 0, fade = 0;
        for (int r = 0; r < data->rangeCount; ++r)
        {
            const int first = (int)data->ranges[r].firstItem;
            // Closes the gaps between slices: if range 0 found 3 lights and range 1 starts at
            // light 8 and found 2, those two land at positions 3 and 4. The order by light index
            // survives.
            memmove(context.visibleIndices + visible, data->inView + first, sizeof(int32_t) * (size_t)data->inViewCounts[r]);
            visible += data->inViewCounts[r];
        }
        for (int r = 0; r < data->rangeCount; ++r)
        {
            const int first = (int)data->ranges[r].firstItem;
            memmove(context.fadeIndices + fade, data->fadeIndices + first, sizeof(int32_t) * (size_t)data->fadeCounts[r]);
            memmove(context.fadeValues + fade, data->fadeValues + first, sizeof(float) * (size_t)data->fadeCounts[r]);
            fade += data->fadeCounts[r];
        }
        for (int r = 0; r < data->rangeCount; ++r)
        {
            const int first = (int)data->ranges[r].firstItem;
            for (int k = 0; k < data->emptyCounts[r]; ++k)
            {
                // The fade arrays need no more than one slot per gathered light, because a light
                // is on screen, in the band or without a rectangle, never two of these.
                context.fadeIndices[fade] = data->empty[first + k];
                context.fadeValues[fade++] = 1.0f;
            }
        }
        context.visibleCount = visible;
        context.fadeCount = fade;
        // The job data sits at the start of the one block, so this frees the slices as well.
        FreeWithLabel(data, kMemTempJobAlloc);
    }
}

// [SECTION] Gathering
bool IsLightValidForCulling(const SharedLightData& light, uint32_t layerMask)
{
    // These tests come before the type is looked at, so they turn away directional lights too.
    if (GetLightBakeMode(light) == kLightBakeModeBaked || (light.m_CullingMask & layerMask) == 0 ||
        light.m_Intensity < 0.001f)
        return false;
    switch (light.m_Type)
    {
        case kLightPoint: return light.m_Range >= 1e-8f;
        case kLightSpot: return light.m_Range >= 0.001f && light.m_SpotAngle >= 0.001f;
        // Directional lights have no range to test. Other types pass as well and are sorted out by
        // GatherLightsForCulling.
        default: return true;
    }
}

// The context's arrays must hold lightCapacity entries. Lights are appended to directional without
// clearing it, and as bare pointers without a reference.
void GatherLightsForCulling(LightCullingContext& context, dynamic_array<Light*>& directional)
{
    context.lightCount = 0;
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;
    const LightManager::LightList& lights = manager->GetAllLights();
    for (const Light::LightListNode* node = lights.front(); node != nullptr; node = lights.next(*node))
    {
        Light* light = node->GetData();
        SharedLightData* data = light->GetSharedLightData();
        if (data == nullptr || !IsLightValidForCulling(*data, context.parameters.cullingMask))
            continue;
        if (data->m_Type == kLightDirectional)
        {
            directional.push_back(light);
            continue;
        }
        // Only spot and point lights have a culling sphere and a volume to project, so other types
        // are reported and left out.
        if (data->m_Type != kLightSpot && data->m_Type != kLightPoint)
        {
            ErrorStringObject("Unsupported light type", light->GetInstanceID());
            continue;
        }
        if (context.lightCount >= context.lightCapacity)
            break;
        const int slot = context.lightCount++;
        // While this reference is held, a change to the light goes into a copy, so the job reads
        // settings that stay as they were gathered.
        data->Retain();
        context.lights[slot] = data;
        const Vector3f position = data->GetPosition();
        // Seen from the apex, the rim of a cone's flat base lies further away than its range:
        // range 10 at 90 degrees needs a radius of 10 x 1.414, about 14.14.
        const float radius = data->m_Type == kLightSpot ? data->m_Range * data->m_InvCosHalfSpotAngle : data->m_Range;
        context.cullingSpheres[slot] = Vector4f(position.x, position.y, position.z, radius);
        context.shadowFlags[slot] = data->m_Shadows.m_Type != kShadowNone ? 1 : 0;
    }
}

// Expects out.lights to be empty, as the group's count is taken from the size of the whole list,
// and a record behind every light, which gathering has checked.
void AddDirectionalLights(Light* const* directional, int count, ActiveLights& out)
{
    out.hasMainLight = false;
    out.directionalCastsShadows = false;
    out.directionalHasShadowmaskBit = false;
    // This can be -1 even with lights present, since not-important ones are skipped. hasMainLight
    // then stays false and the loop below adds them all; otherwise the main light is the first
    // record.
    const int main = SelectMainLight(directional, count);
    if (main >= 0)
    {
        SharedLightData& data = *directional[main]->GetSharedLightData();
        ActiveLight record;
        SetupDirectionalActiveLight(data, record);
        out.lights.push_back(record);
        out.hasMainLight = true;
        out.directionalHasShadowmaskBit = (data.m_BakingOutput.lightmappingMask & kShadowmaskBit) != 0;
    }
    for (int i = 0; i < count; ++i)
    {
        SharedLightData& data = *directional[i]->GetSharedLightData();
        // Tested before the main light is skipped, so that its shadows count as well.
        if (data.m_Shadows.m_Type != kShadowNone)
            out.directionalCastsShadows = true;
        if (i == main)
            continue;
        ActiveLight record;
        SetupDirectionalActiveLight(data, record);
        out.lights.push_back(record);
        out.directionalHasShadowmaskBit |= (data.m_BakingOutput.lightmappingMask & kShadowmaskBit) != 0;
    }
    out.groupCounts[kActiveLightsDirectional] = (int32_t)out.lights.size();
}

void SetupLightCullingPlane(LightCullingContext& context)
{
    const LightCullingParameters& p = context.parameters;
    // The last component puts the plane through the eye: an eye at z = 5 looking along +z gives
    // -5, and a point at z = 12 then has depth 7.
    context.eyePlane = Vector4f(p.viewDirection.x, p.viewDirection.y, p.viewDirection.z, -Dot(p.viewDirection, p.eyePosition));
    context.farDistance = p.farClip;
    // When the shadow distance ends at or before the near plane, no spot or point light gets
    // castsVisibleShadows.
    context.shadowsPossible = p.shadowDistance > p.nearClip;
}

void InvokeAdditionalLightCallbacks(LightCullingContext& context)
{
    // Zeroed before the early return, so that BuildLocalActiveLights finds no extra lights when
    // nothing was asked.
    context.extraSpotCount = context.extraPointCount = 0;
    if (context.extraLights == nullptr || context.results == nullptr)
        return;
    CallbackArray<LightCullingContext&, CullResults&, dynamic_array<ActiveLight>&, int&, int>& callbacks =
        GetRenderingCallbacks().additionalLights;
    int spots = 0, points = 0;
    // Spots must come before points: BuildLocalActiveLights takes the first extraSpotCount entries
    // as spots and those after them as points. A callback has to raise the counter by as many
    // records as it appends.
    callbacks.Invoke(context, *context.results, *context.extraLights, spots, kLightSpot);
    callbacks.Invoke(context, *context.results, *context.extraLights, points, kLightPoint);
    context.extraSpotCount = spots;
    context.extraPointCount = points;
}

// [SECTION] Culling job
void ScheduleLightCullingJob(LightCullingContext& context)
{
    // Reset before the early returns, so that having no lights, or no memory for the job, leaves
    // empty lists and not the counts of an earlier run.
    context.visibleCount = context.fadeCount = 0;
    const int count = context.lightCount;
    if (count <= 0)
        return;
    // Adding 15 and clearing the low four bits rounds up to a multiple of 16, so each array starts
    // aligned: 10 lights need 40 bytes of indices and get 48.
    const size_t head = (sizeof(LightCullingJobData) + 15) & ~(size_t)15;
    const size_t ints = ((sizeof(int32_t) * (size_t)count) + 15) & ~(size_t)15;
    const size_t boxes = sizeof(AABB) * (size_t)count;
    // One block holds the job data, five arrays of four-byte values with a slot per light, and the
    // boxes. The float weights share the integers' size.
    uint8_t* block = static_cast<uint8_t*>(
        AllocateWithLabel(head + 5 * ints + boxes, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    if (block == nullptr)
        return;
    LightCullingJobData* data = reinterpret_cast<LightCullingJobData*>(block);
    memset(data, 0, sizeof(*data));
    data->context = &context;
    data->inView = reinterpret_cast<int32_t*>(block + head);
    data->fadeIndices = reinterpret_cast<int32_t*>(block + head + ints);
    data->fadeValues = reinterpret_cast<float*>(block + head + 2 * ints);
    data->candidates = reinterpret_cast<int32_t*>(block + head + 3 * ints);
    data->empty = reinterpret_cast<int32_t*>(block + head + 4 * ints);
    data->boxes = reinterpret_cast<AABB*>(block + head + 5 * ints);
    data->rangeCount = ConfigureJobRanges(data->ranges, count, kMinLightsPerCullingJob);
    // From here the block belongs to the job, whose combine step frees it. The context and its
    // gathered references must be left alone until cullingFence has completed.
    ScheduleCameraJobs(context.cullingFence, &CullLightRange, data, data->rangeCount, &CombineLightRanges,
                       context.dependsOn);
}

void ComputeLightScreenRect(const LightCullingParameters& parameters, const SharedLightData& light, float rects[2][4],
                            uint8_t& eyeMask)
{
    // Cleared first, so a type without corners reports no eye and empty rectangles.
    eyeMask = 0;
    memset(rects, 0, sizeof(float) * 8);
    Vector3f corners[kMaxLightCorners];
    const int cornerCount = LightCorners(light, corners);
    if (cornerCount == 0)
        return;
    // Keep what lies beyond the clipping distance, a little further for far-off lights.
    const Vector3f& view = parameters.viewDirection;
    const Vector3f point = parameters.eyePosition + view * parameters.clippingDistance;
    // The plane's position along the view axis. The margin grows with the range and with the
    // distance from the origin, as float error does: along = 100 and range 20 move the plane out
    // by 0.012.
    const float along = Dot(view, point);
    const float offset = along + 1e-4f * (light.GetEffectiveRange() + fabsf(along));
    // The points that bound the projection: the corners when the plane clips nothing (the
    // faces then hold only corners), else the faces' clipped outlines.
    bool clips = false;
    for (int k = 0; k < cornerCount && !clips; ++k)
        clips = Dot(view, corners[k]) - offset < 0.0f;
    // Room for every face at the largest outline ClipPolygon can give, so the copy below needs no
    // check. Corners shared by faces appear repeatedly, which leaves the extremes unchanged.
    Vector3f clippedPoints[kMaxLightPolygons * kMaxPolygonPoints];
    const Vector3f* points = corners;
    int pointCount = cornerCount;
    if (clips)
    {
        LightPolygon polygons[kMaxLightPolygons];
        const int polygonCount = BuildLightPolygons(light.m_Type, corners, polygons);
        pointCount = 0;
        for (int p = 0; p < polygonCount; ++p)
        {
            LightPolygon clipped;
            ClipPolygon(polygons[p], view, offset, clipped);
            for (int k = 0; k < clipped.count; ++k)
                clippedPoints[pointCount++] = clipped.points[k];
        }
        points = clippedPoints;
    }

    const int eyes = parameters.stereo ? 2 : 1;
    for (int eye = 0; eye < eyes; ++eye)
    {
        const Matrix4x4f& m = parameters.stereo ? parameters.eyeWorldToClip[eye] : parameters.worldToClip;
        float minX = kLightInfinity, minY = kLightInfinity, maxX = -kLightInfinity, maxY = -kLightInfinity;
        for (int k = 0; k < pointCount; ++k)
        {
            const Vector3f& v = points[k];
            const float x = m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3);
            const float y = m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3);
            const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
            // Dividing by a negative w would mirror the point to the other side of the screen, and
            // zero has no result.
            if (w <= 0.0f)
                continue;
            minX = Lesser(minX, x / w);
            maxX = Greater(maxX, x / w);
            minY = Lesser(minY, y / w);
            maxY = Greater(maxY, y / w);
        }
        minX = Greater(minX, -1.0f);
        minY = Greater(minY, -1.0f);
        maxX = Lesser(maxX, 1.0f);
        maxY = Lesser(maxY, 1.0f);
        // Off the screen the clamped limits cross: 1.2 to 1.5 becomes 1.2 to 1, so the eye's bit
        // stays clear. A rectangle without area fails too.
        if (minX < maxX && minY < maxY)
        {
            // Maps -1..1 to 0..1 and stores corner and size: minX = -0.5 and maxX = 1 give x 0.25
            // and width 0.75.
            rects[eye][0] = (minX + 1.0f) * 0.5f;
            rects[eye][1] = (minY + 1.0f) * 0.5f;
            rects[eye][2] = (maxX - minX) * 0.5f;
            rects[eye][3] = (maxY - minY) * 0.5f;
            eyeMask |= (uint8_t)(1u << eye);
        }
    }
}

// [SECTION] Active lights
void SetupDirectionalActiveLight(SharedLightData& light, ActiveLight& out)
{
    FillCommonFields(light, out);
    out.onScreen = true;
    out.castsVisibleShadows = true;
    out.offScreen = false;
    out.bounds = AABB(Vector3f(0, 0, 0), Vector3f(kLightInfinity, kLightInfinity, kLightInfinity));
    for (int eye = 0; eye < 2; ++eye)
    {
        // The whole screen for both eyes, as a directional light has no volume to project.
        out.screenRects[eye][0] = out.screenRects[eye][1] = 0.0f;
        out.screenRects[eye][2] = out.screenRects[eye][3] = 1.0f;
    }
    // The cookie is resolved here, whereas SetupLocalActiveLight, which runs inside the job,
    // copies the sampling data already kept in the light's record.
    out.cookieData.Fill(light.m_Cookie.Get(), true);
    out.fade = 1.0f;
}

void SetupLocalActiveLight(const LightCullingContext& context, SharedLightData& light, const Vector4f& cullingSphere,
                           const float rects[2][4], bool twoEyes, bool onScreen, float fade, ActiveLight& out)
{
    FillCommonFields(light, out);
    out.cookieData = light.m_CookieData;
    out.cullingSphere = cullingSphere;
    const Vector3f position = light.GetPosition();
    // The range here is the effective one; the culling sphere of a spot light has a larger radius,
    // so the two are not interchangeable.
    out.positionRange = Vector4f(position.x, position.y, position.z, light.GetEffectiveRange());
    out.onScreen = onScreen;
    out.offScreen = !onScreen;
    out.twoEyes = twoEyes;
    CopyRects(out.screenRects, rects);
    out.fade = fade;

    const LightCullingParameters& parameters = context.parameters;
    const Vector3f center = SphereCenter(cullingSphere);
    const float radius = cullingSphere.w;
    const float z = EyePlaneDistance(context.eyePlane, center);
    float nearest = z - radius;
    if (light.m_Type != kLightSpot)
    {
        out.bounds = AABB(center, Vector3f(radius, radius, radius));
        // The widened radius errs towards reporting a crossing: near 0.3, depth 10 and radius 8
        // give 10 - 10.16 = -0.16, so the light counts as crossing although its sphere starts at
        // depth 2.
        out.intersectsNearPlane = parameters.nearClip * 1.001f >= z - 1.27f * radius;
        out.reachesFarPlane = parameters.farClip * 0.999f <= z + 1.27f * radius;
    }
    else
    {
        Vector3f points[5];
        SpotPyramid(light, points);
        float lo = kLightInfinity, hi = -kLightInfinity;
        Vector3f boxMin = points[0], boxMax = points[0];
        for (const Vector3f& p : points)
        {
            const float d = EyePlaneDistance(context.eyePlane, p);
            lo = Lesser(lo, d);
            hi = Greater(hi, d);
            boxMin = Vector3f(Lesser(boxMin.x, p.x), Lesser(boxMin.y, p.y), Lesser(boxMin.z, p.z));
            boxMax = Vector3f(Greater(boxMax.x, p.x), Greater(boxMax.y, p.y), Greater(boxMax.z, p.z));
        }
        out.intersectsNearPlane = parameters.nearClip * 1.001f >= lo;
        out.reachesFarPlane = parameters.farClip * 0.999f <= hi;
        // Sphere and pyramid both enclose the cone, so each gives a lower limit for its nearest
        // depth and the larger one is tighter: 2 from the sphere and 6 from the pyramid give 6.
        nearest = Greater(z - radius, lo);
        if (context.farDistance < nearest)
        {
            out.onScreen = false;
            memset(out.screenRects, 0, sizeof(out.screenRects));
        }
        out.bounds = AABB((boxMin + boxMax) * 0.5f, (boxMax - boxMin) * 0.5f);
    }

    out.castsVisibleShadows = false;
    // For a spot light this uses the tighter depth from above, so a cone pointing away from the
    // eye can drop out although its sphere lies within the shadow distance.
    if (nearest < parameters.shadowDistance && context.shadowsPossible)
    {
        out.castsVisibleShadows = out.onScreen;
        if (out.onScreen && parameters.useShadowCullSphere)
        {
            const Vector3f d = center - parameters.shadowCullSphereCenter;
            const float reach = radius + parameters.shadowCullSphereRadius;
            // Compares squares and so needs no root: radii 3 and 5 touch up to a squared distance
            // of 64.
            const bool overlaps = Dot(d, d) <= reach * reach;
            // Without a callback every light is accepted. The callback runs inside the culling
            // job, so it must cope with several ranges calling it at once.
            const bool casts = context.acceptsShadowCasterBounds == nullptr ||
                               context.acceptsShadowCasterBounds(context, out.bounds);
            out.castsVisibleShadows = overlaps && casts;
        }
    }
}

void BuildLocalActiveLights(LightCullingContext& context, ActiveLights& out)
{
    // The culling job made the records (each with its reference); here they are put in
    // their groups.
    const int types[2] = {kLightSpot, kLightPoint};
    const int onScreenGroups[2] = {kActiveLightsSpot, kActiveLightsPoint};
    const int offScreenGroups[2] = {kActiveLightsOffScreenSpot, kActiveLightsOffScreenPoint};
    const int extraStart[2] = {0, context.extraSpotCount};
    const int extraCount[2] = {context.extraSpotCount, context.extraPointCount};
    // Written in place (each push would check the room and copy through a call).
    size_t n = out.lights.size();
    // Sized for every record that may come and trimmed at the end. The data pointer is taken only
    // afterwards, because growing may move the storage.
    out.lights.resize_without_fill(n + (size_t)(context.visibleCount + context.fadeCount) +
                                   (size_t)(context.extraSpotCount + context.extraPointCount), true);
    ActiveLight* lights = out.lights.data();
    bool shadowmask = false;
    for (int t = 0; t < 2; ++t)
    {
        const size_t before = n;
        for (int k = 0; k < context.visibleCount; ++k)
        {
            const ActiveLight& record = context.records[context.visibleIndices[k]];
            if (record.type != types[t])
                continue;
            // No Retain here: the copy takes over the reference the job took for this record.
            lights[n++] = record;
            shadowmask |= (record.lightmappingMask & kShadowmaskBit) != 0;
        }
        if (context.extraLights != nullptr)
            for (int e = 0; e < extraCount[t]; ++e)
            {
                const ActiveLight& record = (*context.extraLights)[(size_t)(extraStart[t] + e)];
                // Records from the callbacks, unlike the job's, get their reference here, and
                // their light may be null.
                if (record.light != nullptr)
                    record.light->Retain();
                lights[n++] = record;
            }
        out.groupCounts[onScreenGroups[t]] = (int32_t)(n - before);
    }
    // Both off-screen groups follow both on-screen ones. Only groupCounts marks where a group
    // ends, so a reader that walks the list depends on this order.
    for (int t = 0; t < 2; ++t)
    {
        const size_t before = n;
        for (int k = 0; k < context.fadeCount; ++k)
        {
            const ActiveLight& record = context.records[context.fadeIndices[k]];
            if (record.type == types[t])
                lights[n++] = record;
        }
        out.groupCounts[offScreenGroups[t]] = (int32_t)(n - before);
    }
    out.lights.resize_without_fill(n);
    out.onScreenLocalHasShadowmaskBit = shadowmask;
}

// Gives back one reference per gathered slot; the records keep theirs. Call it only after the job
// has finished, since the ranges read these lights. The count is reset, so a second call releases
// nothing.
void ReleaseGatheredLights(LightCullingContext& context)
{
    for (int i = 0; i < context.lightCount; ++i)
        if (context.lights[i] != nullptr)
            context.lights[i]->Release();
    context.lightCount = 0;
}
