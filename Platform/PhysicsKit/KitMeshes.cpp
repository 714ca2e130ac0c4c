// The kit's cooked meshes: triangle-mesh cooking (positions welded by the caller; degenerate
// triangles dropped, each kept triangle remembering its source triangle), convex hulls
// through Bullet's hull computer (at most the vertex limit), the cooked byte layout with
// its checked reader, and the mesh helpers shapes and queries use.
//
// Cooked bytes, in the machine's byte order, no padding:
//   triangle mesh  u32 tag kTriangleTag, u32 version, u32 vertices V (1..65536),
//                  u32 triangles T (1..kCookedMaxTriangles), u32 source triangles S (>= T),
//                  V x 3 f32 points, T x 3 u16 indices (< V), T x u32 source triangle (< S)
//   convex mesh    u32 tag kConvexTag, u32 version, u32 vertices V (4..256),
//                  u32 planes P (4..2V), u32 fan triangles F (4..2V), f32 inflation (>= 0),
//                  V x 3 f32 points, P x 4 f32 planes (unit outward normal, offset),
//                  F x 3 u16 indices (< V)
// Bytes come from asset files: the reader checks tag, version, every count against its
// limit before allocating, every index against the counts, and every float for finiteness.

#include <math.h>
#include <string.h>

#include <LinearMath/btConvexHullComputer.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
    enum : uint32_t
    {
        kTriangleTag = 0x4D544B50u,  // "PKTM"
        kConvexTag = 0x4D434B50u,    // "PKCM"
        kCookedVersion = 1,
        // An index is stored in 16 bits, so 65536 points is the most that can be addressed; the
        // highest index is then 65535.
        kCookedMaxVertices = 65536,
        // 1u << 22 is 4194304, so the 3 * T indices come to at most 12582912, which fits both the
        // 32-bit counts and the int sizes of Bullet's arrays.
        kCookedMaxTriangles = 1u << 22,
        kConvexMinVertices = 4,
    };

    bool IsFinite(float v) { return __builtin_isfinite(v); }

    // Bullet's arrays grow to the exact size asked and construct every byte: a plain
    // buffer that doubles instead.
    class ByteWriter
    {
    public:
        ByteWriter() = default;
        // The destructor frees the buffer, so a copied writer would free the same bytes twice.
        ByteWriter(const ByteWriter&) = delete;
        ByteWriter& operator=(const ByteWriter&) = delete;
        ~ByteWriter() { btAlignedFree(m_Bytes); }

        template<class T>
        void Put(const T& value) { PutBytes(&value, sizeof(T)); }
        void PutBytes(const void* data, size_t size)
        {
            // Growth doubles the size needed now, not the old capacity. Three 4-byte puts on an
            // empty writer allocate 8 bytes, fill them, then move to 2 * (8 + 4) = 24.
            if (m_Size + size > m_Capacity)
            {
                const size_t capacity = 2 * (m_Size + size);
                uint8_t* grown = static_cast<uint8_t*>(btAlignedAlloc(capacity, 16));
                // On the first growth m_Bytes is still null and there is nothing to carry over.
                if (m_Size != 0)
                    memcpy(grown, m_Bytes, m_Size);
                btAlignedFree(m_Bytes);
                m_Bytes = grown;
                m_Capacity = capacity;
            }
            if (size != 0)
                memcpy(m_Bytes + m_Size, data, size);
            m_Size += size;
        }
        // Hands everything gathered to the stream in a single write. An empty buffer or a short
        // write counts as failure, and the cooking functions return that result as their own.
        bool Flush(OutputStream& stream) const
        {
            const uint32_t size = (uint32_t)m_Size;
            return size != 0 && stream.write(m_Bytes, size) == size;
        }

    private:
        uint8_t* m_Bytes = nullptr;
        size_t m_Size = 0;
        size_t m_Capacity = 0;
    };

    // Reads in step with ByteWriter. The first short read latches m_Ok to false, and later reads
    // then leave the stream alone, so a caller can chain reads with && and test the result once.
    class ByteReader
    {
    public:
        explicit ByteReader(InputStream& stream) : m_Stream(stream) {}
        template<class T>
        bool Get(T& value) { return GetBytes(&value, sizeof(T)); }
        bool GetBytes(void* data, size_t size)
        {
            // A read must deliver exactly the bytes asked for; a zero-sized read succeeds without
            // touching the stream unless an earlier one failed.
            m_Ok = m_Ok && (size == 0 || m_Stream.read(data, (uint32_t)size) == size);
            return m_Ok;
        }
        // Sizes the array before any byte arrives, so the caller must have checked count against
        // its limit first. After a failed read the array still has its full size but its contents
        // mean nothing.
        template<class T>
        bool GetArray(btAlignedObjectArray<T>& array, uint32_t count)
        {
            array.resize((int)count);
            return count == 0 || GetBytes(&array[0], sizeof(T) * (size_t)count);
        }

    private:
        InputStream& m_Stream;
        bool m_Ok = true;
    };

    // Steps by the caller's stride in bytes, so points may sit inside larger records. There is no
    // range check: i must be below points.count.
    const Vector3f& PointAt(const BoundedData& points, uint32_t i)
    {
        return *reinterpret_cast<const Vector3f*>(static_cast<const uint8_t*>(points.data) + (size_t)i * points.stride);
    }

    // Gate for both cooking functions. It refuses null, empty or too tightly packed input, and
    // reads every point once so that no NaN or infinity enters the hull or the cooked bytes.
    bool PointsUsable(const BoundedData& points)
    {
        if (points.data == nullptr || points.count == 0 || points.stride < sizeof(Vector3f))
            return false;
        for (uint32_t i = 0; i < points.count; ++i)
            if (!IsFiniteVector(PointAt(points, i)))
                return false;
        return true;
    }

    // An empty array gives a box of zero size at the origin, not an inverted one.
    Bounds3 BoundsOf(const btAlignedObjectArray<Vector3f>& points)
    {
        Bounds3 b;
        b.minimum = b.maximum = points.size() ? points[0] : Vector3f(0, 0, 0);
        for (int i = 1; i < points.size(); ++i)
            for (int k = 0; k < 3; ++k)
            {
                b.minimum[k] = points[i][k] < b.minimum[k] ? points[i][k] : b.minimum[k];
                b.maximum[k] = points[i][k] > b.maximum[k] ? points[i][k] : b.maximum[k];
            }
        return b;
    }

    // A negative scale swaps the ends of an axis, so they are sorted again. For -1..2 scaled by
    // -3, a = 3 and b = -6, which gives -6..3. The margin grow is added after scaling and is not
    // scaled itself: with 0.5 the result is -6.5..3.5.
    Bounds3 ScaledBounds(const Bounds3& local, const Vector3f& s, float grow)
    {
        Bounds3 out;
        for (int k = 0; k < 3; ++k)
        {
            const float a = local.minimum[k] * s[k], b = local.maximum[k] * s[k];
            out.minimum[k] = (a < b ? a : b) - grow;
            out.maximum[k] = (a < b ? b : a) + grow;
        }
        return out;
    }

    // Up to limit of the hull's vertices, each the farthest along one of limit directions
    // spread evenly over the sphere; their hull keeps the shape's outline. Each search climbs
    // the hull's edges (on a convex hull the climb ends at the farthest vertex), starting
    // from the answer of the nearest earlier direction: on the golden spiral those lie a
    // Fibonacci number of steps back.
    void ReducePoints(const btConvexHullComputer& hull, int limit, btAlignedObjectArray<btVector3>& out)
    {
        const int count = hull.vertices.size();
        btAlignedObjectArray<int> firstEdge;
        // Keeps one outgoing edge for each vertex as the entry to its ring of neighbours; -1 marks
        // a vertex without edges, where the climb below stops.
        firstEdge.resize(count, -1);
        for (int e = 0; e < hull.edges.size(); ++e)
            firstEdge[hull.edges[e].getSourceVertex()] = e;
        // Several directions can end at the same vertex. This mark keeps it from being added
        // twice, so out may hold fewer than limit points.
        btAlignedObjectArray<uint8_t> taken;
        taken.resize(count, 0);
        out.resize(0);
        const float golden = 2.3999632f;  // pi (3 - sqrt 5)
        const int kBack[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
        btAlignedObjectArray<int> answers;
        answers.resize(limit, 0);
        for (int i = 0; i < limit; ++i)
        {
            // The half step spaces the heights evenly and keeps them off the poles: with limit 4,
            // y is 0.75, 0.25, -0.25 and -0.75. So 1 - y * y stays positive under the root.
            const float y = 1.0f - 2.0f * (i + 0.5f) / (float)limit;
            const float r = sqrtf(1.0f - y * y);
            const btVector3 dir(cosf(golden * i) * r, y, sinf(golden * i) * r);
            int best = 0;
            btScalar bestDot = hull.vertices[0].dot(dir);
            for (int back : kBack)
                if (back <= i)
                {
                    const int candidate = answers[i - back];
                    const btScalar d = hull.vertices[candidate].dot(dir);
                    if (d > bestDot)
                    {
                        bestDot = d;
                        best = candidate;
                    }
                }
            // Moves to the first better neighbour, not the best one, then starts again on that
            // vertex's ring. bestDot must rise strictly at each move, so equal neighbours cannot
            // send the climb round in circles.
            for (bool climbed = true; climbed;)
            {
                climbed = false;
                if (firstEdge[best] < 0)
                    break;
                const btConvexHullComputer::Edge* first = &hull.edges[firstEdge[best]];
                const btConvexHullComputer::Edge* edge = first;
                do
                {
                    const int next = edge->getTargetVertex();
                    const btScalar d = hull.vertices[next].dot(dir);
                    if (d > bestDot)
                    {
                        bestDot = d;
                        best = next;
                        climbed = true;
                        break;
                    }
                    edge = edge->getNextEdgeOfVertex();
                } while (edge != first);
            }
            // Stored even when the vertex was already taken, because later directions start their
            // search from it.
            answers[i] = best;
            if (!taken[best])
            {
                taken[best] = 1;
                out.push_back(hull.vertices[best]);
            }
        }
    }

    // The volume of the closed fan triangles around the origin.
    double FanVolume(const btAlignedObjectArray<Vector3f>& v, const btAlignedObjectArray<uint16_t>& fan)
    {
        double volume = 0.0;
        for (int t = 0; t + 2 < fan.size(); t += 3)
            volume += Dot(v[fan[t]], Cross(v[fan[t + 1]], v[fan[t + 2]])) / 6.0;
        return volume;
    }

    // Bullet calls this for each triangle whose box meets the query box. One hit settles the
    // answer, and the remaining calls return at once. Triangles arrive in mesh space, which is why
    // the convex carries the relative transform and the triangle the identity.
    struct TriangleOverlap final : btTriangleCallback
    {
        const btConvexShape* convex;
        float rounding = 0.0f;  // the convex's radius about its core, which GJK's distance leaves out
        btTransform convexInMesh;
        bool found = false;
        void processTriangle(btVector3* triangle, int, int) override
        {
            if (found)
                return;
            btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
            shape.setMargin(0.0f);
            btGjkEpaSolver2::sResults results;
            // Distance returns false when it finds no separation, which counts as a hit. Otherwise
            // the gap is measured between the cores, so a convex with rounding 0.5 whose core lies
            // 0.4 from the triangle still overlaps.
            found = !btGjkEpaSolver2::Distance(convex, convexInMesh, &shape, btTransform::getIdentity(), btVector3(1, 0, 0),
                                               results) ||
                    results.distance <= rounding;
        }
    };
}

// [SECTION] Cooking
bool KitCookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream)
{
    const BoundedData& tris = desc.triangles;
    const bool small = (desc.flags & kMesh16BitIndices) != 0;
    const uint32_t indexSize = small ? 2 : 4;
    // The stride must hold three whole indices, 6 bytes for 16-bit input and 12 for 32-bit. Larger
    // strides are accepted, since rows are stepped by stride.
    if (!PointsUsable(desc.points) || desc.points.count > kCookedMaxVertices || tris.data == nullptr || tris.count == 0 ||
        tris.count > kCookedMaxTriangles || tris.stride < 3 * indexSize)
        return false;
    btAlignedObjectArray<uint16_t> indices;
    btAlignedObjectArray<uint32_t> remap;
    for (uint32_t t = 0; t < tris.count; ++t)
    {
        const uint8_t* row = static_cast<const uint8_t*>(tris.data) + (size_t)t * tris.stride;
        uint32_t i[3];
        for (int k = 0; k < 3; ++k)
        {
            if (small)
            {
                uint16_t v;
                // Copied bytewise because the caller's stride need not leave the row aligned for
                // the index type.
                memcpy(&v, row + 2 * k, 2);
                i[k] = v;
            }
            else
                memcpy(&i[k], row + 4 * k, 4);
            // One index out of range refuses the whole mesh, unlike a degenerate triangle, which
            // is only skipped. It has to come before PointAt uses the index.
            if (i[k] >= desc.points.count)
                return false;
        }
        // Swapping two corners reverses the winding and with it the triangle's normal.
        if (desc.flags & kMeshFlipNormals)
        {
            const uint32_t swap = i[1];
            i[1] = i[2];
            i[2] = swap;
        }
        const Vector3f& a = PointAt(desc.points, i[0]);
        const Vector3f n = Cross(PointAt(desc.points, i[1]) - a, PointAt(desc.points, i[2]) - a);
        // The cross product's squared length is zero for corners on one line. Writing the test as
        // !(x > 0) also drops a triangle whose result is NaN.
        if (i[0] == i[1] || i[1] == i[2] || i[0] == i[2] || !(Dot(n, n) > 0.0f))
            continue;
        for (int k = 0; k < 3; ++k)
            indices.push_back((uint16_t)i[k]);
        // Kept triangles close up, and remap leads back to the source. If triangle 1 of 4 is
        // dropped, remap is {0, 2, 3}, while the header still records 4 source triangles as the
        // bound for those values.
        remap.push_back(t);
    }
    // With nothing kept there is no mesh, and &indices[0] below would address an empty array.
    if (remap.size() == 0)
        return false;
    ByteWriter out;
    out.Put<uint32_t>(kTriangleTag);
    out.Put<uint32_t>(kCookedVersion);
    out.Put<uint32_t>(desc.points.count);
    out.Put<uint32_t>((uint32_t)remap.size());
    out.Put<uint32_t>(tris.count);
    for (uint32_t i = 0; i < desc.points.count; ++i)
        out.Put(PointAt(desc.points, i));
    out.PutBytes(&indices[0], sizeof(uint16_t) * indices.size());
    out.PutBytes(&remap[0], sizeof(uint32_t) * remap.size());
    return out.Flush(stream);
}

bool KitCookConvexMesh(const CookingParams& params, const ConvexMeshDesc& desc, OutputStream& stream)
{
    // Only a point cloud whose hull is to be computed is accepted; a description without this flag
    // is refused.
    if (!PointsUsable(desc.points) || !(desc.flags & kConvexComputeConvex))
        return false;
    // A limit outside the range is clamped, not refused: 2 becomes 4, since a solid needs at least
    // four corners.
    const int limit = desc.vertexLimit < kConvexMinVertices ? kConvexMinVertices
                      : desc.vertexLimit > kConvexVertexLimitMax ? kConvexVertexLimitMax : desc.vertexLimit;
    const float inflation = (desc.flags & kConvexInflateConvex) ? params.skinWidth : 0.0f;
    if (!IsFinite(inflation) || inflation < 0.0f)
        return false;

    btConvexHullComputer hull;
    hull.compute(static_cast<const float*>(desc.points.data), (int)desc.points.stride, (int)desc.points.count, 0.0f, 0.0f);
    // The reduced points carry no faces or edges, so the hull is computed again from them. The
    // stride is the whole btVector3, which steps over its unused fourth float.
    if (hull.vertices.size() > limit)
    {
        btAlignedObjectArray<btVector3> reduced;
        ReducePoints(hull, limit, reduced);
        hull.compute(&reduced[0].x(), sizeof(btVector3), reduced.size(), 0.0f, 0.0f);
    }
    if (hull.vertices.size() < kConvexMinVertices || hull.faces.size() < 4)
        return false;

    btAlignedObjectArray<Vector3f> vertices;
    // The mean of the vertices lies inside a convex solid, so it can tell the outer side of every
    // face below.
    Vector3f centre(0, 0, 0);
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        vertices.push_back(FromBt(hull.vertices[i]));
        centre += vertices[i];
    }
    centre /= (float)vertices.size();

    btAlignedObjectArray<btVector4> planes;
    btAlignedObjectArray<uint16_t> fan;
    btAlignedObjectArray<int> polygon;
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        polygon.resize(0);
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = first;
        do
        {
            // Walks the edge ring of one face. The size test bounds the walk if the ring fails to
            // come back to its first edge.
            polygon.push_back(edge->getSourceVertex());
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && polygon.size() <= hull.vertices.size());
        if (polygon.size() < 3)
            continue;
        // Newell's normal, turned away from the hull's centre.
        Vector3f n(0, 0, 0);
        // Summing over all edges gives a usable normal even when the first three corners lie on
        // one line, where a single cross product would be zero.
        for (int i = 0; i < polygon.size(); ++i)
        {
            const Vector3f& a = vertices[polygon[i]];
            const Vector3f& b = vertices[polygon[(i + 1) % polygon.size()]];
            n += Cross(a, b);
        }
        const float length = sqrtf(Dot(n, n));
        if (!(length > 0.0f))
            continue;
        n /= length;
        const bool flip = Dot(n, vertices[polygon[0]] - centre) < 0.0f;
        if (flip)
            n = -n;
        // The offset makes n.p + w zero on the face and negative inside. A face at x = 2 with
        // normal (1, 0, 0) gets w = -2.
        planes.push_back(btVector4(n.x, n.y, n.z, -Dot(n, vertices[polygon[0]])));
        // A face of n corners gives n - 2 triangles around its first corner: a quad 0 1 2 3 gives
        // 0 1 2 and 0 2 3. When the normal was flipped the last two corners swap, so the winding
        // agrees with the outward normal.
        for (int i = 1; i + 1 < polygon.size(); ++i)
        {
            fan.push_back((uint16_t)polygon[0]);
            fan.push_back((uint16_t)polygon[flip ? i + 1 : i]);
            fan.push_back((uint16_t)polygon[flip ? i : i + 1]);
        }
    }
    // A flat or degenerate source leaves no volume to enclose.
    const Bounds3 bounds = BoundsOf(vertices);
    const Vector3f size = bounds.maximum - bounds.minimum;
    const float largest = size.x > size.y ? (size.x > size.z ? size.x : size.z) : (size.y > size.z ? size.y : size.z);
    // The volume is compared with the cube of the largest extent, so the test does not depend on
    // units: an extent of 2 needs more than 0.000008. The negated comparison also refuses NaN.
    if (planes.size() < 4 || fan.size() / 3 < 4 || !(fabs(FanVolume(vertices, fan)) > 1e-6 * largest * largest * largest))
        return false;
    // The reader refuses counts above twice the vertices, so they are refused here before anything
    // is written. A closed hull stays below that: a cube has 8 vertices, 6 planes and 12 fan
    // triangles against a bound of 16.
    const uint32_t maxFaces = 2 * (uint32_t)vertices.size();
    if ((uint32_t)planes.size() > maxFaces || (uint32_t)fan.size() / 3 > maxFaces)
        return false;

    ByteWriter out;
    out.Put<uint32_t>(kConvexTag);
    out.Put<uint32_t>(kCookedVersion);
    out.Put<uint32_t>((uint32_t)vertices.size());
    out.Put<uint32_t>((uint32_t)planes.size());
    out.Put<uint32_t>((uint32_t)fan.size() / 3);
    out.Put<float>(inflation);
    out.PutBytes(&vertices[0], sizeof(Vector3f) * vertices.size());
    for (int i = 0; i < planes.size(); ++i)
    {
        const float plane[4] = {planes[i].x(), planes[i].y(), planes[i].z(), planes[i].w()};
        out.PutBytes(plane, sizeof(plane));
    }
    out.PutBytes(&fan[0], sizeof(uint16_t) * fan.size());
    return out.Flush(stream);
}

// [SECTION] Reading cooked bytes
TriangleMesh* PhysicsImpl::createTriangleMesh(InputStream& stream)
{
    ByteReader in(stream);
    uint32_t tag = 0, version = 0, vertexCount = 0, triangleCount = 0, sourceCount = 0;
    const bool header = in.Get(tag) && in.Get(version) && in.Get(vertexCount) && in.Get(triangleCount) && in.Get(sourceCount);
    // The counts are bounded before the mesh object is made and before 3 * triangleCount is
    // formed, so a wrong header costs no allocation and that product cannot wrap.
    if (!header || tag != kTriangleTag || version != kCookedVersion || vertexCount == 0 || vertexCount > kCookedMaxVertices ||
        triangleCount == 0 || triangleCount > kCookedMaxTriangles || sourceCount < triangleCount)
    {
        KIT_REPORT(kErrorInvalidParameter, "createTriangleMesh: not a cooked triangle mesh of this kit");
        return nullptr;
    }
    TriangleMeshImpl* mesh = KitNew<TriangleMeshImpl>();
    if (mesh == nullptr)
        return nullptr;
    // The order must match the writer's: points, indices, source triangles. Nothing in the bytes
    // marks where one array ends.
    bool ok = in.GetArray(mesh->m_Vertices, vertexCount) && in.GetArray(mesh->m_Indices, 3 * triangleCount) &&
              in.GetArray(mesh->m_Remap, triangleCount);
    for (uint32_t i = 0; ok && i < vertexCount; ++i)
        ok = IsFiniteVector(mesh->m_Vertices[i]);
    for (uint32_t i = 0; ok && i < 3 * triangleCount; ++i)
        ok = mesh->m_Indices[i] < vertexCount;
    for (uint32_t i = 0; ok && i < triangleCount; ++i)
        ok = mesh->m_Remap[i] < sourceCount;
    // Build runs only once every index is checked, because Bullet looks up vertices through them
    // without testing. On failure the half-filled mesh is deleted here and the caller gets null.
    if (!ok || !mesh->Build())
    {
        KIT_REPORT(kErrorInvalidParameter, "createTriangleMesh: damaged cooked triangle mesh");
        KitDelete(mesh);
        return nullptr;
    }
    return mesh;
}

ConvexMesh* PhysicsImpl::createConvexMesh(InputStream& stream)
{
    ByteReader in(stream);
    uint32_t tag = 0, version = 0, vertexCount = 0, planeCount = 0, fanCount = 0;
    float inflation = 0.0f;
    const bool header = in.Get(tag) && in.Get(version) && in.Get(vertexCount) && in.Get(planeCount) && in.Get(fanCount) &&
                        in.Get(inflation);
    // The vertex count is tested first, so 2 * vertexCount is already small when the plane and fan
    // counts are compared with it.
    if (!header || tag != kConvexTag || version != kCookedVersion || vertexCount < kConvexMinVertices ||
        vertexCount > kConvexVertexLimitMax || planeCount < 4 || planeCount > 2 * vertexCount || fanCount < 4 ||
        fanCount > 2 * vertexCount || !IsFinite(inflation) || inflation < 0.0f || inflation > 1e30f)
    {
        KIT_REPORT(kErrorInvalidParameter, "createConvexMesh: not a cooked convex mesh of this kit");
        return nullptr;
    }
    ConvexMeshImpl* mesh = KitNew<ConvexMeshImpl>();
    if (mesh == nullptr)
        return nullptr;
    mesh->m_Inflation = inflation;
    btAlignedObjectArray<float> planes;
    bool ok = in.GetArray(mesh->m_Vertices, vertexCount) && in.GetArray(planes, 4 * planeCount) &&
              in.GetArray(mesh->m_Triangles, 3 * fanCount);
    for (uint32_t i = 0; ok && i < vertexCount; ++i)
        ok = IsFiniteVector(mesh->m_Vertices[i]);
    for (uint32_t i = 0; ok && i < planeCount; ++i)
    {
        const float* p = &planes[4 * i];
        const float length2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        // The squared length may differ from 1 by less than 0.001, which leaves room for float
        // rounding. A normal of length 0.9 gives 0.81 and is refused. KitRayConvexMesh relies on
        // the offset belonging to a unit normal.
        ok = IsFinite(p[0]) && IsFinite(p[1]) && IsFinite(p[2]) && IsFinite(p[3]) && fabsf(length2 - 1.0f) < 1e-3f;
        if (ok)
            mesh->m_Planes.push_back(btVector4(p[0], p[1], p[2], p[3]));
    }
    for (uint32_t i = 0; ok && i < 3 * fanCount; ++i)
        ok = mesh->m_Triangles[i] < vertexCount;
    if (!ok)
    {
        KIT_REPORT(kErrorInvalidParameter, "createConvexMesh: damaged cooked convex mesh");
        KitDelete(mesh);
        return nullptr;
    }
    mesh->m_Bounds = BoundsOf(mesh->m_Vertices);
    return mesh;
}

// [SECTION] Mesh objects
bool TriangleMeshImpl::Build()
{
    m_Bounds = BoundsOf(m_Vertices);
    btIndexedMesh part;
    part.m_numTriangles = m_Remap.size();
    // Bullet keeps these pointers and does not copy the data. m_Indices and m_Vertices must
    // therefore not be resized or freed while m_Array and m_Tree are in use.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(&m_Indices[0]);
    part.m_triangleIndexStride = 3 * sizeof(uint16_t);
    part.m_numVertices = m_Vertices.size();
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(&m_Vertices[0]);
    part.m_vertexStride = sizeof(Vector3f);
    // Bullet reads PHY_SHORT indices as unsigned, so all 65536 vertices can be reached.
    part.m_indexType = PHY_SHORT;
    part.m_vertexType = PHY_FLOAT;
    m_Array = new btTriangleIndexVertexArray();
    m_Array->addIndexedMesh(part, PHY_SHORT);
    // The two flags ask for quantized boxes and for the tree to be built now, so the vertices must
    // already be filled in.
    m_Tree = new btBvhTriangleMeshShape(m_Array, true, true);
    return true;
}

TriangleMeshImpl::~TriangleMeshImpl()
{
    // The tree shape refers to the array, so it goes first.
    delete m_Tree;
    delete m_Array;
}

void TriangleMeshImpl::Drop()
{
    // The last reference deletes the object, so a caller must not touch the mesh after giving up
    // its own.
    if (--m_References == 0)
        KitDelete(this);
}

void ConvexMeshImpl::Drop()
{
    if (--m_References == 0)
        KitDelete(this);
}

// Takes one reference on the mesh behind the geometry, and does nothing for types without one.
// Each call needs a matching KitReleaseGeometryMesh, or the mesh is kept forever or deleted while
// in use.
void KitAcquireGeometryMesh(const Geometry& geometry)
{
    if (geometry.type == kGeometryTriangleMesh)
        static_cast<TriangleMeshImpl*>(static_cast<const TriangleMeshGeometry&>(geometry).triangleMesh)->Acquire();
    else if (geometry.type == kGeometryConvexMesh)
        static_cast<ConvexMeshImpl*>(static_cast<const ConvexMeshGeometry&>(geometry).convexMesh)->Acquire();
    else if (geometry.type == kGeometryHeightField)
        static_cast<HeightFieldImpl*>(static_cast<const HeightFieldGeometry&>(geometry).heightField)->Acquire();
}

void KitReleaseGeometryMesh(const Geometry& geometry)
{
    if (geometry.type == kGeometryTriangleMesh)
        static_cast<TriangleMeshImpl*>(static_cast<const TriangleMeshGeometry&>(geometry).triangleMesh)->Drop();
    else if (geometry.type == kGeometryConvexMesh)
        static_cast<ConvexMeshImpl*>(static_cast<const ConvexMeshGeometry&>(geometry).convexMesh)->Drop();
    else if (geometry.type == kGeometryHeightField)
        static_cast<HeightFieldImpl*>(static_cast<const HeightFieldGeometry&>(geometry).heightField)->Drop();
}

// [SECTION] Mesh helpers of shapes and queries
Bounds3 KitMeshLocalBounds(const Geometry& geometry)
{
    if (geometry.type == kGeometryHeightField)
    {
        const HeightFieldGeometry& h = static_cast<const HeightFieldGeometry&>(geometry);
        const HeightFieldImpl& field = *static_cast<const HeightFieldImpl*>(h.heightField);
        Bounds3 out;
        // A height field starts at its local origin, with rows along x, heights along y and
        // columns along z. Samples span one cell fewer than their count: 5 rows at rowScale 2
        // reach x = 8.
        out.minimum = Vector3f(0, field.m_Lowest * h.heightScale, 0);
        out.maximum = Vector3f((float)(field.m_Rows - 1) * h.rowScale, field.m_Highest * h.heightScale,
                               (float)(field.m_Columns - 1) * h.columnScale);
        return out;
    }
    if (geometry.type == kGeometryTriangleMesh)
    {
        const TriangleMeshGeometry& m = static_cast<const TriangleMeshGeometry&>(geometry);
        return ScaledBounds(m.triangleMesh->getLocalBounds(), m.scale.scale, 0.0f);
    }
    // Any type other than the two above is taken to be a convex mesh, so callers must pass only
    // these three.
    const ConvexMeshGeometry& c = static_cast<const ConvexMeshGeometry&>(geometry);
    // Inflation goes in as the unscaled margin, the same way KitRayConvexMesh treats it.
    return ScaledBounds(c.convexMesh->getLocalBounds(), c.scale.scale, c.convexMesh->getInflation());
}

bool KitConvexMassProperties(const ConvexMeshGeometry& geometry, float& volume, Vector3f& centroid, Vector3f& inertia)
{
    const ConvexMeshImpl& mesh = *static_cast<const ConvexMeshImpl*>(geometry.convexMesh);
    const Vector3f s = geometry.scale.scale;
    // An odd number of negative scale factors turns the mesh inside out. Reading the corners of
    // each triangle in reverse restores the outward winding and keeps the summed volume positive.
    const bool mirrored = s.x * s.y * s.z < 0.0f;
    double v = 0.0, c[3] = {0, 0, 0}, cov[3][3] = {{0}};
    for (int t = 0; t + 2 < mesh.m_Triangles.size(); t += 3)
    {
        Vector3f p[3];
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f& q = mesh.m_Vertices[mesh.m_Triangles[t + (mirrored ? 2 - k : k)]];
            p[k] = Vector3f(q.x * s.x, q.y * s.y, q.z * s.z);
        }
        // The tetrahedron from the origin: its volume, first moment and covariance.
        const double det = Dot(p[0], Cross(p[1], p[2]));
        const Vector3f sum = p[0] + p[1] + p[2];
        // Sums are signed, so parts of tetrahedra outside the solid cancel and the origin need not
        // lie inside it. The first moment is det / 6 times the mean of four corners, one being the
        // origin, hence det / 24.
        v += det / 6.0;
        for (int i = 0; i < 3; ++i)
        {
            c[i] += det / 24.0 * sum[i];
            for (int j = 0; j < 3; ++j)
                cov[i][j] += det / 120.0 * (p[0][i] * p[0][j] + p[1][i] * p[1][j] + p[2][i] * p[2][j] + sum[i] * sum[j]);
        }
    }
    // Refuses zero, negative and NaN volumes before the divisions; the caller's outputs are then
    // left as they were.
    if (!(v > 0.0))
        return false;
    for (int i = 0; i < 3; ++i)
        c[i] /= v;
    // About the centroid.
    double local[3];
    // The parallel axis rule moves each second moment from the origin to the centroid.
    for (int i = 0; i < 3; ++i)
        local[i] = cov[i][i] - v * c[i] * c[i];
    volume = (float)v;
    centroid = Vector3f((float)c[0], (float)c[1], (float)c[2]);
    // Inertia is per unit of mass and holds the diagonal only, so the caller multiplies by the
    // mass. For a unit cube each local value is 1/12, which gives 1/6 on every axis.
    inertia = Vector3f((float)((local[1] + local[2]) / v), (float)((local[0] + local[2]) / v), (float)((local[0] + local[1]) / v));
    return true;
}

bool KitRayConvexMesh(const ConvexMeshGeometry& geometry, const Vector3f& o, const Vector3f& d, float& t, Vector3f& normal)
{
    const ConvexMeshImpl& mesh = *static_cast<const ConvexMeshImpl*>(geometry.convexMesh);
    const Vector3f s = geometry.scale.scale;
    // The ray is clipped against each plane in turn, and [enter, leave] is what remains of it.
    // Starting enter at 0 drops everything behind the origin. The result t counts multiples of d,
    // so it is a distance only when d has unit length.
    float enter = 0.0f, leave = 3.4028235e38f;
    bool inside = true;
    Vector3f enterNormal = -d;
    for (int i = 0; i < mesh.m_Planes.size(); ++i)
    {
        // The plane n.p + w = 0 under the scale: n / s, the offset kept, then normalised.
        const btVector4& plane = mesh.m_Planes[i];
        // Each scale component divides here and so must not be zero. For the plane x = 2 (w = -2)
        // under scale 3, n.x is 1/3, the length is 1/3 and w becomes -6: the face moves to x = 6.
        // Inflation is subtracted after that, so it is not scaled.
        Vector3f n(plane.x() / s.x, plane.y() / s.y, plane.z() / s.z);
        const float length = sqrtf(Dot(n, n));
        n /= length;
        const float w = plane.w() / length - mesh.m_Inflation;
        const float distance = Dot(n, o) + w;
        const float denom = Dot(n, d);
        inside = inside && distance <= 0.0f;
        // A ray parallel to the plane cannot cross it: it misses if it starts outside, and
        // otherwise this plane sets no limit.
        if (denom == 0.0f)
        {
            if (distance > 0.0f)
                return false;
            continue;
        }
        // Moving against the normal enters the half space and moving along it leaves. The latest
        // entry and the earliest exit are kept, and once they cross, the ray has missed the solid.
        const float at = -distance / denom;
        if (denom < 0.0f)
        {
            if (at > enter)
            {
                enter = at;
                enterNormal = n;
            }
        }
        else if (at < leave)
            leave = at;
        if (enter > leave)
            return false;
    }
    // An origin inside or on all planes reports a hit at 0 with the reversed ray direction as its
    // normal, since no face was crossed.
    t = inside ? 0.0f : enter;
    normal = inside ? -d : enterNormal;
    return true;
}

bool KitOverlapTriangleMesh(const Geometry& convex, const Pose& pose0, const TriangleMeshGeometry& mesh, const Pose& pose1)
{
    btConvexShape* shape = KitMakeBtConvexShape(convex);
    if (shape == nullptr)
        return false;
    if (convex.type != kGeometryConvexMesh)
        shape->setMargin(0.0f);
    btCollisionShape* scaled = KitMakeBtShape(mesh);
    TriangleOverlap overlap;
    overlap.convex = shape;
    overlap.rounding = KitCoreRounding(convex);
    // Brings the convex into the mesh's space, so the triangles and their tree can be used as they
    // are and only one box has to be transformed.
    overlap.convexInMesh = ToBt(pose1.Inverse() * pose0);
    btVector3 minimum, maximum;
    shape->getAabb(overlap.convexInMesh, minimum, maximum);
    static_cast<btConcaveShape*>(scaled)->processAllTriangles(&overlap, minimum, maximum);
    // Both shapes were made for this call. They can go only after the traversal, because overlap
    // holds a pointer to the convex while triangles are tested.
    KitDeleteBtShape(scaled);
    KitDeleteBtShape(shape);
    return overlap.found;
}
}  // namespace physicskit
