#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Matrix4x4Ops.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Tests/MathTestUtilities.h"

namespace math_matrix_tests
{

namespace
{
constexpr float kGarbage = 7.25f;

Matrix4x4f Filled(float value)
{
    Matrix4x4f m;
    for (float& e : m.m_Data)
        e = value;
    return m;
}

Vector3f TransformPoint(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
}

// Clip-space z / w of a view-space point on the axis at depth -distance.
float ClipDepth(const Matrix4x4f& m, float distance)
{
    const float z = -distance;
    return (m.Get(2, 2) * z + m.Get(2, 3)) / (m.Get(3, 2) * z + m.Get(3, 3));
}

// Inverse through cofactors in double precision: an independent reference for the elimination.
bool ReferenceInverse(const Matrix4x4f& m, double out[4][4])
{
    double a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] = m.Get(r, c);
    auto minor3 = [&](int skipRow, int skipColumn) {
        double b[3][3];
        for (int r = 0, br = 0; r < 4; ++r)
        {
            if (r == skipRow)
                continue;
            for (int c = 0, bc = 0; c < 4; ++c)
                if (c != skipColumn)
                    b[br][bc++] = a[r][c];
            ++br;
        }
        return b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) - b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
               b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    };
    double determinant = 0.0;
    for (int c = 0; c < 4; ++c)
        determinant += ((c & 1) ? -1.0 : 1.0) * a[0][c] * minor3(0, c);
    if (determinant == 0.0)
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = (((r + c) & 1) ? -1.0 : 1.0) * minor3(c, r) / determinant;
    return true;
}

Matrix4x4f RandomDense(MathTestRandom& random)
{
    Matrix4x4f m;
    for (float& e : m.m_Data)
        e = random.Range(-10.0f, 10.0f);
    return m;
}

Matrix4x4f RandomTRS(MathTestRandom& random)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(random.Range(-50, 50), random.Range(-50, 50), random.Range(-50, 50)), random.UnitQuaternion(),
             Vector3f(random.Range(0.2f, 5.0f), random.Range(0.2f, 5.0f), random.Range(0.2f, 5.0f)));
    return m;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// General inverse

struct SingularCase
{
    const char* name;
    float rows[4][4];
};

class InvertFullSingularTest : public ::testing::TestWithParam<SingularCase> {};

TEST_P(InvertFullSingularTest, ReturnsFalseAndSixteenZeros)
{
    const Matrix4x4f source = MatrixFromRows(GetParam().rows);
    Matrix4x4f out = Filled(kGarbage);
    EXPECT_FALSE(Matrix4x4f::InvertFull(source, out));
    EXPECT_TRUE(BitEqual(out, Filled(0.0f)));
}

INSTANTIATE_TEST_SUITE_P(Math, InvertFullSingularTest,
    ::testing::Values(
        SingularCase{"Zero", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        SingularCase{"TwoEqualRows", {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 3, 4}, {2, -1, 0, 3}}},
        SingularCase{"EqualFirstAndLastRows", {{3, 1, 4, 1}, {5, 9, 2, 6}, {5, 3, 5, 8}, {3, 1, 4, 1}}},
        SingularCase{"ZeroFirstColumn", {{0, 2, 3, 4}, {0, 6, 7, 8}, {0, 1, 5, 4}, {0, -1, 0, 3}}},
        SingularCase{"ZeroLastPivot", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MathInvertFull, TinyFirstPivotStillInverts)
{
    const float rows[4][4] = {{1e-30f, 0, 0, 0}, {0, 2, 1, 0}, {0, 1, 3, 0}, {0, 0, 0, 1}};
    Matrix4x4f out;
    ASSERT_TRUE(Matrix4x4f::InvertFull(MatrixFromRows(rows), out));
    EXPECT_FLOAT_EQ(out.Get(0, 0), 1e30f);
    EXPECT_FLOAT_EQ(out.Get(1, 1), 0.6f);
    EXPECT_FLOAT_EQ(out.Get(1, 2), -0.2f);
    EXPECT_FLOAT_EQ(out.Get(2, 2), 0.4f);
    EXPECT_EQ(out.Get(3, 3), 1.0f);
}

TEST(MathInvertFull, PivotingHandlesZeroDiagonal)
{
    // A permutation: every diagonal element is 0, so nothing inverts without row swaps.
    const float rows[4][4] = {{0, 1, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    const Matrix4x4f p = MatrixFromRows(rows);
    Matrix4x4f out;
    ASSERT_TRUE(Matrix4x4f::InvertFull(p, out));
    Matrix4x4f transposed = p;
    transposed.Transpose();
    EXPECT_TRUE(MatrixNear(out, transposed, 0.0f));
}

TEST(MathInvertFull, SourceMayBeOutput)
{
    MathTestRandom random(11);
    const Matrix4x4f source = RandomTRS(random);
    Matrix4x4f separate;
    ASSERT_TRUE(Matrix4x4f::InvertFull(source, separate));
    Matrix4x4f inPlace = source;
    ASSERT_TRUE(Matrix4x4f::InvertFull(inPlace, inPlace));
    EXPECT_TRUE(BitEqual(inPlace, separate));
}

TEST(MathInvertFull, MatchesDoublePrecisionReference)
{
    MathTestRandom random(1234);
    Matrix4x4f perspective;
    perspective.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    std::vector<Matrix4x4f> cases = {perspective};
    for (int i = 0; i < 200; ++i)
        cases.push_back(i % 2 ? RandomDense(random) : RandomTRS(random));

    size_t compared = 0;
    for (const Matrix4x4f& m : cases)
    {
        double reference[4][4];
        ASSERT_TRUE(ReferenceInverse(m, reference));
        double largest = 0.0;
        for (auto& row : reference)
            for (double e : row)
                largest = std::fmax(largest, std::fabs(e));
        // Float elimination loses about the condition number times the float epsilon.
        double largestSource = 0.0;
        for (float e : m.m_Data)
            largestSource = std::fmax(largestSource, std::fabs(e));
        const double condition = 4.0 * largestSource * largest;
        if (condition > 1e6)
            continue;  // the rare badly conditioned random matrix

        Matrix4x4f out;
        ASSERT_TRUE(Matrix4x4f::InvertFull(m, out));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(out.Get(r, c), reference[r][c], 1e-6 * condition * largest) << "element (" << r << ", " << c << ")";
        ++compared;
    }
    EXPECT_GT(compared, cases.size() * 9 / 10);
}

// ---------------------------------------------------------------------------------------
// Affine inverse

TEST(MathInvertGeneral3D, SingularBelowSquaredDeterminantLimit)
{
    struct Case
    {
        float scale;
        bool inverts;
    };
    for (const Case& c : {Case{1e-5f, false}, Case{1e-4f, true}, Case{0.0f, false}})
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(c.scale, c.scale, c.scale));
        Matrix4x4f out = Filled(kGarbage);
        EXPECT_EQ(Matrix4x4f::InvertGeneral3D(m, out), c.inverts) << "scale " << c.scale;
        if (c.inverts)
        {
            EXPECT_FLOAT_EQ(out.Get(0, 0), 1.0f / c.scale);
        }
        else
        {
            EXPECT_TRUE(BitEqual(out, Filled(0.0f))) << "scale " << c.scale;
        }
    }
}

TEST(MathInvertGeneral3D, InvertsAffineMatricesIgnoringBottomRow)
{
    MathTestRandom random(77);
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f m = RandomTRS(random);
        Matrix4x4f withBottomRow = m;
        withBottomRow.Get(3, 0) = 3.0f;
        withBottomRow.Get(3, 1) = -2.0f;
        withBottomRow.Get(3, 3) = 9.0f;

        Matrix4x4f affine, full;
        ASSERT_TRUE(Matrix4x4f::InvertGeneral3D(withBottomRow, affine));
        ASSERT_TRUE(Matrix4x4f::InvertFull(m, full));
        EXPECT_TRUE(MatrixNear(affine, full, 2e-4f));
        EXPECT_EQ(affine.Get(3, 0), 0.0f);
        EXPECT_EQ(affine.Get(3, 1), 0.0f);
        EXPECT_EQ(affine.Get(3, 2), 0.0f);
        EXPECT_EQ(affine.Get(3, 3), 1.0f);

        Matrix4x4f inPlace = withBottomRow;
        ASSERT_TRUE(Matrix4x4f::InvertGeneral3D(inPlace, inPlace));
        EXPECT_TRUE(BitEqual(inPlace, affine));
    }
}

TEST(MathMatrix3x3, InvertSingularGivesNineZeros)
{
    Matrix3x3f m(1, 2, 3, 2, 4, 6, 0, 1, 5);  // column 1 = 2 * column 0
    EXPECT_FALSE(m.Invert());
    EXPECT_EQ(std::memcmp(m.m_Data, Matrix3x3f::zero.m_Data, sizeof(m.m_Data)), 0);

    Matrix3x3f n(1, 2, 3, 2, 4, 6, 0, 1, 5);
    EXPECT_FALSE(n.InvertTranspose());
    EXPECT_EQ(std::memcmp(n.m_Data, Matrix3x3f::zero.m_Data, sizeof(n.m_Data)), 0);
}

TEST(MathMatrix3x3, InvertAndInvertTranspose)
{
    const Matrix3x3f m(2, 0, 1, 1, 3, 0, 0, 1, 4);
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product[i], Matrix3x3f::identity[i], 1e-6f) << i;

    Matrix3x3f inverseTranspose = m;
    ASSERT_TRUE(inverseTranspose.InvertTranspose());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(inverseTranspose.Get(r, c), inverse.Get(c, r));
}

TEST(MathMatrix3x3, ProductScaleAndConversions)
{
    const Matrix3x3f a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    // a * a by hand, element (0, 0) = 1*1 + 4*2 + 7*3, (2, 1) = 3*4 + 6*5 + 10*6.
    Matrix3x3f square = a;
    square *= square;
    EXPECT_EQ(square.Get(0, 0), 30.0f);
    EXPECT_EQ(square.Get(2, 1), 102.0f);

    Matrix3x3f scaled = a;
    scaled.Scale(Vector3f(2, 3, 4));
    EXPECT_EQ(scaled.Get(1, 0), 4.0f);
    EXPECT_EQ(scaled.Get(1, 1), 15.0f);
    EXPECT_EQ(scaled.Get(1, 2), 32.0f);

    const Matrix4x4f wide(a);
    EXPECT_EQ(wide.Get(2, 2), 10.0f);
    EXPECT_EQ(wide.Get(0, 1), 4.0f);
    EXPECT_EQ(wide.Get(3, 3), 1.0f);
    EXPECT_EQ(wide.Get(0, 3), 0.0f);
    EXPECT_EQ(wide.Get(3, 0), 0.0f);
    const Matrix3x3f back(wide);
    EXPECT_EQ(std::memcmp(back.m_Data, a.m_Data, sizeof(a.m_Data)), 0);
}

// ---------------------------------------------------------------------------------------
// Determinant, comparison, scale classification

TEST(MathMatrix4x4, DeterminantInDoublePrecision)
{
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 3, 4));
    EXPECT_EQ(scale.GetDeterminant(), 24.0f);

    // Swapping two rows of the identity flips the sign.
    const float swapped[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(MatrixFromRows(swapped).GetDeterminant(), -1.0f);

    // Products that cancel: 4097 * 4097 - 4096 * 4098 = 1 is exact in double, 0 in float.
    const float cancelling[4][4] = {{4097, 4096, 0, 0}, {4098, 4097, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(MatrixFromRows(cancelling).GetDeterminant(), 1.0f);
}

TEST(MathMatrix4x4, MatricesApproximatelyEqual)
{
    const Matrix4x4f a = Matrix4x4f::identity;
    Matrix4x4f b = a;
    b.Get(2, 3) = 0.5f;
    EXPECT_TRUE(MatricesApproximatelyEqual(a, b, 0.5f));  // the bound is inclusive
    EXPECT_FALSE(MatricesApproximatelyEqual(a, b, 0.49f));
    b.Get(2, 3) = std::nanf("");
    EXPECT_FALSE(MatricesApproximatelyEqual(a, b, 1e30f));
}

TEST(MathMatrix4x4, ClassifyMatrixScale)
{
    struct Case
    {
        Vector3f scale;
        int expected;
    };
    const Quaternionf rotation = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f));
    for (const Case& c : {Case{{1, 1, 1}, 0}, Case{{2, 2, 2}, 1}, Case{{1, 1, 2}, 2}, Case{{0, 1, 1}, 2},
                          Case{{0.5f, 0.5f, 0.5f}, 1}, Case{{-1, 1, 1}, 0}, Case{{1, 1, 1.000001f}, 0}})
    {
        Matrix4x4f m;
        m.SetScale(c.scale);
        EXPECT_EQ(ClassifyMatrixScale(m, 1e-5f), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        // Rotation and translation do not change the class.
        m.SetTRS(Vector3f(5, -3, 2), rotation, c.scale);
        EXPECT_EQ(ClassifyMatrixScale(m, 1e-4f), c.expected) << "rotated " << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST(MathMatrix4x4, XAxisLength)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.5f)), Vector3f(3, 1, 1));
    EXPECT_NEAR(m.GetXAxisLength(), 3.0f, 1e-5f);
}

// ---------------------------------------------------------------------------------------
// Construction and in-place modification

TEST(MathMatrix4x4, ConstructionAgreesWithProducts)
{
    MathTestRandom random(5);
    for (int i = 0; i < 20; ++i)
    {
        const Vector3f t(random.Range(-9, 9), random.Range(-9, 9), random.Range(-9, 9));
        const Vector3f s(random.Range(0.5f, 3), random.Range(0.5f, 3), random.Range(0.5f, 3));
        const Quaternionf q = random.UnitQuaternion();

        Matrix4x4f rotation;
        QuaternionToMatrix(q, rotation);
        Matrix4x4f translation, scale;
        translation.SetTranslate(t);
        scale.SetScale(s);

        Matrix4x4f expected = translation;
        expected *= rotation;
        expected *= scale;
        Matrix4x4f trs;
        trs.SetTRS(t, q, s);
        EXPECT_TRUE(MatrixNear(trs, expected, 1e-5f));

        Matrix4x4f tr, trInverse;
        tr.SetTR(t, q);
        trInverse.SetTRInverse(t, q);
        Matrix4x4f product = tr;
        product *= trInverse;
        EXPECT_TRUE(MatrixNear(product, Matrix4x4f::identity, 2e-5f));

        // Scale and Translate post-multiply.
        Matrix4x4f scaled = tr;
        scaled.Scale(s);
        Matrix4x4f scaledExpected = tr;
        scaledExpected *= scale;
        EXPECT_TRUE(MatrixNear(scaled, scaledExpected, 1e-5f));

        Matrix4x4f translated = trs;
        translated.Translate(t);
        Matrix4x4f translatedExpected = trs;
        translatedExpected *= translation;
        EXPECT_TRUE(MatrixNear(translated, translatedExpected, 1e-4f));
    }
}

TEST(MathMatrix4x4, AxesRowsAndTranspose)
{
    const Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9), p(-1, -2, -3);
    Matrix4x4f axes, rows, positioned;
    axes.SetFromAxes(x, y, z);
    rows.SetFromRows(x, y, z);
    positioned.SetFromAxesAndPosition(p, x, y, z);

    EXPECT_EQ(axes.Get(1, 0), 2.0f);  // column 0 is x
    EXPECT_EQ(axes.Get(0, 2), 7.0f);
    EXPECT_EQ(axes.Get(3, 3), 1.0f);
    EXPECT_EQ(axes.Get(0, 3), 0.0f);
    Matrix4x4f transposed = axes;
    transposed.Transpose();
    EXPECT_TRUE(BitEqual(transposed, rows));
    EXPECT_EQ(positioned.Get(0, 3), -1.0f);
    EXPECT_EQ(positioned.Get(2, 3), -3.0f);
    EXPECT_EQ(positioned.Get(3, 3), 1.0f);
    EXPECT_EQ(positioned.Get(2, 1), 6.0f);

    Matrix4x4f copy = Filled(kGarbage);
    CopyMatrix4x4(positioned, copy);
    EXPECT_TRUE(BitEqual(copy, positioned));
}

TEST(MathMatrix4x4, SelfMultiplicationSquares)
{
    MathTestRandom random(99);
    const Matrix4x4f m = RandomDense(random);
    // The product accumulates ((a0*b0 + a1*b1) + a2*b2) + a3*b3 with fused steps.
    Matrix4x4f expected;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float acc = m.Get(r, 0) * m.Get(0, c);
            acc = std::fma(m.Get(r, 1), m.Get(1, c), acc);
            acc = std::fma(m.Get(r, 2), m.Get(2, c), acc);
            acc = std::fma(m.Get(r, 3), m.Get(3, c), acc);
            expected.Get(r, c) = acc;
        }
    Matrix4x4f square = m;
    square *= square;
    EXPECT_TRUE(BitEqual(square, expected));
}

TEST(MathMatrix4x4, AffineProduct3x4)
{
    MathTestRandom random(3);
    const Matrix4x4f a = RandomTRS(random);
    const Matrix4x4f b = RandomTRS(random);
    Matrix4x4f full = a;
    full *= b;

    Matrix4x4f aGarbage = a, bGarbage = b;
    aGarbage.Get(3, 0) = bGarbage.Get(3, 2) = 5.0f;
    aGarbage.Get(3, 3) = bGarbage.Get(3, 3) = -2.0f;
    Matrix4x4f affine = Filled(kGarbage);
    AffineProduct3x4(aGarbage, bGarbage, affine);
    EXPECT_TRUE(MatrixNear(affine, full, 1e-3f));
    EXPECT_EQ(affine.Get(3, 0), 0.0f);
    EXPECT_EQ(affine.Get(3, 2), 0.0f);
    EXPECT_EQ(affine.Get(3, 3), 1.0f);

    AffineProduct3x4(aGarbage, bGarbage, aGarbage);  // out may alias an input
    EXPECT_TRUE(BitEqual(aGarbage, affine));
}

// ---------------------------------------------------------------------------------------
// Projections

TEST(MathProjection, FrustumEdgesInTheOtherOrder)
{
    struct Case
    {
        float l, r, b, t, n, f;
    };
    for (const Case& c : {Case{-1, 1, -0.75f, 0.75f, 0.3f, 1000}, Case{-0.2f, 0.5f, 0.1f, 0.4f, 1, 50},
                          Case{2, 3, -4, -1, 0.01f, 0.02f}})
    {
        Matrix4x4f frustum, edges;
        frustum.SetFrustum(c.l, c.r, c.b, c.t, c.n, c.f);
        edges.SetFrustumFromEdges(c.l, c.r, c.t, c.b, c.n, c.f);
        EXPECT_TRUE(BitEqual(frustum, edges));

        // The near rectangle's corners land on the clip-space corners, near on -1, far on +1.
        EXPECT_NEAR(ClipDepth(frustum, c.n), -1.0f, 1e-5f);
        EXPECT_NEAR(ClipDepth(frustum, c.f), 1.0f, 1e-5f);
        const float w = c.n;  // clip w of a point on the near plane
        EXPECT_NEAR((frustum.Get(0, 0) * c.l + frustum.Get(0, 2) * -c.n) / w, -1.0f, 1e-5f);
        EXPECT_NEAR((frustum.Get(1, 1) * c.t + frustum.Get(1, 2) * -c.n) / w, 1.0f, 1e-5f);
        EXPECT_EQ(frustum.Get(3, 2), -1.0f);
        EXPECT_EQ(frustum.Get(3, 3), 0.0f);
    }
}

TEST(MathProjection, PerspectiveIsASymmetricFrustum)
{
    const float fov = 60.0f, aspect = 1.5f, n = 0.3f, f = 1000.0f;
    Matrix4x4f perspective, frustum, fromCotangent;
    perspective.SetPerspective(fov, aspect, n, f);
    const float top = n * std::tan(fov * 0.5f * 3.14159265f / 180.0f);
    frustum.SetFrustum(-top * aspect, top * aspect, -top, top, n, f);
    EXPECT_TRUE(MatrixNear(perspective, frustum, 1e-5f));

    fromCotangent.SetPerspectiveFromCotangent(perspective.Get(1, 1), n, f);
    EXPECT_EQ(fromCotangent.Get(0, 0), perspective.Get(1, 1));
    EXPECT_EQ(fromCotangent.Get(2, 2), perspective.Get(2, 2));
    EXPECT_EQ(fromCotangent.Get(2, 3), perspective.Get(2, 3));
    EXPECT_EQ(fromCotangent.Get(3, 2), -1.0f);
}

TEST(MathProjection, OrthoMapsTheBoxToClipSpace)
{
    Matrix4x4f m;
    m.SetOrtho(-4, 2, -1, 3, 0.5f, 20);
    EXPECT_FLOAT_EQ(ClipDepth(m, 0.5f), -1.0f);
    EXPECT_FLOAT_EQ(ClipDepth(m, 20.0f), 1.0f);
    const Vector3f corner = TransformPoint(m, Vector3f(-4, 3, -0.5f));
    EXPECT_FLOAT_EQ(corner.x, -1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);
    EXPECT_EQ(m.Get(3, 2), 0.0f);
    EXPECT_EQ(m.Get(0, 1), 0.0f);
}

TEST(MathProjection, ChangeDepthRangeOrthographic)
{
    Matrix4x4f m;
    m.SetOrtho(-4, 2, -1, 3, 0.5f, 20);
    const Matrix4x4f before = m;
    m.ChangeDepthRange(0.5f, 2.0f, 100.0f);
    for (int i = 0; i < 16; ++i)
    {
        if (i != 10 && i != 14)  // (2, 2) and (2, 3)
        {
            EXPECT_EQ(m[i], before[i]) << i;
        }
    }
    EXPECT_FLOAT_EQ(ClipDepth(m, 2.0f), -1.0f);
    EXPECT_FLOAT_EQ(ClipDepth(m, 100.0f), 1.0f);
}

TEST(MathProjection, ChangeDepthRangePerspectiveKeepsTheRatios)
{
    struct Case
    {
        float l, r, b, t, n, f, newNear, newFar;
    };
    for (const Case& c : {Case{-0.2f, 0.5f, -0.1f, 0.4f, 1, 50, 0.1f, 500}, Case{-1, 1, -1, 1, 0.3f, 1000, 3, 30}})
    {
        Matrix4x4f m;
        m.SetFrustum(c.l, c.r, c.b, c.t, c.n, c.f);
        m.ChangeDepthRange(c.n, c.newNear, c.newFar);
        const float k = c.newNear / c.n;
        Matrix4x4f expected;
        expected.SetFrustum(c.l * k, c.r * k, c.b * k, c.t * k, c.newNear, c.newFar);
        EXPECT_TRUE(MatrixNear(m, expected, 1e-5f));
        EXPECT_NEAR(ClipDepth(m, c.newNear), -1.0f, 1e-5f);
        EXPECT_NEAR(ClipDepth(m, c.newFar), 1.0f, 1e-4f);
    }
}

// ---------------------------------------------------------------------------------------
// Rotation matrices

TEST(MathRotationMatrix, QuaternionToMatrixConventions)
{
    // 90 degrees about z takes x to y (right-handed, column vectors).
    const float h = std::sqrt(0.5f);
    Matrix4x4f m = Filled(kGarbage);
    QuaternionToMatrix(Quaternionf(0, 0, h, h), m);
    const Vector3f v = TransformPoint(m, Vector3f(1, 0, 0));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
    for (int i : {3, 7, 11, 12, 13, 14})
        EXPECT_EQ(m[i], 0.0f) << i;
    EXPECT_EQ(m[15], 1.0f);

    // Not normalised first: a scaled quaternion gives a different (non-rotation) matrix.
    Matrix3x3f scaled;
    QuaternionToMatrix(Quaternionf(0, 0, 2 * h, 2 * h), scaled);
    EXPECT_NEAR(scaled.Get(0, 0), -3.0f, 1e-5f);  // 1 - (zZ) = 1 - 2*2*0.5*2
}

class MatrixQuaternionRoundTrip : public ::testing::TestWithParam<Quaternionf> {};

TEST_P(MatrixQuaternionRoundTrip, GivesBackTheRotation)
{
    const Quaternionf q = Normalize(GetParam());
    Matrix3x3f m3;
    Matrix4x4f m4;
    QuaternionToMatrix(q, m3);
    QuaternionToMatrix(q, m4);
    Quaternionf from3, from4;
    MatrixToQuaternion(m3, from3);
    MatrixToQuaternion(m4, from4);
    EXPECT_TRUE(SameRotation(from3, q, 1e-6f));
    EXPECT_EQ(std::memcmp(&from3, &from4, sizeof(Quaternionf)), 0);
    EXPECT_NEAR(Magnitude(from3), 1.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Math, MatrixQuaternionRoundTrip,
    ::testing::Values(Quaternionf(0, 0, 0, 1), Quaternionf(1, 0, 0, 0), Quaternionf(0, 1, 0, 0), Quaternionf(0, 0, 1, 0),
                      Quaternionf(0, 0, 0, -1), Quaternionf(1, 1, 0, 0), Quaternionf(0, 1, 1, 0), Quaternionf(1, 1, 1, 0.01f),
                      Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Quaternionf(0.1f, -0.7f, 0.2f, 0.1f),
                      Quaternionf(-0.3f, 0.2f, 0.9f, -0.2f), Quaternionf(0.001f, 0.0f, 0.0f, 1.0f)));

TEST(MathRotationMatrix, RandomRoundTrips)
{
    MathTestRandom random(2024);
    for (int i = 0; i < 1000; ++i)
    {
        const Quaternionf q = random.UnitQuaternion();
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        ASSERT_TRUE(SameRotation(back, q, 2e-6f)) << i;
    }
}

// ---------------------------------------------------------------------------------------
// Point arrays

TEST(MathPointArrays, TransformStridedPoints)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(10, -20, 30), Normalize(Quaternionf(0.2f, 0.4f, -0.1f, 0.9f)), Vector3f(2, 3, 0.5f));

    // Interleaved position + uv (20 bytes); the output keeps its own 16-byte stride.
    struct In { Vector3f p; float uv[2]; };
    struct Out { Vector3f p; float guard; };
    const In in[3] = {{{1, 2, 3}, {0.5f, 0.25f}}, {{-4, 0, 8}, {1, 1}}, {{0, 0, 0}, {2, 2}}};
    Out out3x4[4], out3x3[4];
    for (Out* o : {out3x4, out3x3})
        for (int i = 0; i < 4; ++i)
            o[i] = {{kGarbage, kGarbage, kGarbage}, kGarbage};

    TransformStridedPoints3x4(m, in, sizeof(In), out3x4, sizeof(Out), 3);
    TransformStridedPoints3x3(m, in, sizeof(In), out3x3, sizeof(Out), 3);
    for (int i = 0; i < 3; ++i)
    {
        const Vector3f expected = TransformPoint(m, in[i].p);
        const Vector3f translation(m[12], m[13], m[14]);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(out3x4[i].p[k], expected[k], 1e-4f);
            EXPECT_NEAR(out3x3[i].p[k], expected[k] - translation[k], 1e-4f);
        }
        EXPECT_EQ(out3x4[i].guard, kGarbage);
        EXPECT_EQ(out3x3[i].guard, kGarbage);
    }
    EXPECT_EQ(out3x4[3].p.x, kGarbage);

    // Packed arrays, in place.
    Vector3f points[3] = {in[0].p, in[1].p, in[2].p};
    TransformPointArray3x3(m, points, points, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(points[i], out3x3[i].p);
}

TEST(MathPointArrays, NonPositiveCountDoesNothing)
{
    const Vector3f in(1, 2, 3);
    Vector3f out(kGarbage, kGarbage, kGarbage);
    for (int count : {0, -1})
    {
        TransformPointArray3x3(Matrix4x4f::identity, &in, &out, count);
        TransformStridedPoints3x3(Matrix4x4f::identity, &in, 12, &out, 12, count);
        TransformStridedPoints3x4(Matrix4x4f::identity, &in, 12, &out, 12, count);
    }
    EXPECT_EQ(out, Vector3f(kGarbage, kGarbage, kGarbage));
}

}  // namespace math_matrix_tests
