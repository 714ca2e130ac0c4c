#pragma once
// Rasters and outline measures shared by the sprite outline and triangulation tests.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Runtime/Core/Geometry/SpriteOutline.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"

namespace outline_test
{
    // An RGBA raster whose pixels are transparent (alpha 0) or opaque (alpha 255).
    struct Raster
    {
        int width;
        int height;
        std::vector<ColorRGBA32> pixels;

        Raster(int w, int h) : width(w), height(h), pixels(size_t(w) * h, ColorRGBA32(0, 0, 0, 0)) {}

        void Set(int x, int y, uint8_t alpha = 255) { pixels[size_t(y) * width + x] = ColorRGBA32(255, 255, 255, alpha); }
        void Clear(int x, int y) { Set(x, y, 0); }
        bool Opaque(int x, int y) const
        {
            return x >= 0 && y >= 0 && x < width && y < height && pixels[size_t(y) * width + x].a > 0;
        }

        // Pixels whose centre lies within radius of (cx, cy).
        void Disc(float cx, float cy, float radius, bool opaque)
        {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                    if (dx * dx + dy * dy <= radius * radius)
                        opaque ? Set(x, y) : Clear(x, y);
                }
        }
        void Box(int x0, int y0, int x1, int y1, bool opaque)
        {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    opaque ? Set(x, y) : Clear(x, y);
        }
        const ColorRGBA32* Data() const { return pixels.data(); }
    };

    inline double SignedArea(const std::vector<Vector2f>& points)
    {
        double twice = 0.0;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const Vector2f& a = points[i];
            const Vector2f& b = points[(i + 1) % points.size()];
            twice += double(a.x) * b.y - double(a.y) * b.x;
        }
        return twice * 0.5;
    }

    inline std::vector<Vector2f> Positions(const SpriteOutline& outline)
    {
        std::vector<Vector2f> out;
        for (const OutlinePoint& p : outline.GetPoints())
            out.push_back(p.position);
        return out;
    }

    // n points on a circle, counter-clockwise (clockwise when reversed is set).
    inline std::vector<Vector2f> Circle(int n, float cx, float cy, float radius, bool reversed = false)
    {
        std::vector<Vector2f> points;
        for (int i = 0; i < n; ++i)
        {
            const double a = 2.0 * M_PI * (reversed ? n - i : i) / n;
            points.push_back(Vector2f(float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a))));
        }
        return points;
    }

    // Random blobs: a large disc with transparent discs cut well inside it (holes), small
    // opaque discs inside those (islands in holes) and a few more discs around it.
    inline Raster RandomBlobs(uint32_t seed, int size)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        Raster raster(size, size);
        const float c = 0.5f * size;
        raster.Disc(c, c, 0.36f * size, true);
        for (int i = 0; i < 3; ++i)
        {
            const float angle = 6.2831853f * unit(rng);
            const float hx = c + 0.15f * size * std::cos(angle), hy = c + 0.15f * size * std::sin(angle);
            const float r = (0.07f + 0.05f * unit(rng)) * size;
            raster.Disc(hx, hy, r, false);
            if (unit(rng) < 0.5f)
                raster.Disc(hx, hy, r * 0.35f, true);
        }
        for (int i = 0; i < 3; ++i)
            raster.Disc((0.1f + 0.8f * unit(rng)) * size, (0.1f + 0.8f * unit(rng)) * size, (0.04f + 0.08f * unit(rng)) * size, true);
        return raster;
    }
}  // namespace outline_test
