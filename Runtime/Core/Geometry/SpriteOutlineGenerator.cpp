/*
 * Finds the contours in a grid built from the pixels, turns them into simplified SpriteOutline
 * objects and tessellates those into an indexed triangle list. Generate traces the working grid
 * until no set point is left; erasing a contour flips its interior, so its holes turn up as later
 * contours, and the unchanged reference grid tells them from islands. m_Outlines owns the
 * outlines, and the reading methods work on whatever it currently holds. Triangulate hands the
 * cleaned contours to the GLU tessellator, whose callbacks fill the output arrays.
 */
#include "Runtime/Core/Geometry/SpriteOutlineGenerator.h"

#include <GL/glu.h>
#include <math.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Geometry/OutlineDirections.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// ---------------------------------------------------------------------------------------
// [SECTION] Tracing
// ---------------------------------------------------------------------------------------

void SpriteOutlineGenerator::BuildGrids(const ColorRGBA32* pixels, int width, int height, uint8_t alphaThreshold, int extrude)
{
    // Both grids start out equal. Tracing alters the working one, while the reference keeps the
    // original state for telling islands from holes.
    m_ReferenceGrid.Build(pixels, width, height, alphaThreshold, extrude);
    m_WorkingGrid.Build(pixels, width, height, alphaThreshold, extrude);
    m_TraceFrom = 0;
}

bool SpriteOutlineGenerator::TraceNextContour(dynamic_array<Vector2f>& points, char& kind, float& area)
{
    const int width = m_WorkingGrid.GetWidth();
    // A contour visits a lattice point at most once per side it touches; anything longer
    // would be a tracing loop that never closes.
    const size_t stepLimit = 4 * static_cast<size_t>(width) * static_cast<size_t>(m_WorkingGrid.GetHeight()) + 8;
    for (;;)
    {
        points.clear();
        int x0, y0;
        // Erasing a contour only changes points at or after its first one, so the search
        // resumes there.
        if (!m_WorkingGrid.FindFirstSet(m_TraceFrom, x0, y0))
            return false;
        // The search position is a row-by-row index, x + y * width.
        m_TraceFrom = static_cast<size_t>(x0) + static_cast<size_t>(y0) * static_cast<size_t>(width);
        // A first point that is clear in the reference grid was set only by the flip of an
        // enclosing contour, so it belongs to a hole.
        kind = m_ReferenceGrid.Get(x0, y0) ? kOutlineIsland : kOutlineHole;

        // Moore-neighbour tracing: from the current point, look at the neighbours in
        // increasing direction numbers starting after the predecessor.
        int px = x0 - 1, py = y0;
        // Nothing was visited before the first point, so its left neighbour stands in as the
        // predecessor.
        int cx = x0, cy = y0;
        int64_t twiceArea = 0;
        for (size_t step = 0;; ++step)
        {
            points.push_back(Vector2f(static_cast<float>(cx), static_cast<float>(cy)));
            const int dx = px - cx;
            const int dy = py - cy;
            if (dx == 0 && dy == 0)
                break;
            const int start = outline::FollowingDirection(dx, dy);
            int nx = 0, ny = 0;
            bool found = false;
            // All eight neighbours are tried, so a line one point wide is walked out and back
            // again.
            for (int k = 0; k < 8 && !found; ++k)
            {
                const int direction = (start + k) & 7;
                nx = cx + outline::kDirectionX[direction];
                ny = cy + outline::kDirectionY[direction];
                found = m_WorkingGrid.Get(nx, ny);
            }
            // An isolated point ends here with area 0; it is still erased below and then dropped.
            if (!found)
                break;
            // Shoelace sum in integers. The step back to the first point is added before the loop
            // ends, so the polygon is closed although that point is not stored twice.
            twiceArea += static_cast<int64_t>(cx) * ny - static_cast<int64_t>(cy) * nx;
            if ((nx == x0 && ny == y0) || step >= stepLimit)
                break;
            px = cx;
            py = cy;
            cx = nx;
            cy = ny;
        }

        // Must come before the size test, or a rejected contour would be found again without end,
        // and before the reversal, because erasing relies on the first traced point.
        EraseContour(points);

        area = static_cast<float>(twiceArea) * 0.5f;
        // The area is that of the polygon through the lattice points: a block of 3 by 3 points
        // measures 4 and is kept, one of 4 by 2 measures 3 and is dropped.
        if (fabsf(area) < 4.0f)
            continue;
        // Reversing the points reverses the winding, so islands end up with positive area and
        // holes with negative. The sign is dropped only afterwards.
        if ((kind == kOutlineIsland && area < 0.0f) || (kind == kOutlineHole && area > 0.0f))
        {
            for (size_t i = 0, j = points.size() - 1; i < j; ++i, --j)
            {
                const Vector2f t = points[i];
                points[i] = points[j];
                points[j] = t;
            }
        }
        area = fabsf(area);
        return true;
    }
}

// Flips every lattice point inside the contour, row by row toward the column of its first
// point, then clears the contour itself: the island's points vanish and the points of its
// holes (and of islands within them) become set, so the next traces find them.
void SpriteOutlineGenerator::EraseContour(const dynamic_array<Vector2f>& points)
{
    const size_t n = points.size();
    if (n == 0)
        return;
    // Every row crossing flips the points between the contour and this column, so points flipped
    // twice are unchanged. With sx = 2 and crossings at x = 7 and x = 4, points 2 and 3 flip twice
    // and 4 to 6 once.
    const int sx = static_cast<int>(points[0].x);
    // The ring is closed, so the row before the first point is that of the last one.
    int prevY = static_cast<int>(points[n - 1].y);
    size_t i = 0;
    while (i < n)
    {
        int x = static_cast<int>(points[i].x);
        const int y = static_cast<int>(points[i].y);
        size_t j = i + 1;
        // Consecutive points in one row count as a single crossing. Its column is the first point,
        // unless the run heads right after coming from a smaller y, or left after coming from a
        // larger one; then it is the far end.
        for (; j < n && static_cast<int>(points[j].y) == y; ++j)
        {
            const int runX = static_cast<int>(points[j].x);
            const int step = runX - static_cast<int>(points[j - 1].x);
            if ((step > 0 && prevY < y) || (step < 0 && prevY > y))
                x = runX;
        }
        const int nextY = static_cast<int>(points[j < n ? j : 0].y);
        // A row the contour only touches (it comes from and goes back to the same row) is
        // not crossed.
        if (nextY != prevY)
        {
            // The range excludes its right end, so crossings at x = 1 and x = 5 around sx = 2 flip
            // 1 and 2 to 4 once each, but not 5. Some contour points are flipped and others are
            // not, hence the explicit clearing at the end.
            const int from = x < sx ? x : sx;
            const int to = x < sx ? sx : x;
            for (int t = from; t < to; ++t)
                m_WorkingGrid.Toggle(t, y);
        }
        prevY = y;
        i = j;
    }
    for (size_t k = 0; k < n; ++k)
        m_WorkingGrid.Set(static_cast<int>(points[k].x), static_cast<int>(points[k].y), false);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Generation
// ---------------------------------------------------------------------------------------

void SpriteOutlineGenerator::ClearOutlines()
{
    // The array holds owning pointers, so the objects are deleted before it is emptied.
    for (SpriteOutline* outline : m_Outlines)
        MORVA_DELETE(outline, kMemDefault);
    m_Outlines.clear();
}

SpriteOutline& SpriteOutlineGenerator::AddOutline()
{
    SpriteOutline* outline = MORVA_NEW(SpriteOutline, kMemDefault)();
    m_Outlines.push_back(outline);
    // The array stores pointers, so the reference stays valid when more outlines are added, until
    // ClearOutlines deletes the object.
    return *outline;
}

void SpriteOutlineGenerator::Generate(const ColorRGBA32* pixels, int width, int height, uint8_t alphaThreshold,
                                      bool keepHoles, int extrude, int method, float reduction, float offset)
{
    ClearOutlines();
    BuildGrids(pixels, width, height, alphaThreshold, extrude);

    // A quarter of the image, used only when reduction is negative: at 64 by 64, holes below 1024
    // are then left out.
    const float smallHole = static_cast<float>(width) * static_cast<float>(height) * 0.25f;
    dynamic_array<Vector2f> points(kMemDefault);
    char kind;
    float area;
    float totalArea = 0.0f;
    while (TraceNextContour(points, kind, area))
    {
        // The contour has already been erased, so islands inside a skipped hole are still traced.
        if (kind == kOutlineHole && (!keepHoles || (reduction < 0.0f && area < smallHole)))
            continue;
        SpriteOutline* outline = MORVA_NEW(SpriteOutline, kMemDefault)(points.data(), points.size(), width, height, kind, area, offset);
        m_Outlines.push_back(outline);
        // Holes count negative, which leaves the net area of the kept outlines.
        totalArea += kind == kOutlineIsland ? area : -area;
    }

    if (reduction < 0.0f)
    {
        // Automatic: the more vertices per unit of area, the stronger the reduction.
        int weight = 0;
        // Uses the refined point counts, before any simplification. An island counts n - 2, the
        // number of triangles in a simple polygon of n vertices; a hole counts a flat 2.
        for (const SpriteOutline* outline : m_Outlines)
            weight += outline->IsHole() ? 2 : static_cast<int>(outline->GetPointCount()) - 2;
        // A net area of 10000 with weight 20 gives 1 - 0.2035, a reduction of about 0.8. The
        // weight test avoids dividing by zero.
        reduction = weight > 0 ? 1.0f - 0.00040690103f * totalArea / static_cast<float>(weight) : 0.0f;
        reduction = reduction < 0.0f ? 0.0f : (reduction > 1.0f ? 1.0f : reduction);
    }

    for (SpriteOutline* outline : m_Outlines)
    {
        outline->Simplify(method, reduction);
        // Rounds to whole pixels, halves upward: 2.5 becomes 3 and -0.5 becomes 0. Points may now
        // coincide or line up, which GetCleanOutline removes. The stored bounds are not updated.
        for (OutlinePoint& p : outline->GetPoints())
            p.position = Vector2f(floorf(p.position.x + 0.5f), floorf(p.position.y + 0.5f));
    }
}

// ---------------------------------------------------------------------------------------
// [SECTION] Reading the outlines
// ---------------------------------------------------------------------------------------

namespace
{
    float OutlineDistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
    {
        const Vector2f ab = b - a;
        const float lengthSq = Dot(ab, ab);
        float t = lengthSq > 0.0f ? Dot(p - a, ab) / lengthSq : 0.0f;
        // Clamping measures to the segment, not to the endless line, so the tip of a spike
        // survives: for (0,0)-(4,0) the point (6,0) is 2 away, not 0.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const Vector2f d = p - (a + ab * t);
        return sqrtf(Dot(d, d));
    }

    const float kCollinearDistance = 1e-4f;
}  // namespace

void SpriteOutlineGenerator::GetCleanOutline(size_t i, dynamic_array<Vector2f>& points) const
{
    points.clear();
    // An index out of range gives an empty list.
    if (i >= m_Outlines.size())
        return;
    const SpriteOutline& outline = *m_Outlines[i];
    points.reserve(outline.GetPointCount());
    for (const OutlinePoint& p : outline.GetPoints())
        points.push_back(p.position);

    // After an erase the next point moves into the middle, so the same p is tested again until the
    // middle point stands off the chord.
    for (size_t p = 0; p + 2 < points.size(); ++p)
        while (p + 2 < points.size() && OutlineDistanceToSegment(points[p + 1], points[p], points[p + 2]) <= kCollinearDistance)
            points.erase(points.begin() + p + 1);
    // The loop above does not test the first and last points, whose neighbours lie across the seam
    // of the ring. The size checks leave at least two points, so a flat outline can come back with
    // fewer than three.
    if (points.size() >= 3 && OutlineDistanceToSegment(points[0], points.back(), points[1]) <= kCollinearDistance)
        points.erase(points.begin());
    if (points.size() >= 3 && OutlineDistanceToSegment(points.back(), points[points.size() - 2], points[0]) <= kCollinearDistance)
        points.pop_back();
}

bool SpriteOutlineGenerator::GetBounds(Rectf& bounds) const
{
    // On false the caller's rectangle is left unchanged.
    if (m_Outlines.empty())
        return false;
    float minX = m_Outlines[0]->GetMinX(), minY = m_Outlines[0]->GetMinY();
    float maxX = m_Outlines[0]->GetMaxX(), maxY = m_Outlines[0]->GetMaxY();
    for (const SpriteOutline* outline : m_Outlines)
    {
        minX = outline->GetMinX() < minX ? outline->GetMinX() : minX;
        minY = outline->GetMinY() < minY ? outline->GetMinY() : minY;
        maxX = outline->GetMaxX() > maxX ? outline->GetMaxX() : maxX;
        maxY = outline->GetMaxY() > maxY ? outline->GetMaxY() : maxY;
    }
    bounds = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Triangulation
// The tessellator works without a graphics context: it only calls back. The edge-flag
// callback makes it emit plain triangles (no fans or strips); the combine callback supplies
// the vertices it creates where contours cross.
// ---------------------------------------------------------------------------------------

namespace
{
    // The highest index is therefore 65534. The limit also sizes the search arrays, which do not
    // grow.
    const size_t kMaxOutputVertices = 65535;

    struct TessVertex
    {
        GLdouble coords[3];
    };

    // Vertices the tessellator creates; it keeps pointers to them, so they never move.
    struct CombinedBlock
    {
        // When a block fills up, another is linked in front of it; existing vertices stay at their
        // addresses.
        static const size_t kCapacity = 256;
        CombinedBlock* next;
        size_t used;
        TessVertex vertices[kCapacity];
    };

    // Passed to gluTessBeginPolygon as the polygon data and handed back to each callback as its
    // last argument.
    struct TessOutput
    {
        dynamic_array<Vector2f>* vertices;
        dynamic_array<uint16_t>* indices;
        CombinedBlock* combined;
        bool failed;
        // The output vertices again, x and y apart, for the search below.
        float* searchX;
        float* searchY;
    };

    // The first of the count vertices within 1e-5 of (x, y) in both axes, or count: a plain
    // linear search, eight vertices per step where SSE2 is there.
    size_t FindVertex(const float* xs, const float* ys, size_t count, float x, float y)
    {
        const float e = 1e-5f;
        size_t i = 0;
#if defined(__SSE2__)
        const __m128 px = _mm_set1_ps(x);
        const __m128 py = _mm_set1_ps(y);
        const __m128 limit = _mm_set1_ps(e);
        // Clearing the sign bit gives the absolute value.
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        for (; i + 8 <= count; i += 8)
        {
            const __m128 dx0 = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(xs + i), px), magnitude);
            const __m128 dy0 = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(ys + i), py), magnitude);
            const __m128 dx1 = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(xs + i + 4), px), magnitude);
            const __m128 dy1 = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(ys + i + 4), py), magnitude);
            const __m128 hit0 = _mm_and_ps(_mm_cmple_ps(dx0, limit), _mm_cmple_ps(dy0, limit));
            const __m128 hit1 = _mm_and_ps(_mm_cmple_ps(dx1, limit), _mm_cmple_ps(dy1, limit));
            // Bits 0 to 3 stand for the first four vertices and bits 4 to 7 for the next four. The
            // lowest set bit is the first match, so the answer equals that of the scalar loop:
            // mask 36 gives 2.
            const int mask = _mm_movemask_ps(hit0) | (_mm_movemask_ps(hit1) << 4);
            if (mask != 0)
                return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
#endif
        for (; i < count; ++i)
            if (fabsf(xs[i] - x) <= e && fabsf(ys[i] - y) <= e)
                return i;
        return count;
    }

    void GLAPIENTRY OnBegin(GLenum, void*) {}
    void GLAPIENTRY OnEnd(void*) {}
    void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

    void GLAPIENTRY OnError(GLenum, void* data)
    {
        static_cast<TessOutput*>(data)->failed = true;
    }

    void GLAPIENTRY OnVertex(void* vertexData, void* data)
    {
        TessOutput& out = *static_cast<TessOutput*>(data);
        if (out.failed)
            return;
        const TessVertex& v = *static_cast<const TessVertex*>(vertexData);
        const float x = static_cast<float>(v.coords[0]);
        const float y = static_cast<float>(v.coords[1]);
        dynamic_array<Vector2f>& vertices = *out.vertices;
        const size_t count = vertices.size();
        const size_t index = FindVertex(out.searchX, out.searchY, count, x, y);
        if (index == count)
        {
            // Tested only for a new position: with the array full, vertices that match an existing
            // one can still be indexed.
            if (count == kMaxOutputVertices)
            {
                out.failed = true;  // not indexable in 16 bits
                return;
            }
            vertices.push_back(Vector2f(x, y));
            // Both search arrays must stay in step with the output vertices, because the index
            // found in them is used for the output.
            out.searchX[count] = x;
            out.searchY[count] = y;
        }
        out.indices->push_back(static_cast<uint16_t>(index));
    }

    void GLAPIENTRY OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** outData, void* data)
    {
        TessOutput& out = *static_cast<TessOutput*>(data);
        CombinedBlock* block = out.combined;
        // Only the position is carried on; the source vertices and their weights are ignored. The
        // address returned here comes back later as vertexData in OnVertex.
        if (block == nullptr || block->used == CombinedBlock::kCapacity)
        {
            block = static_cast<CombinedBlock*>(AllocateOrAbort(sizeof(CombinedBlock), alignof(CombinedBlock), kMemDefault, __FILE__, __LINE__));
            block->next = out.combined;
            block->used = 0;
            out.combined = block;
        }
        TessVertex& v = block->vertices[block->used++];
        v.coords[0] = coords[0];
        v.coords[1] = coords[1];
        v.coords[2] = coords[2];
        *outData = &v;
    }

    template<class F>
    _GLUfuncptr AsCallback(F* f)
    {
        // GLU takes every callback as one generic function pointer type, so each signature must
        // match what GLU passes for its callback kind.
        return reinterpret_cast<_GLUfuncptr>(f);
    }
}  // namespace

void SpriteOutlineGenerator::Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices, bool roundVertices) const
{
    // This return leaves the caller's arrays as they were, whereas every later failure leaves them
    // empty.
    if (m_Outlines.empty())
        return;
    vertices.clear();
    indices.clear();

    // The cleaned contours, all kept alive until the tessellation ends.
    const size_t outlineCount = m_Outlines.size();
    dynamic_array<Vector2f> contour(kMemDefault);
    dynamic_array<size_t> contourEnds(kMemDefault);
    dynamic_array<Vector2f> allPoints(kMemDefault);
    for (size_t i = 0; i < outlineCount; ++i)
    {
        GetCleanOutline(i, contour);
        for (const Vector2f& p : contour)
        {
            // Non-finite input has no triangulation; the caller falls back.
            if (!isfinite(p.x) || !isfinite(p.y))
                return;
            allPoints.push_back(p);
        }
        contourEnds.push_back(allPoints.size());
    }
    // The extra entry avoids a request for zero bytes when all contours are empty. The array is
    // filled before the first gluTessVertex and never resized, as the tessellator keeps pointers
    // into it.
    TessVertex* input = static_cast<TessVertex*>(
        AllocateOrAbort((allPoints.size() + 1) * sizeof(TessVertex), alignof(TessVertex), kMemDefault, __FILE__, __LINE__));
    for (size_t i = 0; i < allPoints.size(); ++i)
    {
        input[i].coords[0] = allPoints[i].x;
        input[i].coords[1] = allPoints[i].y;
        input[i].coords[2] = 0.0;
    }

    // Sized for the most vertices OnVertex accepts: x values in the first half, y values in the
    // second.
    float* search = static_cast<float*>(AllocateOrAbort(2 * kMaxOutputVertices * sizeof(float), 16, kMemDefault, __FILE__, __LINE__));
    TessOutput out = {&vertices, &indices, nullptr, false, search, search + kMaxOutputVertices};
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr)
        out.failed = true;
    else
    {
        // Counter-clockwise islands add 1 to the winding and clockwise holes take 1 away: a hole's
        // interior sums to 0 and stays open, while an island inside it is back at 1. Overlapping
        // islands sum to 2 and are filled once.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        // Gives the plane directly instead of letting GLU derive it from the points, so the
        // orientation does not depend on the input.
        gluTessNormal(tess, 0.0, 0.0, 1.0);
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, AsCallback(OnBegin));
        gluTessCallback(tess, GLU_TESS_END_DATA, AsCallback(OnEnd));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, AsCallback(OnEdgeFlag));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, AsCallback(OnVertex));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, AsCallback(OnCombine));
        gluTessCallback(tess, GLU_TESS_ERROR_DATA, AsCallback(OnError));

        gluTessBeginPolygon(tess, &out);
        size_t begin = 0;
        for (size_t c = 0; c < contourEnds.size(); ++c)
        {
            // Ends are running totals: contours of 4 and 3 points store 4 and 7, so the second
            // covers 4 to 6.
            const size_t end = contourEnds[c];
            if (end == begin)
                continue;
            gluTessBeginContour(tess);
            // The second pointer is what OnVertex receives as vertexData, hence the whole
            // TessVertex.
            for (size_t i = begin; i < end; ++i)
                gluTessVertex(tess, input[i].coords, &input[i]);
            gluTessEndContour(tess);
            begin = end;
        }
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
    }

    // Freed only after gluTessEndPolygon, because until then the tessellator may still pass these
    // vertices to OnVertex.
    while (out.combined != nullptr)
    {
        CombinedBlock* next = out.combined->next;
        FreeWithLabel(out.combined, kMemDefault);
        out.combined = next;
    }
    FreeWithLabel(input, kMemDefault);
    FreeWithLabel(search, kMemDefault);

    // Callers get either whole triangles or two empty arrays, never a partial result.
    if (out.failed || indices.size() % 3 != 0)
    {
        vertices.clear();
        indices.clear();
        return;
    }
    // Rounding comes after the tessellation, so it also catches the crossing points made by
    // OnCombine. Vertices that round to the same position keep separate indices.
    if (roundVertices)
        for (Vector2f& v : vertices)
            v = Vector2f(floorf(v.x + 0.5f), floorf(v.y + 0.5f));
}
