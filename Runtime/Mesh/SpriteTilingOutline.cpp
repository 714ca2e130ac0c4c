/*
 * Fits a sprite's outline, or a box given by two corners, to the slices and tiles its mesh is
 * drawn with. For a polygon, SplitIntoRegions cuts the input at the border lines into nine sets of
 * paths on the calling thread, one job per slice repeats its set over the tiles, and CombineSlices
 * gathers the results into the output. A box runs as a single job that sends each corner through
 * the same TileOneSlice and builds rectangles from the returned points. The job data carries
 * everything between these steps and is deleted by the last of them. The output polygon belongs to
 * the caller and has to outlive the fence.
 */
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

    // A squared distance: points up to 1e-5 units apart count as one.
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

        // Moves the border lines into coordinates relative to the pivot. A sprite 4 units wide
        // with pivot 0.5 and borders of 1 has its low edge at -2 and its lines at -1 and 1.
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
        // A value exactly on a line belongs to the band above it. The upper line is tested first,
        // so when both lines coincide no value falls into the centre band.
        int Band(int axis, float v) const { return v >= lines[axis][1] ? 2 : v >= lines[axis][0] ? 1 : 0; }
        int RegionOf(const Vector2f& v) const { return Band(1, v.y) * 3 + Band(0, v.x); }
        // The region's lower left corner. Input paths are stored relative to it, which lets
        // TileOneSlice place them at any tile by adding the tile's base.
        Vector2f Origin(int region) const
        {
            const int column = region % 3, row = region / 3;
            return Vector2f(column == 0 ? low[0] : lines[0][column - 1], row == 0 ? low[1] : lines[1][row - 1]);
        }
        // Limits a point only at the inner lines. The outer sides stay open, so outline points
        // that overhang the sprite keep their distance from it.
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
        // Indexed by region and not by slice, in coordinates relative to the region's origin.
        OutlinePaths inputs[9];
        SpriteTilingProperties properties;
        Polygon2D* output;
        float mergeDistance;
        int minimumPoints;
        int sliceCount;
        // Also indexed by region, but in renderer-local coordinates. The slices have distinct
        // indices, so parallel TileSlice calls each write to their own entry and need no lock.
        OutlinePaths outputs[9];
        bool box = false;
    };

    SpriteTilingOutlineJobData* NewJob(const SpriteTilingProperties& properties, Polygon2D& output,
                                       float mergeDistance, int minimumPoints)
    {
        // Cleared on the calling thread before any job runs, so each path that ends early leaves
        // an empty outline and not the previous one.
        output.Clear();
        SpriteTilingOutlineJobData* job = MORVA_NEW(SpriteTilingOutlineJobData, kMemTempJobAlloc)();
        job->properties = properties;
        job->output = &output;
        job->mergeDistance = mergeDistance;
        job->minimumPoints = minimumPoints;
        return job;
    }

    void LayOutSlices(SpriteTilingOutlineJobData& job)
    {
        const SpriteTilingProperties& p = job.properties;
        // Must match the origin used by SpriteTilingMesh::Generate, or the outline would sit
        // beside the drawn mesh.
        const Vector2f origin(-p.drawSize.x * p.pivot.x, -p.drawSize.y * p.pivot.y);
        SpriteTilingMesh::ComputeSlices(p.border, origin, p.drawSize, p.spriteSize, job.slices, job.sliceCount);
    }

    void AppendUnlessDuplicate(OutlinePath& path, const Vector2f& v)
    {
        // The first point is compared too because the paths are closed: a last point equal to the
        // first would make an edge of no length.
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
            // Gives input path k its own slot in the region, with empty slots for earlier paths
            // that never came there. The resize can move the paths, so the reference is fetched
            // anew for each use and not kept.
            auto pathOf = [&](int region) -> OutlinePath& {
                if (regions[region].size() < k + 1)
                    regions[region].resize(k + 1);
                return regions[region][k];
            };
            // Starting from the last point includes the closing edge. Each pass then adds prev to
            // its region, followed by the crossings of the edge from prev to cur.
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
                                    // Clamping gives regions beside the crossing their grid
                                    // corner, so that a region the outline encloses still gets a
                                    // shape. With lines at -1 and 1 on both axes, an edge crossing
                                    // x = -1 at y = 0 adds (-1, 0) to the middle row and (-1, -1)
                                    // to region 0, where it is the top right corner.
                                    crossings[region].push_back(grid.Clamp(region, hit));
                                }
                        }
                    }
                    for (int region = 0; region < 9; ++region)
                    {
                        std::vector<Vector2f>& list = crossings[region];
                        if (list.empty())
                            continue;
                        // The crossings were collected axis by axis; sorting by distance from prev
                        // puts them in the order in which the edge meets them.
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
            // An empty entry makes TileOneSlice skip the region. If one path is long enough the
            // region keeps its shorter ones too, and minimumPoints sorts those out per tile.
            if (!usable)
                regions[region].clear();
        }
    }

    const std::vector<Vector2f> kNoPoints;

    // Looks at all points so far and not just the neighbours, so a tile's path never holds two
    // points within the merge distance. merge2 is that distance squared.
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

    // Tile counts (fractional for a continuous slice) and the size of one tile.
    void SliceTiles(const SpriteTilingProperties& p, const TilingSlice& slice, Vector2f& counts, Vector2f& tile)
    {
        counts = Vector2f(1, 1);
        tile = slice.outputSize;
        if (p.drawMode != kSpriteDrawModeTiled)
            return;
        // Unrounded, as in FillGeometry, so that the cut of the last continuous tile is the same
        // in the outline and in the mesh.
        counts = SpriteTilingMesh::TileCounts(slice, p.threshold, p.adaptive, false);
        tile = p.adaptive ? Vector2f(slice.outputSize.x / counts.x, slice.outputSize.y / counts.y) : slice.sourceSize;
    }

    void TileOneSlice(SpriteTilingOutlineJobData& job, const TilingSlice& slice)
    {
        const int region = slice.index;
        const OutlinePaths& inputs = job.inputs[region];
        if (inputs.empty())
            return;
        const SpriteTilingProperties& p = job.properties;
        Vector2f counts, tile;
        SliceTiles(p, slice, counts, tile);
        // More tiles than the renderer's mesh can hold are not drawn; neither is their outline
        // (a tiny source over a huge drawn size would otherwise ask for billions of pieces).
        if (!(ceilf(counts.x) * ceilf(counts.y) <= (float)(SpriteTilingMesh::kMaxVertices / 4)))
            return;
        const bool continuous = p.drawMode == kSpriteDrawModeTiled && !p.adaptive;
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
                // The part of the tile that is drawn. It is smaller than the tile just for the
                // last row or column of a continuous slice.
                const float extent[2] = {tile.x * fx, tile.y * fy};
                // A whole tile can map each point on its own; a cut tile also has to look at the
                // edges, since a cut adds points the input doesn't have.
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
                                // The mapping works from the middle of the source to the middle of
                                // the tile. With source 2 and tile 3, a point at 0.5 has d = -0.5,
                                // scaled to -0.75, and lands at 1.5 - 0.75 = 0.75.
                                const float h = source[axis] * 0.5f, t = tileSize[axis] * 0.5f;
                                const float d = q[axis] - h;
                                const bool scaled = (q[axis] >= 0.0f && q[axis] <= source[axis]) ||
                                                    (q[axis] < 0.0f && !outer.near[axis]);
                                // A point over an outer side keeps its overhang unscaled. With
                                // source 2 and tile 3, -0.2 gives -(1.5 + 0.2) and so stays at
                                // -0.2, while 2.3 lands at 3.3.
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
                                // Inside the sprite a neighbouring tile begins at 0, so a point
                                // below it is pulled back to the seam; on an outer side it may
                                // overhang.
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
                                            // Where the slice is drawn shorter than its source,
                                            // the overhang moves along with the far edge: source 2
                                            // and output 1.5 turn 2.2 into 1.7.
                                            if (source[axis] > output[axis])
                                                *v += output[axis] - source[axis];
                                        }
                                        else if (*v > extent[axis])
                                            *v = extent[axis];
                                    }
                                // prev gets the same treatment as q, because the crossing test and
                                // the sort below work on the edge between the two.
                                prev = Vector2f(pv[0], pv[1]);
                                taken.push_back(Vector2f(base.x + q[0], base.y + q[1]));
                            }
                            else if (job.box)
                            {
                                for (int axis = 0; axis < 2; ++axis)
                                {
                                    if (!outer.near[axis] && q[axis] < 0.0f)
                                        q[axis] = 0.0f;
                                    if (!outer.far[axis] && q[axis] > extent[axis])
                                        q[axis] = extent[axis];
                                }
                                taken.push_back(Vector2f(base.x + q[0], base.y + q[1]));
                            }
                            // Edges crossing the tile's cut lines inside the sprite add the
                            // crossing, entering as well as leaving.
                            for (int axis = 0; axis < 2 && !job.box; ++axis)
                            {
                                // No cut line is tested on an axis whose far side is the sprite's
                                // outside; points beyond the cut were already moved there in the
                                // branch above.
                                if (outer.far[axis])
                                    continue;
                                const Vector2f a = axis == 0 ? Vector2f(extent[0], 0) : Vector2f(0, extent[1]);
                                const Vector2f b(extent[0], extent[1]);
                                Vector2f hit;
                                if (!IntersectSegmentWithLine(prev, Vector2f(q[0], q[1]), a, b, hit))
                                    continue;
                                // The hit can lie past the end of the cut, so it is limited to the
                                // tile's corner: with an extent of 0.5 by 1, a hit at (0.5, 1.4)
                                // becomes (0.5, 1).
                                hit = Vector2f(fminf(hit.x, extent[0]), fminf(hit.y, extent[1]));
                                const Vector2f v(base.x + hit.x, base.y + hit.y);
                                if (!HasNear(out, taken, v, merge2))
                                    taken.push_back(v);
                            }
                            // Up to three points can come from one edge, the point itself and a
                            // crossing per axis; they have to follow the direction of travel for
                            // the path to keep its shape.
                            SortPointsByDistance(taken.data(), taken.size(), Vector2f(base.x + prev.x, base.y + prev.y));
                        }
                        for (const Vector2f& v : taken)
                            if (!HasNear(out, kNoPoints, v, merge2))
                                out.push_back(v);
                        // Takes the unmodified input point, since q may have been moved for this
                        // tile's cut.
                        prev = point;
                    }
                    // Merging and cutting can leave too few points for a shape; such a path is
                    // dropped for this tile alone.
                    if ((int)out.size() >= job.minimumPoints)
                        results.push_back(std::move(out));
                }
            }
        }
    }

    // Runs once per slice, with index below sliceCount. It may run beside its siblings, so it must
    // write nothing but its region's outputs.
    void TileSlice(void* userData, unsigned index)
    {
        SpriteTilingOutlineJobData& job = *static_cast<SpriteTilingOutlineJobData*>(userData);
        TileOneSlice(job, job.slices[index]);
    }

    void CombineSlices(void* userData)
    {
        SpriteTilingOutlineJobData* job = static_cast<SpriteTilingOutlineJobData*>(userData);
        // The paths are counted first because the output gets its path count before the single
        // paths are set.
        size_t total = 0;
        for (int s = 0; s < job->sliceCount; ++s)
            for (const OutlinePath& path : job->outputs[job->slices[s].index])
                total += !path.empty();
        job->output->SetPathCount(total);
        int next = 0;
        Polygon2D::Path copy(kMemTempJobAlloc);
        // Walking the slices in layout order keeps the order of the paths independent of which job
        // finished first.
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
        // This is the last step of the polygon route, so the job data ends here.
        MORVA_DELETE(job, kMemTempJobAlloc);
    }

    const float kEmptyBand = 1e-6f;

    // A corner's band per axis; a border band of zero width never holds a corner.
    int ClassifyBoxAxis(const RegionGrid& grid, int axis, float v, float spriteSize)
    {
        const float low = grid.low[axis], high = low + spriteSize;
        const float lower = grid.lines[axis][0], upper = grid.lines[axis][1];
        // A right or top border of zero width has its line on the sprite's edge, so a corner there
        // belongs to the centre: for a sprite from -2 to 2 with upper = 2, a corner at 2 gives
        // band 1 and not 2.
        if (v >= upper && fabsf(upper - high) > kEmptyBand)
            return 2;
        if (v >= lower && fabsf(lower - high) > kEmptyBand)
            return 1;
        // Without a left or bottom border even a corner below the sprite counts as centre;
        // RunBoxJob then limits it to the band.
        if (lower <= low + kEmptyBand)
            return 1;
        return 0;
    }

    int ClassifyBoxCorner(const RegionGrid& grid, const SpriteTilingProperties& p, const Vector2f& corner)
    {
        return ClassifyBoxAxis(grid, 1, corner.y, p.spriteSize.y) * 3 + ClassifyBoxAxis(grid, 0, corner.x, p.spriteSize.x);
    }

    // The slice laid out for region, else (for an edge or the centre region) the first slice
    // of a neighbouring region in layout order; -1 when there is none.
    int FindBoxSlice(const SpriteTilingOutlineJobData& job, int region)
    {
        for (int s = 0; s < job.sliceCount; ++s)
            if (job.slices[s].index == region)
                return s;
        // Neighbours on the same row or column, ended by -1. Corner regions have none. They are
        // needed when AxisSegments dropped the centre because the borders alone fill the drawn
        // size.
        static const int kFallbacks[9][5] = {{-1}, {0, 2, -1}, {-1}, {0, 6, -1}, {1, 3, 5, 7, -1},
                                             {2, 8, -1}, {-1}, {6, 8, -1}, {-1}};
        // The slices form the outer loop, so the layout order decides between several neighbours
        // and not the order in the table.
        for (int s = 0; s < job.sliceCount; ++s)
            for (const int* f = kFallbacks[region]; *f >= 0; ++f)
                if (job.slices[s].index == *f)
                    return s;
        return -1;
    }

    void RunBoxJob(void* userData)
    {
        SpriteTilingOutlineJobData& job = *static_cast<SpriteTilingOutlineJobData*>(userData);
        const SpriteTilingProperties& p = job.properties;
        const RegionGrid grid(p);
        // The two corners travel in the slot of region 0. They are copied out and the slot is
        // emptied, because it serves as that region's real input further down.
        Vector2f corners[2] = {job.inputs[0][0][0], job.inputs[0][0][1]};
        job.inputs[0].clear();

        // How far each corner reaches into the centre band: the minimum from the band's start,
        // the maximum from its end.
        float fractions[2][2] = {{0, 0}, {0, 0}};  // [corner][axis]
        for (int axis = 0; axis < 2; ++axis)
        {
            const float a = grid.lines[axis][0], b = grid.lines[axis][1];
            // Leaves the fractions at zero and avoids dividing by the width of an empty band.
            if (b - a < kEmptyBand)
                continue;
            const float lo = axis == 0 ? corners[0].x : corners[0].y, hi = axis == 0 ? corners[1].x : corners[1].y;
            // With a centre band from -1 to 1, a minimum of -0.5 gives 0.25 and a maximum of 0.5
            // also gives 0.25. Zero means that the corner leaves no gap inside the band, so
            // neighbouring tiles join up.
            if (a <= lo && lo <= b)
                fractions[0][axis] = (lo - a) / (b - a);
            if (a <= hi && hi <= b)
                fractions[1][axis] = (b - hi) / (b - a);
        }

        LayOutSlices(job);
        int regions[2], slices[2];
        for (int i = 0; i < 2; ++i)
        {
            regions[i] = ClassifyBoxCorner(grid, p, corners[i]);
            slices[i] = FindBoxSlice(job, regions[i]);
            // The fallback slice may belong to another region, and the coordinates below must be
            // relative to the region that is really used.
            if (slices[i] >= 0)
                regions[i] = job.slices[slices[i]].index;
        }
        const bool sliced = p.drawMode == kSpriteDrawModeSliced;
        bool empty = slices[0] < 0 && slices[1] < 0;
        // Both corners can be in the middle row and yet below or above it, for instance when the
        // sprite has no bottom border and the box lies under it. Such a box touches no tile of
        // that row and gives no outline. The next test does the same for the columns.
        if (regions[0] / 3 == 1 && regions[1] / 3 == 1 &&
            ((corners[0].y < grid.lines[1][0] && corners[1].y < grid.lines[1][0]) ||
             (corners[0].y > grid.lines[1][1] && corners[1].y > grid.lines[1][1])))
            empty = true;
        if (regions[0] % 3 == 1 && regions[1] % 3 == 1 &&
            ((corners[0].x < grid.lines[0][0] && corners[1].x < grid.lines[0][0]) ||
             (corners[0].x > grid.lines[0][1] && corners[1].x > grid.lines[0][1])))
            empty = true;

        std::vector<Vector2f> lists[2];
        Vector2f counts[2], tiles[2], positions[2];
        for (int i = 0; i < 2 && !empty; ++i)
        {
            // A corner without a slice borrows the other corner's. For the second corner that
            // region's outputs already hold the first one's points, so they are cleared before it
            // is tiled again.
            if (slices[i] < 0)
            {
                slices[i] = slices[1 - i];
                regions[i] = regions[1 - i];
                job.outputs[regions[i]].clear();
            }
            const TilingSlice& slice = job.slices[slices[i]];
            const int region = regions[i];
            Vector2f corner = corners[i];
            // Limited in the centre bands alone; in a border band the corner may overhang the
            // sprite and keeps doing so.
            if (region / 3 == 1)
                corner.y = fminf(fmaxf(corner.y, grid.lines[1][0]), grid.lines[1][1]);
            if (region % 3 == 1)
                corner.x = fminf(fmaxf(corner.x, grid.lines[0][0]), grid.lines[0][1]);
            SliceTiles(p, slice, counts[i], tiles[i]);
            // Rounded up because the counts serve as the dimensions of the point lists below,
            // where a cut tile has an entry like a whole one.
            counts[i] = Vector2f(ceilf(counts[i].x), ceilf(counts[i].y));
            positions[i] = slice.outputPosition;
            const Vector2f o = grid.Origin(region);
            // One path of one point, together with a minimum of one point per path, makes
            // TileOneSlice return one point per tile, row by row. The tile at row r and column c
            // is therefore at r * columns + c.
            job.inputs[region].assign(1, OutlinePath(1, Vector2f(corner.x - o.x, corner.y - o.y)));
            TileOneSlice(job, slice);
            job.inputs[region].clear();

            const OutlinePaths& tiled = job.outputs[region];
            if (!tiled.empty())
            {
                // When the box is not interrupted inside the centre, the outermost tile is enough:
                // the first tile for the minimum corner, the last for the maximum.
                if (sliced || (fractions[i][0] == 0.0f && fractions[i][1] == 0.0f))
                {
                    lists[i].push_back(i == 0 ? tiled.front().front() : tiled.back().back());
                    counts[i] = Vector2f(1, 1);
                }
                else
                    for (const OutlinePath& path : tiled)
                        lists[i].insert(lists[i].end(), path.begin(), path.end());
            }
            // Both corners use the same outputs entry here, and TileOneSlice appends to it, so the
            // first corner's points must go once they are copied into the list.
            if (i == 0 && regions[1] == region)
                job.outputs[region].clear();
        }

        Polygon2D& output = *job.output;
        // An empty list, as when the slice has more tiles than TileOneSlice accepts, leaves the
        // output without paths.
        if (!empty && !lists[0].empty() && !lists[1].empty())
        {
            const std::vector<Vector2f>& A = lists[0];
            const std::vector<Vector2f>& B = lists[1];
            Polygon2D::Path path(kMemTempJobAlloc);
            auto rectangle = [&](float x0, float y0, float x1, float y1) {
                path.clear();
                path.push_back(Vector2f(x0, y0));
                path.push_back(Vector2f(x0, y1));
                path.push_back(Vector2f(x1, y1));
                path.push_back(Vector2f(x1, y0));
            };
            const bool allZero = fractions[0][0] == 0.0f && fractions[0][1] == 0.0f && fractions[1][0] == 0.0f &&
                                 fractions[1][1] == 0.0f;
            // One rectangle from the first corner to the second covers the whole drawn box, since
            // no tile leaves a gap.
            if (sliced || allZero)
            {
                rectangle(A[0].x, A[0].y, B[0].x, B[0].y);
                output.SetPathCount(1);
                output.SetPath(0, path);
            }
            else
            {
                const int cAx = (int)counts[0].x, cAy = (int)counts[0].y, cBx = (int)counts[1].x, cBy = (int)counts[1].y;
                // The corners can lie in slices with different tile counts, for example a border
                // slice with one column and the centre with three. The larger count decides, and
                // the shorter list is extended below.
                const int rows = cAy > cBy ? cAy : cBy, columns = cAx > cBx ? cAx : cBx;
                const Vector2f tA = tiles[0], tB = tiles[1], oA = positions[0], oB = positions[1];
                output.SetPathCount((size_t)rows * columns);
                int next = 0;
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < columns; ++c)
                    {
                        // Rows and columns past the end of a list use its last one. With 2 columns
                        // in the first list, column 3 reads entry 1 of its row.
                        const size_t a = (size_t)(r < cAy - 1 ? r : cAy - 1) * cAx + (c < cAx - 1 ? c : cAx - 1);
                        // Where the first corner's slice has no such column, the rectangle starts
                        // at the beginning of the tile in the other corner's slice.
                        const float x0 = c < cAx && a < A.size() ? A[a].x : oB.x + c * tB.x;
                        const float y0 = r < cAy && a < A.size() ? A[a].y : oB.y + r * tB.y;
                        const size_t b = (size_t)(r < cBy - 1 ? r : cBy - 1) * cBx + (c < cBx - 1 ? c : cBx - 1);
                        float x1 = b < B.size() ? B[b].x : oA.x + (c + 1) * tA.x;
                        float y1 = b < B.size() ? B[b].y : oA.y + (r + 1) * tA.y;
                        // The box reaches the end of the band, so rows before the last run to the
                        // tile's end and meet the next row. With oA.y = 0 and tiles 2 high, rows 0
                        // and 1 of three end at 2 and 4. The columns follow the same rule.
                        if (fractions[1][1] == 0.0f && r < cAy - 1)
                            y1 = oA.y + (r + 1) * tA.y;
                        if (fractions[1][0] == 0.0f && c < cAx - 1)
                            x1 = oA.x + (c + 1) * tA.x;
                        rectangle(x0, y0, x1, y1);
                        output.SetPath(next++, path);
                    }
            }
        }
        // The reference stands for the allocated job itself, so nothing may use it after this.
        MORVA_DELETE(&job, kMemTempJobAlloc);
    }
}

namespace SpriteTilingOutline
{
    void GeneratePolygon(JobFence& fence, const SpriteTilingProperties& properties, int minimumPoints,
                         const Polygon2D& input, Polygon2D& output, float mergeDistance)
    {
        SpriteTilingOutlineJobData* job = NewJob(properties, output, mergeDistance, minimumPoints);
        // Copies the input into the job before anything is scheduled, so the input polygon need
        // not outlive this call.
        SplitIntoRegions(RegionGrid(properties), input, job->inputs);
        LayOutSlices(*job);
        // Nothing is drawn, for instance at a zero draw size. CombineSlices, which normally frees
        // the job, is not scheduled, so it is freed here and the output stays empty.
        if (job->sliceCount == 0)
        {
            MORVA_DELETE(job, kMemTempJobAlloc);
            return;
        }
        ScheduleJobForEach(fence, &TileSlice, job, job->sliceCount, &CombineSlices);
    }

    void GenerateBox(JobFence& fence, const SpriteTilingProperties& properties, const Vector2f& minimum,
                     const Vector2f& maximum, Polygon2D& output, float mergeDistance)
    {
        // The minimum of one point is essential: the corners pass through TileOneSlice as
        // single-point paths, and a higher minimum would drop them.
        SpriteTilingOutlineJobData* job = NewJob(properties, output, mergeDistance, 1);
        job->box = true;
        OutlinePath corners;
        // RunBoxJob relies on this order, the minimum first and the maximum second.
        corners.push_back(minimum);
        corners.push_back(maximum);
        job->inputs[0].push_back(corners);
        ScheduleJob(fence, &RunBoxJob, job);
    }
}
