/*
 * Paints sprites on the CPU from layered shapes, text and gradients, then packs them into one
 * square RGBA8 atlas. The sprites are drawn first, then growing square sizes are tried until the
 * shelf or grid packer succeeds, and only then are pixels copied into the atlas. Within a sprite,
 * a layer turns an outline distance or a glyph mask into coverage per pixel, and its paint is
 * blended into a float canvas that becomes bytes at the end. Canvases and placements count rows
 * from the top while the atlas stores its bottom row first, so the copy, the edge extrusion and
 * the packed rectangle each flip y.
 */
#include "Tools/ArtBuilder/ArtBuilder.h"

#include <math.h>
#include <stddef.h>

#include <algorithm>

#include "Tools/ArtBuilder/ArtGlyphs.h"

namespace art_builder
{
    namespace
    {
        // Beyond any canvas: what a shape without an outline answers.
        constexpr float kFarAway = 1.0e9f;

        float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
        float Mix(float a, float b, float t) { return a + (b - a) * t; }

        float RoundedRectDistance(const Shape& shape, float x, float y)
        {
            // Folds the point into one quadrant around the centre and measures against the box
            // shrunk by the radius; subtracting the radius at the end grows it back with round
            // corners. For a 10 x 10 box at the origin with radius 2, the point (5, 0.5) gives qx
            // = -3 and qy = 1.5, so 1.5 - 2 = -0.5: half a pixel inside the top edge.
            const float halfWidth = shape.width * 0.5f, halfHeight = shape.height * 0.5f;
            // A radius beyond half the shorter side would make the inner box negative, so it is
            // capped there; a square then becomes a circle.
            const float radius = std::min(std::max(shape.cornerRadius, 0.0f), std::min(halfWidth, halfHeight));
            const float qx = fabsf(x - (shape.x + halfWidth)) - (halfWidth - radius);
            const float qy = fabsf(y - (shape.y + halfHeight)) - (halfHeight - radius);
            const float outsideX = std::max(qx, 0.0f), outsideY = std::max(qy, 0.0f);
            // The first term counts only outside the inner box, the second only inside it, so one
            // of the two is always zero.
            return sqrtf(outsideX * outsideX + outsideY * outsideY) + std::min(std::max(qx, qy), 0.0f) - radius;
        }

        float SegmentDistance(const Point& a, const Point& b, float x, float y)
        {
            const float ex = b.x - a.x, ey = b.y - a.y;
            const float lengthSquared = ex * ex + ey * ey;
            // A segment of zero length keeps t at 0 and is measured as the point a, which avoids
            // dividing by zero.
            float t = 0.0f;
            // Projects the point onto the line through a and b; the clamp makes points past an end
            // measure to that end.
            if (lengthSquared > 0.0f)
                t = Clamp01(((x - a.x) * ex + (y - a.y) * ey) / lengthSquared);
            const float dx = x - (a.x + ex * t), dy = y - (a.y + ey * t);
            return sqrtf(dx * dx + dy * dy);
        }

        // Closed: even-odd inside test for the sign; open: the distance to the line itself.
        float PolygonDistance(const Shape& shape, float x, float y)
        {
            const std::vector<Point>& points = shape.points;
            const size_t count = points.size();
            // Has to come before the edge count: for an open shape, count - 1 on an unsigned zero
            // would wrap to a huge number.
            if (count == 0)
                return kFarAway;
            float nearest = kFarAway;
            bool inside = false;
            // A closed shape has one more edge, from the last point back to the first, which the
            // modulo below supplies. A single open point has no edges and stays at kFarAway.
            const size_t edges = shape.closed ? count : count - 1;
            for (size_t i = 0; i < edges; ++i)
            {
                const Point& a = points[i];
                const Point& b = points[(i + 1) % count];
                nearest = std::min(nearest, SegmentDistance(a, b, x, y));
                // Counts the edges crossed by a ray going right from the point. An end exactly at
                // y counts as not above it, so a vertex shared by two edges is not counted twice,
                // and horizontal edges drop out before the division by b.y - a.y.
                if (shape.closed && ((a.y > y) != (b.y > y)) && x < a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y))
                    inside = !inside;
            }
            return inside ? -nearest : nearest;
        }

        // [SECTION] Compositing: premultiplied floats, source over.
        struct Canvas
        {
            int32_t width, height;
            std::vector<float> pixels;  // r, g, b, a premultiplied

            void Blend(int32_t x, int32_t y, const Rgba& color, float coverage)
            {
                // The colour comes in straight and is premultiplied here. Half-covered opaque
                // white over opaque black gives 1 * 0.5 + 0 * 0.5 = 0.5 per channel and alpha 0.5
                // + 0.5 = 1.
                const float alpha = Clamp01(color.a * coverage);
                if (alpha <= 0.0f)
                    return;
                // There is no bounds check: x and y must lie on the canvas, which the loops in
                // DrawLayer ensure.
                float* p = &pixels[((size_t)y * width + x) * 4];
                const float keep = 1.0f - alpha;
                p[0] = color.r * alpha + p[0] * keep;
                p[1] = color.g * alpha + p[1] * keep;
                p[2] = color.b * alpha + p[2] * keep;
                p[3] = alpha + p[3] * keep;
            }
        };

        // The ramp is centred on the outline, where coverage is 0.5. With a feather of 4 it falls
        // from 1 at distance -2 to 0 at distance 2.
        float EdgeCoverage(float distance, float feather) { return Clamp01(0.5f - distance / std::max(feather, 1.0f)); }

        float StrokeDistance(float distance, const Layer& layer)
        {
            // Turns the distance to the outline into the distance to a band around it, so
            // EdgeCoverage serves strokes as well. An inside stroke 4 wide has offset -2 and half
            // 2: distances -4 and 0 give 0, the band's two edges, and -2 gives -2, its middle.
            const float half = layer.strokeWidth * 0.5f;
            float offset = 0.0f;
            if (layer.strokeAlign == StrokeAlign::kInside)
                offset = -half;
            else if (layer.strokeAlign == StrokeAlign::kOutside)
                offset = half;
            return fabsf(distance - offset) - half;
        }

        bool CheckPaint(const Paint& paint, const char* what, const SpriteDescription& sprite, std::string& error)
        {
            if (paint.kind == PaintKind::kSolid)
                return true;
            if (paint.stops.empty())
            {
                error = "the sprite '" + sprite.name + "' has a " + what + " gradient without stops";
                return false;
            }
            // EvaluatePaint searches the stops in order and relies on this. Equal neighbours are
            // allowed and make a hard change of colour.
            for (size_t i = 1; i < paint.stops.size(); ++i)
            {
                if (paint.stops[i].at < paint.stops[i - 1].at)
                {
                    error = "the sprite '" + sprite.name + "' has a " + what + " gradient whose stops do not ascend";
                    return false;
                }
            }
            return true;
        }

        bool DrawLayer(const SpriteDescription& sprite, const Layer& layer, Canvas& canvas, std::string& error)
        {
            // Both paints are checked even when the layer has no fill or no stroke, so a bad
            // gradient fails the sprite although it would not show.
            if (!CheckPaint(layer.fillPaint, "fill", sprite, error) || !CheckPaint(layer.strokePaint, "stroke", sprite, error))
                return false;
            const bool stroked = layer.strokeWidth > 0.0f;
            const float opacity = Clamp01(layer.opacity);
            // Text takes its coverage from glyph masks rather than a distance, so feather and
            // strokeAlign have no effect on it.
            if (layer.shape.kind == ShapeKind::kText)
            {
                std::vector<float> fill, stroke;
                if (!RenderTextCoverage(layer.shape, canvas.width, canvas.height, stroked ? layer.strokeWidth : 0.0f, fill, stroke, error))
                {
                    // RenderTextCoverage explains the failure but does not know the sprite, so the
                    // name is put in front here.
                    error = "the sprite '" + sprite.name + "': " + error;
                    return false;
                }
                // The outline goes under the glyphs.
                for (int32_t y = 0; y < canvas.height; ++y)
                {
                    for (int32_t x = 0; x < canvas.width; ++x)
                    {
                        const size_t at = (size_t)y * canvas.width + x;
                        // Paint is sampled at the pixel's centre: pixel 0 covers 0 to 1 and is
                        // evaluated at 0.5.
                        const float px = x + 0.5f, py = y + 0.5f;
                        // The stroke mask is empty for a text without a stroke, so it may be
                        // indexed only under this test.
                        if (stroked)
                            canvas.Blend(x, y, EvaluatePaint(layer.strokePaint, px, py), stroke[at] * opacity);
                        if (layer.fill)
                            canvas.Blend(x, y, EvaluatePaint(layer.fillPaint, px, py), fill[at] * opacity);
                    }
                }
                return true;
            }
            // A closed polygon needs three points to enclose an area, an open line two to have a
            // segment.
            if (layer.shape.kind == ShapeKind::kPolygon && layer.shape.points.size() < (layer.shape.closed ? 3u : 2u))
            {
                error = "the sprite '" + sprite.name + "' has a polygon of too few points";
                return false;
            }
            // An open shape has no inside, so its fill is dropped even when the layer asks for
            // one.
            const bool filled = layer.fill && layer.shape.closed;
            for (int32_t y = 0; y < canvas.height; ++y)
            {
                for (int32_t x = 0; x < canvas.width; ++x)
                {
                    const float px = x + 0.5f, py = y + 0.5f;
                    const float distance = SignedDistance(layer.shape, px, py);
                    if (filled)
                        canvas.Blend(x, y, EvaluatePaint(layer.fillPaint, px, py), EdgeCoverage(distance, layer.feather) * opacity);
                    // Blended after the fill, so here the stroke covers the fill's edge, the
                    // reverse of the order used for text.
                    if (stroked)
                        canvas.Blend(x, y, EvaluatePaint(layer.strokePaint, px, py),
                                     EdgeCoverage(StrokeDistance(distance, layer), layer.feather) * opacity);
                }
            }
            return true;
        }

        // Clamping first keeps the result within 0 to 255, so the cast cannot wrap. In the default
        // rounding mode lrintf takes ties to the even number: 0.5 * 255 = 127.5 becomes 128.
        uint8_t ToByte(float value) { return (uint8_t)lrintf(Clamp01(value) * 255.0f); }

        // [SECTION] Packing
        // Gaps of this many pixels or more take a one-pixel copy of each sprite's edge, so a
        // bilinear sample at the edge (a stretched or sliced sprite) never mixes in the gap.
        constexpr int32_t kExtrudedPadding = 2;

        // Copies the sprite's outermost rows and columns (and corners) one pixel outwards;
        // x, top: the sprite's top-left in rows from the top of the atlas.
        void Extrude(Atlas& atlas, int32_t x, int32_t top, int32_t width, int32_t height)
        {
            // Converts a row counted from the top to the stored order: in an atlas 64 high, row 0
            // from the top is stored as row 63.
            auto pixel = [&](int32_t px, int32_t rowFromTop) { return &atlas.rgba[((size_t)(atlas.height - 1 - rowFromTop) * atlas.width + px) * 4]; };
            // Walks the sprite's rectangle plus a ring of one pixel. The ring must lie within the
            // atlas, as no bounds are checked; the padding the caller requires provides the room.
            for (int32_t row = -1; row <= height; ++row)
            {
                // Clamping picks the nearest sprite pixel: row -1 copies row 0, and a corner of
                // the ring copies the sprite's corner pixel.
                const int32_t sourceRow = std::min(std::max(row, 0), height - 1);
                for (int32_t column = -1; column <= width; ++column)
                {
                    // Pixels of the sprite itself are only read, so the order of the copies does
                    // not matter.
                    if (row >= 0 && row < height && column >= 0 && column < width)
                        continue;
                    const int32_t sourceColumn = std::min(std::max(column, 0), width - 1);
                    std::copy(pixel(x + sourceColumn, top + sourceRow), pixel(x + sourceColumn, top + sourceRow) + 4, pixel(x + column, top + row));
                }
            }
        }

        struct Placement
        {
            // Index into the description's sprites, which leads back to the drawn pixels and the
            // result slot whatever the placing order.
            size_t sprite;
            int32_t x, y;  // top-left, rows from the top
        };

        // Shelves left to right, top to bottom; false when the sprites do not fit in size.
        bool Pack(const AtlasDescription& atlas, const std::vector<size_t>& order, int32_t size, std::vector<Placement>& out)
        {
            // Cleared at the start because BuildAtlas retries with the same vector after an
            // attempt that may have placed some sprites.
            out.clear();
            const int32_t pad = std::max(atlas.padding, 0);
            // The padding is also kept along the atlas border. With padding 2 in a size of 64,
            // sprites of 28 x 28 land at x = 2 and 32 (32 + 28 + 2 = 62 fits); the third wraps to
            // x = 2, y = 2 + 28 + 2 = 32.
            int32_t x = pad, y = pad, shelf = 0;
            for (size_t index : order)
            {
                const SpriteDescription& sprite = atlas.sprites[index];
                if (x + sprite.width + pad > size)
                {
                    x = pad;
                    y += shelf + pad;
                    shelf = 0;
                }
                // The width is tested again after the wrap, since a sprite too wide for an empty
                // shelf fits on no shelf of this size.
                if (x + sprite.width + pad > size || y + sprite.height + pad > size)
                    return false;
                out.push_back(Placement{ index, x, y });
                x += sprite.width + pad;
                // The tallest sprite sets the shelf's height, so the next shelf clears all of this
                // one in any order; sorting by height only reduces waste.
                shelf = std::max(shelf, sprite.height);
            }
            return true;
        }

        // Equal cells of the sprite size plus padding on each side, row by row from the
        // top-left, in description order; false when they do not fit in size.
        bool PackGrid(const AtlasDescription& atlas, int32_t size, std::vector<Placement>& out)
        {
            out.clear();
            if (atlas.sprites.empty())
                return true;
            const int32_t pad = std::max(atlas.padding, 0);
            // The first sprite stands for all, so BuildAtlas checks that the sizes are equal
            // before calling. It also calls only with gridColumns above 0, which the divisions
            // here need.
            const int32_t cellWidth = atlas.sprites.front().width + 2 * pad;
            const int32_t cellHeight = atlas.sprites.front().height + 2 * pad;
            // Rounds up so that a partly filled last row counts: 7 sprites in 3 columns give (7 +
            // 2) / 3 = 3 rows.
            const int32_t rows = ((int32_t)atlas.sprites.size() + atlas.gridColumns - 1) / atlas.gridColumns;
            if ((int64_t)cellWidth * atlas.gridColumns > size || (int64_t)cellHeight * rows > size)
                return false;
            for (size_t index = 0; index < atlas.sprites.size(); ++index)
            {
                const int32_t column = (int32_t)index % atlas.gridColumns;
                const int32_t row = (int32_t)index / atlas.gridColumns;
                // With sprites of 32 x 32 and padding 2 a cell is 36 wide; index 4 in 3 columns is
                // column 1, row 1, so its sprite starts at 36 + 2 = 38 in both directions.
                out.push_back(Placement{ index, column * cellWidth + pad, row * cellHeight + pad });
            }
            return true;
        }
    }

    float SignedDistance(const Shape& shape, float x, float y)
    {
        switch (shape.kind)
        {
            case ShapeKind::kRect: return RoundedRectDistance(shape, x, y);
            case ShapeKind::kCircle:
            {
                const float dx = x - shape.cx, dy = y - shape.cy;
                return sqrtf(dx * dx + dy * dy) - shape.radius;
            }
            case ShapeKind::kPolygon: return PolygonDistance(shape, x, y);
            // Such a distance gives zero coverage for ordinary feathers; DrawLayer handles text
            // before it would ask for one.
            case ShapeKind::kText: return kFarAway;
        }
        return kFarAway;
    }

    Rgba EvaluatePaint(const Paint& paint, float x, float y)
    {
        // A gradient without stops falls back to the plain colour, so front() and back() below
        // never meet an empty list. DrawLayer rejects such paints, but this function can also be
        // called directly.
        if (paint.kind == PaintKind::kSolid || paint.stops.empty())
            return paint.color;
        float t = 0.0f;
        if (paint.kind == PaintKind::kLinear)
        {
            const float ex = paint.x1 - paint.x0, ey = paint.y1 - paint.y0;
            const float lengthSquared = ex * ex + ey * ey;
            // A gradient line of zero length has no direction and uses t = 0 everywhere; a radial
            // paint without a radius does the same.
            t = lengthSquared > 0.0f ? Clamp01(((x - paint.x0) * ex + (y - paint.y0) * ey) / lengthSquared) : 0.0f;
        }
        else
        {
            const float dx = x - paint.cx, dy = y - paint.cy;
            t = paint.radius > 0.0f ? Clamp01(sqrtf(dx * dx + dy * dy) / paint.radius) : 0.0f;
        }
        const std::vector<GradientStop>& stops = paint.stops;
        if (t <= stops.front().at)
            return stops.front().color;
        for (size_t i = 1; i < stops.size(); ++i)
        {
            // Stops at the first stop not below t, so t lies between it and the one before. With
            // stops at 0.2 and 0.6, t = 0.3 gives f = 0.1 / 0.4 = 0.25. Where two stops share 0.5,
            // t = 0.5 takes the earlier colour and anything above starts from the later one.
            if (t <= stops[i].at)
            {
                const GradientStop& a = stops[i - 1];
                const GradientStop& b = stops[i];
                const float span = b.at - a.at;
                const float f = span > 0.0f ? (t - a.at) / span : 1.0f;
                return Rgba{ Mix(a.color.r, b.color.r, f), Mix(a.color.g, b.color.g, f), Mix(a.color.b, b.color.b, f),
                             Mix(a.color.a, b.color.a, f) };
            }
        }
        return stops.back().color;
    }

    bool DrawSprite(const SpriteDescription& sprite, std::vector<uint8_t>& rgba, std::string& error)
    {
        // Checked before the canvas is allocated, so the size computed from it is positive and
        // bounded.
        if (sprite.width <= 0 || sprite.height <= 0 || sprite.width > kMaxAtlasSize || sprite.height > kMaxAtlasSize)
        {
            error = "the sprite '" + sprite.name + "' has the size " + std::to_string(sprite.width) + " x " + std::to_string(sprite.height) +
                    " (1 to " + std::to_string(kMaxAtlasSize) + " each)";
            return false;
        }
        // Starts fully transparent; layers are blended in list order, so the first one lies at the
        // bottom.
        Canvas canvas{ sprite.width, sprite.height, std::vector<float>((size_t)sprite.width * sprite.height * 4, 0.0f) };
        for (const Layer& layer : sprite.layers)
        {
            if (!DrawLayer(sprite, layer, canvas, error))
                return false;
        }
        // rgba is first touched here, after the layers have succeeded, so a failed call leaves the
        // caller's buffer as it was.
        rgba.resize(canvas.pixels.size());
        for (size_t i = 0; i < canvas.pixels.size(); i += 4)
        {
            const float alpha = canvas.pixels[i + 3];
            // Divides the alpha back out: a stored 0.25 at alpha 0.5 becomes 0.5. Pixels with
            // alpha 0 have no colour to recover and are written as zeros.
            const float unpremultiply = alpha > 0.0f ? 1.0f / alpha : 0.0f;
            rgba[i + 0] = ToByte(canvas.pixels[i + 0] * unpremultiply);
            rgba[i + 1] = ToByte(canvas.pixels[i + 1] * unpremultiply);
            rgba[i + 2] = ToByte(canvas.pixels[i + 2] * unpremultiply);
            rgba[i + 3] = ToByte(alpha);
        }
        return true;
    }

    bool BuildAtlas(const AtlasDescription& atlas, Atlas& out, std::string& error)
    {
        // Reset first and filled only after packing succeeds, so every failure leaves an empty
        // atlas.
        out = Atlas();
        const int32_t maxSize = std::min(atlas.maxSize, kMaxAtlasSize);
        // Unique names let callers find sprites by name, and they also leave no ties in the sort
        // below.
        for (size_t i = 0; i < atlas.sprites.size(); ++i)
        {
            for (size_t j = 0; j < i; ++j)
            {
                if (atlas.sprites[i].name == atlas.sprites[j].name)
                {
                    error = "the atlas '" + atlas.name + "' names the sprite '" + atlas.sprites[i].name + "' twice";
                    return false;
                }
            }
        }
        // Each sprite is drawn once, before packing, because a larger atlas only moves it. Drawing
        // also validates the sizes the packers then compute with.
        std::vector<std::vector<uint8_t>> drawn(atlas.sprites.size());
        for (size_t i = 0; i < atlas.sprites.size(); ++i)
        {
            if (!DrawSprite(atlas.sprites[i], drawn[i], error))
                return false;
        }
        // Sorts indices rather than sprites, so the description keeps its order and the results
        // can follow it.
        std::vector<size_t> order(atlas.sprites.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const SpriteDescription& sa = atlas.sprites[a];
            const SpriteDescription& sb = atlas.sprites[b];
            if (sa.height != sb.height)
                return sa.height > sb.height;
            if (sa.width != sb.width)
                return sa.width > sb.width;
            // std::sort may reorder equal elements freely; the unique name settles equal sizes, so
            // the layout does not depend on that.
            return sa.name < sb.name;
        });
        if (atlas.gridColumns > 0)
        {
            for (const SpriteDescription& sprite : atlas.sprites)
            {
                if (sprite.width != atlas.sprites.front().width || sprite.height != atlas.sprites.front().height)
                {
                    error = "the grid atlas '" + atlas.name + "' holds the sprite '" + sprite.name + "' of another size than its first";
                    return false;
                }
            }
        }
        std::vector<Placement> placements;
        int32_t size = kMinAtlasSize;
        // Each failed attempt doubles the side and packs again from nothing, so the size stays a
        // power of two. An atlas without sprites succeeds at the first size.
        while (!(atlas.gridColumns > 0 ? PackGrid(atlas, size, placements) : Pack(atlas, order, size, placements)))
        {
            if (size >= maxSize)
            {
                error = "the sprites of the atlas '" + atlas.name + "' do not fit in " + std::to_string(maxSize) + " x " + std::to_string(maxSize);
                return false;
            }
            size *= 2;
        }
        out.width = out.height = size;
        out.rgba.assign((size_t)size * size * 4, 0);
        out.sprites.resize(atlas.sprites.size());
        for (const Placement& placement : placements)
        {
            const SpriteDescription& sprite = atlas.sprites[placement.sprite];
            const std::vector<uint8_t>& pixels = drawn[placement.sprite];
            for (int32_t row = 0; row < sprite.height; ++row)
            {
                // Texture rows run from the bottom: sprite row 0 (its top) is the highest.
                const int32_t textureRow = size - 1 - (placement.y + row);
                std::copy(pixels.begin() + (ptrdiff_t)row * sprite.width * 4, pixels.begin() + (ptrdiff_t)(row + 1) * sprite.width * 4,
                          out.rgba.begin() + ((ptrdiff_t)textureRow * size + placement.x) * 4);
            }
            // Reads the pixels just copied into the atlas, so it has to follow the row loop. A gap
            // of 2 gives neighbours a ring of one pixel each; in a narrower gap their rings would
            // collide.
            if (atlas.padding >= kExtrudedPadding)
                Extrude(out, placement.x, placement.y, sprite.width, sprite.height);
            // Placements come in packing order; indexing by the sprite puts the result back in
            // description order.
            PackedSprite& packed = out.sprites[placement.sprite];
            packed.name = sprite.name;
            packed.x = placement.x;
            // The sprite's lower edge counted from the bottom. In a size of 64, a sprite 28 high
            // placed at y = 2 gets 64 - 2 - 28 = 34 and covers texture rows 34 to 61, matching the
            // copy above, where its top row goes to 64 - 1 - 2 = 61.
            packed.y = size - placement.y - sprite.height;
            packed.width = sprite.width;
            packed.height = sprite.height;
            std::copy(sprite.border, sprite.border + 4, packed.border);
            packed.pivotX = sprite.pivotX;
            packed.pivotY = sprite.pivotY;
        }
        return true;
    }
}
