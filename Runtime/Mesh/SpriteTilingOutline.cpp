#include "Runtime/Mesh/SpriteTilingOutline.h"

#include <math.h>

#include <vector>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Mesh/SpriteTilingMesh.h"

namespace
{
    typedef std::vector<Vector2f> OutlinePath;
    typedef std::vector<OutlinePath> OutlinePaths;

    const float kDuplicateDistance2 = 1e-10f;

    float Distance2(const Vector2f& a, const Vector2f& b)
    {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    }

    // The sprite's 3 × 3 grid in renderer-local units.
    struct RegionGrid
    {
        float lines[2][2];  // x: xL, xR; y: yB, yT
        float low[2];       // the sprite's left and bottom edges

        explicit RegionGrid(const SpriteTilingProperties& p)
        {
            for (int axis = 0; axis < 2; ++axis)
            {
                const float pivot = axis == 0 ? p.pivot.x : p.pivot.y;
                const float size = axis == 0 ? p.spriteSize.x : p.spriteSize.y;
                low[axis] = -pivot * size;
                lines[axis][0] = p.border[axis] + low[axis];
                lines[axis][1] = size - p.border[axis + 2] + low[axis];
            }
        }
        int Band(int axis, float v) const { return v >= lines[axis][1] ? 2 : v >= lines[axis][0] ? 1 : 0; }
        int RegionOf(const Vector2f& v) const { return Band(1, v.y) * 3 + Band(0, v.x); }
        Vector2f Origin(int region) const
        {
            const int column = region % 3, row = region / 3;
            return Vector2f(column == 0 ? low[0] : lines[0][column - 1], row == 0 ? low[1] : lines[1][row - 1]);
        }
        Vector2f Clamp(int region, const Vector2f& v) const
        {
            const int band[2] = {region % 3, region / 3};
            float out[2] = {v.x, v.y};
            for (int axis = 0; axis < 2; ++axis)
            {
                if (band[axis] > 0 && out[axis] < lines[axis][band[axis] - 1])
                    out[axis] = lines[axis][band[axis] - 1];
                if (band[axis] < 2 && out[axis] > lines[axis][band[axis]])
                    out[axis] = lines[axis][band[axis]];
            }
            return Vector2f(out[0], out[1]);
        }
    };

    // Which sides of a region lie on the sprite's outside: left, bottom, right, top.
    struct OuterSides
    {
        bool near[2];
        bool far[2];
        explicit OuterSides(int region)
        {
            near[0] = region % 3 == 0;
            far[0] = region % 3 == 2;
            near[1] = region / 3 == 0;
            far[1] = region / 3 == 2;
        }
    };

    struct SpriteTilingOutlineJobData
    {
        TilingSlice slices[SpriteTilingMesh::kMaxSlices];
        OutlinePaths inputs[9];
        SpriteTilingProperties properties;
        Polygon2D* output;
        float mergeDistance;
        int minimumPoints;
        int sliceCount;
        OutlinePaths outputs[9];
    };

    void AppendUnlessDuplicate(OutlinePath& path, const Vector2f& v)
    {
        if (!path.empty() && (Distance2(path.back(), v) <= kDuplicateDistance2 || Distance2(path.front(), v) <= kDuplicateDistance2))
            return;
        path.push_back(v);
    }

    void SplitIntoRegions(const RegionGrid& grid, const Polygon2D& input, OutlinePaths regions[9])
    {
        for (size_t k = 0; k < input.GetPathCount(); ++k)
        {
            const Polygon2D::Path& path = input.GetPath(k);
            if (path.empty())
                continue;
            auto pathOf = [&](int region) -> OutlinePath& {
                if (regions[region].size() < k + 1)
                    regions[region].resize(k + 1);
                return regions[region][k];
            };
            Vector2f prev = path[path.size() - 1];
            for (const Vector2f& cur : path)
            {
                const int r = grid.RegionOf(prev), q = grid.RegionOf(cur);
                const Vector2f origin = grid.Origin(r);
                AppendUnlessDuplicate(pathOf(r), Vector2f(prev.x - origin.x, prev.y - origin.y));
                if (q != r)
                {
                    std::vector<Vector2f> crossings[9];
                    for (int axis = 0; axis < 2; ++axis)
                    {
                        const int bandR = axis == 0 ? r % 3 : r / 3, bandQ = axis == 0 ? q % 3 : q / 3;
                        const int from = bandR < bandQ ? bandR : bandQ, to = bandR < bandQ ? bandQ : bandR;
                        for (int line = from; line < to; ++line)
                        {
                            const float at = grid.lines[axis][line];
                            const Vector2f a = axis == 0 ? Vector2f(at, grid.lines[1][0]) : Vector2f(grid.lines[0][0], at);
                            const Vector2f b = axis == 0 ? Vector2f(at, grid.lines[1][1]) : Vector2f(grid.lines[0][1], at);
                            Vector2f hit;
                            if (!IntersectSegmentWithLine(prev, cur, a, b, hit))
                                continue;
                            // The six regions of the two bands next to the line.
                            for (int band = line; band <= line + 1; ++band)
                                for (int other = 0; other < 3; ++other)
                                {
                                    const int region = axis == 0 ? other * 3 + band : band * 3 + other;
                                    crossings[region].push_back(grid.Clamp(region, hit));
                                }
                        }
                    }
                    for (int region = 0; region < 9; ++region)
                    {
                        std::vector<Vector2f>& list = crossings[region];
                        if (list.empty())
                            continue;
                        SortPointsByDistance(list.data(), list.size(), prev);
                        const Vector2f o = grid.Origin(region);
                        for (const Vector2f& v : list)
                            AppendUnlessDuplicate(pathOf(region), Vector2f(v.x - o.x, v.y - o.y));
                    }
                }
                prev = cur;
            }
        }
        for (int region = 0; region < 9; ++region)
        {
            bool usable = false;
            for (const OutlinePath& path : regions[region])
                usable = usable || path.size() >= 2;
            if (!usable)
                regions[region].clear();
        }
    }

    const std::vector<Vector2f> kNoPoints;

    bool HasNear(const OutlinePath& path, const std::vector<Vector2f>& taken, const Vector2f& v, float merge2)
    {
        for (const Vector2f& p : path)
            if (Distance2(p, v) <= merge2)
                return true;
        for (const Vector2f& p : taken)
            if (Distance2(p, v) <= merge2)
                return true;
        return false;
    }

    void TileSlice(void* userData, unsigned index)
    {
        SpriteTilingOutlineJobData& job = *static_cast<SpriteTilingOutlineJobData*>(userData);
        const TilingSlice& slice = job.slices[index];
        const int region = slice.index;
        const OutlinePaths& inputs = job.inputs[region];
        if (inputs.empty())
            return;
        const SpriteTilingProperties& p = job.properties;
        const bool tiled = p.drawMode == kSpriteDrawModeTiled;
        Vector2f counts(1, 1), tile = slice.outputSize;
        if (tiled)
        {
            counts = SpriteTilingMesh::TileCounts(slice, p.threshold, p.adaptive, false);
            tile = p.adaptive ? Vector2f(slice.outputSize.x / counts.x, slice.outputSize.y / counts.y) : slice.sourceSize;
        }
        const bool continuous = tiled && !p.adaptive;
        const float source[2] = {slice.sourceSize.x, slice.sourceSize.y};
        const float output[2] = {slice.outputSize.x, slice.outputSize.y};
        const float tileSize[2] = {tile.x, tile.y};
        const OuterSides outer(region);
        const float merge2 = job.mergeDistance * job.mergeDistance;
        OutlinePaths& results = job.outputs[region];
        std::vector<Vector2f> taken;

        for (float r = 0; r < counts.y; r += 1.0f)
        {
            const float fy = continuous && counts.y - r < 1.0f ? counts.y - r : 1.0f;
            for (float c = 0; c < counts.x; c += 1.0f)
            {
                const float fx = continuous && counts.x - c < 1.0f ? counts.x - c : 1.0f;
                const Vector2f base(slice.outputPosition.x + c * tile.x, slice.outputPosition.y + r * tile.y);
                const float extent[2] = {tile.x * fx, tile.y * fy};
                const bool full = fx == 1.0f && fy == 1.0f;
                for (const OutlinePath& in : inputs)
                {
                    OutlinePath out;
                    Vector2f prev = in.empty() ? Vector2f(0, 0) : in.back();
                    for (const Vector2f& point : in)
                    {
                        taken.clear();
                        float q[2] = {point.x, point.y};
                        if (full)
                        {
                            float position[2];
                            for (int axis = 0; axis < 2; ++axis)
                            {
                                const float h = source[axis] * 0.5f, t = tileSize[axis] * 0.5f;
                                const float d = q[axis] - h;
                                const bool scaled = (q[axis] >= 0.0f && q[axis] <= source[axis]) ||
                                                    (q[axis] < 0.0f && !outer.near[axis]);
                                const float m = scaled ? tileSize[axis] / source[axis] * d
                                                       : copysignf(t + (fabsf(d) - h), d);
                                position[axis] = t + m;
                            }
                            taken.push_back(Vector2f(base.x + position[0], base.y + position[1]));
                        }
                        else
                        {
                            if (q[0] <= extent[0] && q[1] <= extent[1])
                            {
                                for (int axis = 0; axis < 2; ++axis)
                                    if (!outer.near[axis] && q[axis] < 0.0f)
                                        q[axis] = 0.0f;
                                taken.push_back(Vector2f(base.x + q[0], base.y + q[1]));
                            }
                            else if (outer.far[0] || outer.far[1])
                            {
                                float pv[2] = {prev.x, prev.y};
                                for (int axis = 0; axis < 2; ++axis)
                                    for (float* v : {&q[axis], &pv[axis]})
                                    {
                                        if (*v > source[axis])
                                        {
                                            if (source[axis] > output[axis])
                                                *v += output[axis] - source[axis];
                                        }
                                        else if (*v > extent[axis])
                                            *v = extent[axis];
                                    }
                                prev = Vector2f(pv[0], pv[1]);
                                taken.push_back(Vector2f(base.x + q[0], base.y + q[1]));
                            }
                            // Edges crossing the tile's cut lines inside the sprite add the
                            // crossing, entering as well as leaving.
                            for (int axis = 0; axis < 2; ++axis)
                            {
                                if (outer.far[axis])
                                    continue;
                                const Vector2f a = axis == 0 ? Vector2f(extent[0], 0) : Vector2f(0, extent[1]);
                                const Vector2f b(extent[0], extent[1]);
                                Vector2f hit;
                                if (!IntersectSegmentWithLine(prev, Vector2f(q[0], q[1]), a, b, hit))
                                    continue;
                                hit = Vector2f(fminf(hit.x, extent[0]), fminf(hit.y, extent[1]));
                                const Vector2f v(base.x + hit.x, base.y + hit.y);
                                if (!HasNear(out, taken, v, merge2))
                                    taken.push_back(v);
                            }
                            SortPointsByDistance(taken.data(), taken.size(), Vector2f(base.x + prev.x, base.y + prev.y));
                        }
                        for (const Vector2f& v : taken)
                            if (!HasNear(out, kNoPoints, v, merge2))
                                out.push_back(v);
                        prev = point;
                    }
                    if ((int)out.size() >= job.minimumPoints)
                        results.push_back(std::move(out));
                }
            }
        }
    }

    void CombineSlices(void* userData)
    {
        SpriteTilingOutlineJobData* job = static_cast<SpriteTilingOutlineJobData*>(userData);
        size_t total = 0;
        for (int s = 0; s < job->sliceCount; ++s)
            for (const OutlinePath& path : job->outputs[job->slices[s].index])
                total += !path.empty();
        job->output->SetPathCount(total);
        int next = 0;
        Polygon2D::Path copy(kMemTempJobAlloc);
        for (int s = 0; s < job->sliceCount; ++s)
            for (const OutlinePath& path : job->outputs[job->slices[s].index])
            {
                if (path.empty())
                    continue;
                copy.clear();
                for (const Vector2f& v : path)
                    copy.push_back(v);
                job->output->SetPath(next++, copy);
            }
        MORVA_DELETE(job, kMemTempJobAlloc);
    }
}

namespace SpriteTilingOutline
{
    void GeneratePolygon(JobFence& fence, const SpriteTilingProperties& properties, int minimumPoints,
                         const Polygon2D& input, Polygon2D& output, float mergeDistance)
    {
        output.Clear();
        SpriteTilingOutlineJobData* job = MORVA_NEW(SpriteTilingOutlineJobData, kMemTempJobAlloc)();
        job->properties = properties;
        job->output = &output;
        job->mergeDistance = mergeDistance;
        job->minimumPoints = minimumPoints;
        SplitIntoRegions(RegionGrid(properties), input, job->inputs);
        const Vector2f origin(-properties.drawSize.x * properties.pivot.x, -properties.drawSize.y * properties.pivot.y);
        SpriteTilingMesh::ComputeSlices(properties.border, origin, properties.drawSize, properties.spriteSize,
                                        job->slices, job->sliceCount);
        if (job->sliceCount == 0)
        {
            MORVA_DELETE(job, kMemTempJobAlloc);
            return;
        }
        ScheduleJobForEach(fence, &TileSlice, job, job->sliceCount, &CombineSlices);
    }
}
