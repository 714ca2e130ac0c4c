/*
 * Builds what a light's shadow map is drawn and sampled with: caster items, cascades or faces, and
 * matrices. StartShadowMapJob waits for the light's culling, runs the callbacks, flattens the
 * casters into a queue, settles map size and split layout, then schedules ShadowMapJobFunc. That
 * function turns the queue into items and ranges, gathers the bounds to fit to, and computes the
 * matrices by light type. Both halves share one ShadowMapJobHeader, so its fence must be synced
 * before the results are read; destroying the header syncs it too.
 */
#include "Runtime/Camera/Shadows/ShadowMapJob.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    float ShadowClamp01(float value) { return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

    // The matrix is column-major, with the translation in elements 12 to 14. There is no divide by
    // w, so this suits affine matrices such as cameraToWorld, not projections.
    Vector3f TransformPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector3f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                        m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    }

    // How far past the shadow distance the view's depth range must reach so that the
    // stable-fit sphere of the last slice still covers the shadow distance. 1 for close
    // fit, or when the camera's corner cannot be read.
    float StableFitStretch(const ShadowMapJobHeader& job, bool& stable, Matrix4x4f& viewFromClip)
    {
        // Set before the early returns: the caller reads viewFromClip only when stable is true,
        // and close fit leaves that matrix unwritten.
        stable = false;
        if (job.shadowProjection != 1)
            return 1.0f;
        Matrix4x4f::InvertFull(job.standardProjection, viewFromClip);
        const float* m = viewFromClip.GetPtr();
        // Summing the four columns transforms the clip-space corner (1, 1, 1, 1) into view space.
        // A w near zero would make the divide below meaningless.
        const float w = m[3] + m[7] + m[11] + m[15];
        if (fabsf(w) <= 1e-7f || job.cullState.projectionFar <= 0.0f)
            return 1.0f;
        const Vector3f corner((m[0] + m[4] + m[8] + m[12]) / w, (m[1] + m[5] + m[9] + m[13]) / w,
                              (m[2] + m[6] + m[10] + m[14]) / w);
        float c = Magnitude(corner) / job.cullState.projectionFar;
        // The sphere's centre as a fraction of the shadow distance. It moves toward the camera as
        // the view widens: 0.2 at 90 degrees, 0 at 180.
        const float s = job.cullState.orthographic ? 0.4f
                                                   : 0.4f * ShadowClamp01(1.0f - job.cullState.fieldOfView / 180.0f);
        c = c * c;
        // A sphere centred s along the view axis with radius 1 - s ends at 1, the shadow distance.
        // The result is the scale t that puts the frustum corner on that sphere, the larger root
        // of c*t*t - 2*s*t = 1 - 2*s. A square 90 degree view has s = 0.2 and c = 3, so the
        // radicand is 1.84 and t is about 0.52.
        const float radicand = s * s + c * (1.0f - s) * (1.0f - s) - c * s * s;
        // With no usable root stable stays false, so the caller goes on as for close fit.
        if (c <= 0.0f || radicand < 0.0f)
            return 1.0f;
        stable = true;
        return (s + sqrtf(radicand)) / c;
    }

    // Light-space coordinates of a world point relative to the frame (origin, axes).
    Vector3f ToLight(const Vector3f& point, const Vector3f& origin, const Vector3f axes[3])
    {
        const Vector3f d = point - origin;
        return Vector3f(Dot(d, axes[0]), Dot(d, axes[1]), Dot(d, axes[2]));
    }

    // Fits cascade k; false when it stays empty.
    bool FitCascade(ShadowMapJobHeader& job, int k, bool stable, float depthFraction, const Matrix4x4f& source)
    {
        ShadowCascadeInfo& cascade = job.cascades[k];
        const CameraShadowCullState& state = job.cullState;
        const float depthRange = state.projectionFar - state.projectionNear;
        // Split fractions cover the shadowed depth, while these cover the whole projection depth.
        // With near 0.3, far 1000, shadow distance 150 and no stretch, depthFraction is 149.7 /
        // 999.7, so a split at 0.25 ends its cascade at 0.3 + 37.425 = 37.725.
        const float nearFraction = depthFraction * job.splitFractions[k];
        const float farFraction = depthFraction * job.splitFractions[k + 1];
        cascade.nearDistance = state.projectionNear + depthRange * nearFraction;
        cascade.farDistance = state.projectionNear + depthRange * farFraction;
        Vector3f frustum[8], slice[8];
        // The source matrix decides the space of the corners: view space for stable fit, world
        // space for close fit. That is why only the stable branch applies cameraToWorld.
        GetFrustumCornersFromMatrix(source, frustum);
        InterpolateFrustumCorners(frustum, slice, nearFraction, farFraction);

        const Vector3f* axes = job.lightAxes;
        const Vector3f boundsCenter = job.fittingBounds.GetCenter();
        const float halfDiagonal = Magnitude(job.fittingBounds.GetExtent());
        // A reference point behind the fitted casters along the light. lo and hi are measured from
        // it, and it is added back when the centre is rebuilt in world space.
        const Vector3f origin = boundsCenter - axes[2] * (1.2f * halfDiagonal);

        Vector3f lo, hi;
        if (stable)
        {
            Vector3f center;
            float radius;
            // The sphere is fitted in view space, so its radius does not change when the camera
            // moves or turns, and neither does the texel size derived from it.
            CalculateFrustumBoundingSphere(slice, center, radius);
            // The sphere reaches past the slice: its cascade ends where the sphere does.
            const float reach = radius + fabsf(center.z);
            // Replaces the slice's far distance, capped at the shadow distance.
            // CullShadowCasterRangesPerCascade later places the cascade's far plane with it.
            cascade.farDistance = reach < state.shadowDistance ? reach : state.shadowDistance;
            const Vector3f world = TransformPoint(job.cameraToWorld, center);
            cascade.sphereCenter = world;
            cascade.sphereRadius = radius;
            const Vector3f c = ToLight(world, origin, axes);
            lo = c - Vector3f(radius, radius, radius);
            hi = c + Vector3f(radius, radius, radius);
        }
        else
        {
            dynamic_array<Vector3f> points(kMemTempJobAlloc);
            ClipFrustumToBoxAndExtrude(slice, axes[2], job.casterBounds, points);
            // Without points there is no box to fit, and the caller marks the cascade invalid.
            if (points.empty())
                return false;
            // An inverted infinite box, so the first point sets both ends.
            lo = Vector3f(INFINITY, INFINITY, INFINITY);
            hi = -lo;
            for (const Vector3f& point : points)
            {
                const Vector3f p = ToLight(point, origin, axes);
                lo = Vector3f(fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z));
                hi = Vector3f(fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z));
            }
            cascade.sphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
            cascade.sphereRadius = -1e9f;
        }

        float width = hi.x - lo.x, height = hi.y - lo.y;
        const float halfDepth = (hi.z - lo.z) * 0.5f;
        // Adds ten texels' worth of the unpadded size: a width of 20 over a 1024 tile grows to
        // about 20.2. The texel sizes below are taken after this, so they match the projection
        // that is really used.
        if (job.cascadeCount > 1)
        {
            // Room for the filter kernel at the tile's edges.
            width += width / (float)job.tileWidth * 10.0f;
            height += height / (float)job.tileHeight * 10.0f;
        }
        cascade.texelSizeX = width / (float)job.tileWidth;
        cascade.texelSizeY = height / (float)job.tileHeight;

        // Whole texels along the light's x and y: a moving camera does not make the map
        // swim.
        const Vector3f middle = (lo + hi) * 0.5f;
        const Vector3f center = origin + axes[0] * middle.x + axes[1] * middle.y + axes[2] * middle.z;
        // The remainder is taken from the absolute position along each axis, not from the offset
        // to origin, because origin moves with the caster bounds. With texels of 0.5, a centre at
        // 7.3 loses 0.3 and lands on 7.0. A texel size of zero skips the fmod, which would give
        // NaN.
        const double rx = cascade.texelSizeX > 0.0f ? fmod((double)Dot(center, axes[0]), (double)cascade.texelSizeX) : 0.0;
        const double ry = cascade.texelSizeY > 0.0f ? fmod((double)Dot(center, axes[1]), (double)cascade.texelSizeY) : 0.0;
        const Vector3f snapped = center - axes[0] * (float)rx - axes[1] * (float)ry - axes[2] * (1.2f * halfDepth);

        // The light's viewpoint sits 1.2 half depths before the middle, so the contents span 0.2
        // to 2.2 half depths and the planes at 0.1 and 2.3 leave a margin. With a half depth of 10
        // that is 2 to 22 between planes 1 and 23. A near plane offset of 2 pulls the near plane
        // to -19, taking in casters nearer the light; negative offsets count as zero.
        cascade.orthoNear = 0.1f * halfDepth - 10.0f * (job.shadowNearPlaneOffset > 0.0f ? job.shadowNearPlaneOffset : 0.0f);
        cascade.orthoFar = 2.3f * halfDepth;
        Matrix4x4f ortho;
        ortho.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, cascade.orthoNear, cascade.orthoFar);
        ApplyReversedDepth(job.reversedDepth, ortho, cascade.projection);

        cascade.lightToWorld.SetFromAxesAndPosition(snapped, axes[0], axes[1], axes[2]);
        Matrix4x4f inverse;
        Matrix4x4f::InvertGeneral3D(cascade.lightToWorld, inverse);
        // The scale stands left of the inverse, so z is negated after the point has entered light
        // space.
        cascade.worldToLight.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        cascade.worldToLight *= inverse;
        cascade.viewProjection = cascade.projection;
        cascade.viewProjection *= cascade.worldToLight;
        // Products apply from right to left: world to light, projection, then the bias matrix. The
        // caller puts the tile matrix to the left of all three.
        GetShadowBiasMatrix(cascade.worldToShadow);
        cascade.worldToShadow *= cascade.viewProjection;

        job.splitSpheres[k] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                       cascade.sphereRadius * cascade.sphereRadius);
        return true;
    }

    void ZeroShadowMatrix(bool reversedDepth, Matrix4x4f& m)
    {
        // Each point maps to zero, except that reversed depth puts 1 in the z row's translation.
        // Depth is then 1, the near end of a reversed range, instead of 0.
        memset(m.GetPtr(), 0, sizeof(float) * 16);
        if (reversedDepth)
            m.Get(2, 3) = 1.0f;
    }
}

void SetupShadowCascades(ShadowMapJobHeader& job, const CameraShadowCullState& cullState, int lightType,
                         const QualitySetting& quality, bool tierCascades, int mapSize)
{
    job.cullState = cullState;
    job.lightType = lightType;
    job.shadowProjection = quality.shadowProjection;
    job.shadowNearPlaneOffset = quality.shadowNearPlaneOffset;
    if (job.shadowProjection == 1)
    {
        job.standardProjection = cullState.standardProjection;
        job.cameraToWorld = cullState.cameraToWorld;
    }

    int count = 1;
    // Orthographic cameras, other light types and tiers without cascades get a single one, and so
    // does any quality value other than 2 or 4.
    if (lightType == kLightDirectional && !cullState.orthographic && tierCascades)
        count = quality.shadowCascades == 4 ? 4 : quality.shadowCascades == 2 ? 2 : 1;
    job.cascadeCount = count;
    job.splitFractions[0] = 0.0f;
    if (count == 4)
    {
        job.splitFractions[1] = quality.shadowCascade4Split.x;
        job.splitFractions[2] = quality.shadowCascade4Split.y;
        job.splitFractions[3] = quality.shadowCascade4Split.z;
    }
    else if (count == 2)
        job.splitFractions[1] = quality.shadowCascade2Split;
    job.splitFractions[count] = 1.0f;
    // Entries past the last cascade keep rising by one percent, so the array stays ascending. With
    // two cascades the fractions run 0, split, 1, 1.01, 1.0201.
    for (int i = count + 1; i <= kMaxShadowCascades; ++i)
        job.splitFractions[i] = job.splitFractions[i - 1] * 1.01f;
    const float nearClip = cullState.nearClip;
    for (int i = 0; i <= count; ++i)
        job.splitDistances[i] = nearClip + (cullState.shadowDistance - nearClip) * job.splitFractions[i];
    for (int i = count + 1; i <= kMaxShadowCascades; ++i)
        job.splitDistances[i] = job.splitDistances[i - 1] * 1.01f;

    job.mapWidth = mapSize;
    // Two cascades lie side by side in a map of half height, and four fill a two by two grid, so
    // tiles stay square. A size of 2048 gives 2048 x 1024 or 2048 x 2048, with 1024 x 1024 tiles
    // in both cases.
    job.mapHeight = count == 2 ? mapSize / 2 : mapSize;
    job.cascadeColumns = count >= 2 ? 2 : 1;
    job.cascadeRows = count == 4 ? 2 : 1;
    job.tileWidth = job.mapWidth / job.cascadeColumns;
    job.tileHeight = job.mapHeight / job.cascadeRows;
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        // No squared distance is below minus infinity, so the sphere of a cascade that is not
        // fitted contains no point.
        job.splitSpheres[k] = Vector4f(0.0f, 0.0f, 0.0f, -INFINITY);
        job.cascades[k].valid = false;
        if (k >= count)
            ZeroShadowMatrix(false, job.worldToShadow[k]);
    }
}

void CalculateDirectionalShadowCascades(ShadowMapJobHeader& job)
{
    bool stable = false;
    Matrix4x4f viewFromClip;
    const float stretch = StableFitStretch(job, stable, viewFromClip);
    const CameraShadowCullState& state = job.cullState;
    const float depthRange = state.projectionFar - state.projectionNear;
    // The shadowed part of the projection's depth range. It is negative when the stretched shadow
    // distance ends before the near plane, and the test below then rejects every cascade.
    const float depthFraction =
        depthRange > 0.0f ? (state.shadowDistance * stretch - state.projectionNear) / depthRange : 0.0f;
    const Matrix4x4f& source = stable ? viewFromClip : state.clipToWorld;

    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        ShadowCascadeInfo& cascade = job.cascades[k];
        // The tests run left to right, so FitCascade sees only cascades in use and a positive
        // depth fraction. Its other outputs mean nothing when valid is false.
        cascade.valid = k < job.cascadeCount && depthFraction > 1e-5f && FitCascade(job, k, stable, depthFraction, source);
        if (!cascade.valid)
        {
            ZeroShadowMatrix(job.reversedDepth, job.worldToShadow[k]);
            continue;
        }
        // Into the cascade's tile, row-major.
        const int column = k % job.cascadeColumns, row = k / job.cascadeColumns;
        // Scales the unit square to one tile, then moves it into place. In a two by two grid,
        // cascade 3 has column 1 and row 1, so both scales are 0.5 and both offsets 0.5; in a two
        // by one grid, cascade 1 moves only in x.
        Matrix4x4f tile;
        tile.SetIdentity();
        tile.Get(0, 0) = 1.0f / (float)job.cascadeColumns;
        tile.Get(1, 1) = 1.0f / (float)job.cascadeRows;
        tile.Get(0, 3) = (float)column / (float)job.cascadeColumns;
        tile.Get(1, 3) = (float)row / (float)job.cascadeRows;
        job.worldToShadow[k] = tile;
        job.worldToShadow[k] *= cascade.worldToShadow;
    }
}

uint64_t MakeShadowCasterSortKey(float depth, int subMesh, bool staticBatched, int firstStaticSubMesh,
                                 uint16_t batchingKey, uint32_t shaderSortID, bool twoSided)
{
    // From the top: bit 63 for two-sided, bits 40 to 62 for the shader, bits 24 to 39 for the
    // batching key. Sorting by the key therefore groups casters by state before sub-mesh or depth
    // has a say.
    uint64_t key = (twoSided ? 1ull << 63 : 0ull) | ((uint64_t)(shaderSortID & 0x7FFFFFu) << 40) |
                   ((uint64_t)batchingKey << 24);
    // A static batch fills the low 24 bits with its first sub-mesh instead, so depth plays no part
    // in its order.
    if (staticBatched)
        return key | ((uint64_t)firstStaticSubMesh & 0xFFFFFFu);
    // NaN depths sort first.
    const float clamped = depth > 0.0f ? (depth < 1.0f ? depth : 1.0f) : 0.0f;
    // Sub-mesh in bits 16 to 23, depth in the low 14 bits. Sub-mesh 2 at depth 0.5 adds 131072 +
    // 8191. The mask keeps a sub-mesh above 255 from spilling into the batching key.
    return key | ((uint64_t)(subMesh & 0xFF) << 16) | (uint64_t)(clamped * 16383.0f);
}

void CullShadowCasterRangesPerCascade(ShadowMapJobHeader& job)
{
    const int count = job.cascadeCount;
    const bool stable = job.shadowProjection == 1;
    for (ShadowCullPlanes& planes : job.cascadeCullPlanes)
        planes.count = 0;
    // The ranges keep the mask of 1 that ShadowMapJobFunc gave them. One stable cascade still goes
    // on, for the sphere test below.
    if (job.lightType != kLightDirectional || (!stable && count < 2))
        return;
    const CameraShadowCullState& state = job.cullState;
    const Vector3f& view = state.viewDirection;
    const float cameraDepth = Dot(state.cameraPosition, view);
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        ShadowCullPlanes& planes = job.cascadeCullPlanes[k];
        if (k >= count || count < 2 || !job.cascades[k].valid)
            continue;
        const ShadowCascadeInfo& cascade = job.cascades[k];
        Plane frustum[6];
        for (int i = 0; i < 6; ++i)
            frustum[i] = state.shadowFrustum[i];
        // The view frustum's near and far planes give way to the cascade's own. With the camera at
        // depth 10 along the view and a cascade from 5 to 20, they lie at depths 15 and 30, facing
        // each other.
        frustum[4] = Plane(view, -(cameraDepth + cascade.nearDistance));
        frustum[5] = Plane(-view, cameraDepth + cascade.farDistance);
        // True for the four sides, the first cascade's near plane and the last one's far plane.
        // Only the borders between neighbouring cascades are left false.
        const bool skip[6] = {true, true, true, true, k == 0, k == count - 1};
        // The cascade's distances relative to the projection's own planes, since clipToWorld still
        // describes the whole view. A plane at zero or less falls back to a ratio of 1 rather than
        // dividing by it.
        const float nearScale = state.projectionNear > 0.0f ? cascade.nearDistance / state.projectionNear : 1.0f;
        const float farScale = state.projectionFar > 0.0f ? cascade.farDistance / state.projectionFar : 1.0f;
        BuildShadowCasterCullPlanes(state.orthographic, frustum, state.clipToWorld, state.cameraPosition,
                                    kLightDirectional, job.lightAxes[2], planes, skip, nearScale, farScale);
    }

    const uint32_t all = (1u << count) - 1u;
    for (ShadowCasterRange& range : job.casterRanges)
    {
        // Starts with one bit per cascade, 15 for four, and the tests below only clear bits. An
        // invalid cascade is not tested, so its bit stays set.
        range.cascadeMask = all;
        const AABB& box = *range.nodeBounds;
        for (int k = 0; k < count; ++k)
        {
            const ShadowCascadeInfo& cascade = job.cascades[k];
            if (!cascade.valid)
                continue;
            bool outside = false;
            if (stable)
            {
                // Distance is measured across the light only, because a caster anywhere along the
                // light's direction can shade the sphere. An offset of 3 and 4 gives 25; a box
                // radius of 1 and a sphere radius of 3 reach 4, so 25 > 16 puts the box outside.
                const Vector3f d = box.m_Center - cascade.sphereCenter;
                const float dx = Dot(d, job.lightAxes[0]), dy = Dot(d, job.lightAxes[1]);
                const float reach = Magnitude(box.m_Extent) + cascade.sphereRadius;
                outside = dx * dx + dy * dy > reach * reach;
            }
            if (!outside && count > 1)
                outside = !AABBIntersectsPlanes(box, job.cascadeCullPlanes[k].planes, job.cascadeCullPlanes[k].count);
            if (outside)
                range.cascadeMask &= ~(1u << k);
        }
    }
}

// [SECTION] Job
ShadowMapJobHeader::ShadowMapJobHeader() : casterItems(kMemTempJobAlloc), casterRanges(kMemTempJobAlloc) {}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // The job reads the queue and the light data, so it must finish before either is let go.
    SyncFence(fence);
    if (casterQueue != nullptr)
        MORVA_DELETE(casterQueue, kMemTempJobAlloc);
    // Pairs with the Retain in StartShadowMapJob.
    if (lightData != nullptr)
        const_cast<SharedLightData*>(lightData)->Release();
}

void DestroyShadowMapJob(ShadowMapJobHeader* job)
{
    if (job != nullptr)
        MORVA_DELETE(job, kMemTempJobAlloc);
}

namespace
{
    constexpr float kInfinity = __builtin_huge_valf();

    bool IsEmpty(const MinMaxAABB& bounds)
    {
        // Written as a negated test so that NaN bounds count as empty too. A flat box, with equal
        // ends on an axis, does not.
        return !(bounds.m_Min.x <= bounds.m_Max.x && bounds.m_Min.y <= bounds.m_Max.y &&
                 bounds.m_Min.z <= bounds.m_Max.z);
    }

    void Encapsulate(MinMaxAABB& bounds, const AABB& box)
    {
        const Vector3f lo = box.m_Center - box.m_Extent, hi = box.m_Center + box.m_Extent;
        bounds.m_Min = Vector3f(fminf(bounds.m_Min.x, lo.x), fminf(bounds.m_Min.y, lo.y), fminf(bounds.m_Min.z, lo.z));
        bounds.m_Max = Vector3f(fmaxf(bounds.m_Max.x, hi.x), fmaxf(bounds.m_Max.y, hi.y), fmaxf(bounds.m_Max.z, hi.z));
    }

    MinMaxAABB EmptyBounds()
    {
        // The neutral start for Encapsulate: the first box replaces both ends, and until then
        // IsEmpty is true.
        return MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));
    }

    ShadowedLightCullResult* FindShadowedLight(CullResults& results, int activeLightIndex)
    {
        for (ShadowedLightCullResult& entry : results.shadowedLights)
            if (entry.activeLightIndex == activeLightIndex)
                return &entry;
        return nullptr;
    }

    Vector3f Column(const Matrix4x4f& m, int column)
    {
        return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column));
    }

    Vector3f NormalizedOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        // Removes the light's scale from its axes, since the fitting code takes dot products with
        // them as lengths. A collapsed axis becomes zero instead of being divided by a tiny
        // length.
        return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
    }

    void RunShadowMapJob(void* data, unsigned)
    {
        ShadowMapJobFunc(*static_cast<ShadowMapJobHeader*>(data));
    }

    // The sub-shader whose shadow-caster pass draws the material's casters; -1 when none.
    int FindShadowCasterSubShader(const Shader& shader, int subShader)
    {
        const Pictrix::RuntimeShader* runtime = shader.GetRuntimeShader();
        if (runtime == nullptr || subShader < 0 || subShader >= runtime->GetSubShaderCount())
            return -1;
        const Pictrix::SubShader& own = runtime->GetSubShader(subShader);
        // The chosen sub-shader decides whether the material casts at all, even if another one has
        // a caster pass. The search below only settles where a missing pass comes from: if 0 casts
        // without a pass and 2 has one, the result is 2.
        if (!own.castsShadows)
            return -1;
        if (own.shadowCasterPass >= 0)
            return subShader;
        // The shader's caster pass from another sub-shader (a fallback's).
        for (int i = 0; i < runtime->GetSubShaderCount(); ++i)
            if (runtime->GetSubShader(i).shadowCasterPass >= 0)
                return i;
        return -1;
    }

    int ChooseCasterSubShader(const ShadowMapJobHeader& job, const SharedMaterialData& material, Shader*& shader)
    {
        if (job.replacementShader == nullptr)
        {
            shader = material.shader;
            return shader != nullptr ? FindShadowCasterSubShader(*shader, shader->GetActiveSubShaderIndex()) : -1;
        }
        shader = job.replacementShader;
        int subShader = job.replacementShader->GetActiveSubShaderIndex();
        if (job.replacementTag != 0)
        {
            // The material's own tag override wins over its shader's tag. A value still at zero
            // matches no sub-shader, so the material is left out of the map.
            int32_t value = material.FindTagOverride(job.replacementTag);
            if (value == 0 && material.shader != nullptr)
                if (const Pictrix::RuntimeShader* runtime = material.shader->GetRuntimeShader())
                    value = Pictrix::GetShaderTagValue(*runtime, job.replacementTag, true);
            subShader = value != 0 ? job.replacementShader->FindSubShaderWithTag(job.replacementTag, value) : -1;
        }
        return FindShadowCasterSubShader(*shader, subShader);
    }

    int ResolutionShift(const SharedLightData& light, const QualitySetting& quality)
    {
        // A negative resolution on the light defers to the quality setting. Level 3 gives a shift
        // of 0 and level 0 a shift of 3.
        const int resolution = light.m_Shadows.m_Resolution >= 0 ? light.m_Shadows.m_Resolution : quality.shadowResolution;
        return 3 - resolution;
    }
}

Vector2f CalculateLightScreenSize(const CameraShadowCullState& state, const Vector3f& center, float radius)
{
    // Starts inverted, so the first corner sets both ends. The corners are those of the cube
    // around the sphere, which makes the result an upper estimate of the sphere's extent.
    float lo[2] = {1.0f, 1.0f}, hi[2] = {-1.0f, -1.0f};
    const Matrix4x4f& m = state.worldToClip;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p(center.x + ((corner & 1) ? radius : -radius), center.y + ((corner & 2) ? radius : -radius),
                         center.z + ((corner & 4) ? radius : -radius));
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // A corner at or behind the camera plane has no usable projection, so the light counts as
        // filling the screen. The negated test also catches NaN.
        if (!(w > 1e-5f))
            return Vector2f(1.0f, 1.0f);
        const float ndc[2] = {x / w, y / w};
        for (int axis = 0; axis < 2; ++axis)
        {
            const float v = ndc[axis] < -1.0f ? -1.0f : ndc[axis] > 1.0f ? 1.0f : ndc[axis];
            lo[axis] = fminf(lo[axis], v);
            hi[axis] = fmaxf(hi[axis], v);
        }
    }
    // Clip space is two units wide, so half the extent is the fraction of the screen: -0.5 to 0.25
    // gives 0.375. A light wholly off one side has all its corners clamped to the same edge and
    // gives 0.
    return Vector2f(fmaxf(hi[0] - lo[0], 0.0f) * 0.5f, fmaxf(hi[1] - lo[1], 0.0f) * 0.5f);
}

void PrepareShadowCasterRenderers(const ShadowedLightCullResult& entry, const SceneCullingInput& input,
                                  const SharedLightData& light)
{
    RenderingCallbacks& callbacks = GetRenderingCallbacks();
    bool any = false;
    // Looks for listeners first, so that without any the caster lists are not walked at all.
    for (int type = 0; type < kRendererTypeCount; ++type)
        any = any || callbacks.shadowCasterCallbacks[type].GetNumRegistered() != 0;
    if (!any)
        return;
    dynamic_array<BaseRenderer*> lists[kRendererTypeCount];
    for (int l = 0; l < kRendererListCount; ++l)
    {
        const RendererCullingList& nodes = input.lists[l];
        for (int i = 0; i < entry.casterCounts[l]; ++i)
        {
            BaseRenderer* renderer = nodes.nodes[entry.casterIndices[l][i]].renderer;
            const int type = renderer != nullptr ? renderer->GetRendererType() : -1;
            // The unsigned cast turns the -1 of a missing renderer into a huge value, so one
            // comparison rejects both ends of the range.
            if ((unsigned)type < (unsigned)kRendererTypeCount && callbacks.shadowCasterCallbacks[type].GetNumRegistered() != 0)
                lists[type].push_back(renderer);
        }
    }
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // Each type with casters gets one call carrying its whole list, not one call per renderer.
    for (int type = 0; type < kRendererTypeCount; ++type)
        if (!lists[type].empty())
            callbacks.shadowCasterCallbacks[type].Invoke(lists[type].data(), (int)lists[type].size(), camera,
                                                         light.m_WorldToLocal);
}

// Returns null when there is nothing to draw or a needed input is absent. Otherwise the caller
// owns the job and frees it with DestroyShadowMapJob.
ShadowMapJobHeader* StartShadowMapJob(CullResults& results, int activeLightIndex, const MinMaxAABB& bounds)
{
    ShadowedLightCullResult* entry = FindShadowedLight(results, activeLightIndex);
    const QualitySettings* qualitySettings = GetQualitySettingsPtr();
    if (IsEmpty(bounds) || entry == nullptr || results.shadowCullState == nullptr || qualitySettings == nullptr ||
        activeLightIndex < 0 || activeLightIndex >= (int)results.activeLights.lights.size())
        return nullptr;
    const ActiveLight& visible = results.activeLights.lights[(size_t)activeLightIndex];
    const SharedLightData* light = visible.light;
    if (light == nullptr)
        return nullptr;
    const QualitySetting& quality = qualitySettings->GetCurrent();

    // The caster lists are final once the light's jobs are done.
    SyncFence(entry->fence);
    // Read only after the sync above, as the light's culling jobs may still be writing these
    // bounds before it.
    if (entry->computeCasterBounds && IsEmpty(entry->casterBounds))
        return nullptr;
    const SceneCullingInput& input = results.sceneCullingInput;
    VisibleIndexList casters[kRendererListCount];
    for (int l = 0; l < kRendererListCount; ++l)
        casters[l] = VisibleIndexList{entry->casterIndices[l], entry->casterIndices[l] != nullptr ? entry->casterCounts[l] : 0};
    const RendererSceneVisibleNodes visibleCasters{casters[kRendererListStatic].indices, casters[kRendererListStatic].count,
                                                   casters[kRendererListDynamic].indices,
                                                   casters[kRendererListDynamic].count};
    // Callbacks and renderer updates come before PrepareRenderNodeQueue, so that the queue is
    // built from renderers they have already changed.
    GetRenderingCallbacks().afterShadowCasterCulling.Invoke(visibleCasters);
    GetRendererUpdater().UpdateAll(GetRendererScene());
    PrepareShadowCasterRenderers(*entry, input, *light);

    ShadowMapJobHeader* job = MORVA_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();
    // The job reads the light data after this function has returned, so it holds its own reference
    // until the header is destroyed.
    const_cast<SharedLightData*>(light)->Retain();
    job->lightData = light;
    job->casterBounds = bounds;
    job->fittingBounds = EmptyBounds();
    job->replacementShader = results.replacementShader;
    job->replacementTag = results.replacementTag;
    job->resolutionShift = ResolutionShift(*light, quality);
    job->customResolution = light->m_Shadows.m_CustomResolution;
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    job->tierCascades = graphics != nullptr && graphics->GetCurrentTierSettings().useCascadedShadowMaps;
    job->qualityShadows = quality.shadows;
    job->qualityShadowDistance = quality.shadowDistance;

    // Without a format nothing needs flattening.
    int colorFormat = 3;
    bool cubeMap = false;
    if (ChooseShadowMapFormat(light->m_Type, colorFormat, cubeMap))
    {
        job->casterQueue = MORVA_NEW(RenderNodeQueue, kMemTempJobAlloc)(kMemTempJobAlloc);
        PrepareRenderNodeQueue(results, casters, 0, *job->casterQueue);
    }
    // Covers both a light type without a map format, where no queue was made, and casters that
    // left no nodes. Destroying the job also drops the light reference taken above.
    if (job->casterQueue == nullptr || job->casterQueue->GetNodeCount() == 0)
    {
        DestroyShadowMapJob(job);
        return nullptr;
    }
    job->colorFormat = colorFormat;
    job->isCubeMap = cubeMap;

    const CameraShadowCullState& state = *results.shadowCullState;
    // A directional light has no position or range to project, so it counts as covering the whole
    // screen.
    const Vector2f screenSize = light->m_Type == kLightDirectional
                                    ? Vector2f(1.0f, 1.0f)
                                    : CalculateLightScreenSize(state, visible.GetSphereCenter(), visible.GetSphereRadius());
    const int size = CalculateShadowMapSize(state, light->m_Type, screenSize, job->resolutionShift, job->customResolution);
    SetupShadowCascades(*job, state, light->m_Type, quality, job->tierCascades, size);
    job->reversedDepth = GetGraphicsCaps().usesReverseZ;
    // Scheduling comes last: from here on the worker reads and writes the header, so every input
    // must already be in place.
    ScheduleCameraJobs(job->fence, &RunShadowMapJob, job, 1, nullptr, nullptr);
    return job;
}

void ShadowMapJobFunc(ShadowMapJobHeader& job)
{
    const SharedLightData& light = *job.lightData;
    job.lightType = light.m_Type;
    job.lightRange = light.m_Type == kLightArea ? light.m_AreaLightRange : light.m_Range;
    job.shadowType = light.m_Shadows.m_Type;
    job.bias = light.m_Shadows.m_Bias;
    job.normalBias = light.m_Shadows.m_NormalBias;
    const Matrix4x4f& frame = light.m_LocalToWorld;
    job.lightPosition = Column(frame, 3);
    // The axes must be set before the switch below, because cascade fitting and culling measure
    // along them.
    for (int axis = 0; axis < 3; ++axis)
        job.lightAxes[axis] = NormalizedOrZero(Column(frame, axis));

    // The caster items, a range per node that added any.
    const RenderNodeQueue& queue = *job.casterQueue;
    const bool directional = job.lightType == kLightDirectional;
    MinMaxAABB outside = EmptyBounds();
    bool anyInside = false;
    for (int n = 0; n < queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = queue.GetNode(n);
        const int first = (int)job.casterItems.size();
        const int staticCount = node.staticBatchInfo.subMeshCount;
        for (int m = 0; m < node.materialCount; ++m)
        {
            const SharedMaterialData* material = node.materials != nullptr ? node.materials[m].sharedData : nullptr;
            if (material == nullptr)
                continue;
            Shader* shader = nullptr;
            const int subShader = ChooseCasterSubShader(job, *material, shader);
            if (subShader < 0)
                continue;
            // Materials beyond the batch's sub-meshes reuse the last one. With first sub-mesh 10,
            // three sub-meshes and four materials, the items draw 10, 11, 12 and 12.
            const int subMesh = staticCount != 0 ? node.staticBatchInfo.firstSubMesh + (m < staticCount - 1 ? m : staticCount - 1) : m;
            job.casterItems.push_back(ShadowCasterItem{subMesh, subShader, shader, material});
        }
        // Nodes whose materials all lack a caster pass get no range, so they do not widen the
        // fitting bounds either.
        if ((int)job.casterItems.size() == first)
            continue;
        // The range points at the node's bounds inside casterQueue, so the queue must outlive any
        // use of the ranges. The mask starts with cascade 0 alone, which is all that a light
        // without cascades needs.
        job.casterRanges.push_back(ShadowCasterRange{&node.worldAABB, n, 1u, first, (int)job.casterItems.size()});
        // A directional light fits to the casters the view's shadow volume holds, when any.
        if (directional && !AABBIntersectsFrustum(node.worldAABB, job.cullState.shadowFrustum))
            Encapsulate(outside, node.worldAABB);
        else
        {
            anyInside = true;
            Encapsulate(job.fittingBounds, node.worldAABB);
        }
    }
    if (job.casterRanges.empty())
        return;
    // With no caster inside the shadow volume, the ones outside it supply the bounds. Otherwise
    // fittingBounds would still be the inverted infinite box, and the centre taken from it would
    // be NaN.
    if (!anyInside)
        job.fittingBounds = outside;

    switch (job.lightType)
    {
        // Fitting comes first: the culling reads each cascade's valid flag, distances and sphere.
        case kLightDirectional:
            CalculateDirectionalShadowCascades(job);
            CullShadowCasterRangesPerCascade(job);
            break;
        case kLightPoint:
            CalculatePointLightShadowFaces(job.lightPosition, job.lightRange, light.m_Shadows.m_NearPlane, job.pointFaces);
            break;
        // Every remaining light type takes the spot path, which has one view and projection and
        // uses only the first shadow matrix.
        default:
            CalculateSpotLightShadowMatrices(light, job.reversedDepth, job.spotView, job.spotProjection, job.worldToShadow[0]);
            break;
    }
}
