/*
 * Works out which renderers can throw shadows into the part of a camera's view that receives them.
 * The camera is first reduced to a shared state holding matrices, a shadow frustum that ends at
 * the shadow distance, and fade values. For each shadowed light that frustum is opened towards the
 * light into a set of caster planes, which replace the camera's planes in a copy of its culling
 * input. The node lists are then split into ranges, each range filters its own slice of an index
 * buffer, and a combine step packs the slices, merges the bounds and frees the job. The state must
 * be complete before any light is culled, and the light entries must stay where they are until
 * their fences are done.
 */
#include "Runtime/Camera/Shadows/ShadowCulling.h"

#include <math.h>
#include <string.h>

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RendererCullingJobs.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderingConstants.h"

namespace
{
    // Full product with a column-major matrix: the translation sits in elements 12 to 14, and w is
    // kept so that callers can do the perspective divide.
    Vector4f Transform4(const Matrix4x4f& m, const Vector4f& v)
    {
        return Vector4f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                        m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                        m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                        m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
    }

    // Column 2, for example, starts at element 8 and is the matrix's z axis in the space it maps
    // to.
    Vector3f Column3(const Matrix4x4f& m, int column)
    {
        return Vector3f(m[column * 4], m[column * 4 + 1], m[column * 4 + 2]);
    }

    // The world point of a clip-space point; a vanishing w gives the origin.
    Vector3f ClipToWorld(const Matrix4x4f& clipToWorld, float x, float y, float z)
    {
        const Vector4f p = Transform4(clipToWorld, Vector4f(x, y, z, 1.0f));
        // Points at infinity would otherwise divide by almost zero and spread infinities into the
        // comparison of the corners.
        if (fabsf(p.w) <= 1e-7f)
            return Vector3f(0.0f, 0.0f, 0.0f);
        return Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
    }

    // A custom or oblique projection: some side edge of the frustum does not run from the
    // near corner straight away from the camera to far / near times as far.
    bool IsPlainPerspective(const Matrix4x4f& clipToWorld, const Vector3f& position, float projectionNear,
                            float projectionFar)
    {
        // The ratio below needs a positive near distance; answering false makes the caller fall
        // back to the standard projection.
        if (projectionNear <= 0.0f)
            return false;
        // With near 0.5 and far 100 the stretch is 200, so a near corner 0.5 in front of the
        // camera must land on the far corner at depth 100.
        const float stretch = projectionFar / projectionNear;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (const auto& c : corners)
        {
            // Both ends come from the inverse matrix, so this tests the projection really in use.
            // The tolerance compares squares: 0.01 allows the far corner to miss by a tenth of the
            // edge's length.
            const Vector3f nearCorner = ClipToWorld(clipToWorld, c[0], c[1], -1.0f);
            const Vector3f farCorner = ClipToWorld(clipToWorld, c[0], c[1], 1.0f);
            const Vector3f pushed = position + (nearCorner - position) * stretch;
            if (SqrMagnitude(farCorner - pushed) > 0.01f * SqrMagnitude(farCorner - nearCorner))
                return false;
        }
        return true;
    }

    // The plane keeps the equation's sign: dot(normal, p) + distance is positive on the inner
    // side.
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
    // A collapsed z axis, as from a zero scale, gives a zero direction instead of a division by
    // zero.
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
    // Later used as the far scale of the edge ends. With a shadow distance of 150 and a far plane
    // at 1000 it is 0.15, which pulls a far corner back along its ray to depth 150.
    out.shadowFarRatio = out.projectionFar > 0.0f ? shadowDistance / out.projectionFar : 0.0f;

    if (out.orthographic)
    {
        const float h = out.orthographicSize, w = h * out.aspect;
        out.standardProjection.SetOrtho(-w, w, -h, h, out.projectionNear, out.projectionFar);
    }
    else
        out.standardProjection.SetPerspective(out.fieldOfView, out.aspect, out.projectionNear, out.projectionFar);

    // Start from the camera's own matrix. The inverse must be that of shadowCullViewProjection,
    // because the caster planes take their edges from clipToWorld and their faces from planes
    // extracted from that matrix.
    out.worldToClip = camera.GetWorldToClipMatrix();
    out.shadowCullViewProjection = out.worldToClip;
    Matrix4x4f::InvertFull(out.worldToClip, out.clipToWorld);
    if (!out.orthographic &&
        !IsPlainPerspective(out.clipToWorld, out.cameraPosition, out.projectionNear, out.projectionFar))
    {
        // Scaling a far corner along its ray from the camera holds just for a plain perspective,
        // so other projections are swapped for the standard one with the same view, and the
        // inverse is redone to match.
        out.shadowCullViewProjection = out.standardProjection;
        out.shadowCullViewProjection *= camera.GetWorldToCameraMatrix();
        Matrix4x4f::InvertFull(out.shadowCullViewProjection, out.clipToWorld);
    }

    // The side planes come from the matrix, while near and far are rebuilt along the view
    // direction. For a camera at the origin looking along +z with near clip 0.3 and shadow
    // distance 50, plane 4 is z - 0.3 and plane 5 is 50 - z, both positive between the two.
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
        // The wider the field of view, the nearer the sphere's centre moves to the camera. At 60
        // degrees h is 0.4 * (1 - 1/3), about 0.267; a shadow distance of 150 then puts the centre
        // 40 ahead with radius 110, so straight ahead the sphere still ends at 150.
        const float h = out.orthographic ? 0.4f : 0.4f * Clamp01(1.0f - out.fieldOfView / 180.0f);
        out.fadeCenter = out.cameraPosition + out.viewDirection * (h * shadowDistance);
        out.fadeRadius = (1.0f - h) * shadowDistance;
        out.fadeSphere = true;
    }
    else
    {
        // The huge radius stands for no sphere at all, yet its square, 1e30, still fits a float.
        out.fadeCenter = Vector3f(0.0f, 0.0f, 0.0f);
        out.fadeRadius = 1e15f;
        out.fadeSphere = false;
    }
    out.fadeRadiusSquared = out.fadeRadius * out.fadeRadius;

    // The size is taken from the destination, so the camera's array must hold at least 32 floats.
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
    // Without quality settings no light casts shadows. The shadow distance is tested for type 1
    // alone; other types pass with a distance of 0.
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (!AreShadowsSupported() || quality == nullptr || quality->GetCurrent().shadows == 0)
        return false;
    return lightType != 1 || quality->GetCurrent().shadowDistance > 0.0f;
}

bool AreSoftShadowsEnabled(int shadowsSetting, float shadowDistance)
{
    return !GetGraphicsCaps().gl.isES2Level && shadowsSetting > 1 && shadowDistance > 0.0f;
}

bool LightExcludesLightmappedCasters(const SharedLightData& light, int shadowMaskMode)
{
    // The order matters: area lights and masked lights are settled here, before the baking bits
    // are looked at.
    if (light.m_Type == kLightArea)
        return true;
    if (shadowMaskMode == 1 && light.m_BakingOutput.occlusionMaskChannel != -1)
        return true;
    // Baked or mixed (static shadows in the lightmaps), and not realtime.
    const uint32_t bakeBits = GetLightmappingMask(light) & 0xFFFFu;
    // A light with the realtime bit set keeps its lightmapped casters even if a baked or mixed bit
    // is set too, and a light with none of the three bits keeps them as well.
    return (bakeBits & kLightmappingMaskRealtime) == 0 &&
           (bakeBits & (kLightmappingMaskBaked | kLightmappingMaskMixed)) != 0;
}

// [SECTION] Fade values
void GetShadowFadeCenterAndType(const CameraShadowCullState& state, Vector4f& centerAndType, float& shadowDistance,
                                float& fadeRadius)
{
    centerAndType = Vector4f(state.fadeCenter.x, state.fadeCenter.y, state.fadeCenter.z, state.fadeSphere ? 1.0f : 0.0f);
    shadowDistance = state.shadowDistance;
    // The state's own radius is the 1e15 placeholder for the distance type, so the shadow distance
    // is handed out in its place.
    fadeRadius = state.fadeSphere ? state.fadeRadius : state.shadowDistance;
}

// The last two values form a ramp z * d + w over the outer band. With shadow distance 50 and
// radius 50 the band is 10, z is 0.1 and w is -4, so the ramp is 0 at d = 40 and 1 at d = 50. A
// positive radius requires a positive shadow distance, which is divided by here.
Vector4f ComputeShadowFadeParams(float cameraFarClip, float strength, float shadowDistance, float fadeRadius)
{
    if (fadeRadius > 0.0f)
    {
        const float band = 0.2f * shadowDistance;
        return Vector4f(1.0f - strength, cameraFarClip / shadowDistance, 1.0f / band, 1.0f - fadeRadius / band);
    }
    // With z 0 and w 1 the same ramp is 1 at every finite distance.
    return Vector4f(1.0f - strength, INFINITY, 0.0f, 1.0f);
}

// [SECTION] Caster planes
namespace
{
    // The values index the frustum planes, the skip flags and the face centres, so all of them
    // must keep this order.
    enum { kLeft = 0, kRight, kBottom, kTop, kNear, kFar };
    // The side planes around the frustum, each next to the one before and after it.
    constexpr int kSideCycle[4] = {kLeft, kBottom, kRight, kTop};

    // Centres of the clip cube's faces, with near at z = -1. The sum of two neighbouring faces is
    // the middle of their shared edge: left + bottom is (-1, -1, 0), and subtracting or adding far
    // gives its ends (-1, -1, -1) and (-1, -1, 1).
    const Vector3f kFaceCenter[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                     Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};

    // Holds the inputs of one build and appends to out. The pointers are borrowed and must stay
    // valid for the length of that build.
    struct PlaneBuilder
    {
        bool orthographic;
        const Plane* frustum;
        const Matrix4x4f* clipToWorld;
        Vector3f cameraPosition;
        bool directional;
        Vector3f lightVector;
        float nearScale, farScale;
        ShadowCullPlanes* out;

        // Planes past the capacity are dropped. Since a caster must pass all planes, a missing one
        // can let extra casters through but cannot lose one.
        bool Full() const { return out->count >= kMaxShadowCullPlaneCount; }
        void Add(const Plane& plane)
        {
            if (!Full())
                out->planes[out->count++] = plane;
        }

        // Turns a corner of the clip cube into a world point. For a perspective camera the point
        // then slides along its ray from the camera, which is how a corner at the projection's far
        // plane ends up at the shadow distance; an orthographic camera has no such rays, so its
        // points stay as they are.
        Vector3f EdgeEnd(const Vector3f& clip) const
        {
            const Vector4f p = Transform4(*clipToWorld, Vector4f(clip.x, clip.y, clip.z, 1.0f));
            // The finite test also catches a NaN from a matrix that could not be inverted
            // properly.
            if (p.w == 0.0f || !isfinite(p.w))
                return Vector3f(0.0f, 0.0f, 0.0f);
            Vector3f world(p.x / p.w, p.y / p.w, p.z / p.w);
            if (!orthographic)
                world = cameraPosition + (world - cameraPosition) * (clip.z < 0.0f ? nearScale : farScale);
            return world;
        }

        // The plane through the edge of planes a and b (its ends on face c) and the light.
        void AddEdgePlane(int a, int b, int c)
        {
            // Face c must touch both a and b, otherwise the two points would not be corners of the
            // cube.
            const Vector3f middle = kFaceCenter[a] + kFaceCenter[b];
            const Vector3f p0 = EdgeEnd(middle - kFaceCenter[c]);
            const Vector3f p1 = EdgeEnd(middle + kFaceCenter[c]);
            Vector3f edge = p1 - p0;
            Vector3f normal;
            if (directional)
            {
                // The edge is normalized first so that, with a unit light vector, the cross
                // product's length is the sine of the angle between them and the 0.001 limit does
                // not depend on the size of the frustum.
                const float length = Magnitude(edge);
                edge = length > 1e-5f ? edge / length : Vector3f(0.0f, 0.0f, 0.0f);
                normal = Cross(edge, lightVector);
                const float normalLength = Magnitude(normal);
                if (normalLength < 0.001f)
                    return;  // the edge runs along the light
                normal = normal / normalLength;
            }
            else
            {
                // The plane holds p0, p1 and the light's position. If the light lies on the line
                // of the edge the cross product is zero, and the normal stays zero instead of
                // being divided by zero.
                normal = Cross(edge, lightVector - p0);
                const float normalLength = Magnitude(normal);
                normal = normalLength > 0.0f ? normal / normalLength : Vector3f(0.0f, 0.0f, 0.0f);
            }
            // The cross product's sign depends on the direction of the edge, so the side is
            // settled afterwards. Negating both normal and distance leaves the plane in place and
            // swaps its inner side.
            Plane plane(normal, -Dot(normal, p0));
            // Inward like its two neighbours.
            if (Dot(normal, frustum[a].normal + frustum[b].normal) < 0.0f)
                plane = Plane(-plane.normal, -plane.distance);
            Add(plane);
        }
    };
}

// Extends the receiving volume towards the light. Faces the light leaves through stay as limits,
// faces it enters through are dropped because casters may stand beyond them, and each edge between
// the two kinds gets a plane along the light. For a level orthographic box lit straight down, the
// bottom stays, the top goes, and the bottom's four edges add vertical planes: five in total.
void BuildShadowCasterCullPlanes(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld,
                                 const Vector3f& cameraPosition, int lightType, const Vector3f& lightVector,
                                 ShadowCullPlanes& out, const bool skipPlanes[6], float nearScale, float farScale)
{
    out.count = 0;
    PlaneBuilder builder{orthographic, frustumPlanes, &clipToWorld, cameraPosition, lightType == 1,
                         lightVector, nearScale, farScale, &out};
    bool facing[6], usable[6];
    for (int i = 0; i < 6; ++i)
    {
        // A copy, since it may be shifted below while the edge planes still need the original
        // normals.
        Plane plane = frustumPlanes[i];
        if (builder.directional)
        {
            // Normals point inward, so a negative product means the light travels out through this
            // face. For light (0, -1, 0) the bottom normal (0, 1, 0) gives -1 and is kept.
            facing[i] = Dot(plane.normal, lightVector) < 0.0f;
            usable[i] = true;
        }
        else
        {
            // For a light with a position, a face is kept when the light is on its inner side,
            // because then the whole path from light to receiver is too.
            const float d = plane.GetDistanceToPoint(lightVector);
            facing[i] = d > -0.01f;
            // A light (nearly) on the plane: no silhouette edge through it.
            usable[i] = d <= -0.01f || d >= 0.01f;
            // A light slightly outside still counts as inside, so the plane is moved out to touch
            // it: at d = -0.004 the distance grows by 0.004 and the light lies exactly on the
            // plane.
            if (facing[i] && d < 0.0f)
                plane.distance -= d;
        }
        if (facing[i] && !skipPlanes[i])
            builder.Add(plane);
    }

    // A face that the light nearly touches is left out, as its edge planes would almost coincide
    // with the face itself and their direction would be unreliable.
    auto silhouette = [&](int a, int b) { return facing[a] != facing[b] && usable[a] && usable[b]; };
    // The four edges that run from near to far; the modulo closes the ring by pairing top with
    // left.
    for (int k = 0; k < 4; ++k)
    {
        const int a = kSideCycle[k], b = kSideCycle[(k + 1) % 4];
        if (!skipPlanes[a] && silhouette(a, b))
            builder.AddEdgePlane(a, b, kFar);
    }
    // The eight edges around the near and far faces. The next side in the cycle touches both
    // faces, so it supplies the ends: near and left with bottom gives (-1, 1, -1) and (-1, -1,
    // -1).
    for (int a : {kNear, kFar})
    {
        if (skipPlanes[a])
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const int b = kSideCycle[k];
            if (silhouette(a, b))
                builder.AddEdgePlane(a, b, kSideCycle[(k + 1) % 4]);
        }
    }
}

// [SECTION] Culling
void SetupLightShadowCullPlanes(const ActiveLight& light, int activeLightIndex, const CameraShadowCullState& state,
                                const SceneCullingInput& cameraInput, ShadowedLightCullResult& entry)
{
    // Whatever the entry held is overwritten, and the index pointers are not freed, so it must not
    // still own buffers when it comes in here.
    entry.activeLightIndex = activeLightIndex;
    // Inverted infinities are the neutral start for merging with min and max: the first real
    // bounds replace them.
    entry.casterBounds = MinMaxAABB(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
    for (int k = 0; k < kRendererListCount; ++k)
    {
        entry.casterIndices[k] = nullptr;
        entry.casterCounts[k] = 0;
    }
    entry.fence = JobFence();
    entry.occlusionQuery = nullptr;
    entry.computeCasterBounds = false;
    entry.cullInput = cameraInput;

    // Directional lights shine down their +z axis.
    const Vector3f lightVector = light.type == 1 ? Column3(light.light->m_LocalToWorld, 2) : light.GetPosition();
    constexpr bool kNoSkip[6] = {false, false, false, false, false, false};
    ShadowCullPlanes planes;
    // The near ends already lie where they should, hence scale 1; the far ends are brought in to
    // the shadow distance to match working plane 5.
    BuildShadowCasterCullPlanes(state.orthographic, state.shadowFrustumWorking, state.clipToWorld, state.cameraPosition,
                                light.type, lightVector, planes, kNoSkip, 1.0f, state.shadowFarRatio);

    // The whole input was copied above, so parameters not assigned here keep the camera's values.
    // The plane array is large enough because both limits are the same constant.
    CameraCullingParameters& parameters = entry.cullInput.parameters;
    parameters.worldToClipMatrix = state.cullingMatrix;
    parameters.position = state.cameraPosition;
    for (int i = 0; i < planes.count; ++i)
        parameters.cullingPlanes[i] = planes.planes[i];
    parameters.cullingPlaneCount = planes.count;
    parameters.cullingMask = state.cullingMask;
    parameters.isOrthographic = state.orthographic;
    parameters.lodPosition = state.cameraPosition;
    parameters.fieldOfView = state.fieldOfView;
    parameters.orthographicSize = state.orthographicSize;
}

namespace
{
    enum { kShadowCasterMinNodesPerJob = 4096 };

    // One light's caster culling: every non-empty node list in ranges of at least 4096
    // nodes, one job per range, then the combine step. Job-temporary; the combine frees it.
    struct ShadowCasterCullJob
    {
        // Written by every range and by the combine step, so the entry must not move until they
        // have finished.
        ShadowedLightCullResult* entry;
        // Borrowed from the input handed to the culling call, which has to outlive the jobs.
        const CameraCullingParameters* cameraParameters;  // its layer cull distances
        ShadowCasterCullingParameters casters;
        int32_t lightType;
        // The caster parameters point at this array, so the job must not be copied or moved once
        // it is set up.
        Plane spotPlanes[6];
        JobRange ranges[kRendererListCount][kMaxJobRanges];
        int32_t rangeCounts[kRendererListCount];
        // Kept counts and bounds have one slot per range, so the jobs share no counter and need no
        // lock.
        int32_t kept[kRendererListCount][kMaxJobRanges];
        MinMaxAABB bounds[kRendererListCount][kMaxJobRanges];
        int32_t jobCount;
    };

    void CullShadowCasterRange(void* userData, unsigned jobIndex)
    {
        ShadowCasterCullJob& job = *static_cast<ShadowCasterCullJob*>(userData);
        // Turns the flat job index into a list and a range within it. With range counts 3, 0, 2,
        // job 3 uses up the first list, passes the empty second one and becomes range 0 of the
        // third. The index must be below jobCount, or the walk runs off the array.
        int list = 0, range = (int)jobIndex;
        while (range >= job.rangeCounts[list])
            range -= job.rangeCounts[list++];
        const SceneCullingInput& input = job.entry->cullInput;
        const RendererCullingList& nodes = input.lists[list];
        const JobRange& r = job.ranges[list][range];
        // Each range writes from its own first item onwards. A range cannot keep more than it was
        // given, so the slices do not overlap.
        int32_t* out = job.entry->casterIndices[list] + r.firstItem;

        const CullingPlaneSet planes(input.parameters.cullingPlanes, input.parameters.cullingPlaneCount);
        int n = CullAABBsAgainstPlanes(planes, nodes.bounds, (int)r.firstItem, (int)(r.firstItem + r.itemCount), out);
        int kept = 0;
        // Packs in place without a branch: each index is written and the position advances just
        // for visible nodes. From 4, 7, 9 with 7 hidden, 9 overwrites 7 and kept ends at 2. Since
        // kept is at most i, no unread index is lost.
        for (int i = 0; i < n; ++i)
        {
            out[kept] = out[i];
            kept += IsRendererVisibleByLayerAndLOD(nodes.nodes[out[i]], input) ? 1 : 0;
        }
        n = FilterByLayerCullDistance(*job.cameraParameters, nodes.nodes, nodes.bounds, out, kept);
        // Spot and point lights have a limited reach and get a test of their own shape; the
        // remaining types use the plain caster test.
        if (job.lightType == kLightSpot)
            n = FilterShadowCastersByPlanes(job.casters, nodes.nodes, nodes.bounds, out, n);
        else if (job.lightType == kLightPoint)
            n = FilterShadowCastersBySphere(job.casters, nodes.nodes, nodes.bounds, out, n);
        else
            n = FilterShadowCasters(job.casters, nodes.nodes, nodes.bounds, out, n);
        // The callback comes last, sees just the survivors and returns the new count. Ranges can
        // run at the same time, so it may be entered from several threads at once.
        if (input.customCull != nullptr && n > 0)
            n = input.customCull(input.customCullUserData, list, nodes, out, n);
        job.kept[list][range] = n;
        if (job.entry->computeCasterBounds)
            job.bounds[list][range] = ComputeBoundsOfIndices(nodes.bounds, out, n);
    }

    // The light's bounds from the ranges', and each list's later ranges packed behind its first.
    void CombineShadowCasterRanges(void* userData)
    {
        // Must run after all ranges, as it reads their counts and slices; it is also the one place
        // where a job that was set up gets freed.
        ShadowCasterCullJob* job = static_cast<ShadowCasterCullJob*>(userData);
        ShadowedLightCullResult& entry = *job->entry;
        MinMaxAABB& bounds = entry.casterBounds;
        for (int list = 0; list < kRendererListCount; ++list)
        {
            int32_t* indices = entry.casterIndices[list];
            int32_t count = 0;
            for (int range = 0; range < job->rangeCounts[list]; ++range)
            {
                // Ranges starting at 0 and 4096 that kept 10 and 5 end up as 15 indices, the
                // second five moved to slot 10. Source and target can overlap, as when the first
                // range keeps 4000 of its nodes, so this has to be memmove.
                const int32_t first = (int32_t)job->ranges[list][range].firstItem;
                const int32_t kept = job->kept[list][range];
                if (first != count && kept > 0)
                    memmove(indices + count, indices + first, sizeof(int32_t) * (size_t)kept);
                count += kept;
                if (entry.computeCasterBounds && kept > 0)
                {
                    const MinMaxAABB& part = job->bounds[list][range];
                    bounds.m_Min = Vector3f(fminf(bounds.m_Min.x, part.m_Min.x), fminf(bounds.m_Min.y, part.m_Min.y),
                                            fminf(bounds.m_Min.z, part.m_Min.z));
                    bounds.m_Max = Vector3f(fmaxf(bounds.m_Max.x, part.m_Max.x), fmaxf(bounds.m_Max.y, part.m_Max.y),
                                            fmaxf(bounds.m_Max.z, part.m_Max.z));
                }
            }
            entry.casterCounts[list] = count;
        }
        // The job was built with placement new in raw memory, so its destructor is called by hand
        // before the memory goes back under the label it was allocated with.
        job->~ShadowCasterCullJob();
        FreeWithLabel(job, kMemTempJobAlloc);
    }

    // What the caster tests need of the light and the camera; the spot's frustum sits at
    // the light, looking down its +z.
    void SetupCasterParameters(const ActiveLight& light, const CameraShadowCullState& state, int shadowMaskMode,
                               ShadowCasterCullJob& job)
    {
        ShadowCasterCullingParameters& casters = job.casters;
        // Leaves the plane pointer null and the plane count 0 for lights that are not spots, which
        // return early below.
        memset(&casters, 0, sizeof(casters));
        casters.casterLayerMask = state.cullingMask & light.cullingMask;
        const SharedLightData* data = static_cast<const SharedLightData*>(light.light);
        casters.rejectLightmapped = data != nullptr && LightExcludesLightmappedCasters(*data, shadowMaskMode);
        memcpy(casters.layerShadowDistances, state.layerCullDistances, sizeof(casters.layerShadowDistances));
        casters.distanceMode = state.layerCullSpherical ? kShadowDistanceSpherical : kShadowDistancePlanar;
        casters.position = state.cameraPosition;
        // With this pair, dot(planeNormal, p) + planeOffset is minus the depth along the view: a
        // camera at z = 5 looking along +z has offset 5, and a point at z = 15 gives -10.
        casters.planeNormal = -state.viewDirection;
        casters.planeOffset = Dot(state.viewDirection, state.cameraPosition);
        casters.cullingSphere = Vector4f(light.GetPosition().x, light.GetPosition().y, light.GetPosition().z, light.GetRange());
        job.lightType = light.type;
        if (light.type != kLightSpot)
            return;
        Matrix4x4f worldToLight;
        Matrix4x4f::InvertGeneral3D(light.light->m_LocalToWorld, worldToLight);
        // The light looks along its +z but the projection expects -z, so z is mirrored after the
        // world has been brought into the light's space.
        casters.lightView.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        casters.lightView *= worldToLight;
        // The spot angle is the full cone, hence the half. At 90 degrees the tangent and cotangent
        // are 1, at 60 degrees the cotangent is about 1.73; an angle of 0 takes the large fixed
        // value instead of dividing by zero.
        const float halfAngle = light.light->m_SpotAngle * 0.5f * (float)(M_PI / 180.0);
        const float tangent = tanf(halfAngle);
        casters.lightProjection.SetPerspectiveFromCotangent(tangent > 0.0f ? 1.0f / tangent : 1e6f, 0.0001f,
                                                            light.GetRange());
        Matrix4x4f viewProjection = casters.lightProjection;
        viewProjection *= casters.lightView;
        Vector4f planes[6];
        ExtractProjectionPlanes(viewProjection, planes);
        // Copies raw floats, which relies on Plane being laid out as its normal followed by its
        // distance, like the vectors.
        memcpy(job.spotPlanes, planes, sizeof(job.spotPlanes));
        casters.cullingPlanes = job.spotPlanes;
        casters.cullingPlaneCount = 6;
    }

    // Sets up entry's planes and input, then culls its casters: in jobs behind its fence,
    // or on this thread when runHere is set.
    void CullShadowCastersForLight(const ActiveLight& light, ShadowedLightCullResult& entry,
                                   const CameraShadowCullState& state, const SceneCullingInput& cameraInput,
                                   bool runHere)
    {
        const int activeLightIndex = entry.activeLightIndex;
        SetupLightShadowCullPlanes(light, activeLightIndex, state, cameraInput, entry);
        // Has to follow the setup call, which resets it to false.
        entry.computeCasterBounds = true;

        void* memory = AllocateWithLabel(sizeof(ShadowCasterCullJob), 16, kMemTempJobAlloc, kAllocateOptionNone,
                                         __FILE__, __LINE__);
        if (memory == nullptr)
            return;  // no casters: the light draws unshadowed
        // Plain members are not initialized by this, so each one must be filled before a range or
        // the combine step reads it.
        ShadowCasterCullJob* job = new (memory) ShadowCasterCullJob;
        job->entry = &entry;
        job->cameraParameters = &cameraInput.parameters;
        job->jobCount = 0;
        const int shadowMaskMode = (cameraInput.flags & kSceneCullingShadowmask) != 0 ? 1 : 0;
        SetupCasterParameters(light, state, shadowMaskMode, *job);
        for (int list = 0; list < kRendererListCount; ++list)
        {
            const RendererCullingList& nodes = cameraInput.lists[list];
            const bool empty = nodes.nodes == nullptr || nodes.count == 0;
            job->rangeCounts[list] = empty ? 0 : ConfigureCullingRanges(nodes.count, job->ranges[list],
                                                                        kShadowCasterMinNodesPerJob);
            // Sized for every node of the list, because each range writes at its own offset and
            // may keep all it tests.
            if (job->rangeCounts[list] > 0)
                entry.casterIndices[list] =
                    static_cast<int32_t*>(MORVA_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * (size_t)nodes.count));
            // Covers both an empty list and a failed allocation: with no ranges the list adds no
            // jobs and ends with a count of 0. It must come before the job count is summed.
            if (entry.casterIndices[list] == nullptr)
                job->rangeCounts[list] = 0;
            for (int range = 0; range < job->rangeCounts[list]; ++range)
                job->bounds[list][range] =
                    MinMaxAABB(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
            job->jobCount += job->rangeCounts[list];
        }
        if (runHere)
        {
            // The combine step frees the job, so it comes after the loop and nothing may touch the
            // job afterwards.
            for (int j = 0; j < job->jobCount; ++j)
                CullShadowCasterRange(job, (unsigned)j);
            CombineShadowCasterRanges(job);
            return;
        }
        // Even with nothing to cull the combine step is needed, to set the counts and free the
        // job; the fence stays clear.
        if (job->jobCount == 0)
        {
            CombineShadowCasterRanges(job);
            return;
        }
        // From here the job belongs to the scheduled work and may already be freed when this
        // returns.
        ScheduleCameraJobs(entry.fence, &CullShadowCasterRange, job, job->jobCount, &CombineShadowCasterRanges,
                           nullptr);
    }
}

void CullShadowCastersForLights(int lightCount, const SceneCullingInput& input, CullResults& results)
{
    if (lightCount <= 0 || input.renderingPath == kRenderPathVertex || CountNonEmptyRendererLists(input) == 0 ||
        results.shadowCullState == nullptr)
        return;
    // A failing occlusion query clears the input's occlusion flag in its combine step: the
    // copies below read the input whole.
    if (input.occlusionQuery != nullptr)
        SyncFence(results.occlusionFence);
    // A request for more lights than there are entries is cut to the entries that exist.
    const int count = lightCount < (int)results.shadowedLights.size() ? lightCount : (int)results.shadowedLights.size();
    for (int i = 0; i < count; ++i)
    {
        ShadowedLightCullResult& entry = results.shadowedLights[(size_t)i];
        // An entry with no matching active light is passed over and keeps its previous contents.
        if (entry.activeLightIndex < 0 || (size_t)entry.activeLightIndex >= results.activeLights.lights.size())
            continue;
        CullShadowCastersForLight(results.activeLights.lights[(size_t)entry.activeLightIndex], entry,
                                  *results.shadowCullState, input, false);
    }
}

void CullShadowCastersForAddedLights(int first, int end, const CameraShadowCullState& state, CullResults& results)
{
    // The input is the one stored in the results, since this path receives none from its caller.
    const SceneCullingInput& input = results.sceneCullingInput;
    if (first >= end || input.renderingPath == kRenderPathVertex || CountNonEmptyRendererLists(input) == 0)
        return;
    const int last = end < (int)results.shadowedLights.size() ? end : (int)results.shadowedLights.size();
    // A negative start is raised to 0 and the end was cut to the list's size above, so the loop
    // stays inside the entries.
    for (int i = first < 0 ? 0 : first; i < last; ++i)
    {
        ShadowedLightCullResult& entry = results.shadowedLights[(size_t)i];
        if (entry.activeLightIndex < 0 || (size_t)entry.activeLightIndex >= results.activeLights.lights.size())
            continue;
        // Already inside the light culling job: the ranges run here.
        CullShadowCastersForLight(results.activeLights.lights[(size_t)entry.activeLightIndex], entry, state, input,
                                  true);
    }
}
