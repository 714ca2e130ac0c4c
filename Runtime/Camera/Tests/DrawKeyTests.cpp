// Draw keys: which difference between two consecutive draws ends a batch, and why.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderLoops/DrawKey.h"

namespace draw_key_tests
{

namespace
{
    struct DrawKeyCase
    {
        const char* name;
        void (*change)(DrawKey& key);
        int expected;
    };

    const SharedMaterialData* Fake(uintptr_t value) { return reinterpret_cast<const SharedMaterialData*>(value); }

    const DrawKeyCase kCases[] = {
        {"equal", [](DrawKey&) {}, 0},
        {"material", [](DrawKey& k) { k.material = Fake(0x200); }, 3},
        {"pass", [](DrawKey& k) { k.pass = reinterpret_cast<const Pictrix::Pass*>(0x300); }, 4},
        {"mirroring", [](DrawKey& k) { k.flags ^= kDrawKeyMirrored; }, 5},
        {"mirroring and sub-shader", [](DrawKey& k) { k.flags ^= kDrawKeyMirrored | 3u; }, 5},
        {"main-light shadows", [](DrawKey& k) { k.flags ^= kDrawKeyMainLightShadows; }, 6},
        {"sub-shader", [](DrawKey& k) { k.flags ^= 2u; }, 1},
        {"LOD fade", [](DrawKey& k) { k.flags ^= kDrawKeyLODFade; }, 1},
        {"lightmaps only", [](DrawKey& k) { k.lightmapWord = 0x00010002u; }, 15},
        {"lightmaps and a flag", [](DrawKey& k) { k.lightmapWord = 7; k.flags ^= kDrawKeyLODFadeNegative; }, 1},
    };

    DrawKey BaseKey()
    {
        return DrawKey{Fake(0x100), nullptr, reinterpret_cast<const Pictrix::Pass*>(0x10), 1u, 0xFFFFFFFFu, nullptr};
    }
}

TEST(DrawKeys, TheFirstDifferenceDecides)
{
    for (const DrawKeyCase& c : kCases)
    {
        DrawKey a = BaseKey();
        DrawKey b = BaseKey();
        c.change(b);
        EXPECT_EQ(CompareDrawKeys(a, b), c.expected) << c.name;
        EXPECT_EQ(CompareDrawKeys(b, a), c.expected) << c.name << " (swapped)";
    }
}

TEST(DrawKeys, StencilWordsCompareAfterTheKeys)
{
    const DrawKey a = BaseKey();
    EXPECT_EQ(CompareDrawKeysWithStencil(a, a, 0x21, 0x21), 0);
    EXPECT_EQ(CompareDrawKeysWithStencil(a, a, 0x20, 0x01), 8);
    EXPECT_EQ(CompareDrawKeysWithStencil(a, a, 0x01, 0x02), 9);
    EXPECT_EQ(CompareDrawKeysWithStencil(a, a, 0x100, 0x00), 1);
    DrawKey b = BaseKey();
    b.material = Fake(0x999);
    EXPECT_EQ(CompareDrawKeysWithStencil(a, b, 0x20, 0x01), 3);
}

namespace
{
    // One object's block with one light: the main light, the light as pixel or vertex light
    // and its occlusion.
    struct OneLightBlock
    {
        OneLightBlock(const ActiveLight* main, const ActiveLight* light, bool pixel, float occlusion)
            : storage(ForwardLightsBlock::GetSize(1) / sizeof(uint64_t), 0)
        {
            ForwardLightsBlock& block = Get();
            block.mainLight = main;
            block.mainLightOcclusion = 1.0f;
            block.pixelLightCount = pixel ? 1 : 0;
            block.vertexLightCount = pixel ? 0 : 1;
            block.lastPixelLightFade = 1.0f;
            block.lastVertexLightFade = 1.0f;
            block.GetLights()[0] = light;
            block.GetLightOcclusion()[0] = occlusion;
        }
        ForwardLightsBlock& Get() { return *reinterpret_cast<ForwardLightsBlock*>(storage.data()); }

        std::vector<uint64_t> storage;
    };
}

TEST(DrawKeys, ForwardDrawsCompareTheirLights)
{
    const ActiveLight* sun = reinterpret_cast<const ActiveLight*>(0x1000);
    const ActiveLight* lamp = reinterpret_cast<const ActiveLight*>(0x2000);
    OneLightBlock lightsA(sun, lamp, true, 0.5f);
    OneLightBlock lightsB(sun, lamp, true, 0.5f + 5e-7f);
    OneLightBlock different(sun, sun, true, 0.5f);
    OneLightBlock occluded(sun, lamp, true, 0.25f);
    OneLightBlock faded(sun, lamp, true, 0.5f);
    faded.Get().lastPixelLightFade = 0.5f;
    OneLightBlock regrouped(sun, lamp, false, 0.5f);
    OneLightBlock otherMain(nullptr, lamp, true, 0.5f);
    OneLightBlock otherHarmonics(sun, lamp, true, 0.5f);
    otherHarmonics.Get().sh.sh[0] = 1.0f;

    DrawKey a = BaseKey();
    DrawKey b = BaseKey();
    EXPECT_EQ(CompareForwardDrawKeys(a, b), 7) << "neither has light data";
    a.lights = &lightsA.Get();
    EXPECT_EQ(CompareForwardDrawKeys(a, b), 7) << "one has no light data, all else equal";
    b.lights = &lightsB.Get();
    EXPECT_EQ(CompareForwardDrawKeys(a, b), 0) << "values within 1e-6";
    b.lights = &otherHarmonics.Get();
    EXPECT_EQ(CompareForwardDrawKeys(a, b), 0) << "the harmonics are per-draw values";
    for (OneLightBlock* changed : {&different, &occluded, &faded, &regrouped, &otherMain})
    {
        b.lights = &changed->Get();
        EXPECT_EQ(CompareForwardDrawKeys(a, b), 7);
    }
    b.material = Fake(0x555);
    EXPECT_EQ(CompareForwardDrawKeys(a, b), 3) << "the key's own difference comes first";
}

}  // namespace draw_key_tests
