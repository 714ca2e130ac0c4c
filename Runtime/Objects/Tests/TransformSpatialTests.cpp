// Transform reads and writes in local and world space, checked on the edge cases and on
// random trees against a double-precision oracle.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformMath.h"

namespace transform_spatial_tests
{

using gameobjecttest::Event;
using FlagList = std::vector<std::pair<InstanceID, int>>;

namespace
{
    // [SECTION] The oracle: TRS levels composed as double 4x4 matrices.
    struct Matrix4d
    {
        double m[4][4];  // [row][column]

        static Matrix4d Identity()
        {
            Matrix4d r{};
            for (int i = 0; i < 4; ++i)
                r.m[i][i] = 1.0;
            return r;
        }
        // Multiplying the absolute values of the factors gives the sum of the sizes of a product's
        // terms: for 5 - 4.9 the result is 0.1 but the size 9.9. The oracle keeps such matrices to
        // know how much rounding a cancelled sum may show.
        Matrix4d Abs() const
        {
            Matrix4d r;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    r.m[i][j] = fabs(m[i][j]);
            return r;
        }
        // Column vectors: in a * b, b applies first, so a parent stands left of its child. The
        // result starts as zeros because the loop adds into it.
        Matrix4d operator*(const Matrix4d& b) const
        {
            Matrix4d r{};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    for (int k = 0; k < 4; ++k)
                        r.m[i][j] += m[i][k] * b.m[k][j];
            return r;
        }
        // Multiplies the upper three rows by (in, w); w = 1 brings in the translation and w = 0
        // would leave it out. in is still read after out[0] is written, so the two must be
        // different arrays.
        void Apply(const double in[3], double out[3], double w = 1.0) const
        {
            for (int i = 0; i < 3; ++i)
                out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3] * w;
        }
        // Gauss-Jordan with partial pivoting.
        Matrix4d Inverse() const
        {
            // The matrix on the left and the identity on the right. Steps that turn the left half
            // into the identity turn the right half into the inverse.
            double a[4][8];
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 8; ++j)
                    a[i][j] = j < 4 ? m[i][j] : (j - 4 == i ? 1.0 : 0.0);
            for (int c = 0; c < 4; ++c)
            {
                // The row with the largest entry in this column moves up, so that a zero on the
                // diagonal does not stop the elimination of a matrix that has an inverse. A matrix
                // without one would end in a division by zero; the trees here use scales between
                // 0.5 and 2 in size.
                int pivot = c;
                for (int r = c + 1; r < 4; ++r)
                    if (fabs(a[r][c]) > fabs(a[pivot][c]))
                        pivot = r;
                for (int j = 0; j < 8; ++j)
                    std::swap(a[c][j], a[pivot][j]);
                const double d = a[c][c];
                for (int j = 0; j < 8; ++j)
                    a[c][j] /= d;
                for (int r = 0; r < 4; ++r)
                {
                    if (r == c)
                        continue;
                    const double f = a[r][c];
                    for (int j = 0; j < 8; ++j)
                        a[r][j] -= f * a[c][j];
                }
            }
            Matrix4d r;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    r.m[i][j] = a[i][j + 4];
            return r;
        }
    };

    // Hamilton product in doubles: in a * b the rotation b applies first. The members lie in the
    // order x, y, z because the Euler test writes one of them by its axis number.
    struct QuatD
    {
        double x, y, z, w;
        QuatD operator*(const QuatD& b) const
        {
            return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                    w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
        }
    };

    // Rotation times scale, with the translation in the last column. The quaternion is normalised
    // again in doubles, since a float one is off unit length by its rounding; it must not be zero.
    Matrix4d TRS(const Vector3f& t, const Quaternionf& qf, const Vector3f& s)
    {
        const double n = sqrt((double)qf.x * qf.x + (double)qf.y * qf.y + (double)qf.z * qf.z + (double)qf.w * qf.w);
        const double x = qf.x / n, y = qf.y / n, z = qf.z / n, w = qf.w / n;
        const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                                {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                                {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
        const double sc[3] = {s.x, s.y, s.z};
        Matrix4d m = Matrix4d::Identity();
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
                m.m[i][j] = r[i][j] * sc[j];
            m.m[i][3] = (&t.x)[i];
        }
        return m;
    }

    // Relative to the size of the value, or of the terms that sum to it (magnitude) when
    // they cancel.
    ::testing::AssertionResult Close(double expected, double actual, double relative, double magnitude = 0.0)
    {
        // The bound never falls below relative itself. With 1e-5, an expected 200 allows 0.002, an
        // expected 0.3 allows 0.00001, and the same 0.3 with a magnitude of 500 allows 0.005.
        const double bound = relative * std::max(std::max(1.0, fabs(expected)), magnitude);
        // Written as success when within the bound, so a NaN, for which the comparison is false,
        // fails.
        if (fabs(expected - actual) <= bound)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual << " is not within " << bound << " of " << expected;
    }

    class TransformSpatial : public GameObjectFixture
    {
    protected:
        static void ExpectNear(const Vector3f& expected, const Vector3f& actual, float eps = 1e-5f)
        {
            EXPECT_NEAR(expected.x, actual.x, eps);
            EXPECT_NEAR(expected.y, actual.y, eps);
            EXPECT_NEAR(expected.z, actual.z, eps);
        }
        // q and -q are the same rotation, hence the absolute value of the dot product. Both must
        // have unit length. The product is the cosine of half the angle between them, about 1 -
        // angle * angle / 8, so 1e-5 admits roughly 0.009 radians and a tighter check needs a
        // smaller eps.
        static void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float eps = 1e-5f)
        {
            EXPECT_NEAR(1.0f, fabsf(Dot(expected, actual)), eps) << expected.x << " " << expected.y << " " << expected.z
                                                                  << " " << expected.w << " vs " << actual.x << " "
                                                                  << actual.y << " " << actual.z << " " << actual.w;
        }
        // Takes the matrix apart by Get(row, column) so that the check does not go through the
        // engine's own point functions. The last row is not read and taken as 0, 0, 0, 1.
        static Vector3f Apply(const Matrix4x4f& m, const Vector3f& p)
        {
            return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                            m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                            m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
        }
        FlagList Flags() const { return journal.Of(Event::kTransformChanged); }
    };
}

// [SECTION] Writes that change nothing
TEST_F(TransformSpatial, WritingTheSameValueAgainSendsAndQueuesNothing)
{
    GameObject* go = Make("go", nullptr, true);
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    // Static, so that running the test again in the same process uses the same id instead of
    // taking another of the 32.
    static const int system = dispatch->RegisterSystem(TransformChangeDispatch::kInterestedInPosition);
    ASSERT_NE(-1, system);
    TransformHierarchy& h = *T(go).GetHierarchy();
    dispatch->SetSystemInterest(h, 0, system, true);
    journal.Clear();
    T(go).SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(1u, Flags().size());
    EXPECT_GE(h.queueIndex, 0);
    // Takes the first write out of the queue and clears its bit. Without this the hierarchy would
    // stay queued and the checks after the repeated writes could not show that nothing was queued.
    dispatch->GetAndClearChangedTransforms(system, [](void*, int, const TransformHierarchyHandle*, int) {}, nullptr, nullptr);
    ASSERT_EQ(-1, h.queueIndex);
    journal.Clear();
    T(go).SetLocalPosition(Vector3f(1, 2, 3));
    T(go).SetPosition(Vector3f(1, 2, 3));
    EXPECT_TRUE(Flags().empty());
    EXPECT_EQ(-1, h.queueIndex);
    EXPECT_EQ(0u, h.systemChanged[0] & (1u << system));
    dispatch->SetSystemInterest(h, 0, system, false);
}

// Position and scale are compared lane by lane: a write differing in any one component
// is stored and sent, one equal in all three (signed zeros equal) is neither.
TEST_F(TransformSpatial, APositionOrScaleWriteChangesWhenAnyOneComponentDiffers)
{
    struct Case
    {
        const char* name;
        Vector3f value;
        bool changes;
    };
    // z is 0 so that one case can write -0, which compares equal. 1e-30 is a tiny step away from
    // it and still counts as different, and a NaN differs from everything.
    const Vector3f start(1.5f, -2.0f, 0.0f);
    const Case cases[] = {
        {"the same value", Vector3f(1.5f, -2.0f, 0.0f), false},
        {"z as -0", Vector3f(1.5f, -2.0f, -0.0f), false},
        {"x differs", Vector3f(1.25f, -2.0f, 0.0f), true},
        {"y differs", Vector3f(1.5f, -2.5f, 0.0f), true},
        {"z differs", Vector3f(1.5f, -2.0f, 1e-30f), true},
        {"z is NaN", Vector3f(1.5f, -2.0f, NAN), true},
    };
    for (int scale = 0; scale < 2; ++scale)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (scale ? " (scale)" : " (position)"));
            GameObject* parent = Make("parent");
            GameObject* go = Make("go", &T(parent), true);
            auto write = [&](const Vector3f& v) { scale ? T(go).SetLocalScale(v) : T(go).SetLocalPosition(v); };
            auto read = [&] { return scale ? T(go).GetLocalScale() : T(go).GetLocalPosition(); };
            write(start);
            journal.Clear();
            write(c.value);
            EXPECT_EQ(c.changes ? 1u : 0u, Flags().size());
            const Vector3f stored = read();
            const Vector3f expected = c.changes ? c.value : start;
            // The bits are compared because == would take -0 for 0 and never accept the NaN. In
            // the -0 case the stored value must still be start's +0: an equal write is not stored.
            EXPECT_EQ(0, memcmp(&expected, &stored, sizeof(stored))) << "the bits of the stored value";
            DestroyHierarchy(*parent);
        }
    }
}

TEST_F(TransformSpatial, DegenerateRotationsStoreTheIdentity)
{
    GameObject* go = Make("go", nullptr, true);
    // Starts away from the identity. The zero quaternion written next cannot be normalised and
    // becomes the identity, which is then a change and sends 0x02.
    T(go).SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    journal.Clear();
    T(go).SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(Quaternionf::identity, T(go).GetLocalRotation());
    EXPECT_EQ(FlagList({{IDOf(go->QueryComponent<RecordingComponent>()), 0x02}}), Flags());
    journal.Clear();
    T(go).SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(Quaternionf::identity, T(go).GetLocalRotation());
    EXPECT_TRUE(Flags().empty());  // normalised first: no change
    // One NaN component makes the length NaN, so the whole rotation is replaced, not just the
    // component.
    T(go).SetLocalRotation(Quaternionf(NAN, 0, 0, 1));
    EXPECT_EQ(Quaternionf::identity, T(go).GetLocalRotation());
}

TEST_F(TransformSpatial, NaNPositionsAreStoredAndAlwaysChange)
{
    GameObject* go = Make("go", nullptr, true);
    journal.Clear();
    T(go).SetLocalPosition(Vector3f(NAN, 0, 0));
    // A NaN is not equal to itself, so the second write counts as a change as well and sends its
    // own message.
    T(go).SetLocalPosition(Vector3f(NAN, 0, 0));
    EXPECT_EQ(2u, Flags().size());
    EXPECT_TRUE(isnan(T(go).GetLocalPosition().x));
}

// [SECTION] Mirrors and zero scales
TEST_F(TransformSpatial, AMirroringParentFlipsTheChildsRotationAndDirections)
{
    GameObject* parent = Make("parent");
    const Quaternionf parentRotation = TransformMath::NormalizeSafe(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    T(parent).SetLocalRotation(parentRotation);
    T(parent).SetLocalScale(Vector3f(-1, 1, 1));
    GameObject* child = Make("child", &T(parent));
    const Quaternionf childRotation = TransformMath::NormalizeSafe(Quaternionf(0.4f, -0.3f, 0.2f, 0.8f));
    T(child).SetLocalRotation(childRotation);
    // A mirror in x turns a rotation about y or z the other way and leaves one about x alone, so y
    // and z change sign.
    const Quaternionf flipped(childRotation.x, -childRotation.y, -childRotation.z, childRotation.w);
    ExpectSameRotation(parentRotation * flipped, T(child).GetRotation());

    T(parent).SetLocalRotation(Quaternionf::identity);
    T(child).SetLocalRotation(Quaternionf::identity);
    ExpectNear(Vector3f(-1, 2, 3), T(child).TransformDirection(Vector3f(1, 2, 3)));
    ExpectNear(Vector3f(1, 2, 3), T(child).InverseTransformDirection(Vector3f(-1, 2, 3)));
}

TEST_F(TransformSpatial, AZeroScaleIsNotInverted)
{
    GameObject* parent = Make("parent");
    T(parent).SetLocalPosition(Vector3f(5, 0, 0));
    T(parent).SetLocalScale(Vector3f(0, 1, 1));
    GameObject* child = Make("child", &T(parent));
    T(child).SetLocalPosition(Vector3f(0, 0, 0));
    // The offset from the parent is (2, 3, 0). Dividing x by its scale of 0 would give infinity;
    // the expected 2 shows that x passes as if scaled by 1. The child at the origin adds nothing,
    // so its results are the same.
    ExpectNear(Vector3f(2, 3, 0), T(parent).InverseTransformPoint(Vector3f(7, 3, 0)));
    ExpectNear(Vector3f(2, 3, 0), Apply(T(parent).GetWorldToLocalMatrix(), Vector3f(7, 3, 0)));
    ExpectNear(Vector3f(2, 3, 0), T(child).InverseTransformPoint(Vector3f(7, 3, 0)));
    ExpectNear(Vector3f(2, 3, 0), Apply(T(child).GetWorldToLocalMatrix(), Vector3f(7, 3, 0)));
    const Matrix4x4f m = T(child).GetWorldToLocalMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m[i]));
}

// [SECTION] Transform types
TEST_F(TransformSpatial, TransformTypesClassifyTheScale)
{
    struct Case
    {
        Vector3f scale;
        uint32_t type;
    };
    // 0 is no scale, within a small tolerance, 1 uniform and 2 non-uniform. 4 is added for an odd
    // number of negative signs, so (-1, -1, 1) stays 2 and (-1, 1, 1) is 6. Three equal negative
    // scales are 6, not 1, and -0 counts as negative.
    const Case cases[] = {
        {{1, 1, 1}, 0},
        {{1.00005f, 0.99995f, 1}, 0},
        {{2, 2, 2}, 1},
        {{0, 0, 0}, 1},
        {{1, 2, 1}, 2},
        {{-1, -1, 1}, 2},
        {{-1, 1, 1}, 6},
        {{-2, -2, -2}, 6},
        {{-0.0f, 1, 1}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, Transform::ComputeTransformType(c.scale)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;

    GameObject* parent = Make("parent");
    GameObject* child = Make("child", &T(parent));
    T(child).SetLocalScale(Vector3f(-2, -2, -2));
    EXPECT_EQ(6u, T(child).GetTransformType());
    // Two mirrors cancel: the child's 6 and the parent's 6 combine to 2. With the parent's (3, 3,
    // 3) the child's own mirror shows again.
    T(parent).SetLocalScale(Vector3f(-1, 1, 1));
    EXPECT_EQ(2u, T(child).GetTransformType());
    T(parent).SetLocalScale(Vector3f(3, 3, 3));
    EXPECT_EQ(6u, T(child).GetTransformType());
    T(child).SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(1u, T(child).GetTransformType());
    T(parent).SetLocalScale(Vector3f(1, 2, 3));
    EXPECT_EQ(2u, T(child).GetTransformType());  // non-uniform clears uniform
}

// [SECTION] World writes
TEST_F(TransformSpatial, WorldWritesConvertThroughTheParentsAndARootStoresThemLocally)
{
    GameObject* root = Make("root");
    // A root has no parents to convert through, so the value is stored as it is and compared
    // exactly.
    T(root).SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(1, 2, 3), T(root).GetLocalPosition());
    const Quaternionf q = TransformMath::NormalizeSafe(Quaternionf(0.3f, 0.1f, 0.2f, 0.9f));
    T(root).SetRotation(q);
    ExpectSameRotation(q, T(root).GetLocalRotation(), 1e-6f);
    T(root).SetLocalScale(Vector3f(2, 2, 2));

    GameObject* child = Make("child", &T(root));
    // Rotation, position and scale of the root are now off their defaults, so the child's world
    // writes must undo them to reach their target.
    T(child).SetPosition(Vector3f(-4, 5, 6));
    ExpectNear(Vector3f(-4, 5, 6), T(child).GetPosition());
    const Quaternionf world = TransformMath::NormalizeSafe(Quaternionf(-0.2f, 0.5f, 0.1f, 0.7f));
    T(child).SetRotation(world);
    ExpectSameRotation(world, T(child).GetRotation());
    T(child).SetPositionAndRotation(Vector3f(0, 1, 0), Quaternionf::identity);
    ExpectNear(Vector3f(0, 1, 0), T(child).GetPosition());
    ExpectSameRotation(Quaternionf::identity, T(child).GetRotation());

    // The local point (1, 0, 0) of the child goes to (10, 10, 10).
    T(child).MoveLocalPointToWorldPosition(Vector3f(1, 0, 0), Vector3f(10, 10, 10));
    ExpectNear(Vector3f(10, 10, 10), T(child).TransformPoint(Vector3f(1, 0, 0)), 1e-4f);
}

TEST_F(TransformSpatial, CombinedWritesSendOneMessageWithTheirFlags)
{
    GameObject* go = Make("go", nullptr, true);
    const InstanceID id = IDOf(go->QueryComponent<RecordingComponent>());
    journal.Clear();
    T(go).SetPositionAndRotation(Vector3f(1, 0, 0), Quaternionf::identity);
    T(go).SetLocalPositionRotationAndScale(Vector3f(1, 0, 0), Quaternionf(0, 1, 0, 0), Vector3f(1, 1, 1));
    T(go).SetLocalPositionRotationAndScale(Vector3f(1, 0, 0), Quaternionf(0, 1, 0, 0), Vector3f(2, 1, 1));
    T(go).SetLocalPositionRotationAndScale(Vector3f(1, 0, 0), Quaternionf(0, 1, 0, 0), Vector3f(2, 1, 1));
    T(go).SetLocalScale(Vector3f(3, 1, 1));
    // Five writes, four messages: the repeated fourth one changes nothing. A combined write sends
    // its whole set of flags, 0x03 even when only one of position and rotation differs, and a
    // change of scale sends 0x0B.
    EXPECT_EQ(FlagList({{id, 0x03}, {id, 0x03}, {id, 0x0B}, {id, 0x0B}}), Flags());
}

TEST_F(TransformSpatial, RotatingAroundAnAxisTurnsTheWorldRotationOnly)
{
    GameObject* parent = Make("parent");
    T(parent).SetLocalRotation(TransformMath::NormalizeSafe(Quaternionf(0, 0.3f, 0, 0.9f)));
    GameObject* child = Make("child", &T(parent));
    T(child).SetLocalPosition(Vector3f(1, 2, 3));
    const Quaternionf before = T(child).GetRotation();
    const Vector3f position = T(child).GetPosition();
    const float angle = 1.2f;
    // The axis has length 5 and must be normalised by the call; it is a world axis, so the turn
    // goes left of the old rotation. The rotated parent is what tells it from a local axis.
    T(child).RotateAround(Vector3f(0, 0, 5), angle);
    const Quaternionf turn(0, 0, sinf(angle * 0.5f), cosf(angle * 0.5f));
    ExpectSameRotation(turn * before, T(child).GetRotation(), 2e-6f);
    ExpectNear(position, T(child).GetPosition());
    const Quaternionf unchanged = T(child).GetRotation();
    T(child).RotateAround(Vector3f(0, 0, 0), 1.0f);  // no axis: no rotation
    ExpectSameRotation(unchanged, T(child).GetRotation(), 1e-6f);
}

TEST_F(TransformSpatial, EulerAnglesFollowTheirRotationOrder)
{
    GameObject* go = Make("go");
    const Vector3f degrees(30, -50, 110);
    // Row by rotation order, with the axis that turns first at the left: row 0 is x, then y, then
    // z. The row number is the value given to SetLocalEulerAngles.
    const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    for (int order = 0; order < 6; ++order)
    {
        QuatD q{0, 0, 0, 1};
        for (int i = 0; i < 3; ++i)
        {
            const int axis = axes[order][i];
            const double half = degrees[axis] * M_PI / 180.0 * 0.5;
            // A turn about one axis has the cosine of half the angle in w and the sine in that
            // axis's component.
            QuatD r{0, 0, 0, cos(half)};
            (&r.x)[axis] = sin(half);
            // Later turns are multiplied from the left, since they apply to the already turned
            // object about the fixed axes.
            q = r * q;
        }
        T(go).SetLocalEulerAngles(degrees, order);
        const Quaternionf got = T(go).GetLocalRotation();
        const double dot = got.x * q.x + got.y * q.y + got.z * q.z + got.w * q.w;
        EXPECT_NEAR(1.0, fabs(dot), 1e-6) << "order " << order;
    }
}

TEST(TransformMathTest, PolynomialSineAndCosineAreWithinOneMillionthOfTheLibrary)
{
    // Over two turns either way; beyond, the turn count itself is a float and its rounding
    // grows with the angle.
    double worst = 0;
    for (int i = -40000; i <= 40000; ++i)
    {
        const float angle = (float)i * 0.00005f * 3.14159265f;  // -2π .. 2π
        worst = std::max(worst, fabs((double)TransformMath::PolynomialSin(angle) - sin((double)angle)));
        worst = std::max(worst, fabs((double)TransformMath::PolynomialCos(angle) - cos((double)angle)));
    }
    EXPECT_LE(worst, 1e-6);
}

namespace
{
    // The scalar forms of one level and of the affine product, term by term as written:
    // the four-lane forms must give the same bits.
    void ScalarTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s, float d[16])
    {
        // The order and grouping of these operations is part of the test: float sums depend on it,
        // so rewriting 1 - (yy + zz) as 1 - yy - zz can change the last bit. The values are laid
        // out column by column, each with its fourth element.
        const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
        const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
        const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
        const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
        const float values[16] = {(1.0f - (yy + zz)) * s.x, (xy + wz) * s.x, (xz - wy) * s.x, 0.0f,
                                  (xy - wz) * s.y, (1.0f - (xx + zz)) * s.y, (yz + wx) * s.y, 0.0f,
                                  (xz + wy) * s.z, (yz - wx) * s.z, (1.0f - (xx + yy)) * s.z, 0.0f,
                                  t.x, t.y, t.z, 1.0f};
        memcpy(d, values, sizeof(values));
    }
    // The fourth row is written as 0, 0, 0, 1 and not computed, since affine matrices have it. r
    // is filled while A and B are still read, so it must not overlap them.
    void ScalarAffineMultiply(const float* A, const float* B, float r[16])
    {
        for (int c = 0; c < 3; ++c)
        {
            for (int i = 0; i < 3; ++i)
                r[c * 4 + i] = A[i] * B[c * 4] + A[4 + i] * B[c * 4 + 1] + A[8 + i] * B[c * 4 + 2];
            r[c * 4 + 3] = 0.0f;
        }
        // The translation of B goes through A as a point: rotated and scaled, then A's own
        // translation added last.
        for (int i = 0; i < 3; ++i)
            r[12 + i] = A[i] * B[12] + A[4 + i] * B[13] + A[8 + i] * B[14] + A[12 + i];
        r[15] = 1.0f;
    }
    ::testing::AssertionResult SameBits(const float* expected, const float* got, int count)
    {
        // Stricter than == for zeros of different sign and looser for a NaN, which matches itself
        // when the bits agree.
        if (memcmp(expected, got, sizeof(float) * (size_t)count) == 0)
            return ::testing::AssertionSuccess();
        for (int i = 0; i < count; ++i)
            if (memcmp(&expected[i], &got[i], sizeof(float)) != 0)
                return ::testing::AssertionFailure() << "element " << i << ": " << expected[i] << " expected, " << got[i];
        return ::testing::AssertionFailure();
    }
}

TEST(TransformMathTest, FourLaneLevelsProductsAndRotationsGiveTheScalarFormsBits)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Signed zeros and negative scales decide the signs of zero terms.
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-20f, -3.5f};
    // Among three indices in a row exactly one is divisible by 3, so each vector below mixes one
    // special value with two random ones between -4 and 4.
    auto pick = [&](int i) { return i % 3 == 0 ? specials[random() % 6] : unit(random) * 4.0f; };
    for (int i = 0; i < 2000; ++i)
    {
        const Vector3f t(pick(i), pick(i + 1), pick(i + 2));
        // One round in five takes a quaternion that is not normalised, so the two forms have to
        // agree off unit length as well and not only on rotations.
        const Quaternionf q = i % 5 == 0 ? Quaternionf(pick(i), pick(i + 1), pick(i + 2), pick(i))
                                         : TransformMath::NormalizeSafe(Quaternionf(unit(random), unit(random), unit(random), unit(random)));
        const Vector3f s(pick(i + 1), pick(i), pick(i + 2));
        const Vector3f v(pick(i + 2), pick(i + 1), pick(i));

        float expected[16];
        ScalarTRS(t, q, s, expected);
        Matrix4x4f level;
        TransformMath::SetTRS(t, q, s, level);
        ASSERT_TRUE(SameBits(expected, level.m_Data, 16)) << "level " << i;

        float other[16], product[16];
        ScalarTRS(v, TransformMath::NormalizeSafe(Quaternionf(unit(random), unit(random), unit(random), unit(random))), s, other);
        ScalarAffineMultiply(expected, other, product);
        Matrix4x4f b;
        memcpy(b.m_Data, other, sizeof(other));
        TransformMath::AffineMultiply(level, b, b);  // in place, as the walks use it
        ASSERT_TRUE(SameBits(product, b.m_Data, 16)) << "product " << i;

        // Rotation of a vector: the rotation columns of the level matrix without scale.
        float rotation[16];
        // A zero translation and a scale of 1 leave the nine rotation values as they are, because
        // multiplying by 1 changes no bits.
        ScalarTRS(Vector3f(0, 0, 0), q, Vector3f(1, 1, 1), rotation);
        const float rotated[3] = {rotation[0] * v.x + rotation[4] * v.y + rotation[8] * v.z,
                                  rotation[1] * v.x + rotation[5] * v.y + rotation[9] * v.z,
                                  rotation[2] * v.x + rotation[6] * v.y + rotation[10] * v.z};
        const Vector3f got = TransformMath::RotateVectorByQuat(q, v);
        ASSERT_TRUE(SameBits(rotated, &got.x, 3)) << "rotation " << i;
        const Vector3f scaled(s.x * v.x, s.y * v.y, s.z * v.z);
        const Vector3f turned = TransformMath::RotateVectorByQuat(q, scaled);
        const float applied[3] = {t.x + turned.x, t.y + turned.y, t.z + turned.z};
        const Vector3f level3 = TransformMath::ApplyLevel(t, q, s, v);
        ASSERT_TRUE(SameBits(applied, &level3.x, 3)) << "point " << i;
    }
}

// [SECTION] Reads
TEST_F(TransformSpatial, NoScaleMatricesAndDirectionsInvertEachOther)
{
    GameObject* parent = Make("parent");
    T(parent).SetLocalPositionRotationAndScale(Vector3f(1, -2, 3), TransformMath::NormalizeSafe(Quaternionf(0.2f, 0.4f, -0.1f, 0.8f)),
                                               Vector3f(2, 3, 4));
    GameObject* child = Make("child", &T(parent));
    T(child).SetLocalPositionRotationAndScale(Vector3f(0.5f, 0.5f, -1), TransformMath::NormalizeSafe(Quaternionf(-0.3f, 0.1f, 0.6f, 0.7f)),
                                              Vector3f(1, 2, 1));
    Matrix4x4f product;
    const Matrix4x4f toWorld = T(child).GetLocalToWorldMatrixNoScale();
    const Matrix4x4f toLocal = T(child).GetWorldToLocalMatrixNoScale();
    product = toLocal;
    // World to local times local to world has to be the identity. Comparing the product needs no
    // expected matrix, but would miss an error common to both, which the position check after it
    // can show.
    product *= toWorld;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(r == c ? 1.0f : 0.0f, product.Get(r, c), 1e-5f);
    ExpectNear(T(child).GetPosition(), Apply(toWorld, Vector3f(0, 0, 0)));

    const Vector3f d(0.3f, -0.7f, 0.2f);
    ExpectNear(d, T(child).InverseTransformDirection(T(child).TransformDirection(d)));
    // A vector takes the scales too.
    ExpectNear(Apply(T(child).GetLocalToWorldMatrix(), d) - T(child).GetPosition(), T(child).TransformVector(d), 1e-5f);
}

TEST_F(TransformSpatial, LossyScaleOfRotatedUniformScales)
{
    GameObject* parent = Make("parent");
    T(parent).SetLocalRotation(TransformMath::NormalizeSafe(Quaternionf(0.5f, 0.1f, 0.2f, 0.8f)));
    T(parent).SetLocalScale(Vector3f(2, 2, 2));
    GameObject* child = Make("child", &T(parent));
    T(child).SetLocalRotation(TransformMath::NormalizeSafe(Quaternionf(0.1f, 0.7f, 0.3f, 0.6f)));
    T(child).SetLocalScale(Vector3f(1, 3, 0.5f));
    // A uniform scale commutes with the child's rotation, so the result is exact per axis: 2 * (1,
    // 3, 0.5) = (2, 6, 1).
    ExpectNear(Vector3f(2, 6, 1), T(child).GetLossyScale());
}

// Float results are compared within 1e-5 of the value, relative to the size of the terms
// that sum to it (products of the levels' absolute values), so that cancellation in deep
// trees does not count against the float math.
TEST_F(TransformSpatial, RandomTreesMatchTheDoublePrecisionOracle)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> positive(0.5f, 2.0f);
    for (int tree = 0; tree < 20; ++tree)
    {
        struct Node
        {
            GameObject* go;
            int parent;
            Matrix4d world, worldSize;      // local to world, and its term sizes
            Matrix4d inverse, inverseSize;  // world to local
        };
        std::vector<Node> nodes;
        for (int i = 0; i < 40; ++i)
        {
            // The parent is one of the nodes made before, so its world matrices are ready when the
            // child's are computed. Random choice gives branches of different depth.
            const int parent = i == 0 ? -1 : (int)(random() % i);
            GameObject* go = Make("node", parent == -1 ? nullptr : &T(nodes[parent].go));
            const Vector3f t(unit(random) * 10, unit(random) * 10, unit(random) * 10);
            const Quaternionf q = TransformMath::NormalizeSafe(Quaternionf(unit(random), unit(random), unit(random), unit(random)));
            Vector3f s(positive(random), positive(random), positive(random));
            // About a quarter of the levels are mirrored. No scale is near zero, so each level has
            // an inverse.
            if (random() % 4 == 0)
                s.x = -s.x;
            T(go).SetLocalPositionRotationAndScale(t, q, s);
            // Built from the values read back, not from t, q and s: the transform may have
            // normalised the rotation again, and the comparison is about the world math, not about
            // storing.
            const Matrix4d local = TRS(T(go).GetLocalPosition(), T(go).GetLocalRotation(), T(go).GetLocalScale());
            const Matrix4d localInverse = local.Inverse();
            Node node{go, parent, local, local.Abs(), localInverse, localInverse.Abs()};
            if (parent != -1)
            {
                const Node& p = nodes[parent];
                // Going out, the parent applies last; coming back, it applies first, so the
                // inverses are multiplied in the opposite order. p refers into nodes and must not
                // be used after the push_back below, which may move the elements.
                node.world = p.world * local;
                node.worldSize = p.worldSize * local.Abs();
                node.inverse = localInverse * p.inverse;
                node.inverseSize = localInverse.Abs() * p.inverseSize;
            }
            nodes.push_back(node);
        }
        for (const Node& node : nodes)
        {
            const Transform& t = T(node.go);
            const Vector3f position = t.GetPosition();
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(Close(node.world.m[k][3], position[k], 1e-5, node.worldSize.m[k][3]));

            const Matrix4x4f m = t.GetLocalToWorldMatrix();
            const Matrix4x4f mi = t.GetWorldToLocalMatrix();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                {
                    ASSERT_TRUE(Close(node.world.m[r][c], m.Get(r, c), 1e-5, node.worldSize.m[r][c])) << r << " " << c;
                    ASSERT_TRUE(Close(node.inverse.m[r][c], mi.Get(r, c), 1e-5, node.inverseSize.m[r][c])) << r << " " << c;
                }

            // These values are exact in float, so the oracle and the transform start from the same
            // point.
            const double point[3] = {1.5, -2.0, 0.25};
            double world[3], size[3];
            // Sizes need the absolute coordinates, or the terms would cancel in the bound as well.
            const double absPoint[3] = {1.5, 2.0, 0.25};
            node.world.Apply(point, world);
            node.worldSize.Apply(absPoint, size);
            const Vector3f p = t.TransformPoint(Vector3f((float)point[0], (float)point[1], (float)point[2]));
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(Close(world[k], p[k], 1e-5, size[k]));

            double local[3], localSize[3];
            const double absWorld[3] = {fabs(world[0]), fabs(world[1]), fabs(world[2])};
            // The oracle goes back from its own double result, while the transform gets it rounded
            // to float. That rounding is small against the term sizes that set the bound.
            node.inverse.Apply(world, local);
            node.inverseSize.Apply(absWorld, localSize);
            const Vector3f back = t.InverseTransformPoint(Vector3f((float)world[0], (float)world[1], (float)world[2]));
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(Close(local[k], back[k], 1e-5, localSize[k]));
        }
        DestroyHierarchy(*nodes[0].go);
    }
}

// [SECTION] Remembered world values: after any change above or at a node, a read answers
// what the walk over the ancestors gives, to the bit.
namespace
{
    struct Walked
    {
        Matrix4x4f matrix;
        Vector3f position;
    };

    // The walks written out on the public reads of each level.
    Walked WalkUp(const Transform& node)
    {
        using namespace TransformMath;
        // Starts with the node's own level and multiplies each ancestor from the left. Float
        // products depend on the grouping, so the bits can be relied on to agree only when the
        // reads combine the levels in this order too, from the node up.
        TransformMath::Affine m = LevelAffine(node.GetLocalPosition(), node.GetLocalRotation(), node.GetLocalScale());
        // The position is carried through the levels as a point of its own instead of being taken
        // from the matrix, because the two ways may round differently. It starts as the local
        // position, so only the ancestors are applied to it.
        __m128 p = LoadVector3(node.GetLocalPosition());
        for (const Transform* a = node.GetParent(); a != nullptr; a = a->GetParent())
        {
            m = MultiplyAffine(LevelAffine(a->GetLocalPosition(), a->GetLocalRotation(), a->GetLocalScale()), m);
            p = ApplyLevel(a->GetLocalPosition(), a->GetLocalRotation(), a->GetLocalScale(), p);
        }
        Walked w;
        StoreAffine(m, w.matrix);
        w.position = StoreVector3(p);
        return w;
    }

    ::testing::AssertionResult ReadsAsWalked(const Transform& node)
    {
        // The walk asks only for local values, so a stale remembered world value cannot get into
        // what is expected.
        const Walked expected = WalkUp(node);
        for (int round = 0; round < 2; ++round)  // the read that fills, then the one that hits
        {
            Matrix4x4f m;
            node.GetLocalToWorldMatrix(m);
            const Vector3f p = node.GetPosition();
            // The reads through a handle answer for the same slot and must agree with those on the
            // object. In the first round they come after the object's read and so may already find
            // its value.
            Matrix4x4f fromHandle;
            Transform::GetLocalToWorldMatrix(node.GetHierarchyHandle(), fromHandle);
            const Vector3f pFromHandle = Transform::GetPosition(node.GetHierarchyHandle());
            if (!SameBits(expected.matrix.m_Data, m.m_Data, 16))
                return SameBits(expected.matrix.m_Data, m.m_Data, 16) << " (matrix, round " << round << ")";
            if (!SameBits(expected.matrix.m_Data, fromHandle.m_Data, 16))
                return SameBits(expected.matrix.m_Data, fromHandle.m_Data, 16) << " (handle matrix, round " << round << ")";
            if (!SameBits(&expected.position.x, &p.x, 3))
                return SameBits(&expected.position.x, &p.x, 3) << " (position, round " << round << ")";
            if (!SameBits(&expected.position.x, &pFromHandle.x, 3))
                return SameBits(&expected.position.x, &pFromHandle.x, 3) << " (handle position, round " << round << ")";
        }
        return ::testing::AssertionSuccess();
    }

    // A different unit rotation for each a. w is 0.9 before normalising, so no a gives a zero
    // quaternion.
    Quaternionf Turn(float a) { return TransformMath::NormalizeSafe(Quaternionf(0.1f * a, 0.3f, -0.2f * a, 0.9f)); }
}

TEST_F(TransformSpatial, ARememberedWorldValueFollowsEveryChangeAboveOrAtTheNode)
{
    struct Tree
    {
        GameObject* root;
        GameObject* parent;
        GameObject* child;
        GameObject* leaf;
        GameObject* other;  // a second root
    };
    struct Case
    {
        const char* name;
        void (*change)(Tree&);
    };
    // The cases change what the leaf's world depends on by notifying, deferred and silent writes,
    // on its ancestors and on the leaf itself, and by moves inside the hierarchy and into another
    // one.
    const Case cases[] = {
        {"parent's local position", [](Tree& t) { T(t.parent).SetLocalPosition(Vector3f(4, 0, -1)); }},
        {"parent's local rotation", [](Tree& t) { T(t.parent).SetLocalRotation(Turn(2)); }},
        {"root's local scale", [](Tree& t) { T(t.root).SetLocalScale(Vector3f(2, -1, 3)); }},
        {"root's world position", [](Tree& t) { T(t.root).SetPosition(Vector3f(-7, 1, 2)); }},
        {"parent's world position and rotation", [](Tree& t) { T(t.parent).SetPositionAndRotation(Vector3f(1, 1, 1), Turn(-1)); }},
        {"parent's Euler angles", [](Tree& t) { T(t.parent).SetLocalEulerAngles(Vector3f(10, 20, 30), 0); }},
        {"parent rotated around an axis", [](Tree& t) { T(t.parent).RotateAround(Vector3f(0, 1, 0), 0.5f); }},
        {"parent's deferred position", [](Tree& t) { T(t.parent).SetLocalPositionDeferred(Vector3f(0, 9, 0)); }},
        {"parent's deferred rotation", [](Tree& t) { T(t.parent).SetLocalRotationDeferred(Turn(3)); }},
        {"root's deferred scale", [](Tree& t) { T(t.root).SetLocalScaleDeferred(Vector3f(0.5f, 0.5f, 2)); }},
        {"root's silent position", [](Tree& t) { T(t.root).SetPositionSilently(Vector3f(3, 3, 3)); }},
        {"parent's silent rotation", [](Tree& t) { T(t.parent).SetRotationSilently(Turn(-2)); }},
        {"parent's silent local values",
         [](Tree& t) { T(t.parent).SetLocalPositionRotationAndScaleSilently(Vector3f(1, 2, 3), Turn(4), Vector3f(1, 2, 1)); }},
        {"the node's own local position", [](Tree& t) { T(t.leaf).SetLocalPosition(Vector3f(0, 0, 8)); }},
        {"child moved under the root", [](Tree& t) { T(t.child).SetParent(&T(t.root), false); }},
        {"parent moved under the other root", [](Tree& t) { T(t.parent).SetParent(&T(t.other), false); }},
        {"other root moved above the root", [](Tree& t) { T(t.root).SetParent(&T(t.other), false); }},
        {"sibling order changed", [](Tree& t) { T(t.child).SetSiblingIndex(0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tree t;
        t.root = Make("root");
        t.parent = Make("parent", &T(t.root));
        Make("sibling", &T(t.root));
        t.child = Make("child", &T(t.parent));
        Make("child's sibling", &T(t.parent));
        t.leaf = Make("leaf", &T(t.child));
        t.other = Make("other");
        T(t.other).SetLocalPositionRotationAndScale(Vector3f(-2, 5, 1), Turn(-3), Vector3f(1, 1, 2));
        T(t.root).SetLocalPositionRotationAndScale(Vector3f(1, 2, 3), Turn(1), Vector3f(1.5f, 1, 1));
        T(t.parent).SetLocalPositionRotationAndScale(Vector3f(0, 1, 0), Turn(0.5f), Vector3f(1, 1, 1));
        T(t.child).SetLocalPositionRotationAndScale(Vector3f(0.5f, 0, 0), Turn(-0.5f), Vector3f(1, 3, 1));
        T(t.leaf).SetLocalPositionRotationAndScale(Vector3f(0, 0, 2), Turn(0.25f), Vector3f(2, 2, 2));
        // These reads make the transforms remember their world values. Without them there would be
        // nothing stale to find after the change.
        ASSERT_TRUE(ReadsAsWalked(T(t.leaf)));
        ASSERT_TRUE(ReadsAsWalked(T(t.child)));
        Matrix4x4f before;
        T(t.leaf).GetLocalToWorldMatrix(before);

        c.change(t);

        EXPECT_TRUE(ReadsAsWalked(T(t.leaf)));
        EXPECT_TRUE(ReadsAsWalked(T(t.child)));
        // Sibling order does not enter a world matrix, so this case alone is left out. It is found
        // by its name, which has to stay the same here and in the table.
        if (strcmp(c.name, "sibling order changed") != 0)
        {
            Matrix4x4f after;
            T(t.leaf).GetLocalToWorldMatrix(after);
            // If the change left the matrix as it was, a stale value would pass unnoticed.
            EXPECT_NE(0, memcmp(before.m_Data, after.m_Data, sizeof(before.m_Data))) << "the case changes the leaf's world";
        }
        // A move may have put other above root. The top is looked up, and other is destroyed on
        // its own only when it is not that top, so nothing is destroyed twice.
        GameObject& top = T(t.root).GetRoot().GetGameObject();
        DestroyHierarchy(top);
        if (&top != t.other)
            DestroyHierarchy(*t.other);
    }
}

// A root's world reads, on the object and on its handle: after anything that writes its
// entry or its serialized copy, or moves a transform into or out of slot 0, every read
// answers the entry's values, to the bit.
TEST_F(TransformSpatial, ARootsWorldReadsFollowItsEntryWhateverWroteTheEntryOrTheCopy)
{
    struct Scene
    {
        GameObject* root;
        GameObject* child;
        GameObject* lone;
        GameObject* other;
    };
    struct Case
    {
        const char* name;
        void (*change)(Scene&);
    };
    // Reset, CheckConsistency and reading from memory change the serialized copy and leave the
    // entry. After them the two can differ, which is what shows up a read that took its values
    // from the copy.
    const Case cases[] = {
        {"root's local position", [](Scene& s) { T(s.root).SetLocalPosition(Vector3f(4, -1, 2)); }},
        {"lone root's local position", [](Scene& s) { T(s.lone).SetLocalPosition(Vector3f(4, -1, 2)); }},
        {"root's world position", [](Scene& s) { T(s.root).SetPosition(Vector3f(-3, 0, 5)); }},
        {"root's local rotation", [](Scene& s) { T(s.root).SetLocalRotation(Turn(2)); }},
        {"root's world rotation", [](Scene& s) { T(s.lone).SetRotation(Turn(-2)); }},
        {"root's Euler angles", [](Scene& s) { T(s.lone).SetLocalEulerAngles(Vector3f(10, 20, 30), 2); }},
        {"root rotated around an axis", [](Scene& s) { T(s.root).RotateAround(Vector3f(1, 0, 1), 0.7f); }},
        {"root's local scale", [](Scene& s) { T(s.root).SetLocalScale(Vector3f(2, 1, 0.5f)); }},
        {"lone root's local scale", [](Scene& s) { T(s.lone).SetLocalScale(Vector3f(2, 1, 0.5f)); }},
        {"root's world position and rotation", [](Scene& s) { T(s.lone).SetPositionAndRotation(Vector3f(1, 1, 1), Turn(3)); }},
        {"root's local values", [](Scene& s) { T(s.lone).SetLocalPositionRotationAndScale(Vector3f(0, 2, 0), Turn(-1), Vector3f(3, 3, 3)); }},
        {"root's deferred position", [](Scene& s) { T(s.lone).SetLocalPositionDeferred(Vector3f(0, 9, 0)); }},
        {"root's deferred rotation", [](Scene& s) { T(s.lone).SetLocalRotationDeferred(Turn(4)); }},
        {"root's deferred scale", [](Scene& s) { T(s.lone).SetLocalScaleDeferred(Vector3f(0.5f, 0.5f, 2)); }},
        {"root's silent position", [](Scene& s) { T(s.lone).SetPositionSilently(Vector3f(3, 3, 3)); }},
        {"root's silent rotation", [](Scene& s) { T(s.lone).SetRotationSilently(Turn(-3)); }},
        {"root's silent position and rotation", [](Scene& s) { T(s.lone).SetPositionAndRotationSilently(Vector3f(1, 0, 0), Turn(5)); }},
        {"root's silent local values",
         [](Scene& s) { T(s.lone).SetLocalPositionRotationAndScaleSilently(Vector3f(1, 2, 3), Turn(6), Vector3f(1, 2, 1)); }},
        {"root moved to a world point", [](Scene& s) { T(s.lone).MoveLocalPointToWorldPosition(Vector3f(1, 0, 0), Vector3f(5, 5, 5)); }},
        {"the copy reset, the entry kept", [](Scene& s) { T(s.lone).Reset(); }},
        {"a parent's copy reset, the entry kept", [](Scene& s) { T(s.root).Reset(); }},
        {"the copy repaired, the entry kept",
         [](Scene& s) {
             T(s.lone).SetLocalPosition(Vector3f(NAN, 1, 2));  // stored; the repair zeroes the copy's
             T(s.lone).CheckConsistency();
         }},
        {"the copy read, the entry kept until the awake",
         [](Scene& s) {
             // Three steps: the bytes take (7, 8, 9), the entry then gets (-7, -8, -9), and
             // reading the bytes back puts the first into the copy. World reads must still answer
             // the second.
             T(s.lone).SetLocalPosition(Vector3f(7, 8, 9));
             dynamic_array<uint8_t> bytes(kMemDefault);
             WriteObjectToMemory(T(s.lone), bytes);
             T(s.lone).SetLocalPosition(Vector3f(-7, -8, -9));
             // ASSERT_TRUE works here because the lambda returns void. A failure leaves the lambda
             // only, and the test goes on with the checks after the change.
             ASSERT_TRUE(ReadObjectFromMemory(T(s.lone), bytes));
         }},
        {"the copy reset, then taken in by the awake",
         [](Scene& s) {
             T(s.lone).Reset();
             // Unlike the cases with Reset alone, the awake carries the copy's values into the
             // entry.
             T(s.lone).AwakeAfterLoad(0);
         }},
        {"lone root moved under the other root", [](Scene& s) { T(s.lone).SetParent(&T(s.other), true); }},
        {"lone root moved under the other root and out again",
         [](Scene& s) {
             // The local write comes while it is a child, so going out again with its world kept
             // has to fold other's position, rotation and scale into the values it then holds as a
             // root.
             T(s.lone).SetParent(&T(s.other), false);
             T(s.lone).SetLocalPosition(Vector3f(0, -6, 0));
             T(s.lone).SetParent(nullptr, true);
         }},
        {"child made a root keeping its world", [](Scene& s) { T(s.child).SetParent(nullptr, true); }},
        {"child made a root keeping its local values", [](Scene& s) { T(s.child).SetParent(nullptr, false); }},
        {"root under the lone root", [](Scene& s) { T(s.root).SetParent(&T(s.lone), true); }},
        {"lone root given children (its block grows)",
         [](Scene& s) {
             T(s.other).SetParent(&T(s.lone), true);
             T(s.root).SetParent(&T(s.lone), false);
         }},
        {"hierarchy released and rebuilt", [](Scene& s) { T(s.root).ReleaseHierarchy(); }},
        {"lone root's hierarchy released and rebuilt", [](Scene& s) { T(s.lone).ReleaseHierarchy(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene s;
        s.root = Make("root");
        s.child = Make("child", &T(s.root));
        s.lone = Make("lone");
        s.other = Make("other");
        T(s.root).SetLocalPositionRotationAndScale(Vector3f(1, 2, 3), Turn(1), Vector3f(1.5f, 1, 1));
        T(s.child).SetLocalPositionRotationAndScale(Vector3f(0.5f, 0, 0), Turn(-0.5f), Vector3f(1, 3, 1));
        T(s.lone).SetLocalPositionRotationAndScale(Vector3f(-2, 5, 1), Turn(-3), Vector3f(1, 1, 2));
        T(s.other).SetLocalPositionRotationAndScale(Vector3f(0, 0, -4), Turn(0.25f), Vector3f(2, 2, 2));
        for (GameObject* go : {s.root, s.child, s.lone, s.other})
            ASSERT_TRUE(ReadsAsWalked(T(go)));

        c.change(s);

        for (GameObject* go : {s.root, s.child, s.lone, s.other})
        {
            SCOPED_TRACE(go->GetName());
            EXPECT_TRUE(ReadsAsWalked(T(go)));
            // Written again after the change: the first write keeps both in step.
            T(go).SetLocalPosition(Vector3f(0.25f, 0.5f, 0.75f));
            EXPECT_TRUE(ReadsAsWalked(T(go)));
        }
        // The roots are gathered before the first is destroyed, because GetParent may not be asked
        // of a destroyed one. Which of the four are roots depends on the case, and a destroyed
        // root takes its children along.
        std::vector<GameObject*> tops;
        for (GameObject* go : {s.root, s.lone, s.other, s.child})
            if (T(go).GetParent() == nullptr)
                tops.push_back(go);
        for (GameObject* go : tops)
            DestroyHierarchy(*go);
    }
}

TEST_F(TransformSpatial, ASlotTakenByANewNodeAnswersTheNewNodesWorld)
{
    GameObject* root = Make("root");
    T(root).SetLocalPositionRotationAndScale(Vector3f(1, 2, 3), Turn(1), Vector3f(2, 2, 2));
    GameObject* a = Make("a", &T(root));
    T(a).SetLocalPosition(Vector3f(5, 0, 0));
    // Makes the slot remember a's world. If the record outlived the node, b would be answered with
    // it after taking the slot.
    ASSERT_TRUE(ReadsAsWalked(T(a)));
    const int32_t slot = T(a).GetHierarchyIndex();
    DestroyHierarchy(*a);
    GameObject* b = Make("b", &T(root));
    T(b).SetLocalPositionDeferred(Vector3f(0, -4, 1));  // deferred: no message of its own
    ASSERT_EQ(slot, T(b).GetHierarchyIndex()) << "the freed slot is taken again";
    EXPECT_TRUE(ReadsAsWalked(T(b)));
    DestroyHierarchy(*root);
}

TEST_F(TransformSpatial, RememberedValuesOfAnEarlierRoundOfGenerationsAreNotTakenForCurrent)
{
    GameObject* root = Make("root");
    T(root).SetLocalRotation(Turn(1));
    GameObject* child = Make("child", &T(root));
    T(child).SetLocalPosition(Vector3f(1, 0, 0));
    TransformHierarchy& hierarchy = *T(root).GetHierarchy();
    ASSERT_TRUE(ReadsAsWalked(T(child)));  // remembered in the current generation
    // The generation that the child's record carries. The test brings the counter round to this
    // very number with other values in the tree.
    const uint32_t remembered = hierarchy.worldGeneration;
    // Counting wraps after the limit: the next change starts again at 1.
    hierarchy.worldGeneration = kWorldGenerationLimit - 2;
    // The first change goes to the limit minus 1. The second would reach the limit and gives 1
    // instead, where the records of the round before must be dropped.
    T(root).SetLocalRotation(Turn(2));
    T(root).SetLocalRotation(Turn(3));  // two changes: now at generation 1 again
    // From 1 it takes remembered - 1 more changes to get back to remembered. Each writes another
    // x, since an equal value would not count as a change.
    for (uint32_t i = 1; i < remembered; ++i)
        T(root).SetLocalPosition(Vector3f((float)i, 0, 0));
    ASSERT_EQ(remembered, hierarchy.worldGeneration);
    // The numbers match again, but the record was made under the rotation Turn(1). Only dropping
    // the records at the wrap keeps it from being taken for current.
    EXPECT_TRUE(ReadsAsWalked(T(child)));
    DestroyHierarchy(*root);
}

TEST_F(TransformSpatial, APositionWriteThatWrapsTheGenerationResetsTheRecordsAndStillNotifies)
{
    GameObject* root = Make("root", nullptr, true);
    GameObject* child = Make("child", &T(root));
    T(child).SetLocalPosition(Vector3f(1, 0, 0));
    TransformHierarchy& hierarchy = *T(root).GetHierarchy();
    ASSERT_TRUE(ReadsAsWalked(T(child)));  // remembered in the current generation
    // One step before the wrap, so the single write below has to do three things at once: store,
    // start the count again and notify.
    hierarchy.worldGeneration = kWorldGenerationLimit - 1;
    journal.Clear();
    T(root).SetLocalPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(1u, hierarchy.worldGeneration) << "counting starts again";
    EXPECT_EQ(FlagList({{IDOf(root->QueryComponent<RecordingComponent>()), 0x01}}), Flags());
    EXPECT_EQ(Vector3f(4, 5, 6), T(root).GetLocalPosition());
    EXPECT_TRUE(ReadsAsWalked(T(child)));
    DestroyHierarchy(*root);
}

TEST_F(TransformSpatial, APositionWriteToATransformWithoutHierarchyBuildsOneAndStoresTheValue)
{
    // A transform made without an awake, as loaders make them, next to one awake.
    Transform* bare = static_cast<Transform*>(
        Object::CreateInstanceOfType(::TypeOf<Transform>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // Reset gives default values but builds no hierarchy; AwakeAfterLoad does, as the two checks
    // below confirm.
    bare->Reset();
    Transform* awake = static_cast<Transform*>(
        Object::CreateInstanceOfType(::TypeOf<Transform>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    awake->Reset();
    awake->AwakeAfterLoad(4);
    ASSERT_EQ(nullptr, bare->GetHierarchy());
    ASSERT_NE(nullptr, awake->GetHierarchy());
    // The first value builds the hierarchy, the second is an equal write and the third stores a
    // -0, whose sign the memcmp below checks.
    for (const Vector3f& p : {Vector3f(1, -2, 3), Vector3f(1, -2, 3), Vector3f(-0.0f, 0, 7)})
    {
        bare->SetLocalPosition(p);
        awake->SetLocalPosition(p);
        ASSERT_NE(nullptr, bare->GetHierarchy());
        EXPECT_EQ(0, bare->GetHierarchyIndex());
        const Vector3f local = bare->GetLocalPosition();
        const Vector3f expected = awake->GetLocalPosition();
        EXPECT_EQ(0, memcmp(&expected, &local, sizeof(local)));
        EXPECT_EQ(expected, bare->GetPosition());
    }
    // They belong to no GameObject that would destroy them, so the test deletes them itself.
    DeleteObjectInternal(bare);
    DeleteObjectInternal(awake);
}

TEST_F(TransformSpatial, AWorldReadOfATransformWithoutHierarchyBuildsOneAndAnswersAsAnAwakeOne)
{
    struct Case
    {
        const char* name;
        // Gets both as const: the read itself has to build the missing hierarchy, without a setter
        // having run before.
        bool (*sameRead)(const Transform& bare, const Transform& awake);
    };
    const Case cases[] = {
        {"position",
         [](const Transform& bare, const Transform& awake) {
             const Vector3f a = awake.GetPosition();
             const Vector3f b = bare.GetPosition();
             // The AssertionResult is cast so that the lambda returns exactly bool; only then does
             // it convert to the function pointer in Case.
             return (bool)SameBits(&a.x, &b.x, 3);
         }},
        {"matrix",
         [](const Transform& bare, const Transform& awake) {
             Matrix4x4f a, b;
             awake.GetLocalToWorldMatrix(a);
             bare.GetLocalToWorldMatrix(b);
             return (bool)SameBits(a.m_Data, b.m_Data, 16);
         }},
        {"matrix by value",
         [](const Transform& bare, const Transform& awake) {
             const Matrix4x4f a = awake.GetLocalToWorldMatrix();
             const Matrix4x4f b = bare.GetLocalToWorldMatrix();
             return (bool)SameBits(a.m_Data, b.m_Data, 16);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* bare = static_cast<Transform*>(
            Object::CreateInstanceOfType(::TypeOf<Transform>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        bare->Reset();
        Transform* awake = static_cast<Transform*>(
            Object::CreateInstanceOfType(::TypeOf<Transform>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        awake->Reset();
        awake->AwakeAfterLoad(4);
        // Guards the premise: if bare had a hierarchy already, the read would not take the path
        // that builds one.
        ASSERT_EQ(nullptr, bare->GetHierarchy());
        EXPECT_TRUE(c.sameRead(*bare, *awake));
        ASSERT_NE(nullptr, bare->GetHierarchy());
        EXPECT_EQ(0, bare->GetHierarchyIndex());
        EXPECT_TRUE(c.sameRead(*bare, *awake)) << "the second read, on the built hierarchy";
        DeleteObjectInternal(bare);
        DeleteObjectInternal(awake);
    }
}

TEST_F(TransformSpatial, ThreadsReadingOneHierarchyAtOnceGetTheWalksValues)
{
    // Every read of the first round races to remember the same values.
    GameObject* root = Make("root");
    std::vector<Transform*> nodes{&T(root)};
    std::mt19937 random(5);
    for (int i = 1; i < 200; ++i)
    {
        GameObject* go = Make("node", nodes[random() % nodes.size()]);
        T(go).SetLocalPositionRotationAndScale(Vector3f(0.1f * i, 1, -1), Turn(0.01f * i), Vector3f(1, 1 + 0.01f * (i % 5), 1));
        nodes.push_back(&T(go));
    }
    // Computed on this thread before the others start. The walk does not ask for world values, so
    // it leaves it to the threads to fill them in.
    std::vector<Walked> expected;
    for (Transform* t : nodes)
        expected.push_back(WalkUp(*t));
    // The threads only count; the one expectation is checked on the main thread after the join,
    // with no message per wrong read.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&, k] {
            for (int round = 0; round < 20; ++round)
                for (size_t j = 0; j < nodes.size(); ++j)
                {
                    // 7 and the 200 nodes have no common factor, so j * 7 visits each node once
                    // per round. Adding 31 per thread gives each another start: thread 0 reads
                    // nodes 0, 7, 14 and thread 1 nodes 31, 38, 45.
                    const size_t i = (j * 7 + (size_t)k * 31) % nodes.size();
                    Matrix4x4f m;
                    Transform::GetLocalToWorldMatrix(nodes[i]->GetHierarchyHandle(), m);
                    const Vector3f p = Transform::GetPosition(nodes[i]->GetHierarchyHandle());
                    if (memcmp(m.m_Data, expected[i].matrix.m_Data, sizeof(m.m_Data)) != 0 ||
                        memcmp(&p, &expected[i].position, sizeof(p)) != 0)
                        ++mismatches;
                }
        });
    // nodes, expected and mismatches are captured by reference, and the hierarchy is destroyed
    // below, so the threads must have ended first.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, mismatches.load());
    DestroyHierarchy(*root);
}

}  // namespace transform_spatial_tests
