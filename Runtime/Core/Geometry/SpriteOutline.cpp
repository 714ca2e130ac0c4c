/*
 * Turns a closed contour into a polygon and lowers its vertex count. The tracing constructor
 * refines the points, computes normals, applies the offset, measures the bounds and saves the
 * result; Simplify copies that saved ring back and then either removes vertices by cost,
 * refreshing just the ones marked in m_Dirty, or keeps split points drawn from a heap of spans.
 * The bounds are measured before simplification and later serve as clip limits for islands. Rings
 * are closed implicitly: neighbours are found modulo the point count and the first point is not
 * repeated at the end.
 */
#include "Runtime/Core/Geometry/SpriteOutline.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Geometry/OutlineDirections.h"

namespace
{
    // Twice the signed area of the triangle 0, u, v: positive when v is counter-clockwise from u
    // with y upward.
    inline float Cross(const Vector2f& u, const Vector2f& v) { return u.x * v.y - u.y * v.x; }

    // Normalised when longer than 1e-5, else zero.
    inline Vector2f NormalizeOrZero(const Vector2f& v)
    {
        const float length = sqrtf(v.x * v.x + v.y * v.y);
        return length > 1e-5f ? v / length : Vector2f(0.0f, 0.0f);
    }

    // Float bits as an integer that orders like the value (negatives mirrored below zero).
    inline int64_t OrderedBits(float f)
    {
        int32_t bits;
        memcpy(&bits, &f, sizeof(bits));
        // Both zeros map to 0. The 64-bit result leaves room for the difference of two such
        // values, which can exceed 32 bits.
        return bits < 0 ? -static_cast<int64_t>(bits & 0x7fffffff) : static_cast<int64_t>(bits);
    }

    // The tolerance scales with the values: ten steps are roughly 1e-6 next to 1.0f, but only the
    // tiniest denormals next to 0.0f.
    inline bool WithinUlps(float a, float b, int64_t ulps)
    {
        const int64_t d = OrderedBits(a) - OrderedBits(b);
        return d <= ulps && d >= -ulps;
    }

    float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
    {
        const Vector2f ab = b - a;
        const float lengthSq = Dot(ab, ab);
        // A segment of zero length uses t = 0 and so measures the distance to a.
        float t = lengthSq > 0.0f ? Dot(p - a, ab) / lengthSq : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const Vector2f d = p - (a + ab * t);
        return sqrtf(Dot(d, d));
    }

    // Span of the splitting method: points s up to but excluding e, with its length.
    struct Span
    {
        size_t start;
        size_t end;
        size_t key;
    };

    // Max-heap on key: the new span climbs while its parent at (i - 1) / 2 is strictly smaller.
    void PushSpan(dynamic_array<Span>& heap, const Span& span)
    {
        heap.push_back(span);
        size_t i = heap.size() - 1;
        while (i > 0)
        {
            const size_t parent = (i - 1) / 2;
            if (heap[parent].key >= heap[i].key)
                break;
            const Span t = heap[parent];
            heap[parent] = heap[i];
            heap[i] = t;
            i = parent;
        }
    }

    Span PopSpan(dynamic_array<Span>& heap)
    {
        // The heap must not be empty. The last span takes the root and sinks toward its larger
        // child; when it was the only one, the loop ends at once because index 1 is past the empty
        // heap.
        const Span top = heap[0];
        heap[0] = heap.back();
        heap.pop_back();
        size_t i = 0;
        for (;;)
        {
            const size_t l = 2 * i + 1;
            const size_t r = l + 1;
            size_t largest = i;
            if (l < heap.size() && heap[l].key > heap[largest].key)
                largest = l;
            if (r < heap.size() && heap[r].key > heap[largest].key)
                largest = r;
            if (largest == i)
                break;
            const Span t = heap[largest];
            heap[largest] = heap[i];
            heap[i] = t;
            i = largest;
        }
        return top;
    }
}  // namespace

SpriteOutline::SpriteOutline()
    : m_Width(0), m_Height(0), m_Kind(kOutlineIsland), m_Area(0.0f), m_MinX(0.0f), m_MinY(0.0f), m_MaxX(0.0f), m_MaxY(0.0f)
{
}

SpriteOutline::SpriteOutline(const Vector2f* points, size_t count, int width, int height, char kind, float area, float offset)
    : m_Width(width), m_Height(height), m_Kind(kind), m_Area(area), m_MinX(0.0f), m_MinY(0.0f), m_MaxX(0.0f), m_MaxY(0.0f)
{
    Refine(points, count);
    const size_t n = m_Points.size();
    // All normals are computed before any point moves; in a single loop, point i + 1 would take
    // its normal from a neighbour already shifted by the offset.
    for (size_t i = 0; i < n; ++i)
        ComputeNormal(i);
    for (size_t i = 0; i < n; ++i)
        m_Points[i].position += m_Points[i].normal * offset;
    // Measured after the offset, so the bounds take in the added margin.
    ComputeBounds();
    SaveRefinedPoints();
}

void SpriteOutline::SetPoints(const Vector2f* points, size_t count, char kind)
{
    m_Points.clear();
    m_Points.reserve(count);
    float twiceArea = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        m_Points.push_back(OutlinePoint::At(points[i]));
        // Shoelace sum over the closed ring: a unit square gives 2, hence area 1. The sign is
        // dropped below and the order of the points is left as given. With count 0 the loop body,
        // and its modulo, never runs.
        twiceArea += Cross(points[i], points[(i + 1) % count]);
    }
    m_Kind = kind;
    m_Area = fabsf(twiceArea * 0.5f);
    SaveRefinedPoints();
}

void SpriteOutline::SetImageSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
    // Measures the points held at this moment, so the call belongs after SetPoints.
    ComputeBounds();
}

// Keeps the corners of the traced contour (where its direction stops being one or two
// neighbouring directions) and, between two corners, the points that stand more than half a
// lattice step off the chord.
void SpriteOutline::Refine(const Vector2f* points, size_t n)
{
    m_Points.clear();
    if (n < 3)
    {
        for (size_t i = 0; i < n; ++i)
            m_Points.push_back(OutlinePoint::At(points[i]));
        return;
    }

    dynamic_array<size_t> corners(kMemDefault);
    // Point 0 is always a corner, which anchors the first run and closes the last chord.
    corners.push_back(0);
    bool seen[8] = {};
    int seenCount = 0;
    int runDirection = -1;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        // Directions are taken from the next point back to this one. Only comparisons between them
        // matter here, so the reversal changes nothing.
        const int dx = static_cast<int>(points[i].x - points[j].x);
        const int dy = static_cast<int>(points[i].y - points[j].y);
        if (dx == 0 && dy == 0)
            continue;
        const int d = outline::FollowingDirection(dx, dy);
        if (!seen[d])
        {
            seen[d] = true;
            ++seenCount;
        }
        if (runDirection < 0)
        {
            runDirection = d;
            continue;
        }
        // Adding 7 modulo 8 is one step back without going negative: for run direction 0 it gives
        // 7. A sloped line on the lattice alternates between two such neighbours; a third
        // direction, or one further away, ends the run at point i.
        const bool neighbour = d == runDirection || d == (runDirection + 1) % 8 || d == (runDirection + 7) % 8;
        if (neighbour && seenCount < 3)
            continue;
        corners.push_back(i);
        memset(seen, 0, sizeof(seen));
        seenCount = 0;
        runDirection = -1;
    }

    // Marks are kept per index, so the points come out in contour order whatever order the chords
    // are handled in.
    bool* kept = static_cast<bool*>(AllocateOrAbort(n, 1, kMemDefault, __FILE__, __LINE__));
    memset(kept, 0, n);
    struct Chord
    {
        size_t a, b;
    };
    dynamic_array<Chord> pending(kMemDefault);
    for (size_t k = 0; k < corners.size(); ++k)
    {
        pending.push_back(Chord{corners[k], corners[(k + 1) % corners.size()]});
        while (!pending.empty())
        {
            const Chord chord = pending.back();
            pending.pop_back();
            const size_t successor = (chord.a + 1) % n;
            // Nothing lies between the ends. Marking b alone is enough, because the chords form a
            // closed ring and each corner is also the end of the chord before it.
            if (chord.b == successor || chord.b == chord.a)
            {
                kept[chord.b] = true;
                continue;
            }
            const Vector2f& A = points[chord.a];
            const Vector2f& B = points[chord.b];
            // The line through A and B as dyAB * x + dxAB * y + c = 0. Its value at a point is the
            // distance from the line times the chord length, which avoids a square root.
            const float dyAB = A.y - B.y;
            const float dxAB = B.x - A.x;
            const float c = -(A.x * dyAB) - A.y * dxAB;
            float best = -1.0f;
            size_t winner = successor;
            for (size_t i = successor; i != chord.b; i = (i + 1) % n)
            {
                const float value = fabsf(dyAB * points[i].x + dxAB * points[i].y + c);
                if (value > best)
                {
                    best = value;
                    winner = i;
                }
            }
            // Dividing by the larger extent turns the value into the offset along the minor axis,
            // so the limit is half a step there. For the chord (0,0)-(10,2) the limit is 5: (4,1)
            // gives 2 and is dropped, (5,2) gives 10 and splits the chord.
            const double limit = static_cast<double>(fabsf(dyAB) > fabsf(dxAB) ? fabsf(dyAB) : fabsf(dxAB)) * 0.5;
            if (static_cast<double>(best) <= limit)
            {
                kept[chord.b] = true;
                continue;
            }
            // The winner lies strictly between a and b, so both halves are shorter and the loop
            // ends.
            pending.push_back(Chord{winner, chord.b});
            pending.push_back(Chord{chord.a, winner});
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (kept[i])
            m_Points.push_back(OutlinePoint::At(points[i]));
    FreeWithLabel(kept, kMemDefault);
}

// Adds the unit normals of the two edges at the point and normalises the sum. On a
// counter-clockwise ring (0,0), (10,0), (10,10), the middle point gets (0,-1) + (1,0), about
// (0.71,-0.71), which points outward. An edge of zero length adds nothing, and a spike folding
// straight back gets a zero normal.
void SpriteOutline::ComputeNormal(size_t i)
{
    const size_t n = m_Points.size();
    if (n < 3)
        return;
    const Vector2f& P = m_Points[(i + n - 1) % n].position;
    const Vector2f& C = m_Points[i].position;
    const Vector2f& N = m_Points[(i + 1) % n].position;
    const Vector2f e1 = NormalizeOrZero(Vector2f(-(P.y - C.y), P.x - C.x));
    const Vector2f e2 = NormalizeOrZero(Vector2f(-(C.y - N.y), C.x - N.x));
    m_Points[i].normal = NormalizeOrZero(e1 + e2);
}

void SpriteOutline::ComputeConvexity(size_t i)
{
    const size_t n = m_Points.size();
    if (n < 3)
        return;
    const Vector2f& P = m_Points[(i + n - 1) % n].position;
    const Vector2f& C = m_Points[i].position;
    const Vector2f& N = m_Points[(i + 1) % n].position;
    // Equals Cross(N - P, C - P): negative when C is right of the line from P to N, as at an outer
    // corner of a counter-clockwise ring.
    const float v = (C.x - P.x) * (P.y - N.y) + (C.y - P.y) * (N.x - P.x);
    // A collinear point still needs a sign, since it selects the cut or the move: it is +1 when P
    // to N goes up, or level and to the left, else -1.
    const bool positive = v > 0.0f || (v == 0.0f && (P.y - N.y < 0.0f || (P.y == N.y && N.x - P.x < 0.0f)));
    m_Points[i].convexity = positive ? 1 : -1;
}

void SpriteOutline::ComputeCutCost(size_t i)
{
    const size_t n = m_Points.size();
    if (n < 3)
        return;
    const Vector2f& P = m_Points[(i + n - 1) % n].position;
    const Vector2f& C = m_Points[i].position;
    const Vector2f& N = m_Points[(i + 1) % n].position;
    // Twice the area that joining P and N adds. For P (0,0), N (10,0), C (5,3) it is 30.
    // ComputeMoveCost also returns a doubled area, so the two costs can be compared directly.
    const float h = Cross(N - P, C - P);
    m_Points[i].removalCost = h >= 0.0f ? h + 0.0f : -1.0f;  // + 0 turns -0 into 0
    m_Points[i].moveDistance = 0.0f;
}

void SpriteOutline::ComputeMoveCost(size_t i)
{
    const size_t n = m_Points.size();
    // Five is the fewest points for which PP, P, C, N and NN are all different.
    // RemoveCheapestVertex stops at the same limit, so it does not read the cost left unset here.
    if (n < 5)
        return;
    OutlinePoint& point = m_Points[i];
    // Refused until a usable J is found: each return below leaves -1 in place.
    point.removalCost = -1.0f;
    point.moveDistance = 0.0f;

    const Vector2f& PP = m_Points[(i + n - 2) % n].position;
    const Vector2f& P = m_Points[(i + n - 1) % n].position;
    const Vector2f& C = point.position;
    const Vector2f& N = m_Points[(i + 1) % n].position;
    const Vector2f& NN = m_Points[(i + 2) % n].position;
    const Vector2f& nP = m_Points[(i + n - 1) % n].normal;
    const Vector2f& nN = m_Points[(i + 1) % n].normal;

    // Parallel or opposed neighbour normals never meet the line through C.
    const float q = Dot(nP, nN);
    // q is the cosine between the neighbour normals. A zero normal gives q = 0 and is refused here
    // as well.
    if (q < 0.0f || WithinUlps(q, 0.0f, 10) || WithinUlps(q, 1.0f, 10))
        return;

    // J solves F J^2 - G J + H = 0: the line through P + J nP and N + J nN passes through C.
    const float F = nP.y * nN.x - nN.y * nP.x;
    const float G = (nN.x - nP.x) * (C.y - P.y) - (nN.y - nP.y) * (C.x - P.x) + nP.y * (P.x - N.x) - nP.x * (P.y - N.y);
    const float H = (P.x - N.x) * (C.y - P.y) - (P.y - N.y) * (C.x - P.x);
    float J;
    if (fabsf(F) < 1e-5f)
    {
        if (fabsf(G) <= 1e-5f)
            return;
        // Without the quadratic term the equation is linear, and dividing by 2F would be
        // meaningless. NaN and values at or below -1 become -1, which the check on J below
        // refuses.
        J = H / G;
        if (!(J > -1.0f))
            J = -1.0f;
    }
    else
    {
        // P (10,0), C (5,4), N (0,0) with normals (0.6,0.8) and (-0.6,0.8) give F = -0.96, G =
        // 3.2, H = 40 and the roots -8.33 and 5. J = 5 moves the neighbours to (13,4) and (-3,4),
        // whose edge runs through C.
        const float D = G * G - 4.0f * F * H;
        if (D < 0.0f)
            return;
        const float root = sqrtf(D);
        const float r1 = (G + root) / (2.0f * F);
        const float r2 = (G - root) / (2.0f * F);
        // Of two positive roots the smaller pushes the neighbours least. Otherwise the larger is
        // the only one that can be usable.
        if (r1 > 0.0f && r2 > 0.0f)
            J = r1 < r2 ? r1 : r2;
        else
            J = r1 > r2 ? r1 : r2;
    }
    // Written as a negation so that NaN is refused too. J = 0 passes: C then already lies on the
    // line between its neighbours.
    if (!(J >= 0.0f))
        return;

    const Vector2f movedP = P + nP * J;
    const Vector2f movedN = N + nN * J;
    // Twice the area gained, as four triangles: two beside the moved P and two beside the moved N.
    // A negative sum also counts as refused, since candidates need a cost of at least 0.
    point.removalCost = Cross(movedP - PP, P - PP) + Cross(C - movedP, P - movedP) + Cross(movedN - C, N - C) + Cross(NN - movedN, N - movedN);
    point.moveDistance = J;
}

bool SpriteOutline::SegmentCrossesOutline(const Vector2f& a, const Vector2f& b) const
{
    const size_t n = m_Points.size();
    for (size_t e = 0; e < n; ++e)
    {
        const Vector2f& e0 = m_Points[e].position;
        const Vector2f& e1 = m_Points[(e + 1) % n].position;
        // Edges that share an endpoint with the segment touch it anyway and are not tested. Exact
        // comparison works for points taken unchanged from the ring.
        if (a == e0 || b == e1 || b == e0 || a == e1)
            continue;
        const float f = (e1.y - e0.y) * (b.x - a.x) - (e1.x - e0.x) * (b.y - a.y);
        // Near-parallel pairs have no well-defined meeting point, and the divisions below need a
        // denominator away from zero.
        if (fabsf(f) < 1e-5f)
            continue;
        const double ex = static_cast<double>(e1.x) - e0.x;
        const double ey = static_cast<double>(e1.y) - e0.y;
        const double dx = static_cast<double>(b.x) - a.x;
        const double dy = static_cast<double>(b.y) - a.y;
        const double wx = static_cast<double>(a.x) - e0.x;
        const double wy = static_cast<double>(a.y) - e0.y;
        const double fd = ey * dx - ex * dy;
        // s is the position along a to b and t the one along e0 to e1. For a (0,0), b (4,0) and
        // the edge (1,-1)-(1,1), fd is 8, s is 0.25 and t is 0.5, so they cross.
        const double s = (ex * wy - ey * wx) / fd;
        const double t = (wy * dx - wx * dy) / fd;
        if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0)
            return true;
    }
    return false;
}

// Picks the vertex with the lowest sum of its own and its absorbed cost, tests the edges its
// removal would create, then moves or joins the neighbours. A refused vertex gets cost -1 and the
// next cheapest is tried. False means that fewer than five points, or no removable one, are left.
bool SpriteOutline::RemoveCheapestVertex()
{
    const size_t n = m_Points.size();
    if (n < 5)
        return false;
    for (size_t attempt = 0; attempt < n; ++attempt)
    {
        size_t c = n;
        float cheapest = 0.0f;
        for (size_t k = 0; k < n; ++k)
        {
            const OutlinePoint& p = m_Points[k];
            // The negated test skips NaN costs as well as the -1 marks.
            if (!(p.removalCost >= 0.0f))
                continue;
            const float total = p.removalCost + p.accumulatedCost;
            if (c == n || total < cheapest)
            {
                c = k;
                cheapest = total;
            }
        }
        if (c == n)
            return false;

        const size_t iPP = (c + n - 2) % n;
        const size_t iP = (c + n - 1) % n;
        const size_t iN = (c + 1) % n;
        const size_t iNN = (c + 2) % n;
        OutlinePoint& point = m_Points[c];
        const float cost = point.removalCost;
        if (point.convexity < 1)
        {
            const float J = point.moveDistance;
            // Both targets are worked out and tested before anything is written, so a refusal
            // leaves the ring as it was.
            const Vector2f movedP = m_Points[iP].position + m_Points[iP].normal * J;
            const Vector2f movedN = m_Points[iN].position + m_Points[iN].normal * J;
            if (SegmentCrossesOutline(m_Points[iPP].position, movedP) || SegmentCrossesOutline(movedP, movedN) ||
                SegmentCrossesOutline(movedN, m_Points[iNN].position))
            {
                point.removalCost = -1.0f;
                continue;
            }
            m_Points[iP].position = movedP;
            m_Points[iN].position = movedN;
            m_Points[iP].accumulatedCost += cost;
            m_Points[iN].accumulatedCost += cost;
            // Moving P and N also changes the edges at PP and NN, so four vertices are marked. The
            // cut below moves nothing and marks the two that gain a new edge.
            m_Dirty.push_back(iPP);
            m_Dirty.push_back(iP);
            m_Dirty.push_back(iN);
            m_Dirty.push_back(iNN);
        }
        else
        {
            if (SegmentCrossesOutline(m_Points[iP].position, m_Points[iN].position))
            {
                point.removalCost = -1.0f;
                continue;
            }
            m_Points[iP].accumulatedCost += cost;
            m_Points[iN].accumulatedCost += cost;
            m_Dirty.push_back(iP);
            m_Dirty.push_back(iN);
        }
        m_Points.erase(m_Points.begin() + c);
        // Erasing shifts later points down by one and the marks must follow. With n = 8 and c = 0,
        // the previous vertex 7 becomes 6, the last index of the shorter ring.
        for (size_t& marked : m_Dirty)
            if (marked > c)
                --marked;
        return true;
    }
    return false;
}

void SpriteOutline::Simplify(int method, float reduction)
{
    m_Points = m_RefinedPoints;
    if (method == 1)
        SimplifyByCost(reduction);
    else
        SimplifyBySplitting(reduction);
}

void SpriteOutline::SimplifyByCost(float reduction)
{
    const size_t n = m_Points.size();
    if (n >= 5)
    {
        // Below 0 (or NaN) the target is at least n, which acts as 0 does.
        const float r = reduction < 1.0f ? (reduction > 0.0f ? reduction : 0.0f) : 1.0f;
        const int fraction = static_cast<int>((1.0f - r) * static_cast<float>(n));
        // With 20 points, reduction 0.5 gives a target of 10, and reduction 1 gives 0, raised to
        // 5.
        const size_t target = fraction > 5 ? static_cast<size_t>(fraction) : 5;
        m_Dirty.clear();
        for (size_t i = 0; i < n; ++i)
            m_Dirty.push_back(i);
        for (;;)
        {
            const size_t d = m_Points.size();
            // Two passes, because ComputeMoveCost reads the normals of both neighbours: the marked
            // normals must all be fresh before the first cost is computed.
            for (size_t marked : m_Dirty)
            {
                ComputeNormal(marked % d);
                ComputeConvexity(marked % d);
            }
            for (size_t marked : m_Dirty)
            {
                const size_t k = marked % d;
                if (m_Points[k].convexity < 1)
                    ComputeMoveCost(k);
                else
                    ComputeCutCost(k);
            }
            m_Dirty.clear();
            const bool removed = RemoveCheapestVertex();
            // d is the count before this removal, so the removal made at the target is the last:
            // 20 points with target 10 end at 9, unless no vertex can be removed sooner.
            if (!removed || d <= target)
                break;
        }
        m_Dirty.clear();
    }
    // Moves push vertices outward and can carry them past the bounds measured on the refined ring.
    if (IsIsland())
        ClipToBounds();
}

// Keeps the two points farthest apart, then repeatedly the point farthest from the chord of
// the longest remaining span.
void SpriteOutline::SimplifyBySplitting(float reduction)
{
    const size_t n = m_Points.size();
    if (n < 3)
        return;
    const float r = reduction < 1.0f ? (reduction > 0.0f ? reduction : 0.0f) : 1.0f;
    const int target = static_cast<int>((1.0f - r) * static_cast<float>(n));
    // The two starting points count toward the target: 10 allows 8 more. Small targets still allow
    // 2 more, so up to four points remain.
    const int extra = target < 5 ? 2 : target - 2;

    // Two linear sweeps stand in for comparing all pairs: a is the point farthest from point 0, b
    // the point farthest from a.
    size_t a = 0;
    float farthest = -1.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f d = m_Points[i].position - m_Points[0].position;
        const float distSq = Dot(d, d);
        if (distSq >= farthest)
        {
            farthest = distSq;
            a = i;
        }
    }
    size_t b = a;
    farthest = -1.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f d = m_Points[i].position - m_Points[a].position;
        const float distSq = Dot(d, d);
        if (distSq >= farthest)
        {
            farthest = distSq;
            b = i;
        }
    }

    bool* kept = static_cast<bool*>(AllocateOrAbort(n, 1, kMemDefault, __FILE__, __LINE__));
    memset(kept, 0, n);
    kept[a] = true;
    kept[b] = true;

    dynamic_array<Span> heap(kMemDefault);
    // A span needs a point between its ends to be split.
    auto push = [&](size_t s, size_t e) {
        // Steps from s forward to e around the ring: with n = 10, from 8 to 3 is 5.
        const size_t key = (e + n - s) % n;
        if (s != e && key >= 2)
            PushSpan(heap, Span{s, e, key});
    };
    // The two arcs between a and b together cover the whole ring.
    push(a, b);
    push(b, a);
    for (int added = 0; added < extra && !heap.empty(); ++added)
    {
        const Span span = PopSpan(heap);
        const Vector2f& S = m_Points[span.start].position;
        const Vector2f& E = m_Points[span.end].position;
        size_t split = span.start;
        float best = -1.0f;
        for (size_t i = span.start; i != span.end; i = (i + 1) % n)
        {
            const float distance = DistanceToSegment(m_Points[i].position, S, E);
            // The last of equal distances wins. The start itself has distance 0, so even on a
            // straight span the split falls on an inner point and adds a new vertex.
            if (distance >= best)
            {
                best = distance;
                split = i;
            }
        }
        kept[split] = true;
        push(span.start, split);
        push(split, span.end);
    }

    size_t out = 0;
    // Compacts in place: out never passes i, so no point is overwritten before it is read.
    for (size_t i = 0; i < n; ++i)
        if (kept[i])
            m_Points[out++] = m_Points[i];
    m_Points.resize_without_fill(out);
    FreeWithLabel(kept, kMemDefault);
}

// Sutherland-Hodgman against x >= minX, x <= maxX, y >= minY, y <= maxY. Edges are walked
// from the previous point to the current one, so an outline inside its bounds comes back in
// its own order.
void SpriteOutline::ClipToBounds()
{
    // Each call works on the ring the one before it left in m_Points.
    ClipAgainst(0, m_MinX);
    ClipAgainst(1, m_MaxX);
    ClipAgainst(2, m_MinY);
    ClipAgainst(3, m_MaxY);
}

void SpriteOutline::ClipAgainst(int bound, float value)
{
    const size_t n = m_Points.size();
    if (n == 0)
        return;
    auto inside = [bound, value](const Vector2f& p) {
        switch (bound)
        {
            case 0: return p.x >= value;
            case 1: return p.x <= value;
            case 2: return p.y >= value;
            default: return p.y <= value;
        }
    };
    auto crossing = [bound, value](const Vector2f& p0, const Vector2f& p1) {
        // An edge that crosses an x bound has two different x values, so k is finite there. A
        // vertical edge crossing a y bound gives an infinite k and keeps its own x. The edge
        // (0,0)-(10,5) against x <= 4 yields (4,2).
        const double k = (static_cast<double>(p1.y) - p0.y) / (static_cast<double>(p1.x) - p0.x);
        const double e = p0.y - p0.x * k;
        const double b = value;
        if (bound < 2)
            return Vector2f(value, static_cast<float>(e + k * b));
        const float x = isfinite(k) ? static_cast<float>((b - e) / k) : p0.x;
        return Vector2f(x, value);
    };

    dynamic_array<OutlinePoint> clipped(m_Points.get_memory_label());
    clipped.reserve(n + 4);
    for (size_t i = 0; i < n; ++i)
    {
        const OutlinePoint& previous = m_Points[(i + n - 1) % n];
        const OutlinePoint& current = m_Points[i];
        const bool previousInside = inside(previous.position);
        const bool currentInside = inside(current.position);
        if (previousInside && currentInside)
            clipped.push_back(current);
        else if (previousInside)
            clipped.push_back(OutlinePoint::At(crossing(previous.position, current.position)));
        else if (currentInside)
        {
            // On entry the crossing comes before the current point, which keeps the ring in order.
            // Points added by clipping start with zero normals and costs.
            clipped.push_back(OutlinePoint::At(crossing(previous.position, current.position)));
            clipped.push_back(current);
        }
    }
    m_Points.swap(clipped);
}

void SpriteOutline::ComputeBounds()
{
    float minX = 3.4028235e38f, minY = 3.4028235e38f;
    float maxX = 1.1754944e-38f, maxY = 1.1754944e-38f;
    for (const OutlinePoint& p : m_Points)
    {
        minX = p.position.x < minX ? p.position.x : minX;
        minY = p.position.y < minY ? p.position.y : minY;
        maxX = p.position.x > maxX ? p.position.x : maxX;
        maxY = p.position.y > maxY ? p.position.y : maxY;
    }
    // Limits the bounds to the image: with width 64, a point pushed to x = 64.5 gives m_MaxX = 64,
    // so clipping an island also trims it to the image.
    auto clamp = [](float v, float limit) {
        v = v < 0.0f ? 0.0f : v;
        return v > limit ? limit : v;
    };
    m_MinX = clamp(minX, static_cast<float>(m_Width));
    m_MaxX = clamp(maxX, static_cast<float>(m_Width));
    m_MinY = clamp(minY, static_cast<float>(m_Height));
    m_MaxY = clamp(maxY, static_cast<float>(m_Height));
}
