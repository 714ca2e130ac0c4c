// The text generator's cache hit (aim: at most 2x): Populate with the text and settings of the
// last generation, a 50-character text in another string object, against what the hit needs
// at least: a plain comparison of the two texts and a 96-byte comparison of the two records.
#include <benchmark/benchmark.h>

#include <string.h>

#include "Managed/Api/Text/TextGenerator.h"

namespace
{
    using namespace MorvaEngine;

    char s_NativeFont[64];
    char s_NativeGenerator[64];
    int32_t s_Generations = 0;

    // Stores the native pointer 16 bytes into the wrapper, the same place the Layout constructor
    // fills for the font. It must match the wrapper's layout.
    void Init(QuoraxObject* self) { *reinterpret_cast<void**>(reinterpret_cast<char*>(self) + 16) = s_NativeGenerator; }
    bool Dynamic(QuoraxObject*) { return true; }
    // Registered as an untyped pointer, so the compiler cannot check this signature against the
    // caller's. A changed parameter on either side must be changed on the other by hand.
    bool Populate(QuoraxObject*, QuoraxObject*, QuoraxObject*, Color*, int32_t, float, float, FontStyle, bool, bool, int32_t, int32_t, int32_t,
                  int32_t, bool, TextAnchor, float, float, float, float, bool, bool, uint32_t* error)
    {
        ++s_Generations;
        *error = 0;
        return true;
    }

    const char kText[] = "The dealer shuffles, then every seat draws 2 cards";  // 50 characters
    // The array's size includes the closing zero, hence 51 - 1 = 50. An edit that changes the
    // length stops the build.
    static_assert(sizeof(kText) - 1 == 50);

    // Holds what both benchmarks share. The constructor's order matters: the engine calls are
    // registered first, then the font and settings are made, and the generator comes last and is
    // populated once to fill its cache.
    struct Layout
    {
        Ref<TextGenerator> generator;
        Ref<System::String> text, sameText;
        TextGenerationSettings settings, last;
        Layout()
        {
            QuoraxAddInternalCall("MorvaEngine.TextGenerator::Init()", reinterpret_cast<const void*>(&Init));
            QuoraxAddInternalCall("MorvaEngine.Font::get_dynamic()", reinterpret_cast<const void*>(&Dynamic));
            QuoraxAddInternalCall("MorvaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", reinterpret_cast<const void*>(&Populate));
            Ref<Font> font = Ref<Font>::FromObject(QuoraxObjectNew(ClassOf<Font>()));
            *reinterpret_cast<void**>(reinterpret_cast<char*>(font.GetObject()) + 16) = s_NativeFont;
            settings = TextGenerationSettings{};
            settings.font = font;
            settings.color = Color(1.0f, 0.92f, 0.016f, 1.0f);
            settings.fontSize = 28;
            settings.lineSpacing = 1.0f;
            settings.richText = true;
            settings.scaleFactor = 2.0f;
            settings.textAnchor = TextAnchor::MiddleCenter;
            settings.resizeTextMinSize = 10;
            settings.resizeTextMaxSize = 40;
            settings.updateBounds = true;
            settings.generationExtents = Vector2(320.0f, 48.0f);
            settings.pivot = Vector2(0.5f, 0.5f);
            // Copied after the last field is set, so that the record comparison finds the two
            // equal and runs over all their bytes.
            last = settings;
            text = Ref<System::String>(QuoraxStringNew(kText));
            // A second string with the same characters, so that equality cannot be settled by
            // comparing references and the 50 characters must be compared.
            sameText = Ref<System::String>(QuoraxStringNew(kText));
            generator = New<TextGenerator>();
            // The one generation that is meant to happen. It leaves this text and these settings
            // as the last ones, which the timed calls then hit.
            generator->Populate(text, settings);
        }
    };

    Layout& TheLayout()
    {
        static Layout s_Layout;
        return s_Layout;
    }

    void BM_TextGeneratorCacheHit(benchmark::State& state)
    {
        Layout& layout = TheLayout();
        // Read after TheLayout, because the first call there runs the constructor's own generation
        // and raises the counter. Read earlier, it would report a miss that never happened in the
        // loop.
        const int32_t generations = s_Generations;
        for (auto _ : state)
            benchmark::DoNotOptimize(layout.generator->Populate(layout.sameText, layout.settings));
        // Checked once after the loop, so the test costs nothing in the timing. A single miss
        // marks the whole benchmark as failed, since its time would include a generation.
        if (s_Generations != generations)
            state.SkipWithError("the cache missed");
    }
    BENCHMARK(BM_TextGeneratorCacheHit);

    void BM_TextAndRecordCompare(benchmark::State& state)
    {
        Layout& layout = TheLayout();
        for (auto _ : state)
        {
            // Makes the compiler assume the inputs may have changed, so it cannot do the
            // comparison once and reuse the answer.
            benchmark::DoNotOptimize(layout.sameText);
            benchmark::DoNotOptimize(&layout.settings);
            // The records are compared only if the texts are equal. Here they are, so each
            // iteration pays for both comparisons, as a hit must.
            const bool hit = System::String::op_Equality(layout.sameText, layout.text) &&
                             memcmp(&layout.settings, &layout.last, sizeof(TextGenerationSettings)) == 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    BENCHMARK(BM_TextAndRecordCompare);
}
