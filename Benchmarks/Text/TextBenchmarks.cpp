// The dynamic glyph cache: one request of 3000 consecutive CJK code points (U+4E00 on) at
// 16, 24 and 48 pixels into a new font (rasterise, pack, record; growth and rebuilds
// included; no device, so no uploads; again with a null device taking the uploads), beside
// a plain FreeType loop that loads and renders the same glyphs of the same face at the same
// size. The packing's fill (glyph area over
// texture area) is reported beside stb_rect_pack's (skyline, bottom-left) on the same
// rectangles in textures of the same growth sequence (the smallest that takes them all).
//
//   morva_text_bench --benchmark_filter=.   (needs fonts-wqy-microhei)
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <string.h>

#include <string>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Benchmarks/Text/TextBenchmarkSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Textures/Texture2D.h"

using textbench::ReadFile;
using textbench::TestFont;

namespace
{
    const char* const kFace = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    const int kCount = 3000;
    const int kFirst = 0x4E00;

    struct Run
    {
        std::vector<std::pair<int, int>> rects;  // packed glyph rectangles
        int width = 0, height = 0;
    };

    // The packed glyph rectangles of a font's texture.
    Run Packed(const TestFont& testFont)
    {
        const TextRendering::FontImpl& impl = testFont.font->GetImpl();
        Run run;
        run.width = impl.m_TextureWidth;
        run.height = impl.m_TextureHeight;
        for (const TextRendering::CharacterInfo& info : impl.m_CharacterRects)
            run.rects.push_back({(int)(info.uv.width * run.width + 0.5f), (int)(-info.uv.height * run.height + 0.5f)});
        return run;
    }

    // The packer's own fill: the smallest texture of the growth sequence it fits the request
    // into without growing (the request's growth estimate may overshoot that size).
    double OwnFill(const std::vector<char>& bytes, const std::u16string& text, int size, double glyphArea)
    {
        for (int width = 256, height = 256; width <= 4096;)
        {
            TestFont font(bytes, size);
            TextRendering::FontImpl& impl = font.font->GetImpl();
            impl.m_TextureWidth = width;
            impl.m_TextureHeight = height;
            impl.ResetCachedTexture();
            impl.CacheFontForText(text.data(), (int)text.size(), 0, 0, nullptr, 0, 1.0f);
            if (impl.m_TextureWidth == width && impl.m_TextureHeight == height)
                return glyphArea / ((double)width * height);
            if (width < height)
                width *= 2;
            else
                height *= 2;
        }
        return 0;
    }

    std::u16string Text()
    {
        std::u16string text;
        for (int i = 0; i < kCount; ++i)
            text.push_back((char16_t)(kFirst + i));
        return text;
    }

    double Area(const Run& run)
    {
        double area = 0;
        for (const auto& r : run.rects)
            area += (double)r.first * r.second;
        return area;
    }

    // stb_rect_pack's fill: the smallest texture of the same growth sequence that takes all.
    double StbFill(const Run& run)
    {
        int width = 256, height = 256;
        for (;;)
        {
            std::vector<stbrp_rect> rects(run.rects.size());
            for (size_t i = 0; i < rects.size(); ++i)
            {
                rects[i].id = (int)i;
                rects[i].w = run.rects[i].first;
                rects[i].h = run.rects[i].second;
            }
            std::vector<stbrp_node> nodes((size_t)width);
            stbrp_context context;
            stbrp_init_target(&context, width, height, nodes.data(), (int)nodes.size());
            if (stbrp_pack_rects(&context, rects.data(), (int)rects.size()) != 0)
                return Area(run) / ((double)width * height);
            if (width < height)
                width *= 2;
            else
                height *= 2;
        }
    }

    void CacheRequest(benchmark::State& state)
    {
        const std::vector<char> bytes = ReadFile(kFace);
        if (bytes.empty())
        {
            state.SkipWithError("fonts-wqy-microhei is not installed");
            return;
        }
        const std::u16string text = Text();
        const int size = (int)state.range(0);
        Run run;
        for (auto _ : state)
        {
            state.PauseTiming();
            TestFont* font = new TestFont(bytes, size);
            state.ResumeTiming();
            font->font->GetImpl().CacheFontForText(text.data(), (int)text.size(), 0, 0, nullptr, 0, 1.0f);
            state.PauseTiming();
            run = Packed(*font);
            delete font;
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * kCount);
        state.counters["request_fill_percent"] = 100.0 * Area(run) / ((double)run.width * run.height);
        state.counters["packer_fill_percent"] = 100.0 * OwnFill(bytes, text, size, Area(run));
        state.counters["stb_fill_percent"] = 100.0 * StbFill(run);
        state.counters["texture_width"] = (double)run.width;
        state.counters["texture_height"] = (double)run.height;
    }

    void BM_CacheFontForText(benchmark::State& state) { CacheRequest(state); }
    BENCHMARK(BM_CacheFontForText)->Arg(16)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

    // The same request with a device that takes the uploads and does nothing with them: what
    // the cache itself does to hand each glyph over.
    void BM_CacheFontForTextUploading(benchmark::State& state)
    {
        GfxDeviceNull device;
        SetGfxDevice(&device);
        CacheRequest(state);
        SetGfxDevice(nullptr);
    }
    BENCHMARK(BM_CacheFontForTextUploading)->Arg(16)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

    void BM_FreeTypeLoadAndRender(benchmark::State& state)
    {
        const std::vector<char> bytes = ReadFile(kFace);
        if (bytes.empty())
        {
            state.SkipWithError("fonts-wqy-microhei is not installed");
            return;
        }
        FT_Library library = nullptr;
        FT_Init_FreeType(&library);
        FT_Face face = nullptr;
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), (FT_Long)bytes.size(), 0, &face);
        const int size = (int)state.range(0);
        size_t checksum = 0;
        for (auto _ : state)
        {
            FT_Set_Char_Size(face, 0, size * 64, 72, 72);
            for (int i = 0; i < kCount; ++i)
            {
                FT_Load_Glyph(face, FT_Get_Char_Index(face, (FT_ULong)(kFirst + i)), FT_LOAD_NO_HINTING);
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
                checksum += face->glyph->bitmap.rows;
            }
        }
        benchmark::DoNotOptimize(checksum);
        state.SetItemsProcessed(state.iterations() * kCount);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    BENCHMARK(BM_FreeTypeLoadAndRender)->Arg(16)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);
}

// The engine core and the object model, as the player starts them: fonts are engine objects
// and their class start-up makes the FreeType library.
MORVA_BENCHMARK_MAIN_AFTER(StartObjectModel())
