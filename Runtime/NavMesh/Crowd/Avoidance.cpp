/*
 * Steers crowd agents around neighbours and walls in three stages. A spatial hash records which
 * cells each item's box covers and answers range queries; a wall list keeps the nearest impassable
 * mesh edges around a position, sorted by distance; a solver then picks a velocity. For the
 * solver, Begin must come first, because the Add calls convert shapes with its matrices and grow
 * them by its radius, so that the agent becomes a point at the origin of a 2D plane. SolveVelocity
 * then completes the thick segments, scores candidate velocities by deviation and time to impact,
 * and refines around the best one.
 */
#include "Runtime/NavMesh/Crowd/Avoidance.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/NavMesh/Geometry/FrameTransforms.h"
#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Query/QueryFilter.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace avoidance
{
constexpr int32_t kHashX = 73856093;
constexpr int32_t kHashY = 19349663;
// Squared, so it is compared with SqrMagnitude without a root.
constexpr float kWallNearSq = 0.0025f;  // 0.05
constexpr float kWallKeepOff = 0.025f;
constexpr float kTiny = 1e-6f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kMaxDivisions = 7;
constexpr int kMaxRings = 3;
constexpr float kSideBias = 0.04f;

inline float Cross2(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }

// Returns 1 for n of 1 or less, and n itself when it is already a power of two; 5 gives 8. n must
// not exceed 2^30, the largest power an int holds.
int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}
}  // namespace avoidance

// [SECTION] NeighbourGrid
NeighbourGrid::NeighbourGrid()
    : m_ItemCount(0), m_Items(kMemAI), m_Buckets(kMemAI), m_InverseCellX(1.0f), m_InverseCellZ(1.0f), m_MinX(kNeighbourGridEmptyMin),
      m_MinY(kNeighbourGridEmptyMin), m_MaxX(kNeighbourGridEmptyMax), m_MaxY(kNeighbourGridEmptyMax)
{
}

// The bucket count must stay a power of two because Bucket masks with size - 1. A capacity of 100
// rounds up to 128 and gives 64 buckets; a capacity of 0 still gives 4, so the mask stays valid.
void NeighbourGrid::Init(int itemCapacity)
{
    itemCapacity = std::max(itemCapacity, 0);
    Item none{0, -1, 0, 0};
    m_Items.resize(size_t(itemCapacity), none, true);
    m_Buckets.resize(size_t(std::max(4, avoidance::NextPowerOfTwo(itemCapacity) / 2)), -1, true);
    m_InverseCellX = m_InverseCellZ = 1.0f;
    Clear();
}

// Old items stay in the array but become unreachable once the bucket heads are -1. The bounds are
// left inverted, minimum above maximum, so the first AddItem sets them and a query on an empty
// grid finds x0 > x1 and returns 0.
void NeighbourGrid::Clear()
{
    std::fill(m_Buckets.begin(), m_Buckets.end(), -1);
    m_ItemCount = 0;
    m_MinX = m_MinY = kNeighbourGridEmptyMin;
    m_MaxX = m_MaxY = kNeighbourGridEmptyMax;
}

// Works in unsigned arithmetic so that negative cells and overflowing products wrap in a defined
// way. Different cells can share a bucket, which is why CollectCell compares coordinates as well.
// The bucket array must not be empty.
int NeighbourGrid::Bucket(int x, int y) const
{
    const uint32_t hash = (uint32_t(x) * uint32_t(avoidance::kHashX)) ^ (uint32_t(y) * uint32_t(avoidance::kHashY));
    return int(hash & uint32_t(m_Buckets.size() - 1));
}

void NeighbourGrid::AddItem(CrowdHandle handle, float minX, float minZ, float maxX, float maxZ)
{
    // floorf keeps negative coordinates in their own cells, where a plain cast would fold -0.5
    // into cell 0. With an inverse size of 0.5, a box from -1 to 3 covers cells -1, 0 and 1.
    const int x0 = int(floorf(minX * m_InverseCellX)), x1 = int(floorf(maxX * m_InverseCellX));
    const int y0 = int(floorf(minZ * m_InverseCellZ)), y1 = int(floorf(maxZ * m_InverseCellZ));
    m_MinX = std::min(m_MinX, x0);
    m_MinY = std::min(m_MinY, y0);
    m_MaxX = std::max(m_MaxX, x1);
    m_MaxY = std::max(m_MaxY, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            // The bounds above have already grown when a full grid stops here, so they may include
            // cells that hold no item.
            if (m_ItemCount >= m_Items.size())
                return;
            Item& item = m_Items[m_ItemCount];
            const int bucket = Bucket(x, y);
            item.handle = handle;
            item.x = int16_t(x);
            item.y = int16_t(y);
            // Links the item in at the head of its bucket's chain: the old head becomes its
            // successor, and -1 ends the chain.
            item.next = m_Buckets[size_t(bucket)];
            m_Buckets[size_t(bucket)] = int32_t(m_ItemCount++);
        }
}

// Appends to out after the count handles already there and returns the new count, so one array can
// be filled over several cells. The duplicate check searches the whole array, since a box that
// spans cells has an item in each of them.
int NeighbourGrid::CollectCell(int x, int y, CrowdHandle* out, int count, int capacity, bool checkDuplicates) const
{
    if (m_Buckets.empty())
        return count;
    for (int32_t i = m_Buckets[size_t(Bucket(x, y))]; i != -1 && count < capacity; i = m_Items[size_t(i)].next)
    {
        const Item& item = m_Items[size_t(i)];
        // Coordinates are stored in 16 bits, so the query is narrowed the same way before
        // comparing. Cells 65536 apart therefore count as equal.
        if (item.x != int16_t(x) || item.y != int16_t(y))
            continue;
        if (checkDuplicates && std::find(out, out + count, item.handle) != out + count)
            continue;
        out[count++] = item.handle;
    }
    return count;
}

int NeighbourGrid::CollectItems(float minX, float minZ, float maxX, float maxZ, CrowdHandle* out, int capacity) const
{
    // Clipping to the filled bounds keeps a huge query from walking empty cells.
    const int x0 = std::max(int(floorf(minX * m_InverseCellX)), m_MinX), x1 = std::min(int(floorf(maxX * m_InverseCellX)), m_MaxX);
    const int y0 = std::max(int(floorf(minZ * m_InverseCellZ)), m_MinY), y1 = std::min(int(floorf(maxZ * m_InverseCellZ)), m_MaxY);
    if (x0 > x1 || y0 > y1 || capacity <= 0)
        return 0;
    // Within one cell a handle appears once per AddItem call, so the duplicate search is skipped.
    if (x0 == x1 && y0 == y1)
        return CollectCell(x0, y0, out, 0, capacity, false);

    // The spiral covers an n by n square with n odd, and cells outside the range are skipped. For
    // x from 2 to 5 the centre is 3 and the width of 4 becomes 5, so offsets -2 to 2 visit 1 to 5
    // and miss nothing. Starting in the middle means that a full output array loses the outer
    // cells first.
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const int n = std::max((x1 - x0 + 1) | 1, (y1 - y0 + 1) | 1);
    int a = 0, b = 0, dx = 0, dy = -1;
    int count = 0;
    for (int step = 0; step < n * n && count < capacity; ++step)
    {
        const int x = cx + a, y = cy + b;
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
            count = CollectCell(x, y, out, count, capacity, true);
        // These are the corners of the spiral, where the step turns by a quarter: (0,0), (1,0),
        // (1,1), (0,1), (-1,1) and so on.
        if (a == b || (a < 0 && a == -b) || (a > 0 && a == 1 - b))
        {
            const int t = dx;
            dx = -dy;
            dy = t;
        }
        a += dx;
        b += dy;
    }
    return count;
}

// [SECTION] NearbyWalls
void NearbyWalls::AddSegment(float distanceSq, const Vector3f& start, const Vector3f& end)
{
    int at = segmentCount;
    if (segmentCount == 0 || distanceSq >= segments[segmentCount - 1].distanceSq)
    {
        if (segmentCount >= kNearbyWallMaxSegments)
            return;
    }
    else
    {
        at = 0;
        while (at < segmentCount && segments[at].distanceSq < distanceSq)
            ++at;
        // The cap at one below the maximum keeps the shift inside the array. Adding 2 to distances
        // 1, 4, 9 gives at = 1 and moves two entries, for 1, 2, 4, 9.
        const int moved = std::min(segmentCount, kNearbyWallMaxSegments - 1) - at;
        for (int i = at + moved; i > at; --i)
            segments[i] = segments[i - 1];
    }
    segments[at] = NearbyWallSegment{start, end, distanceSq};
    segmentCount = std::min(segmentCount + 1, kNearbyWallMaxSegments);
}

// Rebuilds the list from the polygons within r of the position. A zero polygon invalidates it
// instead. The query must have a mesh, as its pointer is dereferenced unchecked.
void NearbyWalls::Update(PolygonRef firstPolygon, const Vector3f& position, const NavMeshQuery& query, const QueryFilter& filter, float r)
{
    if (firstPolygon == 0)
    {
        Invalidate();
        return;
    }
    centre = position;
    polygon = firstPolygon;
    range = r;
    segmentCount = 0;
    PolygonRef polygons[kNearbyWallMaxPolygons];
    int polygonCount = 0;
    query.FindPolygonsAround(firstPolygon, position, r, filter, polygons, nullptr, &polygonCount, kNearbyWallMaxPolygons);
    const NavMesh& mesh = *query.GetNavMesh();
    const NavMeshTile* tile = mesh.GetTileForRef(firstPolygon);
    Matrix4x4f toWorld;
    const bool transformed = tile != nullptr && tile->transformed != 0;
    if (transformed)
        toWorld.SetTR(tile->position, tile->rotation);
    for (int p = 0; p < polygonCount; ++p)
    {
        Vector3f points[kNearbyWallSegmentsPerPolygon * 2];
        PolygonRef neighbours[kNearbyWallSegmentsPerPolygon];
        int count = 0;
        query.CollectBoundarySegments(polygons[p], filter, points, neighbours, &count, kNearbyWallSegmentsPerPolygon);
        for (int s = 0; s < count; ++s)
        {
            // An edge with a neighbour the filter lets through is an opening, not a wall.
            if (neighbours[s] != 0 && (mesh.GetPolygonFlags(neighbours[s]) & filter.walkableMask) != 0)
                continue;
            Vector3f a = points[2 * s], b = points[2 * s + 1];
            if (transformed)
            {
                // The edge points of a transformed tile are moved to world space before the
                // distance test, because position is in world space.
                a = navmesh_frames::MultiplyPoint(toWorld, a);
                b = navmesh_frames::MultiplyPoint(toWorld, b);
            }
            float t;
            const float distanceSq = SegmentPointDistanceSqr2D(position, a, b, t);
            if (distanceSq > r * r)
                continue;
            AddSegment(distanceSq, a, b);
        }
    }
}

// [SECTION] AvoidanceSolver
AvoidanceSolver::AvoidanceSolver()
    : m_Settings(kDefaultAvoidanceSettings), m_Radius(0), m_Height(0), m_Horizon(0), m_InverseHorizon(0), m_InverseMaxSpeed(0),
      m_CircleCount(0), m_SegmentCount(0), m_ThickCount(0), m_ScoredSamples(0), m_FirstSample(0, 0)
{
    m_WorldToLocal.SetIdentity();
    m_LocalToWorld.SetIdentity();
}

void AvoidanceSolver::Begin(const Matrix4x4f& worldToLocal, const Matrix4x4f& localToWorld, float radius, float height)
{
    m_WorldToLocal = worldToLocal;
    m_LocalToWorld = localToWorld;
    m_Radius = radius;
    m_Height = height;
    m_CircleCount = m_SegmentCount = m_ThickCount = 0;
}

// Local y is dropped, so all later work happens in the x and z of the surface frame.
Vector2f AvoidanceSolver::ToLocal(const Vector3f& p) const
{
    const Vector3f l = navmesh_frames::MultiplyPoint(m_WorldToLocal, p);
    return Vector2f(l.x, l.z);
}

Vector2f AvoidanceSolver::ToLocalDirection(const Vector3f& v) const
{
    const Vector3f l = navmesh_frames::MultiplyVector(m_WorldToLocal, v);
    return Vector2f(l.x, l.z);
}

void AvoidanceSolver::AddCircle(const Vector3f& position, const Vector3f& velocity, float radius, float weight)
{
    if (m_CircleCount >= kAvoidanceMaxShapes)
        return;
    // Adding both radii lets the sweep treat the agent as a moving point.
    m_Circles[m_CircleCount++] = Circle{ToLocal(position), ToLocalDirection(velocity), m_Radius + radius, weight};
}

void AvoidanceSolver::AddSegment(const Vector3f& start, const Vector3f& end)
{
    if (m_SegmentCount >= kAvoidanceMaxShapes)
        return;
    Vector2f a = ToLocal(start), b = ToLocal(end);
    const Vector2f ab = b - a;
    const Vector2f origin(0.0f, 0.0f);
    const Vector2f closest = ClosestPointOnSegment2D(origin, a, b);
    // When the agent is within 0.05 of the wall, rounding could put it on either side, so the wall
    // is shifted instead of tested for facing. The bracketed term is the wall's offset along its
    // left normal. A wall running along +x at y = 0.01 gets e = 0.015 and ends at y = 0.025; a
    // wall already further out is not moved.
    if (SqrMagnitude(closest) < avoidance::kWallNearSq)
    {
        const float length = Magnitude(ab);
        const Vector2f u = length > 1e-5f ? ab / length : Vector2f(0.0f, 0.0f);
        const float e = std::max(avoidance::kWallKeepOff - (b.y * u.x - b.x * u.y), 0.0f);
        const Vector2f push = Vector2f(-u.y, u.x) * e;
        a += push;
        b += push;
    }
    else if ((-a.x) * ab.y - (-a.y) * ab.x < 0.0f)
        return;
    m_Segments[m_SegmentCount++] = Wall{a, b, kAvoidanceWallTimeScale};
}

// The centre, direction and half length stay zero until PrepareShapes fills them in.
void AvoidanceSolver::AddThick(const Vector2f& a, const Vector2f& b, const Vector2f& velocity, float radius, float weight)
{
    if (m_ThickCount >= kAvoidanceMaxShapes)
        return;
    ThickSegment& s = m_Thick[m_ThickCount++];
    s = ThickSegment{a, b, velocity, Vector2f(0, 0), Vector2f(0, 0), 0.0f, radius, weight};
}

// Reduces the capsule to its slice between local heights 0 and m_Height. A segment slice becomes
// two end circles joined by a thick segment, which together form the rounded outline; otherwise
// one circle is enough. Weight 1 counts the obstacle's velocity in full, leaving all the avoiding
// to the agent.
void AvoidanceSolver::AddCapsule(const Vector3f& centre, const Vector3f& extents, const Vector3f& axis, const Vector3f& velocity)
{
    const Vector3f localCentre = navmesh_frames::MultiplyPoint(m_WorldToLocal, centre);
    const Vector3f localAxis = navmesh_frames::MultiplyVector(m_WorldToLocal, axis);
    Vector2f points[2];
    float radius = 0.0f;
    const int kind = SliceCapsule(points, radius, localCentre, extents, localAxis, 0.0f, m_Height);
    if (kind == kCapsuleSliceNone)
        return;
    const Vector2f v = ToLocalDirection(velocity);
    const float r = radius + m_Radius;
    const int count = kind == kCapsuleSliceSegment ? 2 : 1;
    for (int i = 0; i < count && m_CircleCount < kAvoidanceMaxShapes; ++i)
        m_Circles[m_CircleCount++] = Circle{points[i], v, r, 1.0f};
    if (count == 2)
        AddThick(points[0], points[1], v, r, 1.0f);
}

void AvoidanceSolver::AddBox(const Vector3f& centre, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis,
                             const Vector3f& velocity)
{
    Vector3f corners[8];
    CalcBoxCorners(corners, centre, extents, xAxis, yAxis, zAxis);
    for (Vector3f& corner : corners)
        corner = navmesh_frames::MultiplyPoint(m_WorldToLocal, corner);
    Segment2D moved[kMaxBoxSliceHullPoints];
    Vector2f hull[kMaxBoxSliceHullPoints];
    const int n = BuildBoxSliceSegments(moved, hull, corners, 0.0f, m_Height, m_Radius);
    if (n == 0)
        return;
    const Vector2f v = ToLocalDirection(velocity);
    const Vector2f origin(0.0f, 0.0f);
    bool facing[kMaxBoxSliceHullPoints];
    for (int j = 0; j < n; ++j)
    {
        const Vector2f& a = hull[j];
        const Vector2f& b = hull[(j + 1) % n];
        // An edge is kept when it faces the agent or when its moved copy comes within 0.05 of it.
        // The sign is the reverse of the wall test: an edge from (1,1) to (-1,1) gives -2 and
        // counts as facing.
        facing[j] = avoidance::Cross2(-a, b - a) <= 0.0f ||
                    SqrMagnitude(ClosestPointOnSegment2D(origin, moved[j].start, moved[j].end)) < avoidance::kWallNearSq;
        if (facing[j])
            AddThick(a, b, v, m_Radius, 1.0f);
    }
    // Corner j starts edge j and ends the edge before it, so it gets a circle if either is kept.
    // This rounds off the ends of the thick segments.
    for (int j = 0; j < n; ++j)
        if ((facing[j] || facing[(j + n - 1) % n]) && m_CircleCount < kAvoidanceMaxShapes)
            m_Circles[m_CircleCount++] = Circle{hull[j], v, m_Radius, 1.0f};
}

// Must run before ScoreSample, which reads all these derived values. horizon and desiredSpeed are
// divisors here, and SolveVelocity returns early when either is near zero. A segment of almost no
// length gets half length 0 and is scored as a circle.
void AvoidanceSolver::PrepareShapes(const AvoidanceSettings& settings, float desiredSpeed, float horizon)
{
    for (int i = 0; i < m_ThickCount; ++i)
    {
        ThickSegment& s = m_Thick[i];
        s.centre = (s.a + s.b) * 0.5f;
        const Vector2f d = s.b - s.a;
        const float length = Magnitude(d);
        if (length < avoidance::kTiny)
        {
            s.direction = Vector2f(0, 0);
            s.halfLength = 0.0f;
        }
        else
        {
            s.direction = d / length;
            s.halfLength = length * 0.5f;
        }
    }
    m_Settings = settings;
    m_Horizon = horizon;
    m_InverseHorizon = 1.0f / horizon;
    m_InverseMaxSpeed = 1.0f / desiredSpeed;
}

// Solves |u t - q| = r for t. With u = (1,0), q = (3,0) and r = 1, b is 3 and disc is 1, so the
// times are 2 and 4. A negative t0 with a positive t1 means the origin starts inside. On false,
// for a miss or a speed below 0.01, t0 and t1 are left unset.
bool AvoidanceSolver::SweepCircle(const Vector2f& u, const Vector2f& q, float r, float& t0, float& t1)
{
    const float uu = SqrMagnitude(u);
    if (uu < 1e-4f)
        return false;
    const float b = Dot(u, q);
    const float disc = b * b - uu * (SqrMagnitude(q) - r * r);
    if (disc < 0.0f)
        return false;
    const float s = sqrtf(disc);
    t0 = (b - s) / uu;
    t1 = (b + s) / uu;
    return true;
}

// Returns a cost, so lower is better. tmin starts at the horizon, and later impacts do not count.
float AvoidanceSolver::ScoreSample(const Vector2f& c, const Vector2f& v, const Vector2f& d) const
{
    float tmin = m_Horizon;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& circle = m_Circles[i];
        // Weight shares out the avoiding: 1 uses the other's velocity alone, while 0.5 averages it
        // with the agent's current one, so each side makes part of the correction.
        const Vector2f u = c - (circle.velocity * circle.weight + v * (1.0f - circle.weight));
        float t0, t1;
        if (!SweepCircle(u, circle.position, circle.radius, t0, t1))
            continue;
        float t = t0;
        // Already overlapping: the time is replaced by a value that grows the sooner the candidate
        // gets out. Times -1 and 4 give 0.5, while -1 and 1 give 2.
        if (t0 < 0.0f && t1 > 0.0f)
            t = -2.0f * t0 / t1;
        if (t >= 0.0f && t < tmin)
            tmin = t;
    }
    for (int i = 0; i < m_ThickCount; ++i)
    {
        const ThickSegment& s = m_Thick[i];
        const Vector2f u = c - (s.velocity * s.weight + v * (1.0f - s.weight));
        float t0, t1;
        if (s.halfLength < avoidance::kTiny)
        {
            if (!SweepCircle(u, s.centre, s.radius, t0, t1))
                continue;
        }
        else
        {
            // Slabs along and across the segment around its centre; the origin moves by u.
            const Vector2f across(-s.direction.y, s.direction.x);
            const Vector2f rel = -s.centre;
            float enter = -3.402823466e38f, exit = 3.402823466e38f;
            bool any = false;
            const Vector2f axes[2] = {s.direction, across};
            const float halves[2] = {s.halfLength, s.radius};
            bool miss = false;
            for (int k = 0; k < 2; ++k)
            {
                const float p = Dot(rel, axes[k]);
                const float du = Dot(u, axes[k]);
                // Moving parallel to this pair of faces gives no times: the origin is outside them
                // for good, or they set no limit.
                if (fabsf(du) <= avoidance::kTiny)
                {
                    if (fabsf(p) > halves[k])
                        miss = true;
                    continue;
                }
                any = true;
                float a = (-halves[k] - p) / du, b = (halves[k] - p) / du;
                if (a > b)
                    std::swap(a, b);
                enter = std::max(enter, a);
                exit = std::min(exit, b);
            }
            if (miss || !any || enter > exit)
                continue;
            t0 = enter;
            t1 = exit;
        }
        float t = t0;
        if (t0 < 0.0f && t1 > 0.0f)
            t = -2.0f * t0 / t1;
        const Vector2f hit = u * std::max(t0, 0.0f);
        // f is the place of the hit along the segment. A hit in the middle halves the time and a
        // hit at either end keeps it, which favours candidates that pass near an end. A time of
        // 1.5 at the middle becomes 0.75.
        const float f = s.halfLength < avoidance::kTiny
                            ? 0.5f
                            : std::clamp((Dot(hit - s.a, s.direction)) / (2.0f * s.halfLength), 0.0f, 1.0f);
        const float g = 1.0f - 2.0f * f;
        t *= 0.5f + 0.5f * g * g;
        if (t >= 0.0f && t < tmin)
            tmin = t;
    }
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const Wall& w = m_Segments[i];
        const Vector2f e = w.end - w.start;
        // Walls do not move, so the candidate itself is used rather than a relative velocity. A
        // parallel or zero candidate is skipped.
        const float denom = avoidance::Cross2(e, c);
        if (fabsf(denom) < avoidance::kTiny)
            continue;
        // origin + c t = start + e s
        const float t = avoidance::Cross2(e, w.start) / denom;
        const float s = avoidance::Cross2(c, w.start) / denom;
        if (t < 0.0f || s < 0.0f || s > 1.0f)
            continue;
        // The scale of 0.5 doubles the time, so a wall 2 away in time weighs like a circle 4 away.
        const float scaled = t / w.timeScale;
        if (scaled < tmin)
            tmin = scaled;
    }
    // The added 0.1 keeps the last term finite: an immediate impact costs ten times its weight, a
    // free path about 0.9 times.
    return m_Settings.weightDesiredVelocity * Magnitude(c - d) * m_InverseMaxSpeed +
           m_Settings.weightCurrentVelocity * Magnitude(c - v) * m_InverseMaxSpeed +
           m_Settings.weightTimeToImpact / (tmin * m_InverseHorizon + 0.1f);
}

Vector3f AvoidanceSolver::SolveVelocity(const Vector3f& velocity, const Vector3f& desiredVelocity, const AvoidanceSettings& settings,
                                        float desiredSpeed, float horizon)
{
    m_ScoredSamples = 0;
    // Thick segments need no test of their own, because the calls that add them also add circles
    // unless the circle list is already full.
    if (horizon < 1e-5f || (m_CircleCount == 0 && m_SegmentCount == 0))
        return desiredVelocity;
    if (desiredSpeed < 1e-5f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    PrepareShapes(settings, desiredSpeed, horizon);
    const Vector2f v = ToLocalDirection(velocity);
    const Vector2f d = ToLocalDirection(desiredVelocity);
    const float angle = atan2f(d.y, d.x);

    const int n = std::clamp(int(settings.sampleDivisions), 1, avoidance::kMaxDivisions);
    const int m = std::clamp(int(settings.sampleRings), 1, avoidance::kMaxRings);
    const float step = avoidance::kTwoPi / float(n);
    Vector2f pattern[1 + avoidance::kMaxDivisions * avoidance::kMaxRings];
    int patternCount = 0;
    pattern[patternCount++] = Vector2f(0.0f, 0.0f);
    for (int i = 0; i < m; ++i)
    {
        // Rings run from the outside in, and odd ones are turned by half a step to fill the gaps.
        // Two rings have radii 1 and 0.5. The first sample of ring 0 points along the desired
        // velocity.
        const float r = float(m - i) / float(m);
        const float offset = angle + step * ((i & 1) ? 0.5f : 0.0f);
        for (int j = 0; j < n; ++j)
        {
            const float a = offset + float(j) * step;
            pattern[patternCount++] = Vector2f(cosf(a) * r, sinf(a) * r);
        }
    }

    // The small sideways shift makes the pattern lopsided about the desired direction, so a
    // head-on meeting has no mirrored choices. With a bias of 0.4 and a speed of 2, the centre
    // lies 0.8 ahead and the spread is 1.2, which just reaches full speed.
    Vector2f centre = d * settings.velocityBias + Vector2f(d.y, -d.x) * avoidance::kSideBias;
    float spread = (1.0f - settings.velocityBias) * desiredSpeed;
    Vector2f best = centre;
    float bestScore = 3.402823466e38f;
    bool first = true;
    for (int pass = 0; pass < int(settings.refinementDepth); ++pass)
    {
        for (int j = 0; j < patternCount; ++j)
        {
            // The desired velocity takes the place of the first pattern point and is scored first.
            // As only a strictly lower score replaces the best, it also wins ties.
            const Vector2f candidate = first ? d : centre + pattern[j] * spread;
            if (first)
            {
                first = false;
            }
            // The slack of 0.001 keeps rounding from rejecting candidates at full speed.
            if (SqrMagnitude(candidate) > (desiredSpeed + 0.001f) * (desiredSpeed + 0.001f))
                continue;
            if (m_ScoredSamples++ == 0)
                m_FirstSample = candidate;
            const float score = ScoreSample(candidate, v, d);
            if (score < bestScore)
            {
                bestScore = score;
                best = candidate;
            }
        }
        // Each pass searches half as widely around the best so far. With no passes, or no
        // candidate within the speed limit, the result is the initial centre.
        centre = best;
        spread *= 0.5f;
    }
    return navmesh_frames::MultiplyVector(m_LocalToWorld, Vector3f(best.x, 0.0f, best.y));
}
