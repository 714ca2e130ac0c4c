// Line settings and ribbon geometry: vertex counts against what the builder writes, the
// shape of joins, caps and repeated points, texture modes, the settings' consistency rules,
// copy-on-write sharing and the serialized forms.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <limits>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Renderers/Lines/LineGeometry.h"
#include "Runtime/Renderers/Lines/LineParameters.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace line_geometry_tests
{

namespace
{
    // Settings made and released by the test, reset to their defaults.
    struct ScopedParameters
    {
        // Holds one reference for the scope. LineParameters::MakeUnique can put another object
        // into p, so the destructor releases whatever p points to by then, not necessarily the
        // object made here.
        LineParameters* p = MORVA_NEW(LineParameters, kMemDefault)(kMemDefault);
        ~ScopedParameters() { p->Release(); }
        LineParameters* operator->() { return p; }
        LineParameters& operator*() { return *p; }
    };

    // Builds into a buffer with room to spare; the spare tail keeps its marker bytes, so a
    // count that disagrees with what is written shows.
    std::vector<LineVertex> Build(const LineParameters& parameters, const std::vector<Vector3f>& points, bool loop,
                                  const Matrix4x4f& to = Matrix4x4f::identity,
                                  const Matrix4x4f& from = Matrix4x4f::identity)
    {
        // The count takes the points without the closing one, even for a loop; the loop flag makes
        // the formula add it. The builder below is told the number with it.
        const int64_t count = GetLineVertexCount((int64_t)points.size(), loop, parameters.numCornerVertices,
                                                 parameters.numCapVertices);
        // Eight vertices more than counted, so a builder that writes a few too many lands in
        // memory the test owns and can inspect.
        std::vector<LineVertex> out((size_t)count + 8);
        memset(out.data(), 0xCD, out.size() * sizeof(LineVertex));
        // For a loop the point count is one more than the array holds. Three points give 4 here,
        // and the fourth has to come from the start of the array, since points[3] does not exist.
        BuildLineGeometry(out.data(), parameters, to, from, points.data(), (int)points.size() + (loop ? 1 : 0), loop);
        for (size_t i = (size_t)count; i < out.size(); ++i)
        {
            // Compared as raw bytes, so a stray write to any field of the vertex shows, whatever
            // its type.
            uint8_t bytes[sizeof(LineVertex)];
            memcpy(bytes, &out[i], sizeof(bytes));
            for (uint8_t b : bytes)
                EXPECT_EQ(b, 0xCD) << "written past the counted vertices at " << i;
        }
        // Drops the spare tail, so the size callers check is the counted number.
        out.resize((size_t)count);
        for (size_t i = 0; i < out.size(); ++i)
        {
            // The opposite mistake, a count larger than what is written, leaves marker bytes in
            // place. As a float the marker is about -4.3e8, far from the positions these tests
            // use, so comparing the bits of x is enough.
            uint32_t word;
            memcpy(&word, &out[i].position.x, 4);
            EXPECT_NE(word, 0xCDCDCDCDu) << "vertex " << i << " never written";
        }
        return out;
    }

    // Ignores z, so it only measures widths and radii for lines that lie and widen in a plane of
    // constant z.
    float Distance2D(const Vector3f& a, const Vector3f& b) { return hypotf(a.x - b.x, a.y - b.y); }

    // Uses EXPECT, so one run lists each vertex with a NaN or infinite position rather than
    // stopping at the first.
    void ExpectFinite(const std::vector<LineVertex>& vertices)
    {
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            EXPECT_TRUE(std::isfinite(vertices[i].position.x) && std::isfinite(vertices[i].position.y) &&
                        std::isfinite(vertices[i].position.z))
                << "vertex " << i;
        }
    }

    const float kTolerance = 1e-4f;  // of a one-unit width
}

// [SECTION] Vertex counts
struct CountCase
{
    // Becomes the last part of the test's name through the generator below, so it must be unique
    // in the list and hold only letters, digits and underscores.
    const char* name;
    // Without the closing point of a loop.
    int points;
    bool loop;
    int corners;
    int caps;
    int64_t expected;
};

class LineVertexCount : public ::testing::TestWithParam<CountCase> {};

// The expected numbers follow one rule: 2 vertices a point, with the first point counted again
// when closed; 2 more per corner vertex at each bend, which is n - 2 inner points when open and n
// when closed; and for an open line with c > 0 cap vertices, 2 * (c + 2) at each end.
TEST_P(LineVertexCount, FormulaMatchesWhatTheBuilderWrites)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(GetLineVertexCount(c.points, c.loop, c.corners, c.caps), c.expected);

    ScopedParameters parameters;
    parameters->numCornerVertices = c.corners;
    parameters->numCapVertices = c.caps;
    // Points 2 radians apart on a unit circle: no two of the at most five coincide and no three
    // are in line, so each inner point is a real bend. They lie at z = -5 because the default
    // alignment is relative to a viewer at the origin.
    std::vector<Vector3f> points;
    for (int i = 0; i < c.points; ++i)
        points.push_back(Vector3f(cosf(i * 2.0f), sinf(i * 2.0f), -5.0f));
    const std::vector<LineVertex> vertices = Build(*parameters, points, c.loop);
    // Build sizes its result with the same formula, so the link to what is really written comes
    // from its marker checks, not from this comparison.
    EXPECT_EQ((int64_t)vertices.size(), c.expected);
    ExpectFinite(vertices);
}

// Two traces of the rule: the closed triangle has 2 * (3 + 1) + 2 * 2 * 3 = 20 with its caps
// ignored, and the last case has 2 * 4 for the points, 2 * 1 * 2 for two inner corners and 2 * 6
// for the caps, 24 in all.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineVertexCount,
    ::testing::Values(CountCase{"TwoOpenPoints", 2, false, 0, 0, 4},
                      CountCase{"ClosedTriangleIgnoresCaps", 3, true, 2, 2, 20},
                      CountCase{"TwoCapVertices", 2, false, 0, 2, 20},
                      CountCase{"OpenCornersOnInnerPointsOnly", 5, false, 3, 0, 10 + 2 * 3 * 3},
                      CountCase{"ClosedFivePoints", 5, true, 3, 0, 2 * 6 + 2 * 3 * 5},
                      CountCase{"ClosedWithoutCorners", 4, true, 0, 0, 10},
                      CountCase{"CornersAndCaps", 4, false, 1, 1, 8 + 2 * 1 * 2 + 12}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

TEST(LineVertexCountRange, LargePointCountsDoNotOverflow)
{
    // One more than a 32-bit signed integer can hold, so the point count has to be 64 bits wide on
    // the way in as well as in the result.
    const int64_t points = int64_t(1) << 31;
    // 2 * 2^31 is 2^32, which would wrap to 0 in 32 bits.
    EXPECT_EQ(GetLineVertexCount(points, false, 0, 0), int64_t(1) << 32);
    // The largest corner setting on a closed line: 182 * 2^31 + 2, so each product must be formed
    // in 64 bits before it is added.
    EXPECT_EQ(GetLineVertexCount(points, true, 90, 0), 2 * (points + 1) + 2 * 90 * points);
    EXPECT_GT(GetLineVertexCount(points, false, 90, 90), int64_t(std::numeric_limits<int32_t>::max()));
}

// [SECTION] Shape
TEST(LineGeometry, TwoPointsFollowTheSegmentNormal)
{
    ScopedParameters parameters;
    parameters->alignment = LineParameters::kAlignTransformZ;
    const std::vector<LineVertex> v = Build(*parameters, {Vector3f(0, 0, 0), Vector3f(2, 0, 0)}, false);
    ASSERT_EQ(v.size(), 4u);
    // The segment runs along +x, so its left-hand normal is (0, 1). Each pair has the vertex on
    // the minus side first and the plus side second, half of the default width of 1 away from the
    // point.
    const float expected[4][3] = {{0, -0.5f, 0}, {0, 0.5f, 0}, {2, -0.5f, 0}, {2, 0.5f, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(v[i].position.x, expected[i][0], kTolerance) << i;
        EXPECT_NEAR(v[i].position.y, expected[i][1], kTolerance) << i;
        EXPECT_NEAR(v[i].position.z, expected[i][2], kTolerance) << i;
        // The minus side, first in the pair, has v = 1 and the plus side v = 0. Both are plain
        // constants, so they are compared exactly.
        EXPECT_EQ(v[i].v, i % 2 == 0 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(v[i].color, ColorRGBA32(255, 255, 255, 255));
    }
}

TEST(LineGeometry, CameraFacingRibbonIsWidenedAcrossTheView)
{
    // Camera space looks down -z: a segment along x at depth 5 widens along y.
    ScopedParameters parameters;
    const std::vector<LineVertex> v = Build(*parameters, {Vector3f(-1, 0, -5), Vector3f(1, 0, -5)}, false);
    ASSERT_EQ(v.size(), 4u);
    for (const LineVertex& vertex : v)
    {
        // Across the view means at right angles to both the segment and the ray from the eye. For
        // a segment along x seen down -z that is the y axis, and the depth must not change.
        EXPECT_NEAR(fabsf(vertex.position.y), 0.5f, kTolerance);
        EXPECT_NEAR(vertex.position.z, -5.0f, kTolerance);
    }
    // The loop above accepts either sign; this makes sure the two vertices of a pair lie on
    // opposite sides of the line.
    EXPECT_NEAR(v[0].position.y, -v[1].position.y, kTolerance);
}

TEST(LineGeometry, CapsAreHalfCirclesWithRimAndCentreCoordinates)
{
    ScopedParameters parameters;
    parameters->alignment = LineParameters::kAlignTransformZ;
    // Two cap vertices split the half circle into three steps, so a cap has 4 pairs. With 8
    // vertices a cap and 4 for the two points the line has 8 + 4 + 8 = 20.
    parameters->numCapVertices = 2;
    const std::vector<LineVertex> v = Build(*parameters, {Vector3f(0, 0, 0), Vector3f(2, 0, 0)}, false);
    ASSERT_EQ(v.size(), 20u);
    // v runs evenly along the rim: pair k has k / (numCapVertices + 1), here k / 3.
    const float rimV[4] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    const Vector3f ends[2] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0)};
    for (int cap = 0; cap < 2; ++cap)
    {
        // The start cap comes before the first pair, the end cap after the last.
        const int base = cap == 0 ? 0 : 12;
        // Each pair joins a rim vertex to one at the end point itself, whose v is 0.5, the middle
        // of the ribbon's width.
        for (int k = 0; k < 4; ++k)
        {
            // Without flip the rim comes first; the end cap is flipped.
            const LineVertex& rim = v[base + 2 * k + (cap == 0 ? 0 : 1)];
            const LineVertex& centre = v[base + 2 * k + (cap == 0 ? 1 : 0)];
            EXPECT_NEAR(rim.v, rimV[k], 1e-6f) << cap << " " << k;
            EXPECT_EQ(centre.v, 0.5f);
            EXPECT_NEAR(Distance2D(rim.position, ends[cap]), 0.5f, kTolerance);
            EXPECT_NEAR(Distance2D(centre.position, ends[cap]), 0.0f, kTolerance);
        }
        // The half circle bulges outward, away from the other end.
        const LineVertex& middleRim = v[base + 2 + (cap == 0 ? 0 : 1)];
        if (cap == 0)
            EXPECT_LT(middleRim.position.x, 0.0f);
        else
            EXPECT_GT(middleRim.position.x, 2.0f);
    }
}

// A segment of zero length has no direction, and normalizing it would give NaN. Each case forces a
// different substitute direction, and the offset is at right angles to it: a line along y is
// widened along x, and one along x is widened along y.
TEST(LineGeometry, RepeatedPointsGiveFiniteOffsets)
{
    ScopedParameters parameters;
    parameters->alignment = LineParameters::kAlignTransformZ;
    struct Case
    {
        std::vector<Vector3f> points;
        float offsetX, offsetY;  // the expected direction of the first pair's offset
    } cases[] = {
        // The next segment's direction.
        {{Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 3, 0)}, 1, 0},
        // The last usable direction.
        {{Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 0, 0)}, 0, 1},
        // One point repeated: (1, 0, 0).
        {{Vector3f(1, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 1, 0)}, 0, 1},
    };
    for (const Case& c : cases)
    {
        const std::vector<LineVertex> v = Build(*parameters, c.points, false);
        ExpectFinite(v);
        // Repeated points keep their pairs. The count is worked out from the number of points
        // alone, so dropping one would leave counted vertices unwritten.
        ASSERT_EQ(v.size(), 6u);
        // One direction serves for each pair in a case, because the segments that have a length
        // all run the same way.
        for (int pair = 0; pair < 3; ++pair)
        {
            const Vector3f& a = v[2 * pair].position;
            const Vector3f& b = v[2 * pair + 1].position;
            EXPECT_NEAR(Distance2D(a, b), 1.0f, kTolerance) << pair;
            // Only the axis is checked, not the sign. With a width of 1 the pair differs by 1
            // along the offset's axis and by 0 along the other.
            EXPECT_NEAR(fabsf(b.x - a.x), fabsf(c.offsetX), kTolerance) << pair;
            EXPECT_NEAR(fabsf(b.y - a.y), fabsf(c.offsetY), kTolerance) << pair;
        }
    }
}

// The line comes back almost on itself, at an angle of about 0.001 radians. An unlimited miter
// would be 0.5 / sin(0.0005), about 1000 units long; the limit holds it to four half widths, 4 *
// 0.5 = 2.
TEST(LineGeometry, SharpTurnKeepsTheInnerVertexWithinFourHalfWidths)
{
    ScopedParameters parameters;
    parameters->alignment = LineParameters::kAlignTransformZ;
    const std::vector<LineVertex> v =
        Build(*parameters, {Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 0.01f, 0)}, false);
    ASSERT_EQ(v.size(), 6u);
    const Vector3f corner(10, 0, 0);
    EXPECT_LE(Distance2D(v[2].position, corner), 4.0f * 0.5f + kTolerance);
    EXPECT_LE(Distance2D(v[3].position, corner), 4.0f * 0.5f + kTolerance);
    EXPECT_GT(Distance2D(v[2].position, corner), 0.5f) << "a sharp join is longer than the plain normal";
}

// Both segments have the same normal, so the join must equal it. Their lengths are 1 and 2, which
// shows the offset does not depend on how long the neighbouring segments are.
TEST(LineGeometry, CollinearJoinUsesThePlainNormal)
{
    ScopedParameters parameters;
    parameters->alignment = LineParameters::kAlignTransformZ;
    const std::vector<LineVertex> v =
        Build(*parameters, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(3, 0, 0)}, false);
    ASSERT_EQ(v.size(), 6u);
    // Same side, same half width as the end pairs.
    EXPECT_NEAR(v[2].position.x, 1.0f, kTolerance);
    EXPECT_NEAR(v[2].position.y, v[0].position.y, kTolerance);
    EXPECT_NEAR(v[3].position.y, v[1].position.y, kTolerance);
    EXPECT_NEAR(fabsf(v[2].position.y), 0.5f, kTolerance);
}

// The result is measured in half widths. Its projection on both inputs is 1, so the ribbon keeps
// its width on either side of the bend: (0, 1) and (1, 0) give (1, 1), of length 1 / cos(45
// degrees).
TEST(LineGeometry, MiterOffsetOfARightAngleAndItsLimits)
{
    const Vector2f right = CalculateMiterOffset(Vector2f(0, 1), Vector2f(1, 0));
    EXPECT_NEAR(right.x, 1.0f, 1e-3f);
    EXPECT_NEAR(right.y, 1.0f, 1e-3f);
    // Equal directions must come back unchanged to the last bit, so a straight line gets no
    // rounding error at its inner points.
    const Vector2f straight = CalculateMiterOffset(Vector2f(0, 1), Vector2f(0, 1));
    EXPECT_EQ(straight.x, 0.0f);
    EXPECT_EQ(straight.y, 1.0f);
    // A near-reversal falls back to the incoming direction; a zero direction stays finite.
    const Vector2f reversed = CalculateMiterOffset(Vector2f(0, 1), Vector2f(0.0001f, -1));
    EXPECT_NEAR(reversed.x, 0.0f, 0.02f);
    EXPECT_NEAR(reversed.y, 1.0f, 0.02f);
    const Vector2f zero = CalculateMiterOffset(Vector2f(0, 0), Vector2f(1, 0));
    EXPECT_TRUE(std::isfinite(zero.x) && std::isfinite(zero.y));
    // The full miter has length 1 / cos(angle / 2), which passes 4 at about 2.64 radians. The
    // steps beyond that exercise the limit and the earlier ones the plain formula; the squared
    // length may not exceed 4 * 4 = 16.
    for (float angle = 0.05f; angle < 3.1f; angle += 0.05f)
    {
        const Vector2f m = CalculateMiterOffset(Vector2f(0, 1), Vector2f(sinf(angle), cosf(angle)));
        EXPECT_LE(m.x * m.x + m.y * m.y, 16.0f + 1e-3f) << angle;
    }
}

// Four corner vertices add 2 * 4 to the inner point's own pair, so the bend has 5 pairs, at v[2]
// to v[11], between the pairs of the two end points.
TEST(LineGeometry, RoundedCornersStayOnTheOuterSide)
{
    ScopedParameters parameters;
    parameters->alignment = LineParameters::kAlignTransformZ;
    parameters->numCornerVertices = 4;
    const std::vector<LineVertex> v =
        Build(*parameters, {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0)}, false);
    ASSERT_EQ(v.size(), 4u + 2u + 2u * 4u);
    ExpectFinite(v);
    // The corner's pairs all share the pivot on the inner side; the rim runs one width away.
    const Vector3f& pivot = v[3].position;
    // The bend at (2, 0) turns left, so its inner side is up and to the left. The left-hand
    // normals (0, 1) and (-1, 0) have the miter (-1, 1); half of it added to the corner gives
    // (1.5, 0.5).
    EXPECT_NEAR(pivot.x, 1.5f, kTolerance);
    EXPECT_NEAR(pivot.y, 0.5f, kTolerance);
    for (int k = 0; k < 5; ++k)
    {
        const LineVertex& a = v[2 + 2 * k];
        const LineVertex& b = v[3 + 2 * k];
        // Takes the closer vertex of the pair, so the check does not depend on which of the two is
        // the pivot.
        const float nearer = fminf(Distance2D(a.position, pivot), Distance2D(b.position, pivot));
        EXPECT_NEAR(nearer, 0.0f, kTolerance) << k;
        EXPECT_NEAR(Distance2D(a.position, b.position), 1.0f, kTolerance) << k;
        EXPECT_NE(a.v, b.v);
        // Whichever vertex is not at the pivot is on the rim.
        const LineVertex& rim = Distance2D(a.position, pivot) < kTolerance ? b : a;
        // Outside the bend at (2, 0), which turns from +x to +y.
        EXPECT_GE((rim.position.x - 2.0f) - rim.position.y, -kTolerance) << k;
    }
}

// [SECTION] Texture modes and sampling
TEST(LineGeometry, TextureModesRunUAlongTheLine)
{
    // Segments of 1, 2, 3 and 4 units, 10 in all. With equal lengths the modes that go by distance
    // and those that go by segment could not be told apart.
    const std::vector<Vector3f> points = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(3, 0, 0), Vector3f(6, 0, 0),
                                          Vector3f(10, 0, 0)};
    struct Case
    {
        int mode;
        // At the third point, 3 units along: stretch gives 3 / 10, tile 3, distribute 2 / 4 and
        // repeat 2, its index.
        float u[5];
    } cases[] = {
        {LineParameters::kTextureStretch, {0.0f, 0.1f, 0.3f, 0.6f, 1.0f}},
        {LineParameters::kTextureTile, {0.0f, 1.0f, 3.0f, 6.0f, 10.0f}},
        {LineParameters::kTextureDistributePerSegment, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {LineParameters::kTextureRepeatPerSegment, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
    };
    for (const Case& c : cases)
    {
        ScopedParameters parameters;
        parameters->alignment = LineParameters::kAlignTransformZ;
        parameters->textureMode = c.mode;
        const std::vector<LineVertex> v = Build(*parameters, points, false);
        ASSERT_EQ(v.size(), 10u);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(v[2 * i].u, c.u[i], 1e-5f) << "mode " << c.mode << " point " << i;
            // Both vertices of a pair share one u, so the texture is not skewed across the ribbon.
            EXPECT_EQ(v[2 * i].u, v[2 * i + 1].u);
        }
    }
}

TEST(LineGeometry, WidthAndColourFollowTheCurveAndGradient)
{
    ScopedParameters parameters;
    parameters->alignment = LineParameters::kAlignTransformZ;
    parameters->textureMode = LineParameters::kTextureDistributePerSegment;
    parameters->widthMultiplier = 2.0f;
    // Keys must be given in order of time, as AssignSorted takes them as they are.
    const AnimationCurve<float>::KeyframeType keys[2] = {AnimationCurve<float>::KeyframeType(0.0f, 1.0f),
                                                        AnimationCurve<float>::KeyframeType(1.0f, 3.0f)};
    parameters->widthCurve.AssignSorted(keys, 2);
    // Makes the curve a straight line between its keys, so its value halfway is 2. The expected
    // middle width rests on that.
    parameters->widthCurve.MakeLinear();
    const GradientColorKey colors[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    parameters->colorGradient.SetColorKeys(colors, 2);

    const std::vector<LineVertex> v =
        Build(*parameters, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)}, false);
    ASSERT_EQ(v.size(), 6u);
    // The points are evenly spaced, so they sit at 0, 0.5 and 1 along the line, where the curve is
    // 1, 2 and 3. Times the multiplier of 2 that is 2, 4 and 6.
    const float widths[3] = {2.0f, 4.0f, 6.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Distance2D(v[2 * i].position, v[2 * i + 1].position), widths[i], 1e-4f * widths[i]) << i;
    EXPECT_EQ(v[0].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(v[5].color, ColorRGBA32(0, 0, 255, 255));
    // The middle colour is a blend, so only its being the same on both sides of the ribbon is
    // checked.
    EXPECT_EQ(v[2].color, v[3].color);
}

TEST(LineGeometry, ClosedLineJoinsItsLastPointToTheFirst)
{
    ScopedParameters parameters;
    parameters->alignment = LineParameters::kAlignTransformZ;
    parameters->textureMode = LineParameters::kTextureTile;
    const std::vector<LineVertex> v =
        Build(*parameters, {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 3, 0)}, true);
    // Three points and the first one again make 4 pairs. The repeat needs vertices of its own
    // because its u differs: 0 at the start of the line and the full length at its end.
    ASSERT_EQ(v.size(), 8u);
    // The first point again closes the strip, on the same pair.
    EXPECT_NEAR(v[6].position.x, v[0].position.x, kTolerance);
    EXPECT_NEAR(v[6].position.y, v[0].position.y, kTolerance);
    EXPECT_NEAR(v[7].position.x, v[1].position.x, kTolerance);
    // The closing edge counts once: 4 + 3 + 5.
    EXPECT_NEAR(v[6].u, 12.0f, 1e-4f);
}

// Points pass through the first matrix, are widened there, and the vertices return through the
// second, so the two must be inverses. Here z = 0 becomes -10, in front of the viewer, and comes
// back to 0; without the way back it would stay at -10.
TEST(LineGeometry, MatricesTakePointsIntoAlignmentSpaceAndBack)
{
    ScopedParameters parameters;
    Matrix4x4f to;
    to.SetTranslate(Vector3f(0, 0, -10));
    Matrix4x4f from;
    from.SetTranslate(Vector3f(0, 0, 10));
    const std::vector<LineVertex> v = Build(*parameters, {Vector3f(-1, 0, 0), Vector3f(1, 0, 0)}, false, to, from);
    ASSERT_EQ(v.size(), 4u);
    for (const LineVertex& vertex : v)
    {
        EXPECT_NEAR(vertex.position.z, 0.0f, kTolerance);
        EXPECT_NEAR(fabsf(vertex.position.y), 0.5f, kTolerance);
    }
}

// [SECTION] Settings
TEST(LineParameters, ConsistencyClampsTheMultiplierAndVertexCounts)
{
    // The multiplier has a floor of 0 and the vertex counts stay within 0 to 90. The first row
    // goes past three limits, the second has values exactly on them, and NaN must become 0
    // although it compares false with any limit.
    struct Case
    {
        float multiplier;
        int corners, caps;
        float expectedMultiplier;
        int expectedCorners, expectedCaps;
    } cases[] = {
        {-1.0f, 120, -5, 0.0f, 90, 0},
        {0.0f, 90, 91, 0.0f, 90, 90},
        {std::numeric_limits<float>::quiet_NaN(), 0, 3, 0.0f, 0, 3},
        {2.5f, -1, 0, 2.5f, 0, 0},
    };
    for (const Case& c : cases)
    {
        ScopedParameters parameters;
        parameters->widthMultiplier = c.multiplier;
        parameters->numCornerVertices = c.corners;
        parameters->numCapVertices = c.caps;
        // Assigning the fields does not clamp them; that happens in this call.
        parameters->CheckConsistency();
        // A NaN left in place fails here too, since it is not equal even to itself.
        EXPECT_EQ(parameters->widthMultiplier, c.expectedMultiplier) << c.multiplier;
        EXPECT_EQ(parameters->numCornerVertices, c.expectedCorners);
        EXPECT_EQ(parameters->numCapVertices, c.expectedCaps);
    }
}

TEST(LineParameters, WritersCopyASnapshotAJobHolds)
{
    ScopedParameters owner;
    LineParameters* snapshot = owner.p;
    // Raises the count to 2, which is what makes MakeUnique copy below. The matching Release comes
    // after the build.
    snapshot->Retain();  // a job's reference
    // Replaces owner.p with a copy and gives up the owner's reference to the old object, so the
    // old one is left with the job's single reference and its old width of 1. The copy brings the
    // curve with its one key.
    LineParameters& unique = LineParameters::MakeUnique(owner.p);
    unique.widthMultiplier = 3.0f;
    ASSERT_NE(&unique, snapshot);
    EXPECT_EQ(snapshot->GetReferenceCount(), 1);
    EXPECT_EQ(snapshot->widthMultiplier, 1.0f);
    EXPECT_EQ(unique.widthCurve.GetKeyCount(), 1);

    // The job builds the old width.
    snapshot->alignment = LineParameters::kAlignTransformZ;
    const std::vector<LineVertex> v = Build(*snapshot, {Vector3f(0, 0, 0), Vector3f(1, 0, 0)}, false);
    EXPECT_NEAR(Distance2D(v[0].position, v[1].position), 1.0f, kTolerance);
    snapshot->Release();

    // The only holder writes in place.
    LineParameters* before = owner.p;
    // With a count of 1 nobody else can see the write, so the same object comes back and nothing
    // is copied.
    EXPECT_EQ(&LineParameters::MakeUnique(owner.p), before);
}

// [SECTION] Serialized form
namespace
{
    // Takes a non-const reference because one Transfer function serves both reading and writing
    // and so is not const.
    template<class T>
    dynamic_array<uint8_t> Bytes(T& value)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(value, bytes);
        return bytes;
    }

    // Describes stored by its own type tree, writes its bytes and reads them into LineParameters
    // by that tree. T may therefore be another struct that stands for an older or shorter layout.
    // It returns void because ASSERT macros need that; a failed one leaves only this helper, not
    // the calling test.
    template<class T>
    void ConvertingRead(T& stored, LineParameters& into, uint32_t flags = kNoTransferFlags)
    {
        TypeTree tree;
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes = Bytes(stored);
        // Reverses the bytes of each value in place. The same flag is handed to the transfer
        // below, which has to swap them back while reading.
        if (flags & kSwapEndianess)
        {
            ASSERT_TRUE(SwapObjectDataByTree(tree, bytes.data(), bytes.size()));
        }
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), flags, kMemDefault);
        transfer.Transfer(into, "Base");
        transfer.End();
        // A read past the end of the data would mean the tree and the bytes disagree about the
        // layout.
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    }

    // Values away from the defaults, so a field lost on the way shows: the multiplier is 2.5
    // rather than 1 and the counts are not 0. The two counts also differ from each other, so
    // swapping them would show.
    void FillDistinct(LineParameters& p)
    {
        p.widthMultiplier = 2.5f;
        const AnimationCurve<float>::KeyframeType keys[2] = {AnimationCurve<float>::KeyframeType(0.0f, 0.5f),
                                                            AnimationCurve<float>::KeyframeType(1.0f, 0.25f)};
        p.widthCurve.AssignSorted(keys, 2);
        const GradientColorKey colors[3] = {
            {ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
        p.colorGradient.SetColorKeys(colors, 3);
        p.numCornerVertices = 3;
        p.numCapVertices = 4;
        p.alignment = LineParameters::kAlignTransformZ;
        p.textureMode = LineParameters::kTextureTile;
    }

    // Reads gradient key 1 on both sides, so the settings compared need at least two colour keys;
    // FillDistinct gives three. Floats are compared exactly, as storing them must not change a
    // bit.
    void ExpectSameAs(const LineParameters& a, const LineParameters& b)
    {
        EXPECT_EQ(a.widthMultiplier, b.widthMultiplier);
        ASSERT_EQ(a.widthCurve.GetKeyCount(), b.widthCurve.GetKeyCount());
        for (int i = 0; i < a.widthCurve.GetKeyCount(); ++i)
            EXPECT_EQ(a.widthCurve.GetKey(i).value, b.widthCurve.GetKey(i).value);
        ASSERT_EQ(a.colorGradient.GetNumColorKeys(), b.colorGradient.GetNumColorKeys());
        EXPECT_EQ(a.colorGradient.GetColorTime(1), b.colorGradient.GetColorTime(1));
        EXPECT_EQ(a.colorGradient.GetKey(1).g, b.colorGradient.GetKey(1).g);
        EXPECT_EQ(a.numCornerVertices, b.numCornerVertices);
        EXPECT_EQ(a.numCapVertices, b.numCapVertices);
        EXPECT_EQ(a.alignment, b.alignment);
        EXPECT_EQ(a.textureMode, b.textureMode);
    }

    // The first version's layout: the seven fields, then start and end widths and colours.
    struct StoredVersion1
    {
        float widthMultiplier = 1.0f;
        AnimationCurve<float> widthCurve;
        Gradient colorGradient;
        int32_t numCornerVertices = 5, numCapVertices = 6, alignment = 0, textureMode = 2;
        // The end width is above 1, which forces the conversion to raise the multiplier.
        float startWidth = 0.5f, endWidth = 2.0f;
        ColorRGBA32 startColor{255, 0, 0, 51};
        ColorRGBA32 endColor{0, 0, 255, 255};

        // The same name as the real type, so the data passes for stored LineParameters.
        static const char* GetTypeString() { return "LineParameters"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(widthMultiplier, "widthMultiplier");
            transfer.Transfer(widthCurve, "widthCurve");
            transfer.Transfer(colorGradient, "colorGradient");
            transfer.Transfer(numCornerVertices, "numCornerVertices");
            transfer.Transfer(numCapVertices, "numCapVertices");
            transfer.Transfer(alignment, "alignment");
            transfer.Transfer(textureMode, "textureMode");
            transfer.Transfer(startWidth, "startWidth");
            transfer.Transfer(endWidth, "endWidth");
            // The quoted names go into the type tree and identify the stored field; the two
            // colours have a prefix there that the members lack.
            transfer.Transfer(startColor, "m_StartColor");
            transfer.Transfer(endColor, "m_EndColor");
        }
    };

    // A layout that holds only the multiplier: every other field keeps its value.
    struct StoredMultiplierOnly
    {
        // Differs from both the default 1 and the 2.5 of FillDistinct, so a 4 after reading can
        // only come from the data.
        float widthMultiplier = 4.0f;
        static const char* GetTypeString() { return "LineParameters"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Not marked as version 1, so the layout makes no promise of start and end widths or
            // colours to convert.
            transfer.SetVersion(2);
            transfer.Transfer(widthMultiplier, "widthMultiplier");
        }
    };
}

// The plain binary form holds values without names, so a reader relies on this order. Moving,
// adding or renaming a field changes what stored data means.
TEST(LineParametersForm, FieldsInOrder)
{
    ScopedParameters parameters;
    TypeTree tree;
    GenerateTypeTree(*parameters, "Base", tree);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    const std::vector<std::string> expected = {"widthMultiplier", "widthCurve", "colorGradient", "numCornerVertices",
                                               "numCapVertices", "alignment", "textureMode"};
    EXPECT_EQ(names, expected);
}

// One set of values goes through four reads: plain, byte-swapped, converting, and converting with
// swapped bytes. Each has a fresh target with default values, so nothing left by an earlier read
// can hide a missing field.
TEST(LineParametersForm, RoundTripsThroughEveryReadKind)
{
    ScopedParameters source;
    FillDistinct(*source);
    dynamic_array<uint8_t> bytes = Bytes(*source);

    ScopedParameters binary;
    ASSERT_TRUE(ReadValueFromMemory(*binary, bytes));
    ExpectSameAs(*source, *binary);

    TypeTree tree;
    GenerateTypeTree(*source, "Base", tree);
    // Swapping works in place, so it is done on a copy. The tree supplies the size of each value,
    // which the bytes alone do not tell.
    dynamic_array<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
    ScopedParameters fromSwapped;
    ASSERT_TRUE(ReadValueFromMemory<SwappedBinaryReadTransfer>(*fromSwapped, swapped));
    ExpectSameAs(*source, *fromSwapped);

    ScopedParameters converted;
    ConvertingRead(*source, *converted);
    ExpectSameAs(*source, *converted);
    ScopedParameters convertedSwapped;
    ConvertingRead(*source, *convertedSwapped, kSwapEndianess);
    ExpectSameAs(*source, *convertedSwapped);
}

TEST(LineParametersForm, Version1WidthsAndColoursBecomeTheCurveAndGradient)
{
    StoredVersion1 stored;
    ScopedParameters read;
    ConvertingRead(stored, *read);
    // The larger width becomes the multiplier and the curve holds the widths relative to it: 0.5 /
    // 2 = 0.25 at the start and 2 / 2 = 1 at the end, so the drawn widths stay 0.5 and 2.
    EXPECT_EQ(read->widthMultiplier, 2.0f);
    ASSERT_EQ(read->widthCurve.GetKeyCount(), 2);
    EXPECT_EQ(read->widthCurve.GetKey(0).value, 0.25f);
    EXPECT_EQ(read->widthCurve.GetKey(1).value, 1.0f);
    EXPECT_EQ(read->widthCurve.GetKey(1).time, 1.0f);
    // The start colour's alpha of 51 must survive too, so the conversion has to carry over
    // transparency as well as colour.
    EXPECT_EQ(read->colorGradient.EvaluateColor32(0.0f), ColorRGBA32(255, 0, 0, 51));
    EXPECT_EQ(read->colorGradient.EvaluateColor32(1.0f), ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(read->numCornerVertices, 5);
    EXPECT_EQ(read->textureMode, 2);

    // Widths within one keep the multiplier at one.
    stored.startWidth = 0.5f;
    stored.endWidth = 0.75f;
    ScopedParameters narrow;
    ConvertingRead(stored, *narrow);
    // The multiplier does not drop to the larger width of 0.75, so the curve holds 0.5 and 0.75
    // unchanged.
    EXPECT_EQ(narrow->widthMultiplier, 1.0f);
    EXPECT_EQ(narrow->widthCurve.GetKey(1).value, 0.75f);
}

TEST(LineParametersForm, FieldsAbsentFromTheDataKeepTheirValues)
{
    ScopedParameters read;
    // Starts from values that are not the defaults, so a read that reset the absent fields would
    // be noticed as well.
    FillDistinct(*read);
    StoredMultiplierOnly stored;
    ConvertingRead(stored, *read);
    EXPECT_EQ(read->widthMultiplier, 4.0f);
    EXPECT_EQ(read->numCapVertices, 4);
    EXPECT_EQ(read->colorGradient.GetNumColorKeys(), 3);
}

}  // namespace line_geometry_tests
