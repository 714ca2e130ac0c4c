// Text layout: a 1000-character text of mixed Chinese and Latin runs, its glyphs already in
// the dynamic font's texture, laid out by the generator state (wrapping at 600 pixels) and by
// the managed generator's population with best fit (10 .. 40), beside HarfBuzz shaping the
// same text with the same face and size through FreeType; characters per millisecond are the
// "chars/ms" counter. The generator cache: a hit at the end of 10, 100 and 1000 cached
// labels, beside generating the label (layout, mesh fill, destruction).
//
//   morva_text_bench --benchmark_filter='Layout|HarfBuzz|Generator'   (needs fonts-wqy-microhei)
#include <benchmark/benchmark.h>

#include <hb-ft.h>
#include <hb.h>

#include <string>
#include <vector>

#include "Benchmarks/Text/TextBenchmarkSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextMeshGeneratorState.h"

using namespace TextRenderingPrivate;
using textbench::ReadFile;
using textbench::TestFont;

namespace
{
    const char* const kLayoutFace = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    const int kLayoutSize = 24;

    // Each run adds 8 ideographs and 16 Latin characters, 24 in all. For a length of 1000 the loop
    // stops after 42 runs (1008 characters) and the resize cuts the last 8. The ideograph offset
    // then reaches 41 * 8 + 7 = 335, below the modulus of 500, so no ideograph repeats and the
    // text needs 336 different ones.
    std::u16string MixedText(int length)
    {
        const char16_t latin[] = u" Player 42 wins ";
        std::u16string text;
        for (int run = 0; (int)text.size() < length; ++run)
        {
            for (int k = 0; k < 8; ++k)
                text.push_back((char16_t)(0x4E00 + (run * 8 + k) % 500));
            text += latin;
        }
        text.resize((size_t)length);
        return text;
    }

    void ReportCharacters(benchmark::State& state, size_t characters)
    {
        state.SetItemsProcessed((int64_t)(state.iterations() * characters));
        // kIsRate divides by the elapsed seconds, and characters / 1000 per second is characters
        // per millisecond: 1000 characters in 50 microseconds give 20000.
        state.counters["chars/ms"] = benchmark::Counter((double)(state.iterations() * characters) / 1000.0,
                                                        benchmark::Counter::kIsRate);
    }

    // One font for every layout benchmark, with the text's glyphs cached at the sizes used.
    TestFont* LayoutFont()
    {
        // The pointer stays null when the face cannot be read, so the next caller tries the file
        // again. Once made, the font is shared, and glyphs cached by one benchmark are still there
        // for the next.
        static TestFont* s_Font = nullptr;
        if (s_Font == nullptr)
        {
            const std::vector<char> bytes = ReadFile(kLayoutFace);
            if (bytes.empty())
                return nullptr;
            // Set before the font is constructed, so the limit is in place for whatever texture
            // the font makes.
            GetGraphicsCaps().maxTextureSize = 8192;
            s_Font = new TestFont(bytes, kLayoutSize);
        }
        return s_Font;
    }

    void BM_LayoutMixedText(benchmark::State& state)
    {
        TestFont* font = LayoutFont();
        if (font == nullptr)
        {
            state.SkipWithError("fonts-wqy-microhei is not installed");
            return;
        }
        const std::u16string text = MixedText(1000);
        dynamic_array<UIVertex> vertices(kMemDynamicArray);
        // Four vertices a character and four more: 4004 for the 1000 characters. The same array
        // serves the warm-up and every timed layout, so its allocation is not timed.
        vertices.resize(4 * text.size() + 4, UIVertex::Default());
        TextGenerationSettings settings;
        settings.text = text.data();
        settings.length = (int)text.size();
        settings.fontSize = kLayoutSize;
        // The height is practically unbounded, so only the width of 600 shapes the layout.
        settings.extents = Vector2f(600.0f, 1e9f);
        settings.pixelSnapping = true;
        {
            // Prepare runs once at this size before the clock starts, and the block ends the warm
            // state before the timed ones are made.
            TextMeshGeneratorState warm(settings, font->font->GetImpl(), vertices);
            warm.Prepare();
        }
        for (auto _ : state)
        {
            // A new state for each pass, so its construction and Prepare are timed along with
            // Generate.
            TextMeshGeneratorState layout(settings, font->font->GetImpl(), vertices);
            layout.Prepare();
            int error = 0;
            benchmark::DoNotOptimize(layout.Generate(error));
            benchmark::DoNotOptimize(vertices.data());
        }
        ReportCharacters(state, text.size());
    }
    BENCHMARK(BM_LayoutMixedText)->Unit(benchmark::kMicrosecond);

    void BM_LayoutMixedTextBestFit(benchmark::State& state)
    {
        TestFont* font = LayoutFont();
        if (font == nullptr)
        {
            state.SkipWithError("fonts-wqy-microhei is not installed");
            return;
        }
        const std::u16string text = MixedText(1000);
        // One peer takes the warm-up and all timed populations, so its creation and disposal stay
        // outside the timing.
        TextGeneratorData* peer = CreateTextGeneratorData();
        PopulateSettings s;
        s.text = text.data();
        s.length = (int)text.size();
        s.font = font->font;
        s.fontSize = kLayoutSize;
        s.resizeTextForBestFit = true;
        s.resizeTextMinSize = 10;
        s.resizeTextMaxSize = 40;
        // Unlike the plain layout, the height is finite here: it gives the best-fit search between
        // sizes 10 and 40 a limit to fit into.
        s.extents = Vector2f(600.0f, 1000.0f);
        uint32_t error = 0;
        PopulateTextGenerator(*peer, s, error);  // caches the sizes the search visits
        for (auto _ : state)
            benchmark::DoNotOptimize(PopulateTextGenerator(*peer, s, error));
        ReportCharacters(state, text.size());
        DisposeTextGeneratorData(peer);
    }
    BENCHMARK(BM_LayoutMixedTextBestFit)->Unit(benchmark::kMicrosecond);

    // HarfBuzz shaping (glyph lookup, advances, kerning, positions) of the same text.
    void BM_HarfBuzzShapeMixedText(benchmark::State& state)
    {
        // FreeType reads a memory face from the caller's bytes without copying them, so this
        // vector has to outlive the face released at the end.
        const std::vector<char> bytes = ReadFile(kLayoutFace);
        if (bytes.empty())
        {
            state.SkipWithError("fonts-wqy-microhei is not installed");
            return;
        }
        FT_Library library;
        FT_Init_FreeType(&library);
        FT_Face face;
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), (FT_Long)bytes.size(), 0, &face);
        // A width of 0 means the same as the height. The size must be set before the HarfBuzz font
        // is created, which takes its scale from the face at that moment.
        FT_Set_Pixel_Sizes(face, 0, kLayoutSize);
        // The HarfBuzz font holds its own reference to the face, so destroying the font and
        // FT_Done_Face each release one.
        hb_font_t* font = hb_ft_font_create_referenced(face);
        hb_buffer_t* buffer = hb_buffer_create();
        const std::u16string text = MixedText(1000);
        for (auto _ : state)
        {
            // Clearing keeps the buffer's memory but drops its text and segment properties, so
            // both are set again on each pass.
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), (int)text.size(), 0, (int)text.size());
            // The script is taken from the first character that has one, an ideograph here, so the
            // whole mixed text is shaped as a single Han run instead of being split by script.
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, nullptr, 0);
            unsigned int count = 0;
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            int x = 0;
            for (unsigned int k = 0; k < count; ++k)
                x += positions[k].x_advance;
            benchmark::DoNotOptimize(x);
        }
        ReportCharacters(state, text.size());
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    BENCHMARK(BM_HarfBuzzShapeMixedText)->Unit(benchmark::kMicrosecond);

    const std::u16string kLabel = u"玩家 Player 0000 得分";

    std::u16string Label(int k)
    {
        // The digits occupy indices 10 to 13 of the label and are filled from the right: k = 1234
        // puts 4 at 13 and 1 at 10. Labels stay distinct up to k = 9999.
        std::u16string label = kLabel;
        for (int digit = 0, v = k; digit < 4; ++digit, v /= 10)
            label[13 - digit] = (char16_t)(u'0' + v % 10);
        return label;
    }

    TextMeshGenerator* GetLabel(TestFont& font, const std::u16string& text)
    {
        // All arguments but the text and the font are fixed, so labels in one font differ in their
        // text alone.
        return TextMeshGenerator::Get(text.data(), (int)text.size(), font.font, 0, 0, true, false,
                                      ColorRGBA32(255, 255, 255, 255), kLayoutSize, 0.0f, 4.0f, 1.0f, 1.0f, 0);
    }

    // A hit on the last of N cached labels of the same length (every entry compares its text).
    void BM_GeneratorCacheHit(benchmark::State& state)
    {
        TestFont* font = LayoutFont();
        if (font == nullptr)
        {
            state.SkipWithError("fonts-wqy-microhei is not installed");
            return;
        }
        const int count = (int)state.range(0);
        // Emptied first, so the cache holds just the labels added below, whatever ran before.
        TextMeshGenerator::Flush();
        for (int k = 0; k < count; ++k)
            GetLabel(*font, Label(k));
        const std::u16string last = Label(count - 1);
        for (auto _ : state)
            benchmark::DoNotOptimize(GetLabel(*font, last));
        TextMeshGenerator::Flush();
    }
    BENCHMARK(BM_GeneratorCacheHit)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);

    // Generating the label: layout, the mesh fill and the generator's destruction.
    void BM_GeneratorGenerate(benchmark::State& state)
    {
        TestFont* font = LayoutFont();
        if (font == nullptr)
        {
            state.SkipWithError("fonts-wqy-microhei is not installed");
            return;
        }
        TextMeshGenerator::Flush();
        const std::u16string label = Label(7);
        // Generated once and flushed before timing, so first-use work such as caching the glyphs
        // is not measured, and the first timed call still has to generate.
        GetLabel(*font, label);
        TextMeshGenerator::Flush();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(GetLabel(*font, label));
            // Without this flush the next pass would find the label cached and time a hit.
            TextMeshGenerator::Flush();
        }
    }
    BENCHMARK(BM_GeneratorGenerate)->Unit(benchmark::kNanosecond);
}
