#pragma once
// [SECTION] ArtBuilder: the game's sprites drawn from shapes, gradients and font glyphs,
// packed into RGBA32 atlases. The data-folder builder reads Game/Content/Art/<atlas>.json
// into an AtlasDescription and writes the atlas as a texture with one sprite per entry.
//
//   AtlasDescription atlas{"ui", {button, panel}};
//   Atlas out;
//   std::string error;
//   if (!BuildAtlas(atlas, out, error)) ...   // out.rgba: out.width x out.height, bottom row first
//
// Drawing (DrawSprite): a sprite is a width x height canvas, y down from its top-left
// corner, painted layer by layer (source over, premultiplied floats); each layer is one
// shape filled and/or stroked with a paint, times its opacity.
//   - Shapes: rounded rectangles (corner radius 0 for a sharp one), circles, polygons
//     (even-odd rule; an open polyline when only stroked) and text (FreeType glyphs of a font
//     file at a pixel size, on one line, placed in the shape's box by its alignment).
//   - Edges are antialiased from the signed distance d of the pixel centre to the outline
//     (negative inside): coverage = clamp(0.5 - d / feather, 0, 1), feather at least 1 px
//     (wider feathers soften the edge, for shadows). Glyph coverage is FreeType's 8-bit
//     antialiased rendering; a glyph stroke is FreeType's border stroker outside the glyph.
//   - Strokes lie across the outline (centre), inside or outside it, strokeWidth wide.
//   - Paints: a solid colour, a linear gradient from (x0, y0) to (x1, y1) (t is the
//     projection on that segment, clamped to 0..1), or a radial one around (cx, cy) out to
//     radius (t = distance / radius, clamped); colours between the stops are mixed linearly
//     in straight (not premultiplied) RGBA, outside the first and last stop those stops hold.
// Results are straight-alpha RGBA8, rounded to nearest.
//
// Packing (BuildAtlas): sprites sorted by height (then width, then name), placed on shelves
// with padding pixels of gap around each, in the smallest square power of two from 64 up to
// maxSize that holds them all; more fails. With a padding of 2 or more each sprite's edge
// pixels are copied one pixel into the gap (bilinear sampling at a stretched sprite's edge
// then stays within its colours); the rest of the gap is transparent. The texture's rows run bottom to
// top (the engine's texture convention), and each PackedSprite's rectangle is in those
// texture coordinates (x from the left, y from the bottom). Borders (9-slice: left, bottom,
// right, top, in pixels) and the pivot (0..1 of the sprite, from its bottom-left) pass
// through unchanged.
//
// Grid (gridColumns > 0): every sprite has one size, and each takes a cell of that size plus
// padding on every side (the cell's margin), in description order, gridColumns to a row from
// the texture's top-left corner with no gap between cells, so a mesh's UVs can address a cell
// by its column and row alone. The texture is again the smallest fitting square power of two.
//
// Same description, same bytes: no clock, no randomness, no hash order; float maths without
// contraction. Errors (a bad size, a missing font, too many sprites) answer false with one
// line of text naming the sprite. Single-threaded; no engine state.

#include <stdint.h>

#include <string>
#include <vector>

namespace art_builder
{
    // [SECTION] Descriptions
    struct Rgba
    {
        float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;  // straight, each 0..1
    };

    struct GradientStop
    {
        float at = 0.0f;  // 0..1 along the gradient, ascending
        Rgba color;
    };

    enum class PaintKind
    {
        kSolid,
        kLinear,
        kRadial,
    };

    struct Paint
    {
        PaintKind kind = PaintKind::kSolid;
        Rgba color;                       // kSolid
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // kLinear: from, to
        float cx = 0, cy = 0, radius = 0;      // kRadial
        std::vector<GradientStop> stops;  // kLinear, kRadial: at least one
    };

    struct Point
    {
        float x = 0.0f, y = 0.0f;
    };

    enum class ShapeKind
    {
        kRect,     // x, y, width, height, cornerRadius
        kCircle,   // cx, cy, radius
        kPolygon,  // points (closed; stroked open when closed is false)
        kText,     // text in the box x, y, width, height
    };

    enum class StrokeAlign
    {
        kCenter,
        kInside,
        kOutside,
    };

    enum class TextAlign
    {
        kLeft,
        kCenter,
        kRight,
    };

    struct Shape
    {
        ShapeKind kind = ShapeKind::kRect;
        float x = 0, y = 0, width = 0, height = 0, cornerRadius = 0;
        float cx = 0, cy = 0, radius = 0;
        std::vector<Point> points;
        bool closed = true;
        std::string text;      // UTF-8
        std::string fontFile;  // a TrueType or OpenType file (collections: face 0)
        float fontSize = 0;    // pixels per em
        TextAlign align = TextAlign::kCenter;
    };

    struct Layer
    {
        Shape shape;
        bool fill = true;
        Paint fillPaint;
        float strokeWidth = 0;  // 0: no stroke
        StrokeAlign strokeAlign = StrokeAlign::kCenter;
        Paint strokePaint;
        float feather = 1.0f;   // edge softness in pixels (below 1 counts as 1)
        float opacity = 1.0f;
    };

    struct SpriteDescription
    {
        std::string name;
        int32_t width = 0, height = 0;
        float border[4] = { 0, 0, 0, 0 };  // left, bottom, right, top
        float pivotX = 0.5f, pivotY = 0.5f;
        std::vector<Layer> layers;
    };

    struct AtlasDescription
    {
        std::string name;
        std::vector<SpriteDescription> sprites;
        int32_t padding = 2;
        int32_t maxSize = 2048;
        // More than 0: a grid of equal cells instead of shelves (see Grid above).
        int32_t gridColumns = 0;
    };

    // [SECTION] Results
    struct PackedSprite
    {
        std::string name;
        int32_t x = 0, y = 0, width = 0, height = 0;  // texture pixels, y from the bottom
        float border[4] = { 0, 0, 0, 0 };
        float pivotX = 0.5f, pivotY = 0.5f;
    };

    struct Atlas
    {
        int32_t width = 0, height = 0;
        std::vector<uint8_t> rgba;  // width x height x 4, bottom row first
        std::vector<PackedSprite> sprites;  // in the description's order
    };

    // [SECTION] Drawing and packing
    inline constexpr int32_t kMinAtlasSize = 64;
    inline constexpr int32_t kMaxAtlasSize = 2048;

    // The sprite's pixels, width x height x 4, top row first.
    bool DrawSprite(const SpriteDescription& sprite, std::vector<uint8_t>& rgba, std::string& error);
    bool BuildAtlas(const AtlasDescription& atlas, Atlas& out, std::string& error);

    // The colour of a paint at a point (straight alpha), as DrawSprite evaluates it.
    Rgba EvaluatePaint(const Paint& paint, float x, float y);
    // The signed distance from a point to a shape's outline (negative inside); text has none
    // (answers a large positive value).
    float SignedDistance(const Shape& shape, float x, float y);
}
