// Skeleton and pose math against a double-precision reference, skeleton creation, look-ups
// and index arrays, the human tables.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"

namespace kinetra_pose_tests
{

using namespace kinetra;
using kinetratest::ConstantFixture;

namespace
{
    // [SECTION] The reference, in doubles
    struct Q
    {
        double x, y, z, w;
    };
    struct V
    {
        double x, y, z;
    };
    struct T
    {
        V t;
        Q q;
        V s;
    };

    // Hamilton product: rotating by the result applies b first and then a. Callers therefore pass
    // the parent on the left and the child on the right; swapping them gives another rotation as
    // soon as the axes differ.
    Q Mul(const Q& a, const Q& b)
    {
        return Q{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                 a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // The conjugate equals the inverse for a unit quaternion alone, so Rotate depends on its input
    // being normalised.
    Q Conj(const Q& q) { return Q{-q.x, -q.y, -q.z, q.w}; }
    // Computes q * v * conj(q) with v as a quaternion of zero w. A q of length 2 would also
    // stretch the vector by 4, as nothing here normalises.
    V Rotate(const Q& q, const V& v)
    {
        const Q r = Mul(Mul(q, Q{v.x, v.y, v.z, 0.0}), Conj(q));
        return V{r.x, r.y, r.z};
    }
    // The parent's scale acts on the child's offset before the parent's rotation does. Scales
    // multiply component by component whatever the rotations are, so the result stays a plain
    // translation, rotation and scale with no shear. LevelMatrix and MulMatrix do keep the shear,
    // which is why they form a second reference.
    T Compose(const T& parent, const T& local)
    {
        const V scaled{parent.s.x * local.t.x, parent.s.y * local.t.y, parent.s.z * local.t.z};
        const V r = Rotate(parent.q, scaled);
        return T{V{parent.t.x + r.x, parent.t.y + r.y, parent.t.z + r.z}, Mul(parent.q, local.q),
                 V{parent.s.x * local.s.x, parent.s.y * local.s.y, parent.s.z * local.s.z}};
    }
    T FromXform(const xform& x)
    {
        return T{V{x.t.x, x.t.y, x.t.z}, Q{x.q.x, x.q.y, x.q.z, x.q.w}, V{x.s.x, x.s.y, x.s.z}};
    }

    // Rotations are compared component by component, so q and -q count as different here. The
    // result under test must come out with the same sign as the reference product.
    void ExpectNear(const xform& x, const T& r, double tolerance = 1e-5)
    {
        EXPECT_NEAR(x.t.x, r.t.x, tolerance);
        EXPECT_NEAR(x.t.y, r.t.y, tolerance);
        EXPECT_NEAR(x.t.z, r.t.z, tolerance);
        EXPECT_NEAR(x.q.x, r.q.x, tolerance);
        EXPECT_NEAR(x.q.y, r.q.y, tolerance);
        EXPECT_NEAR(x.q.z, r.q.z, tolerance);
        EXPECT_NEAR(x.q.w, r.q.w, tolerance);
        EXPECT_NEAR(x.s.x, r.s.x, tolerance);
        EXPECT_NEAR(x.s.y, r.s.y, tolerance);
        EXPECT_NEAR(x.s.z, r.s.z, tolerance);
    }

    // The angle is in radians and the axis may have any length but zero, since it is divided out.
    // Axis (0, 0, 1) with angle 0.5 gives z = sin(0.25), about 0.247, and w = cos(0.25), about
    // 0.969.
    xform UnitXform(float tx, float ty, float tz, float ax, float ay, float az, float angle, float sx, float sy, float sz)
    {
        const float length = sqrtf(ax * ax + ay * ay + az * az);
        const float s = sinf(angle * 0.5f) / length;
        return kinetratest::MakeXform(tx, ty, tz, ax * s, ay * s, az * s, cosf(angle * 0.5f), sx, sy, sz);
    }

    // Five nodes (a branch at node 1), rotations about several axes, non-uniform scales.
    const std::vector<int32_t> kFiveParents = {-1, 0, 1, 1, 3};
    // Needs a pose of at least five nodes. The scales differ per axis and the rotation axes vary,
    // so a swapped multiplication or a scale applied after the rotation changes the numbers.
    void FillFiveNodePose(SkeletonPose& pose)
    {
        pose.m_X[0] = UnitXform(1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 0.0f, 0.7f, 1.0f, 2.0f, 0.5f);
        pose.m_X[1] = UnitXform(0.5f, -1.0f, 0.25f, 1.0f, 0.0f, 1.0f, -1.1f, 1.5f, 1.0f, 3.0f);
        pose.m_X[2] = UnitXform(0.0f, 1.0f, 0.0f, 0.3f, 0.4f, 0.5f, 2.0f, 0.8f, 0.8f, 1.2f);
        pose.m_X[3] = UnitXform(-2.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.4f, 2.0f, 1.0f, 1.0f);
        pose.m_X[4] = UnitXform(0.25f, 0.25f, -0.5f, 1.0f, 1.0f, 0.0f, -0.3f, 1.0f, 0.5f, 2.0f);
    }

    // Column-major 3x4 (the fourth row 0 0 0 1).
    struct M
    {
        // The first index is the column and the second the row; c[3] holds the translation.
        double c[4][3];
    };
    // Each column is a rotated unit axis times that axis's scale, which is R·S with the scale
    // applied first. Scaling rows instead would give S·R, a different matrix under unequal scales.
    M LevelMatrix(const T& x)
    {
        const V axes[3] = {Rotate(x.q, V{1, 0, 0}), Rotate(x.q, V{0, 1, 0}), Rotate(x.q, V{0, 0, 1})};
        const double s[3] = {x.s.x, x.s.y, x.s.z};
        M m;
        for (int c = 0; c < 3; ++c)
        {
            m.c[c][0] = axes[c].x * s[c];
            m.c[c][1] = axes[c].y * s[c];
            m.c[c][2] = axes[c].z * s[c];
        }
        m.c[3][0] = x.t.x;
        m.c[3][1] = x.t.y;
        m.c[3][2] = x.t.z;
        return m;
    }
    M MulMatrix(const M& a, const M& b)
    {
        M r;
        for (int c = 0; c < 4; ++c)
        {
            for (int row = 0; row < 3; ++row)
            {
                r.c[c][row] = a.c[0][row] * b.c[c][0] + a.c[1][row] * b.c[c][1] + a.c[2][row] * b.c[c][2];
                // Of b's columns, the last alone has an implied fourth component of 1, so a's
                // translation enters there. Adding it to the other columns would treat directions
                // as points.
                if (c == 3)
                    r.c[c][row] += a.c[3][row];
            }
        }
        return r;
    }

    // Recurses up to the root and composes on the way back down. Each node is worked out afresh
    // from the locals, so the result doesn't depend on any global computed earlier.
    T ReferenceGlobal(const std::vector<int32_t>& parents, const SkeletonPose& local, int32_t node)
    {
        const T own = FromXform(local.m_X[(uint32_t)node]);
        return parents[(size_t)node] < 0 ? own : Compose(ReferenceGlobal(parents, local, parents[(size_t)node]), own);
    }
}

TEST_F(ConstantFixture, GlobalAndLocalPosesMatchTheReferenceBothWays)
{
    Skeleton* skeleton = kinetratest::MakeSkeleton(kFiveParents, allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* back = CreateSkeletonPose(*skeleton, allocator);
    FillFiveNodePose(*local);
    ComputeGlobalPose(*skeleton, *local, *global);
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(global->m_X[(uint32_t)i], ReferenceGlobal(kFiveParents, *local, i));
    }
    // Back to local, walking up from two leaves: the locals again.
    ComputeLocalNodes(*skeleton, *global, *back, 4, -1);
    // The walk from 4 covers nodes 4, 3, 1 and 0, and this one covers 2, 1 and 0. Nodes 1 and 0
    // are written twice with the same result, because the input is the global pose and the output
    // goes to another pose.
    ComputeLocalNodes(*skeleton, *global, *back, 2, -1);
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(back->m_X[(uint32_t)i], FromXform(local->m_X[(uint32_t)i]));
    }
    // One node at a time gives the same as the whole pose.
    SkeletonPose* single = CreateSkeletonPose(*skeleton, allocator);
    // Walks the ancestors of node 4, namely 3, 1 and 0. They are compared as raw bytes below, so
    // both functions must do the same float operations in the same order, not merely come close.
    ComputeGlobalNode(*skeleton, *local, *single, 4, -1);
    for (uint32_t i : {0u, 1u, 3u, 4u})
        EXPECT_EQ(memcmp(&single->m_X[i], &global->m_X[i], sizeof(xform)), 0) << i;
    EXPECT_EQ(single->m_X[2].t.x, 0.0f);  // not on the way: untouched

    // Matrices: the product of each level's T·R·S (which differs from the composed xforms
    // under a non-uniform scale).
    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(*skeleton, allocator);
    ComputeGlobalMatrixPose(*skeleton, *local, *matrices);
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // Starts at the node's own level and multiplies each ancestor on the left. For node 4 this
        // ends as L0·L1·L3·L4.
        M reference = LevelMatrix(FromXform(local->m_X[(uint32_t)i]));
        for (int32_t n = kFiveParents[(size_t)i]; n >= 0; n = kFiveParents[(size_t)n])
            reference = MulMatrix(LevelMatrix(FromXform(local->m_X[(uint32_t)n])), reference);
        const AffineTransform& m = matrices->m_X[(uint32_t)i];
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(m.m_Column[c].x, reference.c[c][0], 1e-5) << c;
            EXPECT_NEAR(m.m_Column[c].y, reference.c[c][1], 1e-5) << c;
            EXPECT_NEAR(m.m_Column[c].z, reference.c[c][2], 1e-5) << c;
        }
        EXPECT_EQ(m.m_Column[0].w, 0.0f);
    }
    SkeletonMatrixPose* converted = CreateSkeletonMatrixPose(*skeleton, allocator);
    SkeletonPoseToMatrixPose(*global, *converted);
    // Node 0 has no parent, so its composed xform and its matrix product describe the same
    // transform. Its rotation is about Y and its y scale is 2, so both entries are about 2. Deeper
    // nodes can differ through shear.
    EXPECT_NEAR(converted->m_X[0].m_Column[1].y, matrices->m_X[0].m_Column[1].y, 1e-6);
}

TEST_F(ConstantFixture, LocalNodesUnderATinyOrZeroScaleDivideByOne)
{
    Skeleton* skeleton = kinetratest::MakeSkeleton({-1, 0}, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    // The x scale is zero and the z scale is tiny, so dividing by either would give an infinity or
    // a huge number. The y scale of 2 is the ordinary case.
    global->m_X[0] = kinetratest::MakeXform(1, 1, 1, 0, 0, 0, 1, 0.0f, 2.0f, 1e-10f);
    global->m_X[1] = kinetratest::MakeXform(4, 5, 7, 0, 0, 0, 1, 3.0f, 4.0f, 5.0f);
    local->m_X[0].t.x = 42.0f;
    ComputeLocalNodes(*skeleton, *global, *local, 1, 1);  // stops after node 1
    // The offset from parent to child is (4, 5, 7) - (1, 1, 1) = (3, 4, 6). Dividing by 1, 2 and 1
    // gives (3, 2, 6), and the child's scale (3, 4, 5) becomes (3, 2, 5) in the same way.
    EXPECT_EQ(local->m_X[1].t.x, 3.0f);
    EXPECT_EQ(local->m_X[1].t.y, 2.0f);
    EXPECT_EQ(local->m_X[1].t.z, 6.0f);
    EXPECT_EQ(local->m_X[1].s.x, 3.0f);
    EXPECT_EQ(local->m_X[1].s.y, 2.0f);
    EXPECT_EQ(local->m_X[1].s.z, 5.0f);
    // The marker survives because the stop node is the last one written and its parent is merely
    // read.
    EXPECT_EQ(local->m_X[0].t.x, 42.0f);
}

TEST_F(ConstantFixture, RotationWalksAndTheMirroredGlobalRotation)
{
    Skeleton* skeleton = kinetratest::MakeSkeleton({-1, 0, 1}, allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    local->m_X[0] = UnitXform(0, 0, 0, 0, 0, 1, 0.5f, 1, 1, 1);
    local->m_X[1] = UnitXform(0, 0, 0, 1, 0, 0, 0.9f, -1.0f, 1.0f, 1.0f);
    local->m_X[2] = UnitXform(0, 0, 0, 0.2f, 0.7f, 0.1f, 1.3f, 1, 1, 1);

    // Under (-1, 1, 1): y and z of the child's rotation are negated before composing.
    const float4 r = GetGlobalRotation(*skeleton, *local, 2);
    const xform& c = local->m_X[2];
    // A mirror along x keeps turns about x and reverses those about y and z. Node 1's negative
    // scale affects its child alone: node 1's own rotation is multiplied in as it stands, since
    // node 0 isn't mirrored.
    Q expected{c.q.x, -c.q.y, -c.q.z, c.q.w};
    expected = Mul(FromXform(local->m_X[1]).q, expected);
    expected = Mul(FromXform(local->m_X[0]).q, expected);
    EXPECT_NEAR(r.x, expected.x, 1e-6);
    EXPECT_NEAR(r.y, expected.y, 1e-6);
    EXPECT_NEAR(r.z, expected.z, 1e-6);
    EXPECT_NEAR(r.w, expected.w, 1e-6);

    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    // Unlike GetGlobalRotation, this walk multiplies the rotations without regard to mirrored
    // scales, so the plain composed reference applies. It also fills nodes 1 and 0, which the way
    // back to local needs.
    ComputeGlobalRotation(*skeleton, *local, *global, 2, -1);
    const T reference = ReferenceGlobal({-1, 0, 1}, *local, 2);
    EXPECT_NEAR(global->m_X[2].q.y, reference.q.y, 1e-6);
    EXPECT_EQ(global->m_X[2].t.x, 0.0f);  // rotations only
    // Composing the scales would give 1 * -1 * 1 = -1, so a 1 shows that the fresh pose's scale
    // was left alone.
    EXPECT_EQ(global->m_X[2].s.x, 1.0f);
    SkeletonPose* back = CreateSkeletonPose(*skeleton, allocator);
    ComputeLocalRotation(*skeleton, *global, *back, 2, 1);
    EXPECT_NEAR(back->m_X[2].q.x, local->m_X[2].q.x, 1e-6);
    EXPECT_NEAR(back->m_X[1].q.w, local->m_X[1].q.w, 1e-6);
    // Node 0's real rotation has w = cos(0.25), about 0.969, so an exact 1 is the value the pose
    // was created with.
    EXPECT_EQ(back->m_X[0].q.w, 1.0f);  // the walk ended after the stop node
}

TEST_F(ConstantFixture, AGlobalNodeStoppedAtItselfLeavesItsParent)
{
    Skeleton* skeleton = kinetratest::MakeSkeleton({-1, 0, 1}, allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    local->m_X[2] = kinetratest::MakeXform(1, 0, 0, 0, 0, 0, 1, 1, 1, 1);
    global->m_X[1] = kinetratest::MakeXform(10, 0, 0, 0, 0, 0, 1, 2, 2, 2);
    local->m_X[1] = kinetratest::MakeXform(-5, 0, 0, 0, 0, 0, 1, 1, 1, 1);  // would move the parent
    // With the stop at the node itself, the parent's global is taken as already valid and isn't
    // recomputed. Node 2 lands at 10 + 2 * 1 = 12 with scale 2; recomputing node 1 from its local
    // would have moved it to -5.
    ComputeGlobalNode(*skeleton, *local, *global, 2, 2);
    EXPECT_EQ(global->m_X[2].t.x, 12.0f);
    EXPECT_EQ(global->m_X[1].t.x, 10.0f);
    EXPECT_EQ(global->m_X[2].s.y, 2.0f);

    // A chain longer than the walk's step composes the same as the whole pose.
    std::vector<int32_t> chain(300);
    // Node 0 gets parent -1 and becomes the root; every other node hangs from the one before it.
    for (int32_t i = 0; i < 300; ++i)
        chain[(size_t)i] = i - 1;
    Skeleton* deep = kinetratest::MakeSkeleton(chain, allocator);
    SkeletonPose* deepLocal = CreateSkeletonPose(*deep, allocator);
    for (uint32_t i = 0; i < 300; ++i)
        deepLocal->m_X[i] = UnitXform(0.01f * i, 0.1f, 0, 0, 1, 0, 0.01f, 1, 1, 1);
    SkeletonPose* whole = CreateSkeletonPose(*deep, allocator);
    SkeletonPose* node = CreateSkeletonPose(*deep, allocator);
    ComputeGlobalPose(*deep, *deepLocal, *whole);
    ComputeGlobalNode(*deep, *deepLocal, *node, 299, -1);
    // Equality is again by bytes. The second check, at node 130, shows that the long walk also
    // writes nodes in the middle of the chain and not just its end.
    EXPECT_EQ(memcmp(&whole->m_X[299], &node->m_X[299], sizeof(xform)), 0);
    EXPECT_EQ(memcmp(&whole->m_X[130], &node->m_X[130], sizeof(xform)), 0);
}

TEST_F(ConstantFixture, OneNodeSkeletonsAndCopiesBetweenPosesOfOtherSizes)
{
    Skeleton* one = kinetratest::MakeSkeleton({-1}, allocator);
    SkeletonPose* local = CreateSkeletonPose(*one, allocator);
    SkeletonPose* global = CreateSkeletonPose(*one, allocator);
    local->m_X[0] = kinetratest::MakeXform(1, 2, 3, 0, 0, 0, 1, 4, 5, 6);
    ComputeGlobalPose(*one, *local, *global);
    // A root has nothing to compose with, so its global must be its local bit for bit.
    EXPECT_EQ(memcmp(&global->m_X[0], &local->m_X[0], sizeof(xform)), 0);

    Skeleton* ten = kinetratest::MakeSkeleton(std::vector<int32_t>(10, -1), allocator);
    Skeleton* six = kinetratest::MakeSkeleton(std::vector<int32_t>(6, -1), allocator);
    SkeletonPose* big = CreateSkeletonPose(*ten, allocator);
    SkeletonPose* small = CreateSkeletonPose(*six, allocator);
    for (uint32_t i = 0; i < 10; ++i)
        big->m_X[i].t.x = (float)i + 1;
    // Copying stops at the smaller of the two counts: ten into six must not run past the end, and
    // six into ten, further down, leaves nodes 6 to 9 with their old 7 to 10.
    CopySkeletonPose(*big, *small);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(small->m_X[i].t.x, (float)i + 1);
    for (uint32_t i = 0; i < 6; ++i)
        small->m_X[i].t.x = -1.0f;
    CopySkeletonPose(*small, *big);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(big->m_X[i].t.x, i < 6 ? -1.0f : (float)i + 1) << i;

    const int32_t indices[3] = {5, 0, 2};
    // The count of 1 limits the copy to the source's single node, which goes to indices[0] = 5 and
    // brings its z scale of 6 along.
    ScatterSkeletonPose(*local, *small, 1, indices);
    EXPECT_EQ(small->m_X[5].s.z, 6.0f);

    Skeleton empty;
    SkeletonPose* none = CreateSkeletonPose(empty, allocator);
    EXPECT_EQ(none->m_Count, 0u);
    EXPECT_TRUE(none->m_X.IsNull());
    // This allocator takes blocks back one at a time, so each object made from it needs its
    // matching Destroy call. Those made from the fixture's allocator go together when it is reset.
    memory::KinetraAllocator heap(kMemTest);
    DestroySkeletonPose(CreateSkeletonPose(*ten, heap), heap);
    DestroySkeletonMatrixPose(CreateSkeletonMatrixPose(*ten, heap), heap);
    DestroySkeletonPose(nullptr, heap);
}

TEST_F(ConstantFixture, SkeletonsAreCreatedWithDefaultsAndMatchedByIdentifier)
{
    Skeleton* fresh = CreateSkeleton(2, 1, allocator);
    ASSERT_EQ(fresh->m_Count, 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(fresh->m_Node[i].m_ParentId, -1);
        EXPECT_EQ(fresh->m_Node[i].m_AxesId, -1);
        EXPECT_EQ(fresh->m_ID[i], 0u);
    }
    const Axes& axes = fresh->m_AxesArray[0];
    EXPECT_EQ(axes.m_Type, 3u);
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_PreQ.w, 1.0f);
    EXPECT_EQ(axes.m_Sgn.w, 1.0f);
    EXPECT_EQ(axes.m_Limit.m_Min.w, 1.0f);
    EXPECT_EQ(axes.m_Limit.m_Max.x, -1.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fresh->m_AxesArray.Get()) % 16, 0u);
    // Zero nodes still give a skeleton object, with a null node array, so callers must go by the
    // count before indexing.
    EXPECT_TRUE(CreateSkeleton(0, 0, allocator)->m_Node.IsNull());

    Skeleton* a = kinetratest::MakeSkeleton({-1, 0, 0, 1}, allocator);  // 100 101 102 103
    // The identifiers are now 100, 101, 102, 101. A look-up returns the first match, so 101 finds
    // node 1 and not node 3.
    a->m_ID[3] = 101;
    EXPECT_EQ(FindSkeletonNode(*a, 101), 1);
    EXPECT_EQ(FindSkeletonNode(*a, 999), -1);
    Skeleton* b = kinetratest::MakeSkeleton({-1, 0, 0, 0, 0}, allocator);  // 100 .. 104
    b->m_ID[0] = 102;
    b->m_ID[2] = 500;
    int32_t indices[4];
    BuildSkeletonIndexArray(*a, *b, indices);
    // b's identifiers are 102, 101, 500, 103, 104. Node by node, a's 100 is missing there and
    // gives -1, 101 is b's node 1, 102 is b's node 0, and the repeated 101 is node 1 again.
    const int32_t expected[4] = {-1, 1, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
    int32_t reverse[5];
    BuildSkeletonReverseIndexArray(reverse, indices, *a, *b);
    const int32_t expectedReverse[5] = {2, 3, -1, -1, -1};  // b's node 1 last named by a's node 3
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(reverse[i], expectedReverse[i]) << i;

    Skeleton* copy = CreateSkeleton(4, 1, allocator);
    CopySkeleton(*a, *copy);
    EXPECT_EQ(copy->m_ID[3], 101u);
    EXPECT_EQ(copy->m_Node[3].m_ParentId, 1);
    // The target was created with one axes entry and the source has none, so the copy takes over
    // the source's count as well as its nodes.
    EXPECT_EQ(copy->m_AxesCount, 0u);

    memory::KinetraAllocator heap(kMemTest);
    DestroySkeleton(CreateSkeleton(3, 2, heap), heap);
    DestroySkeleton(nullptr, heap);
}

TEST_F(ConstantFixture, SkeletonValidationRefusesWhatTheWalksCannotTake)
{
    struct Case
    {
        std::vector<int32_t> parents;
        // A negative node leaves all axes ids at their default of -1, and axesId is then unused.
        int32_t axesNode;
        int32_t axesId;
        uint32_t axesCount;
        bool valid;
    };
    // The refused parents are, in turn, a node that is its own parent, an index past the end, a
    // second root, and a node 0 that isn't a root. The refused axes ids are 7 and 2 with two axes
    // (2 is one past the last) and -2, as -1 alone means none. An empty skeleton is valid.
    const Case cases[] = {
        {{-1, 0, 1, 1}, -1, 0, 2, true},  {{-1, 0, 1, 1}, 2, 1, 2, true},   {{-1, 0, 2}, -1, 0, 0, false},
        {{-1, 0, 5}, -1, 0, 0, false},    {{-1, -1}, -1, 0, 0, false},      {{0, 0}, -1, 0, 0, false},
        {{-1, 0, 1}, 1, 7, 2, false},     {{-1, 0, 1}, 1, 2, 2, false},     {{-1, 0, 1}, 1, -2, 2, false},
        {{}, -1, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.parents.size() << " nodes, axes " << c.axesId);
        Skeleton* skeleton = kinetratest::MakeSkeleton(c.parents, allocator, c.axesCount);
        if (c.axesNode >= 0)
            skeleton->m_Node[(uint32_t)c.axesNode].m_AxesId = c.axesId;
        EXPECT_EQ(ValidateSkeleton(*skeleton), c.valid);
    }
}

// [SECTION] Human tables
TEST(KinetraHumanTables, DefaultMassesAndNames)
{
    Human human;
    float sum = 0.0f;
    for (float mass : human.m_HumanBoneMass)
        sum += mass;
    // The masses are fractions of the whole body, so changing one means rescaling the others.
    // Bones listed below with zero mass add nothing to the sum.
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[kHips], 12.0f / 82.5f);
    EXPECT_EQ(human.m_HumanBoneMass[kLeftEye], 0.0f);
    EXPECT_EQ(human.m_HumanBoneMass[kRightEye], 0.0f);
    EXPECT_EQ(human.m_HumanBoneMass[kJaw], 0.0f);
    EXPECT_EQ(human.m_HumanBoneIndex[kUpperChest], -1);
    EXPECT_EQ(human.m_ArmStretch, 0.05f);
    EXPECT_TRUE(human.m_Skeleton.IsNull());
    Hand hand;
    // Looking at the last entry shows that the default of -1 reaches the end of the array.
    EXPECT_EQ(hand.m_HandBoneIndex[kHandBoneCount - 1], -1);

    struct DoF
    {
        int32_t index;
        int32_t bone;
    };
    // Index 7 still maps to a bone, while 8 and -1 fall outside the table and give -1 instead of
    // reading past it.
    for (const DoF& d : {DoF{8, -1}, DoF{-1, -1}, DoF{4, 1}, DoF{0, 7}, DoF{2, 9}, DoF{7, 13}})
        EXPECT_EQ(GetTranslationDoFBone(d.index), d.bone) << d.index;

    // Names are found by position, so inserting or reordering entries shifts later ones and breaks
    // these checks.
    EXPECT_STREQ(GetFingerName(4), "Little");
    EXPECT_STREQ(GetFingerName(0), "Thumb");
    EXPECT_STREQ(GetFingerMuscleName(1), "Spread");
    EXPECT_STREQ(GetFingerMuscleName(3), "3 Stretched");
    EXPECT_STREQ(GetHumanBoneName(0), "Hips");
    EXPECT_STREQ(GetHumanBoneName(9), "UpperChest");
    EXPECT_STREQ(GetHumanBoneName(24), "Jaw");
    EXPECT_STREQ(GetMuscleName(0), "Spine Front-Back");
    EXPECT_STREQ(GetMuscleName(21), "Left Upper Leg Front-Back");
    EXPECT_STREQ(GetMuscleName(54), "Right Hand In-Out");
}

}  // namespace kinetra_pose_tests
