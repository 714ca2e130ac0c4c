// The scene's rays, sweeps and height fields against answers worked out here from signed
// distance functions: random primitives at random poses, random rays and sweeps aimed at
// and around them, and random height fields under vertical rays. The reference for each
// case is the first zero of the (convex) gap along the way, found by golden-section
// minimisation and bisection in double precision; the sweep of two boxes by the separating
// axes. Cases that only graze a surface (the reference itself is uncertain there) are left
// out.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitTest.h"
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

namespace kit_exact_query_tests
{
using namespace physicskit;

// [SECTION] Doubles, rotations and signed distances of our own
struct D3
{
    double x, y, z;
};
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot3(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross3(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length3(D3 a) { return sqrt(Dot3(a, a)); }
D3 ToD(const Vector3f& v) { return {v.x, v.y, v.z}; }
Vector3f ToF(D3 v) { return Vector3f((float)v.x, (float)v.y, (float)v.z); }

// A unit quaternion's rotation, as the rotation matrix's columns.
struct Frame
{
    D3 origin;
    D3 axis[3];
    D3 ToLocal(D3 p) const
    {
        const D3 d = p - origin;
        return {Dot3(d, axis[0]), Dot3(d, axis[1]), Dot3(d, axis[2])};
    }
    D3 ToWorld(D3 local) const { return origin + axis[0] * local.x + axis[1] * local.y + axis[2] * local.z; }
    D3 DirToWorld(D3 local) const { return axis[0] * local.x + axis[1] * local.y + axis[2] * local.z; }
};

Frame FrameOf(const Pose& pose)
{
    const double x = pose.q.x, y = pose.q.y, z = pose.q.z, w = pose.q.w;
    Frame f;
    f.origin = ToD(pose.p);
    f.axis[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
    f.axis[1] = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
    f.axis[2] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    return f;
}

enum Kind
{
    kSphereKind,
    kCapsuleKind,
    kBoxKind,
    kHullKind,  // a box as the hull of its corners
};
const char* const kKindNames[] = {"sphere", "capsule", "box", "hull"};

// A primitive as the test knows it: kind, size and frame.
struct Solid
{
    Kind kind;
    D3 half;        // box half extents; a capsule's half height in x
    double radius;  // sphere and capsule
    Pose pose;
    Frame frame;

    // cube: the hull of (+-1, +-1, +-1), for the hull kind.
    GeometryHolder Geometry(ConvexMesh* cube = nullptr) const
    {
        switch (kind)
        {
            case kSphereKind: return GeometryHolder(SphereGeometry((float)radius));
            case kCapsuleKind: return GeometryHolder(CapsuleGeometry((float)radius, (float)half.x));
            case kHullKind: return GeometryHolder(ConvexMeshGeometry(cube, MeshScale(ToF(half), Quaternionf(0, 0, 0, 1))));
            default: return GeometryHolder(BoxGeometry(ToF(half)));
        }
    }
    // The core a round solid sweeps: its centre or its axis (s in [-1, 1]).
    D3 CorePoint(double s) const { return frame.ToWorld({kind == kCapsuleKind ? s * half.x : 0.0, 0, 0}); }
};

double SignedDistance(const Solid& solid, D3 world)
{
    const D3 p = solid.frame.ToLocal(world);
    switch (solid.kind)
    {
        case kSphereKind: return Length3(p) - solid.radius;
        case kCapsuleKind:
        {
            const double along = std::max(-solid.half.x, std::min(solid.half.x, p.x));
            return Length3(p - D3{along, 0, 0}) - solid.radius;
        }
        default:
        {
            const D3 q = {fabs(p.x) - solid.half.x, fabs(p.y) - solid.half.y, fabs(p.z) - solid.half.z};
            const D3 outside = {std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
            return Length3(outside) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0);
        }
    }
}

// The minimum of a convex function on [a, b]: where and how low.
void GoldenMinimum(const std::function<double(double)>& f, double a, double b, double& at, double& low)
{
    const double g = 0.5 * (sqrt(5.0) - 1.0);
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < 90 && b - a > 1e-12; ++i)
    {
        if (fc < fd)
        {
            b = d, d = c, fd = fc;
            c = b - g * (b - a), fc = f(c);
        }
        else
        {
            a = c, c = d, fc = fd;
            d = a + g * (b - a), fd = f(d);
        }
    }
    at = 0.5 * (a + b);
    low = f(at);
}

// The first zero of a convex gap along [0, length], positive at 0. Ambiguous when the gap's
// minimum lies within graze of zero.
struct FirstContact
{
    bool hit = false;
    bool ambiguous = false;
    double t = 0.0;
};

FirstContact FirstZero(const std::function<double(double)>& gap, double length, double graze)
{
    FirstContact out;
    double at, low;
    GoldenMinimum(gap, 0.0, length, at, low);
    // A convex gap's minimum at the far end may still fall beyond it.
    const double end = gap(length);
    if (end < low)
        at = length, low = end;
    out.ambiguous = fabs(low) < graze;
    out.hit = low <= 0.0;
    if (!out.hit)
        return out;
    double a = 0.0, b = at;
    for (int i = 0; i < 200 && b - a > 1e-13; ++i)
    {
        const double m = 0.5 * (a + b);
        (gap(m) > 0.0 ? a : b) = m;
    }
    out.t = 0.5 * (a + b);
    return out;
}

// [SECTION] Random solids and the scene they stand in
class ExactQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KitResetFailures();
        ASSERT_TRUE(m_World.Create());
        m_Material = m_World.physics->createMaterial(0.5f, 0.5f, 0.0f);
        SceneDesc desc(m_World.physics->getTolerancesScale());
        desc.filterShader = &DefaultSimulationFilterShader;
        desc.cpuDispatcher = &m_World.dispatcher;
        m_Scene = m_World.physics->createScene(desc);
        ASSERT_NE(nullptr, m_Scene);
        m_Cube = CookCube();
        ASSERT_NE(nullptr, m_Cube);
    }
    void TearDown() override
    {
        m_Cube->release();
        m_Scene->release();
        m_Material->release();
        EXPECT_EQ(0, m_World.Release()) << "blocks left allocated";
    }

    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_Random); }

    Pose RandomPose(double spread)
    {
        double q[4], n = 0.0;
        for (double& c : q)
            c = Uniform(-1.0, 1.0), n += c * c;
        n = sqrt(n);
        return Pose(Vector3f((float)Uniform(-spread, spread), (float)Uniform(-spread, spread), (float)Uniform(-spread, spread)),
                    Quaternionf((float)(q[0] / n), (float)(q[1] / n), (float)(q[2] / n), (float)(q[3] / n)));
    }

    Solid RandomSolid(Kind kind, double spread)
    {
        Solid solid;
        solid.kind = kind;
        solid.half = {Uniform(0.1, 1.5), Uniform(0.1, 1.5), Uniform(0.1, 1.5)};
        solid.radius = Uniform(0.1, 1.0);
        solid.pose = RandomPose(spread);
        // The frame from the pose as the kit keeps it (floats).
        solid.frame = FrameOf(solid.pose);
        return solid;
    }

    // A point in the solid's neighbourhood: inside its box of extents and a little beyond.
    D3 PointNear(const Solid& solid)
    {
        D3 reach = solid.half;
        if (solid.kind == kSphereKind)
            reach = {solid.radius, solid.radius, solid.radius};
        else if (solid.kind == kCapsuleKind)
            reach = {solid.half.x + solid.radius, solid.radius, solid.radius};
        reach = reach * 1.3;
        return solid.frame.ToWorld({Uniform(-reach.x, reach.x), Uniform(-reach.y, reach.y), Uniform(-reach.z, reach.z)});
    }

    D3 RandomDirection()
    {
        for (;;)
        {
            const D3 d = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
            const double n = Length3(d);
            if (n > 0.1 && n <= 1.0)
                return d * (1.0 / n);
        }
    }

    // Cooked bytes, written then read back.
    struct Bytes final : OutputStream, InputStream
    {
        uint32_t write(const void* source, uint32_t count) override
        {
            data.insert(data.end(), (const uint8_t*)source, (const uint8_t*)source + count);
            return count;
        }
        uint32_t read(void* destination, uint32_t count) override
        {
            const uint32_t n = std::min(count, (uint32_t)data.size() - position);
            std::copy(data.begin() + position, data.begin() + position + n, (uint8_t*)destination);
            position += n;
            return n;
        }
        std::vector<uint8_t> data;
        uint32_t position = 0;
    };

    static std::vector<Vector3f> CubeCorners()
    {
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
        return corners;
    }

    // The cube of side 2 as twelve outward triangles.
    TriangleMesh* CookCubeTriangles()
    {
        const std::vector<Vector3f> corners = CubeCorners();
        const uint16_t triangles[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        Bytes bytes;
        Cooking* cooking = CreateCooking(kVersion, *GetFoundation(), CookingParams(TolerancesScale()));
        TriangleMeshDesc desc;
        desc.points = {8, sizeof(Vector3f), corners.data()};
        desc.triangles = {12, 3 * sizeof(uint16_t), triangles};
        desc.flags = kMesh16BitIndices;
        const bool cooked = cooking->cookTriangleMesh(desc, bytes);
        cooking->release();
        return cooked ? m_World.physics->createTriangleMesh(bytes) : nullptr;
    }

    // The hull of the corners of the cube of side 2.
    ConvexMesh* CookCube()
    {
        Bytes bytes;
        const std::vector<Vector3f> corners = CubeCorners();
        Cooking* cooking = CreateCooking(kVersion, *GetFoundation(), CookingParams(TolerancesScale()));
        ConvexMeshDesc desc;
        desc.points = {(uint32_t)corners.size(), sizeof(Vector3f), corners.data()};
        desc.flags = kConvexComputeConvex;
        const bool cooked = cooking->cookConvexMesh(desc, bytes);
        cooking->release();
        return cooked ? m_World.physics->createConvexMesh(bytes) : nullptr;
    }

    // The solid alone in the scene, as a static actor.
    RigidStatic* Place(const Solid& solid)
    {
        RigidStatic* actor = m_World.physics->createRigidStatic(solid.pose);
        actor->createShape(solid.Geometry(m_Cube).any(), *m_Material);
        m_Scene->addActor(*actor);
        return actor;
    }

    std::mt19937 m_Random{2551};
    kittest::KitWorld m_World;
    Material* m_Material = nullptr;
    Scene* m_Scene = nullptr;
    ConvexMesh* m_Cube = nullptr;
};

// The outward normal of a surface point p: stepping along it gains exactly the step.
bool IsOutwardNormal(const Solid& solid, const Vector3f& p, const Vector3f& normal)
{
    const double step = 0.01;
    return fabs(SignedDistance(solid, ToD(p) + ToD(normal) * step) - step) < 2e-4;
}

// [SECTION] Rays
// Every ray that Bullet's candidates suggest is kept only where the primitive lies: no hit
// for rays that pass it, and the hit's distance, point and normal on its surface.
TEST_F(ExactQueries, RaysHitThePrimitivesWhereTheyLieAndNowhereElse)
{
    const int kSolids = 40, kRays = 150;
    const double kLength = 30.0, kGraze = 1e-4;
    for (Kind kind : {kSphereKind, kCapsuleKind, kBoxKind, kHullKind})
    {
        int checked = 0, hits = 0;
        std::vector<std::string> faults;
        for (int s = 0; s < kSolids; ++s)
        {
            const Solid solid = RandomSolid(kind, 3.0);
            RigidStatic* actor = Place(solid);
            for (int r = 0; r < kRays; ++r)
            {
                const D3 origin = ToD(solid.pose.p) + RandomDirection() * 8.0;
                const D3 toward = PointNear(solid) - origin;
                const D3 dir = toward * (1.0 / Length3(toward));
                const Vector3f o = ToF(origin), d = ToF(dir);
                const D3 od = ToD(o), dd = ToD(d);
                const FirstContact expected =
                    FirstZero([&](double t) { return SignedDistance(solid, od + dd * t); }, kLength, kGraze);
                if (expected.ambiguous)
                    continue;
                ++checked;
                HitBuffer<RaycastHit> hit;
                m_Scene->raycast(o, d, (float)kLength, hit, kHitDefault, QueryFilterData(), nullptr);
                std::string fault;
                if (hit.hasBlock != expected.hit)
                    fault = expected.hit ? "missed" : "hit a ray that passes, at " + std::to_string(hit.block.distance) +
                                                          ", clear by " + std::to_string(SignedDistance(solid, ToD(hit.block.position)));
                // Along a ray that all but grazes the surface the distance is ill-conditioned in
                // floats; the point must lie on the surface all the same.
                else if (expected.hit && (fabs(hit.block.distance - expected.t) > 2e-3 ||
                                          fabs(SignedDistance(solid, ToD(hit.block.position))) > 2e-4))
                    fault = "distance " + std::to_string(hit.block.distance) + " for " + std::to_string(expected.t) +
                            ", the point off the surface by " + std::to_string(SignedDistance(solid, ToD(hit.block.position)));
                else if (expected.hit && !IsOutwardNormal(solid, hit.block.position, hit.block.normal))
                    fault = "normal off the surface";
                hits += expected.hit;
                if (!fault.empty())
                    faults.push_back(std::string(kKindNames[kind]) + " " + std::to_string(s) + "/" + std::to_string(r) + ": " + fault);
            }
            actor->release();
        }
        EXPECT_GT(checked, kSolids * kRays * 9 / 10) << kKindNames[kind];
        EXPECT_GT(hits, checked / 4) << kKindNames[kind] << ": the rays are aimed at the solid";
        EXPECT_TRUE(faults.empty()) << faults.size() << " of " << checked << " rays wrong, first: " << faults[0];
    }
}

// [SECTION] Sweeps
namespace
{
    // The gap between a moving and a standing solid after an advance t along dir, where one
    // of them is round (its core a point or segment): the signed distance of the other at
    // the core, least over the core, less the radius.
    double RoundGap(const Solid& moving, const Solid& standing, D3 dir, double t)
    {
        const bool movingRound = moving.kind < kBoxKind;
        const Solid& round = movingRound ? moving : standing;
        const Solid& other = movingRound ? standing : moving;
        // The round one's core moves by t dir relative to the other: forward when it is the
        // moving one, backwards when the other moves.
        const D3 shift = dir * (movingRound ? t : -t);
        const auto at = [&](double s) { return SignedDistance(other, round.CorePoint(s) + shift); };
        if (round.kind == kSphereKind)
            return at(0.0) - round.radius;
        double where, low;
        GoldenMinimum(at, -1.0, 1.0, where, low);
        for (double end : {-1.0, 1.0})
            low = std::min(low, at(end));
        return low - round.radius;
    }

    // Two boxes by their separating axes: the advance at which every axis overlaps.
    struct AxisSweep
    {
        double enter = -1e300, exit = 1e300;
    };

    AxisSweep BoxesBySeparatingAxes(const Solid& moving, const Solid& standing, D3 dir)
    {
        std::vector<D3> axes;
        for (int i = 0; i < 3; ++i)
        {
            axes.push_back(moving.frame.axis[i]);
            axes.push_back(standing.frame.axis[i]);
            for (int j = 0; j < 3; ++j)
            {
                const D3 c = Cross3(moving.frame.axis[i], standing.frame.axis[j]);
                if (Length3(c) > 1e-6)
                    axes.push_back(c * (1.0 / Length3(c)));
            }
        }
        const auto reach = [](const Solid& box, D3 axis) {
            return box.half.x * fabs(Dot3(box.frame.axis[0], axis)) + box.half.y * fabs(Dot3(box.frame.axis[1], axis)) +
                   box.half.z * fabs(Dot3(box.frame.axis[2], axis));
        };
        AxisSweep out;
        const D3 between = standing.frame.origin - moving.frame.origin;
        for (const D3& axis : axes)
        {
            const double centre = Dot3(between, axis), radius = reach(moving, axis) + reach(standing, axis);
            const double speed = Dot3(dir, axis);
            if (fabs(speed) < 1e-12)
            {
                if (fabs(centre) > radius)
                    out.enter = 1e300;
                continue;
            }
            double t0 = (centre - radius) / speed, t1 = (centre + radius) / speed;
            if (t0 > t1)
                std::swap(t0, t1);
            out.enter = std::max(out.enter, t0);
            out.exit = std::min(out.exit, t1);
        }
        return out;
    }
}

// Spheres, capsules and boxes swept at spheres, capsules, boxes and hulls stop where the
// surfaces meet, on the standing shape's surface, with its normal; and meet what they graze
// by less than a rounded margin would hide.
TEST_F(ExactQueries, SweepsStopWhereTheSurfacesMeet)
{
    const int kTargets = 12, kSweeps = 40;
    const double kLength = 12.0, kGraze = 1e-4;
    const QueryFilterData filter(FilterData(), kQueryStatic | kQueryDynamic);
    for (Kind movingKind : {kSphereKind, kCapsuleKind, kBoxKind})
        for (Kind standingKind : {kSphereKind, kCapsuleKind, kBoxKind, kHullKind})
        {
            const std::string pair = std::string(kKindNames[movingKind]) + " at " + kKindNames[standingKind];
            int checked = 0, hits = 0;
            std::vector<std::string> faults;
            for (int s = 0; s < kTargets; ++s)
            {
                const Solid standing = RandomSolid(standingKind, 2.0);
                RigidStatic* actor = Place(standing);
                for (int k = 0; k < kSweeps; ++k)
                {
                    Solid moving = RandomSolid(movingKind, 0.0);
                    const D3 start = ToD(standing.pose.p) + RandomDirection() * 7.0;
                    const D3 toward = PointNear(standing) - start;
                    const D3 dir = toward * (1.0 / Length3(toward));
                    moving.pose.p = ToF(start);
                    moving.frame = FrameOf(moving.pose);
                    const Vector3f d = ToF(dir);
                    const D3 dd = ToD(d);
                    FirstContact expected;
                    if (movingKind == kBoxKind && standingKind >= kBoxKind)
                    {
                        const AxisSweep axes = BoxesBySeparatingAxes(moving, standing, dd);
                        if (axes.enter < 1e-3 && axes.enter <= axes.exit)
                            continue;  // touching at the start
                        expected.hit = axes.enter <= axes.exit && axes.enter <= kLength;
                        expected.ambiguous = fabs(axes.exit - axes.enter) < 1e-3 || fabs(axes.enter - kLength) < 1e-3;
                        expected.t = axes.enter;
                    }
                    else
                    {
                        if (RoundGap(moving, standing, dd, 0.0) < 1e-3)
                            continue;
                        expected = FirstZero([&](double t) { return RoundGap(moving, standing, dd, t); }, kLength, kGraze);
                    }
                    if (expected.ambiguous)
                        continue;
                    ++checked;
                    HitBuffer<SweepHit> hit;
                    m_Scene->sweep(moving.Geometry().any(), moving.pose, d, (float)kLength, hit, kHitDefault, filter, nullptr);
                    std::string fault;
                    if (hit.hasBlock != expected.hit)
                        fault = expected.hit ? "missed at " + std::to_string(expected.t) : "met at " + std::to_string(hit.block.distance);
                    else if (expected.hit && fabs(hit.block.distance - expected.t) > 1e-3)
                        fault = "stopped at " + std::to_string(hit.block.distance) + " for " + std::to_string(expected.t);
                    else if (expected.hit && fabs(SignedDistance(standing, ToD(hit.block.position))) > 1e-3)
                        fault = "point off the surface by " + std::to_string(SignedDistance(standing, ToD(hit.block.position)));
                    else if (expected.hit && !IsOutwardNormal(standing, hit.block.position, hit.block.normal))
                        fault = "normal off the surface: step gains " +
                                std::to_string(SignedDistance(standing, ToD(hit.block.position) + ToD(hit.block.normal) * 0.01)) +
                                " n " + std::to_string(hit.block.normal.x) + " " + std::to_string(hit.block.normal.y) + " " +
                                std::to_string(hit.block.normal.z) + " at " + std::to_string(hit.block.distance) + " for " + std::to_string(expected.t);
                    hits += expected.hit;
                    if (!fault.empty())
                    {
                        char detail[600];
                        snprintf(detail, sizeof(detail), " [moving h %.9g %.9g %.9g r %.9g p %.9g %.9g %.9g q %.9g %.9g %.9g %.9g | standing h %.9g %.9g %.9g r %.9g p %.9g %.9g %.9g q %.9g %.9g %.9g %.9g | d %.9g %.9g %.9g]",
                                 moving.half.x, moving.half.y, moving.half.z, moving.radius, moving.pose.p.x, moving.pose.p.y, moving.pose.p.z,
                                 moving.pose.q.x, moving.pose.q.y, moving.pose.q.z, moving.pose.q.w, standing.half.x, standing.half.y,
                                 standing.half.z, standing.radius, standing.pose.p.x, standing.pose.p.y, standing.pose.p.z, standing.pose.q.x,
                                 standing.pose.q.y, standing.pose.q.z, standing.pose.q.w, d.x, d.y, d.z);
                        faults.push_back(pair + " " + std::to_string(s) + "/" + std::to_string(k) + ": " + fault + detail);
                    }
                }
                actor->release();
            }
            EXPECT_GT(checked, kTargets * kSweeps / 2) << pair;
            EXPECT_GT(hits, checked / 4) << pair << ": the sweeps are aimed at the shape";
            EXPECT_TRUE(faults.empty()) << faults.size() << " of " << checked << " sweeps wrong, first: " << faults[0];
        }
}

// [SECTION] Overlaps
// Spheres, capsules and boxes placed about spheres, capsules, boxes and hulls overlap them
// exactly when their surfaces meet: a capsule's radius counts as fully as a sphere's.
TEST_F(ExactQueries, OverlapsCountEveryRadius)
{
    const int kTargets = 12, kPlacements = 60;
    const QueryFilterData filter(FilterData(), kQueryStatic | kQueryDynamic | kQueryNoBlock);
    for (Kind queryKind : {kSphereKind, kCapsuleKind, kBoxKind})
        for (Kind standingKind : {kSphereKind, kCapsuleKind, kBoxKind, kHullKind})
        {
            const std::string pair = std::string(kKindNames[queryKind]) + " about " + kKindNames[standingKind];
            int checked = 0, overlapping = 0;
            std::vector<std::string> faults;
            for (int s = 0; s < kTargets; ++s)
            {
                const Solid standing = RandomSolid(standingKind, 2.0);
                RigidStatic* actor = Place(standing);
                for (int k = 0; k < kPlacements; ++k)
                {
                    Solid query = RandomSolid(queryKind, 0.0);
                    query.pose.p = ToF(PointNear(standing) + RandomDirection() * Uniform(0.5, 2.5));
                    query.frame = FrameOf(query.pose);
                    bool expected;
                    if (queryKind == kBoxKind && standingKind >= kBoxKind)
                    {
                        const AxisSweep axes = BoxesBySeparatingAxes(query, standing, D3{0.6, 0.0, 0.8});
                        if (fabs(axes.enter) < 1e-4 || fabs(axes.exit) < 1e-4)
                            continue;
                        expected = axes.enter <= 0.0 && axes.exit >= 0.0;
                    }
                    else
                    {
                        const double gap = RoundGap(query, standing, D3{1, 0, 0}, 0.0);
                        if (fabs(gap) < 1e-4)
                            continue;
                        expected = gap < 0.0;
                    }
                    ++checked;
                    overlapping += expected;
                    OverlapHit touches[4];
                    HitBuffer<OverlapHit> hit(touches, 4);
                    const bool found = m_Scene->overlap(query.Geometry().any(), query.pose, hit, filter, nullptr);
                    if (found != expected)
                        faults.push_back(pair + " " + std::to_string(s) + "/" + std::to_string(k) +
                                         (expected ? ": an overlap missed" : ": an overlap where they are apart"));
                }
                actor->release();
            }
            EXPECT_GT(overlapping, checked / 5) << pair;
            EXPECT_LT(overlapping, checked * 4 / 5) << pair;
            EXPECT_TRUE(faults.empty()) << faults.size() << " of " << checked << " wrong, first: " << faults[0];
        }
}

// A capsule's radius counts against a triangle mesh too: it meets the cube's face when its
// axis lies within the radius of it.
TEST_F(ExactQueries, CapsulesOverlapTriangleMeshesWithinTheirRadius)
{
    TriangleMesh* cube = CookCubeTriangles();
    ASSERT_NE(nullptr, cube);
    const TriangleMeshGeometry mesh(cube, MeshScale(Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1)));
    const struct
    {
        float height;  // of the lying capsule's axis over the top face at y = 1
        bool overlaps;
    } cases[] = {{1.45f, true}, {1.55f, false}, {1.0f, true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.overlaps, GeometryQuery::overlap(CapsuleGeometry(0.5f, 0.5f), Pose(Vector3f(0.2f, c.height, 0.1f), Quaternionf(0, 0, 0, 1)),
                                                     mesh, Pose::Identity()))
            << c.height;
    cube->release();
}

// Named cases at a unit box: a corner and edges that a rounding margin would cut off, a face
// head on, and the start's touch that blocks only a sweep into the box.
TEST_F(ExactQueries, SweptSpheresMeetTheCornersAndEdgesOfABox)
{
    const Solid box{kBoxKind, {0.5, 0.5, 0.5}, 0.0, Pose::Identity(), FrameOf(Pose::Identity())};
    RigidStatic* actor = Place(box);
    const float rootThird = 0.57735027f;
    const QueryFilterData filter(FilterData(), kQueryStatic | kQueryDynamic);
    struct Case
    {
        const char* name;
        Vector3f from, dir;
        float radius;
        bool hit;
        float distance;  // |from - corner| - radius, and the like
    } cases[] = {
        {"corner from (2, 2, 2)", Vector3f(2, 2, 2), Vector3f(-rootThird, -rootThird, -rootThird), 0.1f, true,
         1.5f * sqrtf(3.0f) - 0.1f},
        // Along z past the edge x = y = 0.5: the sphere's centre passes the edge 0.09 away.
        // Down past the edge y = z = 0.5 with the centre 9 or 11 cm beyond it.
        {"edge overlapped by 1 cm", Vector3f(0, 0.59f, 3), Vector3f(0, 0, -1), 0.1f, true, 2.5f - sqrtf(0.01f - 0.0081f)},
        {"edge cleared by 1 cm", Vector3f(0, 0.61f, 3), Vector3f(0, 0, -1), 0.1f, false, 0.0f},
        {"corner overlapped by 1 cm", Vector3f(0.5f + 0.09f * 0.70710677f, 0.5f + 0.09f * 0.70710677f, 3), Vector3f(0, 0, -1),
         0.1f, true, 2.5f - sqrtf(0.01f - 0.0081f)},
        {"face head on", Vector3f(0, 3, 0.2f), Vector3f(0, -1, 0), 0.25f, true, 2.25f},
        {"touching, moving in", Vector3f(0, 0.75f, 0), Vector3f(0, -1, 0), 0.25f, true, 0.0f},
        {"touching, moving away", Vector3f(0, 0.75f, 0), Vector3f(0, 1, 0), 0.25f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        HitBuffer<SweepHit> hit;
        m_Scene->sweep(SphereGeometry(c.radius), Pose(c.from, Quaternionf(0, 0, 0, 1)), c.dir, 10.0f, hit, kHitDefault, filter,
                       nullptr);
        ASSERT_EQ(c.hit, hit.hasBlock) << c.name;
        if (c.hit)
        {
            EXPECT_NEAR(c.distance, hit.block.distance, 1e-4f) << c.name;
        }
    }
    // The same corner in figures: 2.4981 m from (2, 2, 2) at radius 0.1.
    HitBuffer<SweepHit> corner;
    m_Scene->sweep(SphereGeometry(0.1f), Pose(Vector3f(2, 2, 2), Quaternionf(0, 0, 0, 1)),
                   Vector3f(-rootThird, -rootThird, -rootThird), 10.0f, corner, kHitDefault, filter, nullptr);
    ASSERT_TRUE(corner.hasBlock);
    EXPECT_NEAR(2.4981f, corner.block.distance, 1e-4f);
    actor->release();
}

// [SECTION] Height fields
namespace
{
    // The height of a grid cell's surface at fractions (a, b) along rows and columns, split as
    // the cell's flag says: set, along (r, c)-(r+1, c+1).
    double CellHeight(double h00, double h10, double h01, double h11, bool rising, double a, double b)
    {
        if (rising)
            return a > b ? h00 + a * (h10 - h00) + b * (h11 - h10) : h00 + b * (h01 - h00) + a * (h11 - h01);
        return a + b < 1.0 ? h00 + a * (h10 - h00) + b * (h01 - h00) : h11 + (1.0 - a) * (h01 - h11) + (1.0 - b) * (h10 - h11);
    }
}

// Vertical rays meet each cell's two triangles as the cell's tessellation flag splits it: on
// a grid whose flags are all set, all clear, or mixed.
TEST_F(ExactQueries, HeightFieldCellsSplitAsTheirFlagsSay)
{
    const uint32_t rows = 9, columns = 7;
    const float rowScale = 1.5f, heightScale = 0.02f, columnScale = 0.75f;
    const Vector3f placed(-3, 1, 2);
    const QueryFilterData filter(FilterData(), kQueryStatic | kQueryDynamic);
    for (int flags : {0, 1, 2})
    {
        const char* name = flags == 0 ? "all clear" : flags == 1 ? "all set" : "mixed";
        std::vector<HeightFieldSample> samples(rows * columns);
        for (HeightFieldSample& sample : samples)
        {
            sample.height = (int16_t)Uniform(-300, 300);
            const bool set = flags == 1 || (flags == 2 && Uniform(0, 1) < 0.5);
            sample.materialIndex0 = set ? 0x80 : 0x00;
            sample.materialIndex1 = 0;
        }
        HeightFieldDesc desc;
        desc.nbRows = rows;
        desc.nbColumns = columns;
        desc.samples.data = samples.data();
        desc.samples.stride = sizeof(HeightFieldSample);
        HeightField* field = m_World.physics->createHeightField(desc);
        ASSERT_NE(nullptr, field);
        RigidStatic* actor = m_World.physics->createRigidStatic(Pose(placed, Quaternionf(0, 0, 0, 1)));
        actor->createShape(HeightFieldGeometry(field, 0, heightScale, rowScale, columnScale), *m_Material);
        field->release();
        m_Scene->addActor(*actor);
        std::vector<std::string> faults;
        for (int i = 0; i < 3000; ++i)
        {
            const double u = Uniform(0.001, rows - 1.001), v = Uniform(0.001, columns - 1.001);
            const int r = (int)u, c = (int)v;
            const auto height = [&](int rr, int cc) { return samples[rr * columns + cc].height * (double)heightScale; };
            const double expected = placed.y + CellHeight(height(r, c), height(r + 1, c), height(r, c + 1), height(r + 1, c + 1),
                                                          (samples[r * columns + c].materialIndex0 & 0x80) != 0, u - r, v - c);
            const Vector3f above(placed.x + (float)(u * rowScale), 20.0f, placed.z + (float)(v * columnScale));
            HitBuffer<RaycastHit> hit;
            m_Scene->raycast(above, Vector3f(0, -1, 0), 40.0f, hit, kHitDefault, filter, nullptr);
            if (!hit.hasBlock)
                faults.push_back("no hit at " + std::to_string(u) + ", " + std::to_string(v));
            else if (fabs(hit.block.position.y - expected) > 1e-4)
                faults.push_back("at " + std::to_string(u) + ", " + std::to_string(v) + ": " + std::to_string(hit.block.position.y) +
                                 " for " + std::to_string(expected));
        }
        EXPECT_TRUE(faults.empty()) << name << ": " << faults.size() << " rays wrong, first: " << faults[0];
        // Swept spheres land on the same surface (sweeps and contacts ask Bullet for the
        // triangles, not its ray walk): the landing point lies on the split cell.
        for (int i = 0; i < 200; ++i)
        {
            const double u = Uniform(0.5, rows - 1.5), v = Uniform(0.5, columns - 1.5);
            HitBuffer<SweepHit> landing;
            m_Scene->sweep(SphereGeometry(0.05f),
                           Pose(Vector3f(placed.x + (float)(u * rowScale), 20.0f, placed.z + (float)(v * columnScale)), Quaternionf(0, 0, 0, 1)),
                           Vector3f(0, -1, 0), 40.0f, landing, kHitDefault, filter, nullptr);
            ASSERT_TRUE(landing.hasBlock) << name;
            const double pu = (landing.block.position.x - placed.x) / rowScale, pv = (landing.block.position.z - placed.z) / columnScale;
            const int r = std::min((int)pu, (int)rows - 2), c = std::min((int)pv, (int)columns - 2);
            const auto height = [&](int rr, int cc) { return samples[rr * columns + cc].height * (double)heightScale; };
            const double ground = placed.y + CellHeight(height(r, c), height(r + 1, c), height(r, c + 1), height(r + 1, c + 1),
                                                        (samples[r * columns + c].materialIndex0 & 0x80) != 0, pu - r, pv - c);
            EXPECT_NEAR(ground, landing.block.position.y, 5e-3) << name << " at " << pu << ", " << pv;
        }
        actor->release();
    }
}
}  // namespace kit_exact_query_tests
