// Sprite outlines: Generate plus Triangulate for a 256 x 256 sprite, as the sprite code
// asks for its tight mesh (extrude 1, offset 1, holes kept), with automatic reduction
// (/0: the small holes go, few vertices stay) and with reduction 0 (/1: every traced detail
// but one vertex per outline). The sprite is a fixed set of overlapping opaque discs with
// two transparent ones cut out, with soft (partly transparent) edges.
// Quick run: morva_geometry_bench --benchmark_filter=Outline

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdint.h>

#include <vector>

#include "Runtime/Core/Geometry/SpriteOutlineGenerator.h"
#include "Runtime/Core/Math/Color.h"

namespace
{
    // Times the outline generator on one synthetic 256 x 256 sprite: Generate and Triangulate
    // together, then each alone. MakeSprite paints the pixels once, and the benchmarks share them
    // read-only through Sprite. Triangulate works on the outlines that Generate left in the same
    // generator, so Generate has to come first, and the Triangulate benchmark runs it before its
    // timed loop.
    const int kSpriteSize = 256;

    std::vector<ColorRGBA32> MakeSprite()
    {
        struct Disc
        {
            float x, y, r;
            bool opaque;
        };
        // Applied in order, so the transparent discs must stay last: an opaque disc after them
        // would fill the holes again. The opaque discs join into one shape, and the two cuts lie
        // apart inside it.
        const Disc discs[] = {
            {128, 128, 80, true}, {70, 190, 45, true}, {190, 70, 50, true}, {200, 200, 30, true},
            {60, 60, 25, true},   {128, 128, 30, false}, {175, 95, 14, false},
        };
        std::vector<ColorRGBA32> pixels(kSpriteSize * kSpriteSize, ColorRGBA32(0, 0, 0, 0));
        for (int y = 0; y < kSpriteSize; ++y)
            for (int x = 0; x < kSpriteSize; ++x)
            {
                float alpha = 0.0f;
                for (const Disc& d : discs)
                {
                    const float dist = sqrtf((x + 0.5f - d.x) * (x + 0.5f - d.x) + (y + 0.5f - d.y) * (y + 0.5f - d.y));
                    // Coverage falls from 1 to 0 over three pixels centred on the radius. For r =
                    // 80 it is 1 at distance 78.5, 0.5 at 80 and 0 at 81.5; the half value is
                    // stored as alpha 127, since the cast truncates 127.5.
                    const float inside = fminf(fmaxf((d.r - dist) / 3.0f + 0.5f, 0.0f), 1.0f);
                    alpha = d.opaque ? fmaxf(alpha, inside) : fminf(alpha, 1.0f - inside);
                }
                pixels[y * kSpriteSize + x] = ColorRGBA32(200, 150, 100, static_cast<uint8_t>(alpha * 255.0f));
            }
        return pixels;
    }

    const std::vector<ColorRGBA32>& Sprite()
    {
        // Painted at the first call; the callers fetch it outside their loops, so the painting is
        // not timed.
        static const std::vector<ColorRGBA32> sprite = MakeSprite();
        return sprite;
    }

    void Outline_GenerateAndTriangulate256(benchmark::State& state)
    {
        const std::vector<ColorRGBA32>& sprite = Sprite();
        // The benchmark argument is a selector and not the reduction itself: /0 passes -1, /1
        // passes 0.
        const float reduction = state.range(0) == 0 ? -1.0f : 0.0f;
        size_t vertexCount = 0, triangleCount = 0, outlineCount = 0;
        for (auto _ : state)
        {
            // Generator and output arrays are new in each iteration, so their setup and
            // allocations count towards the time.
            SpriteOutlineGenerator generator;
            generator.Generate(sprite.data(), kSpriteSize, kSpriteSize, 0, true, 1, 1, reduction, 1.0f);
            dynamic_array<Vector2f> vertices;
            dynamic_array<uint16_t> indices;
            generator.Triangulate(vertices, indices, true);
            benchmark::DoNotOptimize(indices.data());
            vertexCount = vertices.size();
            triangleCount = indices.size() / 3;
            outlineCount = generator.GetOutlineCount();
        }
        state.counters["outlines"] = static_cast<double>(outlineCount);
        state.counters["vertices"] = static_cast<double>(vertexCount);
        state.counters["triangles"] = static_cast<double>(triangleCount);
    }
    BENCHMARK(Outline_GenerateAndTriangulate256)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

    // The two halves apart.
    void Outline_Generate256(benchmark::State& state)
    {
        const std::vector<ColorRGBA32>& sprite = Sprite();
        const float reduction = state.range(0) == 0 ? -1.0f : 0.0f;
        for (auto _ : state)
        {
            SpriteOutlineGenerator generator;
            generator.Generate(sprite.data(), kSpriteSize, kSpriteSize, 0, true, 1, 1, reduction, 1.0f);
            benchmark::DoNotOptimize(generator.GetOutlineCount());
        }
    }
    BENCHMARK(Outline_Generate256)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

    void Outline_Triangulate256(benchmark::State& state)
    {
        // The same outlines are triangulated again and again into arrays kept across iterations.
        // The combined benchmark makes new arrays each time, so the times of the two halves need
        // not add up to its time.
        SpriteOutlineGenerator generator;
        generator.Generate(Sprite().data(), kSpriteSize, kSpriteSize, 0, true, 1, 1, state.range(0) == 0 ? -1.0f : 0.0f, 1.0f);
        dynamic_array<Vector2f> vertices;
        dynamic_array<uint16_t> indices;
        for (auto _ : state)
        {
            generator.Triangulate(vertices, indices, true);
            benchmark::DoNotOptimize(indices.data());
        }
    }
    BENCHMARK(Outline_Triangulate256)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace
