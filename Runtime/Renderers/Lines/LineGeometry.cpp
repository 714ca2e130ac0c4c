/*
 * Turns a run of points into the vertex pairs of a flat ribbon, with optional rounded corners and
 * caps. BuildLineGeometry has PrepareLinePoints move the points into an alignment space and derive
 * lengths, normals and miters there, then walks them and writes every vertex back through
 * fromAlignment. The ribbon is widened in that space's x and y, with z carried along.
 * GetLineVertexCount has to predict what the walk emits, so a change to caps, corners or the range
 * of points concerns both.
 */
#include "Runtime/Renderers/Lines/LineGeometry.h"

#include <math.h>
#include <stddef.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/CombinedAllocation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Renderers/Lines/LineParameters.h"

namespace
{
    const float kPi = 3.14159265358979323846f;
    // A squared length: segments shorter than 0.001 count as repeated points.
    const float kMinSqrSegment = 0.000001f;

    inline Vector2f Add(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
    inline Vector2f Sub(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
    inline Vector2f Mul(const Vector2f& a, float s) { return Vector2f(a.x * s, a.y * s); }
    inline float SqrLength(const Vector2f& a) { return a.x * a.x + a.y * a.y; }

    // A zero or NaN input gives the zero vector, so the offset built from it collapses onto the
    // point.
    inline Vector2f Normalize2D(float x, float y)
    {
        const float sqr = x * x + y * y;
        if (!(sqr > 0.0f))
            return Vector2f(0.0f, 0.0f);
        const float inv = 1.0f / sqrtf(sqr);
        return Vector2f(x * inv, y * inv);
    }

    // Counter-clockwise by theta.
    inline Vector2f Rotate(const Vector2f& a, float theta)
    {
        const float c = cosf(theta);
        const float s = sinf(theta);
        return Vector2f(a.x * c - a.y * s, a.y * c + a.x * s);
    }

    // A NaN slope (a zero direction) takes the lower bound, so the join stays finite.
    inline float ClampSlope(float g)
    {
        return !(g > -100000.0f) ? -100000.0f : (g < 100000.0f ? g : 100000.0f);
    }

    inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    // Away from zero to a magnitude of at least 0.01, zero counting as positive.
    inline float AwayFromZero(float v)
    {
        if (v >= 0.0f)
            return v < 0.01f ? 0.01f : v;
        return v > -0.01f ? -0.01f : v;
    }

    inline void TransformPoint(const Matrix4x4f& m, float x, float y, float z, float* out4)
    {
        for (int r = 0; r < 4; ++r)
            out4[r] = m.Get(r, 0) * x + m.Get(r, 1) * y + m.Get(r, 2) * z + m.Get(r, 3);
    }

    // Where the builder is as it walks the emitted points.
    struct Emitter
    {
        LineVertex* dest;
        const Matrix4x4f* fromAlignment;
        // Colour and u are set once per point, so all vertices of its cap, corner or join share
        // them; dest advances with each vertex.
        ColorRGBA32 color;
        float u;

        void Vertex(const Vector2f& xy, float z, float v)
        {
            WriteLineVertex(dest, *fromAlignment, Vector3f(xy.x, xy.y, z), color, u, v);
        }
    };

    // Fans half a circle around p, from the normal to its opposite, as c + 2 pairs of centre and
    // rim. With c = 1 the rim lies at 0, 90 and 180 degrees with v 0, 0.5 and 1. A start cap ends
    // on the v = 1 edge and an end cap begins on the v = 0 edge, where each meets the point's own
    // pair.
    void EmitCap(Emitter& out, const LineWorkData& work, int i, const Vector2f& p, float z, float h, bool isEnd)
    {
        const int c = work.numCapVertices;
        const bool flip = isEnd != (z > 0.0f);
        const Vector2f a = work.normals[i];
        const float step = (flip ? -kPi : kPi) / float(c + 1);
        for (int k = 0; k <= c + 1; ++k)
        {
            const Vector2f rim = Add(p, Mul(Rotate(a, k * step), h));
            const float v = float(k) / float(c + 1);
            if (flip)
            {
                out.Vertex(p, z, 0.5f);
                out.Vertex(rim, z, v);
            }
            else
            {
                out.Vertex(rim, z, v);
                out.Vertex(p, z, 0.5f);
            }
        }
    }

    // Pivots on the inner side of the bend and sweeps the outer edge, a full width 2h away, from
    // the incoming normal to the outgoing one. Needs at least one corner vertex, since c divides
    // the turn, and an inner slot, since miters[i - 1] and normals[i + 1] are read.
    void EmitCorner(Emitter& out, const LineWorkData& work, int i, const Vector2f& p, float z, float h)
    {
        const int c = work.numCornerVertices;
        const Vector2f a = work.normals[i];
        const Vector2f b = work.normals[i + 1];
        // The turn goes the shorter way round: normals at 170 and -170 degrees differ by -340,
        // which becomes 20.
        float delta = atan2f(b.y, b.x) - atan2f(a.y, a.x);
        if (delta < -kPi)
            delta += 2.0f * kPi;
        else if (delta > kPi)
            delta -= 2.0f * kPi;
        float s = delta < 0.0f ? 1.0f : -1.0f;
        if (z > 0.0f)
            s = -s;
        const Vector2f pivot = Add(p, Mul(work.miters[i - 1], s * h));
        const float w = s * 2.0f * h;
        const float step = delta / float(c);
        // The first point of a closed line gets its full corner when the line returns to it.
        const int first = (work.loop && i == 1) ? c : 0;
        for (int k = first; k <= c; ++k)
        {
            const Vector2f rim = Add(pivot, Mul(Rotate(a, k * step), w));
            // Both orders write the v = 1 edge first, as the plain joins and line ends do, so the
            // sides do not swap between points.
            if (w < 0.0f)
            {
                out.Vertex(rim, z, 1.0f);
                out.Vertex(pivot, z, 0.0f);
            }
            else
            {
                out.Vertex(pivot, z, 1.0f);
                out.Vertex(rim, z, 0.0f);
            }
        }
    }
}

// One block holds the struct and its four arrays; null when it cannot be allocated. Only inner
// slots have a miter, so five slots get three.
LineWorkData* AllocateLineWorkData(int count)
{
    LineWorkData* work = nullptr;
    const size_t d = count > 0 ? size_t(count) : 0;
    CombinedAllocation block;
    block.Add(&work, 1);
    block.Add(offsetof(LineWorkData, positions), 0, sizeof(float) * 4, d, 16);
    block.Add(offsetof(LineWorkData, lengths), 0, sizeof(float), d, alignof(float));
    block.Add(offsetof(LineWorkData, normals), 0, sizeof(Vector2f), d, alignof(Vector2f));
    block.Add(offsetof(LineWorkData, miters), 0, sizeof(Vector2f), d > 2 ? d - 2 : 0, alignof(Vector2f));
    if (block.Commit(kMemTempAlloc) == nullptr)
        return nullptr;
    // PrepareLinePoints reads loop and alignment, so the caller sets them before that call.
    work->count = count;
    work->numCornerVertices = 0;
    work->numCapVertices = 0;
    work->alignment = 0;
    work->loop = false;
    return work;
}

// The arrays go with the struct, so no pointer into them may be used afterwards.
void FreeLineWorkData(LineWorkData* work)
{
    MORVA_FREE(kMemTempAlloc, work);
}

void PrepareLinePoints(LineWorkData& work, float& totalLength, const Matrix4x4f& toAlignment, const Vector3f* points)
{
    const int d = work.count;
    const int first = work.loop ? 1 : 0;
    // A closed line has three slots more than distinct points. A, B, C fill six slots as C A B C A
    // B, which gives the first point and the return to it neighbours on both sides.
    const int n = work.loop ? d - 3 : d;
    float* pos = work.positions;
    totalLength = 0.0f;
    for (int i = 0; i < n; ++i)
        TransformPoint(toAlignment, points[i].x, points[i].y, points[i].z, pos + 4 * (first + i));
    if (work.loop)
    {
        for (int c = 0; c < 4; ++c)
        {
            pos[c] = pos[4 * n + c];
            pos[4 * (n + 1) + c] = pos[4 + c];
            pos[4 * (n + 2) + c] = pos[8 + c];
        }
    }

    Vector3f lastDirection(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < d; ++i)
    {
        // Slot 0 has no segment before it and shares that of slot 1, so a line needs at least two
        // slots.
        const int j = i > 1 ? i : 1;
        const float* a = pos + 4 * (j - 1);
        const float* b = pos + 4 * j;
        Vector3f e(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
        const float sqr = SqrMagnitude(e);
        // lengths[i] is the segment ending at slot i. The wrapped segments of a closed line count
        // as zero: of C A B C A B only AB, BC and CA add up to the total.
        const bool counted = i != 0 && !(work.loop && (i == 1 || i == d - 1));
        work.lengths[i] = counted ? sqrtf(sqr) : 0.0f;
        totalLength += work.lengths[i];

        // A repeated point borrows the next segment's direction, then the last usable one.
        if (sqr >= kMinSqrSegment)
            lastDirection = e;
        else if (j < d - 1)
        {
            const float* c = pos + 4 * (j + 1);
            const Vector3f next(b[0] - c[0], b[1] - c[1], b[2] - c[2]);
            if (SqrMagnitude(next) >= kMinSqrSegment)
                lastDirection = next;
        }
        e = lastDirection;

        // e points back to the previous point, so a line running along +x gets the normal (0, 1).
        if (work.alignment == LineParameters::kAlignTransformZ)
            work.normals[i] = Normalize2D(e.y, -e.x);
        else
        {
            const float* p = pos + 4 * i;
            // Takes x and y of the cross product of position and e, so the normal lies across the
            // segment as seen from the origin. Its sign follows z: near the axis, a line along +x
            // gets about (0, 1) at z = -10 and (0, -1) at z = 10. The z > 0 tests in EmitCap and
            // EmitCorner allow for this.
            const Vector3f ref(AwayFromZero(p[0]), AwayFromZero(p[1]), AwayFromZero(p[2]));
            work.normals[i] = Normalize2D(e.z * ref.y - e.y * ref.z, e.x * ref.z - e.z * ref.x);
        }
    }

    if (d != 2)
    {
        for (int k = 0; k + 2 < d; ++k)
        {
            // miters[k] belongs to slot k + 1, between the segment ending there and the one
            // leaving it. The normals are negated, so adding a miter moves towards the v = 1 edge.
            const Vector2f& a = work.normals[k + 1];
            const Vector2f& b = work.normals[k + 2];
            work.miters[k] = CalculateMiterOffset(Vector2f(-a.x, -a.y), Vector2f(-b.x, -b.y));
        }
    }
    // BuildLineGeometry divides by the total; when all points coincide, the distance stays 0 and
    // so does t.
    if (totalLength < 0.000001f)
        totalLength = 0.000001f;
}

// Intersects the lines through a and b at right angles to them, which gives the join's offset for
// a half width of 1. For a = (0, 1) and b = (1, 0) the result is about (1, 1).
Vector2f CalculateMiterOffset(const Vector2f& a, const Vector2f& b)
{
    const float ga = ClampSlope(-a.x / a.y);
    const float gb = ClampSlope(-b.x / b.y);
    // Parallel edges have no single intersection, and the division below would blow up.
    if (fabsf(ga - gb) < 0.00001f)
        return a;
    const float ca = a.y - ga * a.x;
    const float cb = b.y - gb * b.x;
    const float x = (cb - ca) / (ga - gb);
    const float y = ca + ga * x;
    // Near-straight joins and near-reversals fall back to a.
    const float straight = Clamp01(50.0f * SqrLength(Sub(a, b)));
    const float reversed = Clamp01(50.0f * SqrLength(Add(a, b)));
    // The weight falls below 1 once unit offsets are within about 8 degrees of equal or opposite.
    // A squared distance of 0.01 gives 0.5, halfway between a and the intersection.
    const float f = straight < reversed ? straight : reversed;
    Vector2f result = Add(a, Mul(Sub(Vector2f(x, y), a), f));
    const float sqr = SqrLength(result);
    // Sharp joins would spike outwards, so the offset stops at four half widths.
    if (sqr > 16.0f)
        result = Mul(result, 4.0f / sqrtf(sqr));
    return result;
}

// Three open points with two corner vertices and one cap vertex need 6 + 4 + 12 = 22. For a closed
// line pointCount means the distinct points, and the extra pair is the return to the first.
int64_t GetLineVertexCount(int64_t pointCount, bool loop, int cornerVertices, int capVertices)
{
    const int64_t corners = cornerVertices > 0 ? cornerVertices : 0;
    const int64_t cornered = loop ? pointCount : pointCount - 2;
    int64_t count = 2 * (pointCount + (loop ? 1 : 0));
    if (cornered > 0)
        count += 2 * corners * cornered;
    if (!loop && capVertices >= 1)
        count += 4 * int64_t(capVertices) + 8;
    return count;
}

void BuildLineGeometry(LineVertex* dest, const LineParameters& parameters, const Matrix4x4f& toAlignment,
                       const Matrix4x4f& fromAlignment, const Vector3f* points, int count, bool loop)
{
    // For a closed line count includes the return to the first point: a triangle passes 4, of
    // which three points are read, and gets 6 slots.
    const int d = loop ? count + 2 : count;
    LineWorkData* work = AllocateLineWorkData(d);
    if (work == nullptr)
        return;
    work->numCornerVertices = parameters.numCornerVertices;
    work->numCapVertices = parameters.numCapVertices;
    work->alignment = parameters.alignment;
    work->loop = loop;
    float totalLength;
    PrepareLinePoints(*work, totalLength, toAlignment, points);

    const bool byDistance = parameters.textureMode == LineParameters::kTextureStretch ||
                            parameters.textureMode == LineParameters::kTextureTile;
    float uScale = 1.0f;
    if (parameters.textureMode == LineParameters::kTextureTile)
        uScale = totalLength;
    else if (parameters.textureMode == LineParameters::kTextureRepeatPerSegment)
        uScale = float(d - 1);

    // The curve's own cache is not for job threads.
    AnimationCurve<float>::Cache curveCache;
    curveCache.Invalidate();

    Emitter out{dest, &fromAlignment, ColorRGBA32(255, 255, 255, 255), 0.0f};
    const int firstEmitted = loop ? 1 : 0;
    const int lastEmitted = loop ? d - 2 : d - 1;
    float distance = 0.0f;
    for (int i = 0; i < firstEmitted; ++i)
        distance += work->lengths[i];
    for (int i = firstEmitted; i <= lastEmitted; ++i)
    {
        distance += work->lengths[i];
        const float t = byDistance ? distance / totalLength : float(i) / float(d - 1);
        const float sample = Clamp01(t);
        out.u = uScale * t;
        out.color = parameters.colorGradient.EvaluateColor32(sample);
        const float h = parameters.widthCurve.Evaluate(sample, &curveCache) * parameters.widthMultiplier * 0.5f;

        const float* pos = work->positions + 4 * i;
        const Vector2f p(pos[0], pos[1]);
        const float z = pos[2];
        // Only open lines reach these slots. The start cap goes before the point's pair and the
        // end cap after it, which keeps the vertices in order along the line.
        if (i == 0 || i == d - 1)
        {
            if (work->numCapVertices >= 1 && i == 0)
                EmitCap(out, *work, i, p, z, h, false);
            const Vector2f m = work->normals[i + 1 < d - 1 ? i + 1 : d - 1];
            out.Vertex(Sub(p, Mul(m, h)), z, 1.0f);
            out.Vertex(Add(p, Mul(m, h)), z, 0.0f);
            if (work->numCapVertices >= 1 && i == d - 1)
                EmitCap(out, *work, i, p, z, h, true);
        }
        else if (work->numCornerVertices >= 1)
            EmitCorner(out, *work, i, p, z, h);
        else
        {
            // A join next to a segment shorter than the half width is averaged with its neighbour.
            Vector2f o = work->miters[i - 1];
            // Both ends of a short segment normally get the same average, so its edges do not
            // cross. The bounds on i keep the index inside miters and skip the zero lengths of a
            // closed line's wrapped segments.
            if (i < d - 2 && h > work->lengths[i + 1])
                o = Add(o, Mul(Sub(work->miters[i], o), 0.5f));
            else if (i >= 2 && h > work->lengths[i])
                o = Add(work->miters[i - 2], Mul(Sub(o, work->miters[i - 2]), 0.5f));
            out.Vertex(Add(p, Mul(o, h)), z, 1.0f);
            out.Vertex(Sub(p, Mul(o, h)), z, 0.0f);
        }
    }
    FreeLineWorkData(work);
}

// Advances the caller's pointer, so dest needs room for the full vertex count. The transformed w
// is dropped without a divide, which suits affine matrices only.
void WriteLineVertex(LineVertex*& dest, const Matrix4x4f& fromAlignment, const Vector3f& position,
                     ColorRGBA32 color, float u, float v)
{
    float world[4];
    TransformPoint(fromAlignment, position.x, position.y, position.z, world);
    dest->position = Vector3f(world[0], world[1], world[2]);
    dest->color = color;
    dest->u = u;
    dest->v = v;
    ++dest;
}
