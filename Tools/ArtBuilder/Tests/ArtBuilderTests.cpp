// The art builder against closed forms: the areas its antialiased shapes and strokes cover,
// gradients' colours at chosen points, glyphs placed in their box, and the atlas packing
// (places, the texture's bottom-up rows, the smallest size, same bytes for the same input).
#include <gtest/gtest.h>

#include <math.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Tools/ArtBuilder/ArtBuilder.h"

namespace art_builder_tests
{
    using namespace art_builder;

    // Pi as a float is close enough here, since the tightest area check built on it allows 0.3
    // percent.
    constexpr float kPi = 3.14159265358979f;
    constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Sets the shape and the fill colour and leaves everything else at Layer's defaults. Tests
    // change feather, opacity or stroke on the returned copy, so a changed default reaches nearly
    // every drawing below.
    Layer Filled(const Shape& shape, Rgba color = Rgba{ 1, 1, 1, 1 })
    {
        Layer layer;
        layer.shape = shape;
        layer.fillPaint.color = color;
        return layer;
    }

    // Takes the layers by value and moves them in; they are drawn in list order, the first at the
    // bottom. Border and pivot keep their defaults unless a test sets them afterwards.
    SpriteDescription Sprite(const char* name, int32_t width, int32_t height, std::vector<Layer> layers)
    {
        SpriteDescription sprite;
        sprite.name = name;
        sprite.width = width;
        sprite.height = height;
        sprite.layers = std::move(layers);
        return sprite;
    }

    // Uses EXPECT rather than ASSERT because an ASSERT macro returns without a value, which a
    // function returning a vector cannot do. A failed draw is therefore reported with its error
    // text and the caller carries on with whatever pixels came back.
    std::vector<uint8_t> Draw(const SpriteDescription& sprite)
    {
        std::vector<uint8_t> rgba;
        std::string error;
        EXPECT_TRUE(DrawSprite(sprite, rgba, error)) << error;
        return rgba;
    }

    // The summed alpha of a drawing, in pixels.
    double CoveredPixels(const std::vector<uint8_t>& rgba)
    {
        double sum = 0.0;
        // Byte 3 of each RGBA group is the alpha. A full pixel adds 1 and an edge pixel its share,
        // so an alpha of 51 adds 0.2.
        for (size_t i = 3; i < rgba.size(); i += 4)
            sum += rgba[i] / 255.0;
        return sum;
    }

    uint8_t Channel(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y, int32_t channel)
    {
        // Rows are stored one after another, four bytes to a pixel: with width 128, the alpha at
        // (63, 64) is byte (64 * 128 + 63) * 4 + 3 = 33023. The cast to size_t comes first so that
        // the whole product is computed in that type. Nothing checks the coordinates, so they must
        // lie inside the drawing.
        return rgba[((size_t)y * width + x) * 4 + channel];
    }

    Shape Circle(float cx, float cy, float radius)
    {
        Shape shape;
        shape.kind = ShapeKind::kCircle;
        shape.cx = cx, shape.cy = cy, shape.radius = radius;
        return shape;
    }

    Shape Rect(float x, float y, float width, float height, float corner)
    {
        Shape shape;
        shape.kind = ShapeKind::kRect;
        shape.x = x, shape.y = y, shape.width = width, shape.height = height, shape.cornerRadius = corner;
        return shape;
    }

    Shape Polygon(std::vector<Point> points)
    {
        Shape shape;
        shape.kind = ShapeKind::kPolygon;
        shape.points = std::move(points);
        return shape;
    }

    // [SECTION] Areas
    struct AreaCase
    {
        // Serves as the sprite's name, as the failure message and, once cleaned up, as the suffix
        // of the test's name, so it must stay unique among the cases.
        const char* name;
        Shape shape;
        double area;  // the closed form
    };

    // Has no state of its own; it only ties the AreaCase parameter to the test below.
    class ShapeArea : public testing::TestWithParam<AreaCase>
    {
    };

    TEST_P(ShapeArea, TheCoverageSumsToTheShapesArea)
    {
        const AreaCase& c = GetParam();
        // The fill is opaque white, so alpha is coverage alone. Each case must lie wholly inside
        // the 128 x 128 canvas, because any part cut off would be missing from the sum.
        const double covered = CoveredPixels(Draw(Sprite(c.name, 128, 128, { Filled(c.shape) })));
        // The tolerance grows with the shape: about 15 pixels for the circle of radius 40, but
        // only 0.85 for the one of radius 9.5.
        EXPECT_NEAR(covered, c.area, c.area * 0.003) << c.name;
    }

    // How the less plain areas come about: the rounded rectangle loses four corners of (1 - pi /
    // 4) * 16 * 16 each, leaving about 5780. A corner radius of 90 on an 80 x 40 rectangle is cut
    // to 20, which leaves a 40 x 40 middle and two half discs, about 2857. The arrow is a triangle
    // of 5000 less a notch of base 100 and depth 40, so 3000.
    INSTANTIATE_TEST_SUITE_P(
        Shapes, ShapeArea,
        testing::Values(AreaCase{ "circle", Circle(64.3f, 61.7f, 40.0f), kPi * 40.0 * 40.0 },
                        AreaCase{ "small circle", Circle(20.5f, 20.5f, 9.5f), kPi * 9.5 * 9.5 },
                        AreaCase{ "sharp rectangle off the grid", Rect(10.25f, 20.5f, 70.5f, 40.0f, 0.0f), 70.5 * 40.0 },
                        AreaCase{ "rounded rectangle", Rect(8.0f, 8.0f, 100.0f, 60.0f, 16.0f), 100.0 * 60.0 - (4.0 - kPi) * 16.0 * 16.0 },
                        AreaCase{ "corner radius clamped to a half side", Rect(10.0f, 10.0f, 80.0f, 40.0f, 90.0f),
                                  40.0 * 40.0 + kPi * 20.0 * 20.0 },
                        AreaCase{ "triangle", Polygon({ { 10, 110 }, { 110, 110 }, { 60, 20 } }), 0.5 * 100.0 * 90.0 },
                        AreaCase{ "concave arrow", Polygon({ { 10, 10 }, { 110, 60 }, { 10, 110 }, { 50, 60 } }), 0.5 * 100.0 * 100.0 - 0.5 * 100.0 * 40.0 }),
        [](const testing::TestParamInfo<AreaCase>& info) {
            // GoogleTest accepts only letters, digits and underscores in these names, so "small
            // circle" becomes "small_circle". The cast to unsigned char is needed because isalnum
            // is undefined for negative values.
            std::string name = info.param.name;
            for (char& c : name)
                c = isalnum((unsigned char)c) ? c : '_';
            return name;
        });

    // With r = 30 and w = 6 the rings span 27 to 33, 24 to 30 and 30 to 36, which gives 360, 324
    // and 396 times pi. They differ by about a tenth, so a ring drawn with the wrong alignment
    // falls well outside the 1 percent tolerance.
    TEST(ArtStrokes, EachAlignmentCoversItsRing)
    {
        // Around a circle of radius r a stroke of width w covers the annulus it lies on.
        const float r = 30.0f, w = 6.0f;
        struct Case
        {
            // The side of the outline the stroke lies on; inner and outer are the radii that
            // follow from it.
            StrokeAlign align;
            float inner, outer;
        };
        for (const Case& c : { Case{ StrokeAlign::kCenter, r - w / 2, r + w / 2 }, Case{ StrokeAlign::kInside, r - w, r },
                               Case{ StrokeAlign::kOutside, r, r + w } })
        {
            Layer ring = Filled(Circle(64, 64, r));
            // With the fill left on, the white disc would add its own alpha and the sum would no
            // longer be that of the ring.
            ring.fill = false;
            ring.strokeWidth = w;
            ring.strokeAlign = c.align;
            ring.strokePaint.color = Rgba{ 1, 0, 0, 1 };
            // The ring's area is the outer disc less the inner one.
            const double expected = kPi * (c.outer * c.outer - c.inner * c.inner);
            EXPECT_NEAR(CoveredPixels(Draw(Sprite("ring", 128, 128, { ring }))), expected, expected * 0.01) << (int)c.align;
        }
    }

    // The expected area is 352 + 12.57 = 364.57 with a tolerance of about 7.3. A line without its
    // round ends would cover 352 and fail.
    TEST(ArtStrokes, AnOpenPolylineIsALineOfItsWidth)
    {
        Layer line = Filled(Polygon({ { 20, 64 }, { 108, 64 } }));
        // Keeps the path from being joined back to its start. Two points enclose no area, so the
        // expected value counts the stroke alone.
        line.shape.closed = false;
        line.strokeWidth = 4.0f;
        line.strokePaint.color = Rgba{ 0, 0, 0, 1 };
        // A capsule: the rectangle and two half discs of its width.
        const double expected = 88.0 * 4.0 + kPi * 2.0 * 2.0;
        EXPECT_NEAR(CoveredPixels(Draw(Sprite("line", 128, 128, { line }))), expected, expected * 0.02);
    }

    // The feather is the full width of the ramp and is centred on the edge. Feather 4 gives 0.625
    // just inside and 0.375 just outside; feather 8 gives 0.5625 and 0.4375; feather 1 gives 1 and
    // 0, a plain antialiased edge on the pixel grid.
    TEST(ArtEdges, TheEdgeIsHalfCoveredAtAnyFeather)
    {
        // A vertical edge at x = 64 runs through pixel column 63's right side: with the pixel
        // centre 0.5 px inside the shape, coverage = 0.5 + 0.5 / feather.
        for (float feather : { 1.0f, 4.0f, 8.0f })
        {
            // The rectangle fills the canvas from top to bottom, so at row 64 the upper and lower
            // edges are too far away to affect the samples.
            Layer half = Filled(Rect(0, 0, 64, 128, 0));
            half.feather = feather;
            const std::vector<uint8_t> rgba = Draw(Sprite("edge", 128, 128, { half }));
            // The tolerance is one step of an 8-bit channel. The min and max hold the formula
            // within 0..1, which would matter for a feather below 1.
            EXPECT_NEAR(Channel(rgba, 128, 63, 64, 3) / 255.0, std::min(1.0, 0.5 + 0.5 / feather), 1.0 / 255.0) << feather;
            EXPECT_NEAR(Channel(rgba, 128, 64, 64, 3) / 255.0, std::max(0.0, 0.5 - 0.5 / feather), 1.0 / 255.0) << feather;
            // Columns 10 and 120 are more than 4 pixels from any vertical edge, beyond half of the
            // widest feather, so they must be exactly full and exactly empty.
            EXPECT_EQ(Channel(rgba, 128, 10, 64, 3), 255);
            EXPECT_EQ(Channel(rgba, 128, 120, 64, 3), 0);
        }
    }

    // Blue at opacity 0.25 over opaque red leaves 0.75 of the red: 191 and 64 after rounding.
    // Alpha stays 255, since 0.25 + 0.75 * 1 = 1.
    TEST(ArtLayers, ALaterLayerGoesOverAnEarlierOneByItsOpacity)
    {
        Layer red = Filled(Rect(0, 0, 16, 16, 0), Rgba{ 1, 0, 0, 1 });
        Layer blue = Filled(Rect(0, 0, 16, 16, 0), Rgba{ 0, 0, 1, 1 });
        blue.opacity = 0.25f;
        // The list order matters: with the two swapped, the opaque red would hide the blue.
        const std::vector<uint8_t> rgba = Draw(Sprite("over", 16, 16, { red, blue }));
        EXPECT_EQ(Channel(rgba, 16, 8, 8, 0), (uint8_t)lrint(0.75 * 255));
        EXPECT_EQ(Channel(rgba, 16, 8, 8, 2), (uint8_t)lrint(0.25 * 255));
        EXPECT_EQ(Channel(rgba, 16, 8, 8, 3), 255);
    }

    // [SECTION] Gradients
    TEST(ArtGradients, ALinearGradientMixesItsStopsAlongItsAxis)
    {
        // The axis runs from 0.5 to 100.5, from the centre of the first pixel to that of the last,
        // so a width of 101 puts the samples on exact hundredths.
        Layer layer = Filled(Rect(0, 0, 101, 8, 0));
        layer.fillPaint.kind = PaintKind::kLinear;
        layer.fillPaint.x0 = 0.5f, layer.fillPaint.y0 = 0;
        layer.fillPaint.x1 = 100.5f, layer.fillPaint.y1 = 0;
        layer.fillPaint.stops = { { 0.0f, Rgba{ 0, 0, 0, 1 } }, { 0.5f, Rgba{ 1, 0, 0, 1 } }, { 1.0f, Rgba{ 1, 1, 1, 1 } } };
        const std::vector<uint8_t> rgba = Draw(Sprite("linear", 101, 8, { layer }));
        // Pixel x has its centre at t = x / 100.
        for (int32_t x : { 0, 10, 25, 50, 70, 100 })
        {
            // The first half raises red from black, and the second holds red and raises green
            // towards white. At x = 25 red is 127.5; at x = 70 green is 0.4 * 255 = 102; x = 50
            // falls exactly on the middle stop.
            const double t = x / 100.0;
            const double red = t <= 0.5 ? t / 0.5 : 1.0;
            const double green = t <= 0.5 ? 0.0 : (t - 0.5) / 0.5;
            // 0.51 allows for rounding to a whole byte in either direction, so 127.5 may come out
            // as 127 or 128.
            EXPECT_NEAR(Channel(rgba, 101, x, 4, 0), red * 255.0, 0.51) << x;
            EXPECT_NEAR(Channel(rgba, 101, x, 4, 1), green * 255.0, 0.51) << x;
        }
    }

    // The position on the gradient is the distance from the centre divided by the radius.
    // EvaluatePaint is called directly, so the result is checked as floats, without coverage or
    // rounding to bytes.
    TEST(ArtGradients, ARadialGradientFollowsTheDistanceAndHoldsItsLastStop)
    {
        Paint paint;
        paint.kind = PaintKind::kRadial;
        paint.cx = 10, paint.cy = 20, paint.radius = 50;
        // The last stop is green with alpha 0, so the halfway colour has to be green 0.5 with
        // alpha 0.5. Mixing colours already multiplied by their alpha would give green 0 there.
        paint.stops = { { 0.2f, Rgba{ 0, 0, 0, 1 } }, { 1.0f, Rgba{ 0, 1, 0, 0 } } };
        const float d = 30.0f;  // t = 0.6, halfway between the stops
        // (0.6, 0.8) has length 1, so the offsets 18 and 24 give a distance of exactly 30, off
        // both axes.
        const Rgba mid = EvaluatePaint(paint, 10 + d * 0.6f, 20 + d * 0.8f);
        EXPECT_NEAR(mid.g, 0.5f, 1e-5f);
        EXPECT_NEAR(mid.a, 0.5f, 1e-5f);
        // At distance 1 the position is 0.02, before the first stop at 0.2, and at distance 190 it
        // is 3.8, past the last. Both hold the nearest stop's colour unmixed, which is why they
        // are compared exactly.
        EXPECT_EQ(EvaluatePaint(paint, 11, 20).g, 0.0f);   // inside the first stop
        EXPECT_EQ(EvaluatePaint(paint, 200, 20).a, 0.0f);  // beyond the radius
    }

    TEST(ArtGradients, AGradientWithoutStopsOrWithDescendingStopsFails)
    {
        Layer layer = Filled(Rect(0, 0, 8, 8, 0));
        // The paint becomes a gradient while its stop list is still empty, which must fail the
        // draw and name the sprite.
        layer.fillPaint.kind = PaintKind::kLinear;
        std::vector<uint8_t> rgba;
        std::string error;
        EXPECT_FALSE(DrawSprite(Sprite("none", 8, 8, { layer }), rgba, error));
        EXPECT_NE(error.find("'none'"), std::string::npos) << error;
        // The positions fall from 0.8 to 0.2, so the same layer now fails for the order of its
        // stops.
        layer.fillPaint.stops = { { 0.8f, Rgba() }, { 0.2f, Rgba() } };
        EXPECT_FALSE(DrawSprite(Sprite("down", 8, 8, { layer }), rgba, error));
        EXPECT_NE(error.find("do not ascend"), std::string::npos) << error;
    }

    // [SECTION] Glyphs
    Shape Text(const char* text, float x, float y, float width, float height, float size, TextAlign align = TextAlign::kCenter)
    {
        Shape shape;
        shape.kind = ShapeKind::kText;
        shape.text = text;
        // Text shapes depend on this installed file, so tests that use them belong to the
        // ArtGlyphs fixture, which skips when it is absent.
        shape.fontFile = kDejaVuSans;
        shape.fontSize = size;
        shape.x = x, shape.y = y, shape.width = width, shape.height = height;
        shape.align = align;
        return shape;
    }

    // The alpha-weighted centre of a drawing.
    void Centroid(const std::vector<uint8_t>& rgba, int32_t width, double& cx, double& cy)
    {
        double sum = 0, sx = 0, sy = 0;
        for (size_t i = 0; i < rgba.size() / 4; ++i)
        {
            const double a = rgba[i * 4 + 3];
            // Weights each pixel's centre, hence the 0.5: at width 96, index 100 is column 4 of
            // row 1 and counts at (4.5, 1.5).
            sum += a, sx += a * ((double)(i % width) + 0.5), sy += a * ((double)(i / width) + 0.5);
        }
        // An empty drawing has no centre. It gives -1, which no real centroid can reach, instead
        // of dividing by zero.
        cx = sum > 0 ? sx / sum : -1;
        cy = sum > 0 ? sy / sum : -1;
    }

    // Skipping from SetUp keeps the test body from running, so a machine without the font reports
    // a skip and not a failure.
    class ArtGlyphs : public testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!std::filesystem::exists(kDejaVuSans))
                GTEST_SKIP() << "DejaVu Sans is not installed";
        }
    };

    TEST_F(ArtGlyphs, ASymmetricGlyphSitsInTheMiddleOfItsBox)
    {
        // "H" is symmetric about both its axes; its coverage is about its strokes' area.
        const std::vector<uint8_t> rgba = Draw(Sprite("h", 96, 64, { Filled(Text("H", 0, 0, 96, 64, 40)) }));
        // The box is the whole 96 x 64 sprite, so its middle is (48, 32).
        double cx = 0, cy = 0;
        Centroid(rgba, 96, cx, cy);
        EXPECT_NEAR(cx, 48.0, 1.0);
        EXPECT_NEAR(cy, 32.0, 4.0);  // the cap height sits above the line box's centre by the font's design
        // Makes sure a real letter was drawn, as a few stray pixels near the middle would satisfy
        // the two centroid checks.
        EXPECT_GT(CoveredPixels(rgba), 100.0);
    }

    // Two letters at 24 pixels are short beside a 200-pixel box. A centred line would have its
    // centroid near 100 and fail both bounds, so the test also notices an alignment that is
    // ignored.
    TEST_F(ArtGlyphs, AlignmentMovesTheLineInsideItsBox)
    {
        double left = 0, right = 0, y = 0;
        Centroid(Draw(Sprite("l", 200, 40, { Filled(Text("ab", 0, 0, 200, 40, 24, TextAlign::kLeft)) })), 200, left, y);
        Centroid(Draw(Sprite("r", 200, 40, { Filled(Text("ab", 0, 0, 200, 40, 24, TextAlign::kRight)) })), 200, right, y);
        EXPECT_LT(left, 40.0);
        EXPECT_GT(right, 160.0);
    }

    TEST_F(ArtGlyphs, AnOutlineCoversMoreThanTheGlyphAndLiesUnderIt)
    {
        // The two layers differ only in the stroke, so any change in coverage comes from the
        // outline.
        Layer plain = Filled(Text("O", 0, 0, 64, 64, 40), Rgba{ 1, 1, 1, 1 });
        Layer outlined = plain;
        outlined.strokeWidth = 3.0f;
        outlined.strokePaint.color = Rgba{ 1, 0.8f, 0, 1 };
        const std::vector<uint8_t> a = Draw(Sprite("plain", 64, 64, { plain }));
        const std::vector<uint8_t> b = Draw(Sprite("outlined", 64, 64, { outlined }));
        EXPECT_GT(CoveredPixels(b), CoveredPixels(a) + 100.0);
        // Where the glyph is solid its white fill covers the gold outline.
        for (size_t i = 0; i < a.size(); i += 4)
        {
            if (a[i + 3] == 255)
            {
                // Blue tells the two paints apart: it is 255 in the white fill and 0 in the gold,
                // while red is full in both. Only pixels that were solid without the outline are
                // compared, because on the glyph's soft edge the gold shows through.
                EXPECT_EQ(b[i + 2], 255) << i / 4;
            }
        }
    }

    // The first text is a Chinese character that DejaVu Sans has no glyph for, and the error must
    // give its code point. The second names a font file that does not exist, and the error must
    // give both the path and the sprite.
    TEST_F(ArtGlyphs, AMissingGlyphOrFontNamesWhatIsMissing)
    {
        std::vector<uint8_t> rgba;
        std::string error;
        EXPECT_FALSE(DrawSprite(Sprite("han", 64, 64, { Filled(Text("中", 0, 0, 64, 64, 32)) }), rgba, error));
        EXPECT_NE(error.find("U+4E2D"), std::string::npos) << error;
        Layer missing = Filled(Text("A", 0, 0, 64, 64, 32));
        missing.shape.fontFile = "/nonexistent/font.ttf";
        EXPECT_FALSE(DrawSprite(Sprite("nofont", 64, 64, { missing }), rgba, error));
        EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
        EXPECT_NE(error.find("'nofont'"), std::string::npos) << error;
    }

    // [SECTION] Atlases
    SpriteDescription Square(const char* name, int32_t side, Rgba color)
    {
        // The rectangle fills the sprite to its corners, so edge pixels carry the full colour and
        // the copied-edge checks can compare exact bytes.
        return Sprite(name, side, side, { Filled(Rect(0, 0, (float)side, (float)side, 0), color) });
    }

    TEST(ArtAtlas, SpritesLandWhereTheirRectanglesSayWithTheTopRowHighest)
    {
        AtlasDescription atlas;
        atlas.name = "test";
        atlas.padding = 4;  // a copied edge pixel and clear ones between neighbours
        // Blue with a red line along y = 0, the top in drawing coordinates. The two colours show
        // which way up the sprite lands in the texture.
        SpriteDescription marked = Sprite("marked", 10, 6, { Filled(Rect(0, 0, 10, 6, 0), Rgba{ 0, 0, 1, 1 }),
                                                             Filled(Rect(0, 0, 10, 1, 0), Rgba{ 1, 0, 0, 1 }) });
        marked.border[0] = 3, marked.border[3] = 2;
        marked.pivotY = 0.0f;
        atlas.sprites = { Square("a", 30, Rgba{ 0, 1, 0, 1 }), marked, Square("b", 20, Rgba{ 1, 1, 1, 1 }) };
        Atlas out;
        std::string error;
        ASSERT_TRUE(BuildAtlas(atlas, out, error)) << error;
        // 4 + 30 + 4 + 20 + 4 = 62 fits in 64, and the next smaller power of two, 32, cannot hold
        // the 30-pixel square with its gaps.
        EXPECT_EQ(out.width, 64);  // a shelf of 30 and 20 (and gaps), the small one on a second shelf
        // The sprites come back in the order of the description, not of packing: the smallest one
        // is still at index 1. The ASSERT guards the indexing that follows.
        ASSERT_EQ(out.sprites.size(), 3u);
        EXPECT_EQ(out.sprites[1].name, "marked");
        EXPECT_EQ(out.sprites[1].border[0], 3.0f);
        EXPECT_EQ(out.sprites[1].border[3], 2.0f);
        EXPECT_EQ(out.sprites[1].pivotY, 0.0f);
        // Here y counts from the bottom of the texture, as PackedSprite's y does.
        auto at = [&](int32_t x, int32_t y, int32_t channel) { return out.rgba[((size_t)y * out.width + x) * 4 + channel]; };
        for (const PackedSprite& sprite : out.sprites)
        {
            EXPECT_GE(sprite.x, atlas.padding);
            EXPECT_GE(sprite.y, atlas.padding);
            EXPECT_LE(sprite.x + sprite.width + atlas.padding, out.width);
            EXPECT_LE(sprite.y + sprite.height + atlas.padding, out.height);
            EXPECT_EQ(at(sprite.x, sprite.y, 3), 255) << sprite.name;
            // The edge is copied one pixel out; past it the gap stays clear.
            for (int32_t channel = 0; channel < 4; ++channel)
            {
                // Checks the copy to the left, then the pixels diagonally beyond the lower left
                // and upper right corners, since a copy that covered only the sides would miss the
                // corners.
                EXPECT_EQ(at(sprite.x - 1, sprite.y, channel), at(sprite.x, sprite.y, channel)) << sprite.name;
                EXPECT_EQ(at(sprite.x - 1, sprite.y - 1, channel), at(sprite.x, sprite.y, channel)) << sprite.name;
                EXPECT_EQ(at(sprite.x + sprite.width, sprite.y + sprite.height, channel),
                          at(sprite.x + sprite.width - 1, sprite.y + sprite.height - 1, channel)) << sprite.name;
            }
            // A padding of 4 leaves room for one copied pixel from each neighbour and two clear
            // ones between them.
            EXPECT_EQ(at(sprite.x - 2, sprite.y, 3), 0) << sprite.name;
        }
        const PackedSprite& m = out.sprites[1];
        // The sprite's first drawn row ends up at its greatest texture y, m.y + 5 for a height of
        // 6.
        EXPECT_EQ(at(m.x + 5, m.y + m.height - 1, 0), 255);  // its red top row is the highest
        EXPECT_EQ(at(m.x + 5, m.y, 2), 255);                 // its bottom row blue
        EXPECT_EQ(at(m.x + 5, m.y, 0), 0);
    }

    TEST(ArtAtlas, TheAtlasGrowsToTheSmallestPowerOfTwoAndNoFurtherThanItsLimit)
    {
        AtlasDescription atlas;
        atlas.name = "grow";
        for (const char* name : { "a", "b", "c", "d", "e" })
            atlas.sprites.push_back(Square(name, 60, Rgba{ 1, 1, 1, 1 }));
        Atlas out;
        std::string error;
        ASSERT_TRUE(BuildAtlas(atlas, out, error)) << error;
        EXPECT_EQ(out.width, 256);  // 2 x 2 of 60 + gaps fit 128; five do not
        // The same five squares now meet a limit below the 256 they need. No single sprite is to
        // blame, so the error names the atlas.
        atlas.maxSize = 128;
        EXPECT_FALSE(BuildAtlas(atlas, out, error));
        EXPECT_NE(error.find("'grow'"), std::string::npos) << error;
        atlas.maxSize = 4096;  // above the engine's limit: clamped
        // A limit of 4096 would have room for 2049 pixels, so the failure shows that the lower
        // limit applies. Here one sprite is too large by itself, and the error names it rather
        // than the atlas.
        atlas.sprites.assign(1, Sprite("huge", 2049, 8, {}));
        EXPECT_FALSE(BuildAtlas(atlas, out, error));
        EXPECT_NE(error.find("'huge'"), std::string::npos) << error;
    }

    // The sprites mix curved edges, a stroke, a radial gradient and partial alpha, where blending
    // and rounding do the most work. The bytes are compared exactly, with no tolerance.
    TEST(ArtAtlas, TheSameDescriptionGivesTheSameBytes)
    {
        AtlasDescription atlas;
        atlas.name = "same";
        Layer ring = Filled(Circle(24, 24, 18), Rgba{ 0.2f, 0.4f, 0.6f, 0.9f });
        ring.strokeWidth = 2.5f;
        ring.strokePaint.kind = PaintKind::kRadial;
        ring.strokePaint.cx = 24, ring.strokePaint.cy = 24, ring.strokePaint.radius = 24;
        ring.strokePaint.stops = { { 0, Rgba{ 1, 1, 0, 1 } }, { 1, Rgba{ 0, 1, 1, 0.5f } } };
        atlas.sprites = { Sprite("ring", 48, 48, { ring }), Square("dot", 7, Rgba{ 1, 0, 0, 0.5f }) };
        Atlas first, second;
        std::string error;
        ASSERT_TRUE(BuildAtlas(atlas, first, error)) << error;
        ASSERT_TRUE(BuildAtlas(atlas, second, error)) << error;
        EXPECT_EQ(first.rgba, second.rgba);
        EXPECT_EQ(first.width, second.width);
    }

    // With a padding of 1 there is no room for both a copied edge and a clear pixel, so the edge
    // is not copied and the pixel left of the sprite keeps alpha 0. Compare the padding of 4
    // above.
    TEST(ArtAtlas, ANarrowGapIsNotFilled)
    {
        AtlasDescription atlas;
        atlas.name = "narrow";
        atlas.padding = 1;
        atlas.sprites = { Square("a", 10, Rgba{ 1, 1, 1, 1 }), Square("b", 10, Rgba{ 1, 1, 1, 1 }) };
        Atlas out;
        std::string error;
        ASSERT_TRUE(BuildAtlas(atlas, out, error)) << error;
        const PackedSprite& a = out.sprites[0];
        EXPECT_EQ(out.rgba[((size_t)a.y * out.width + a.x - 1) * 4 + 3], 0);
    }

    TEST(ArtAtlas, TwoSpritesOfOneNameFail)
    {
        AtlasDescription atlas;
        atlas.name = "twice";
        atlas.sprites = { Square("x", 4, Rgba()), Square("x", 4, Rgba()) };
        Atlas out;
        std::string error;
        EXPECT_FALSE(BuildAtlas(atlas, out, error));
        // The match includes the sprite's name because the atlas is itself called "twice", and
        // that word alone could come from the atlas's name.
        EXPECT_NE(error.find("'x' twice"), std::string::npos) << error;
    }

    // A grid atlas puts sprite i at column i mod C, row i / C of equal padded cells from the
    // top-left, whatever the sprites' sizes would do to a shelf packing.
    TEST(ArtAtlas, AGridPutsEachSpriteInItsCellFromTheTopLeft)
    {
        // A cell is the sprite plus padding on both sides: 20 + 2 * 3 = 26 wide and 30 + 2 * 3 =
        // 36 high.
        AtlasDescription atlas;
        atlas.name = "grid";
        atlas.padding = 3;
        atlas.gridColumns = 4;
        const Rgba colours[] = { Rgba{ 1, 0, 0, 1 }, Rgba{ 0, 1, 0, 1 }, Rgba{ 0, 0, 1, 1 }, Rgba{ 1, 1, 0, 1 }, Rgba{ 0, 1, 1, 1 },
                                 Rgba{ 1, 0, 1, 1 } };
        const char* names[] = { "s0", "s1", "s2", "s3", "s4", "s5" };
        for (int i = 0; i < 6; ++i)
            atlas.sprites.push_back(Sprite(names[i], 20, 30, { Filled(Rect(0, 0, 20, 30, 0), colours[i]) }));
        Atlas out;
        std::string error;
        ASSERT_TRUE(BuildAtlas(atlas, out, error)) << error;
        // 4 * 26 = 104 and 2 * 36 = 72, and both round up to 128.
        EXPECT_EQ(out.width, 128);  // 4 cells of 26 across, 2 rows of 36
        EXPECT_EQ(out.height, 128);
        constexpr int32_t kCellWidth = 26, kCellHeight = 36;
        for (int32_t i = 0; i < 6; ++i)
        {
            const PackedSprite& sprite = out.sprites[(size_t)i];
            const int32_t column = i % 4, row = i / 4;
            EXPECT_EQ(sprite.x, column * kCellWidth + 3) << i;
            // Rows count down from the top while y counts up from the bottom, so the position is
            // flipped. Sprite 5 is in column 1 of row 1: x = 26 + 3 = 29 and y = 128 - 39 - 30 =
            // 59.
            EXPECT_EQ(sprite.y, out.height - (row * kCellHeight + 3) - 30) << i;  // texture y from the bottom
            // The cell's middle pixel, counted from the texture's top-left, is the sprite's colour.
            const int32_t x = column * kCellWidth + kCellWidth / 2;
            const int32_t rowFromTop = row * kCellHeight + kCellHeight / 2;
            // Turns a row counted from the top into a texture row: for sprite 5, 36 + 18 = 54 from
            // the top is row 73, within its rows 59 to 88.
            const uint8_t* pixel = &out.rgba[((size_t)(out.height - 1 - rowFromTop) * out.width + x) * 4];
            // The colours use only 0 and 1, so multiplying by 255 gives exact byte values.
            EXPECT_EQ(pixel[0], colours[i].r * 255) << i;
            EXPECT_EQ(pixel[1], colours[i].g * 255) << i;
            EXPECT_EQ(pixel[2], colours[i].b * 255) << i;
        }

        // One pixel wider than the rest. A grid needs sprites of equal size, so the odd one is
        // refused and named.
        atlas.sprites.push_back(Sprite("odd", 21, 30, {}));
        EXPECT_FALSE(BuildAtlas(atlas, out, error));
        EXPECT_NE(error.find("'odd'"), std::string::npos) << error;
        // Removing it first makes sure the next failure comes from the size limit alone.
        atlas.sprites.pop_back();
        atlas.maxSize = 64;  // 104 pixels across
        EXPECT_FALSE(BuildAtlas(atlas, out, error));
        EXPECT_NE(error.find("'grid'"), std::string::npos) << error;
    }
}
