// The generator cache (reuse, frames, keys, warnings, cursor queries, the generated mesh) and
// the text rendering module (character fitting, its engine hooks, shut-down).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceResourceHooks.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Text/Tests/TextLayoutSupport.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace text_mesh_generator_tests
{

using TextRenderingPrivate::TextMeshGenerator;

namespace
{
    // The tests ask the cache for a generator, move the frame count, then compare pointers and the
    // cache size, since an equal pointer means a cache hit. The module runs for the whole of each
    // test, so its hooks are in place without further set-up. Members are destroyed in reverse
    // order: the module scope ends while the font that the generators were requested with still
    // exists.
    class TextGeneratorCache : public ::testing::Test
    {
    protected:
        // Arguments left out give a plain white label with upper-left anchor, and a null font
        // selects the fixture's fake one. The length is passed beside the pointer, so the text
        // needs no terminator.
        TextMeshGenerator* Get(const std::u16string& text, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255), int anchor = 0,
                               int alignment = 0, int fontSize = 0, TextRendering::Font* font = nullptr)
        {
            return TextMeshGenerator::Get(text.data(), (int)text.size(), font != nullptr ? font : &m_Font.font(), anchor, alignment,
                                          false, false, color, fontSize, 0.0f, 4.0f, 1.0f, 1.0f, 0);
        }
        // Advances time without collecting; a test must call GarbageCollect or the loop slot
        // itself to see unused generators go.
        void Frames(int n)
        {
            for (int k = 0; k < n; ++k)
                m_Module.time().Update();
        }

        texttest::FakeFont m_Font;
        texttest::TextModuleScope m_Module;
    };
}

TEST_F(TextGeneratorCache, ALabelDrawnInLaterFramesReusesOneGeneratorUntilSixFramesUnused)
{
    TextMeshGenerator* first = Get(u"AB");
    Frames(1);
    // The hit also renews the time of last use. Counted from the first request the generator would
    // be 6 frames old at the first collection below and would be dropped; counted from here it is
    // 5 and stays.
    EXPECT_EQ(Get(u"AB"), first);
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 1u);

    Frames(5);
    TextMeshGenerator::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 1u);  // used 5 frames ago
    Frames(1);
    // The player loop reaches the collection through this slot, which the module fills when it
    // starts. The age is now 5 + 1 = 6 frames, the first at which a generator goes.
    GetPlayerLoopSlots().slots[119]();
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);
}

TEST_F(TextGeneratorCache, KeysColourAnchorAndAlignment)
{
    TextMeshGenerator* white = Get(u"AB");
    TextMeshGenerator* red = Get(u"AB", ColorRGBA32(255, 0, 0, 255));
    EXPECT_NE(white, red);
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 2u);

    // Alignment 3 is resolved when the generator is requested: anchor 5 lies in column 5 % 3 = 2,
    // so 2 is what the generator keeps and what later requests are compared with.
    TextMeshGenerator* right = Get(u"AB", ColorRGBA32(255, 255, 255, 255), 5, 3);
    EXPECT_EQ(right->GetAlignment(), 2);  // the anchor's column
    EXPECT_EQ(Get(u"AB", ColorRGBA32(255, 255, 255, 255), 9, 2), right);  // anchor 9 matches any
    // No generator for this text exists yet, so there is no anchor to take over, and the new one
    // is stored with anchor 0 instead of 9.
    TextMeshGenerator* any = Get(u"BA", ColorRGBA32(255, 255, 255, 255), 9, 0);
    EXPECT_EQ(any->GetAnchor(), 0);
}

namespace
{
    // The defaults form the base request. A test changes one field at a time, so a cache miss can
    // be traced to that field.
    struct GeneratorRequest
    {
        std::u16string text = u"AB";
        int anchor = 0, alignment = 0;
        bool richText = false, pixelCorrect = false;
        ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
        float wrapWidth = 0.0f, tabSize = 4.0f, lineSpacing = 1.0f, scale = 1.0f;
    };

    TextMeshGenerator* GetRequest(TextRendering::Font& font, const GeneratorRequest& r)
    {
        return TextMeshGenerator::Get(r.text.data(), (int)r.text.size(), &font, r.anchor, r.alignment, r.richText,
                                      r.pixelCorrect, r.color, 0, r.wrapWidth, r.tabSize, r.lineSpacing, r.scale, 0);
    }
}

TEST_F(TextGeneratorCache, EveryKeyedFieldTellsRequestsApartAndEqualFloatsAreOneKey)
{
    // Request 0 keeps the defaults and each of the other ten differs from it in one field. A field
    // left out of the key would merge two requests and give fewer than 11 entries.
    std::vector<GeneratorRequest> requests(11);
    requests[1].text = u"AC";
    requests[2].text = u"ABC";
    requests[3].alignment = 1;
    requests[4].richText = true;
    requests[5].pixelCorrect = true;
    // Alpha differs by one step, 254 against 255, so a key that ignored alpha or rounded the
    // colour would fail.
    requests[6].color = ColorRGBA32(255, 255, 255, 254);
    requests[7].wrapWidth = 50.0f;
    requests[8].tabSize = 8.0f;
    requests[9].lineSpacing = 2.0f;
    requests[10].scale = 0.5f;
    std::vector<TextMeshGenerator*> made;
    for (const GeneratorRequest& r : requests)
        made.push_back(GetRequest(m_Font.font(), r));
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), requests.size());
    // The second pass starts after all the generators exist, so it shows that later insertions
    // neither replaced nor hid earlier ones.
    for (size_t k = 0; k < requests.size(); ++k)
        EXPECT_EQ(GetRequest(m_Font.font(), requests[k]), made[k]) << k;

    // -0.0f == 0.0f although their bits differ. A hash over the raw bits would look in another
    // place and miss request 0, so the hash must treat both zeros alike.
    GeneratorRequest negativeZero;
    negativeZero.wrapWidth = -0.0f;
    EXPECT_EQ(GetRequest(m_Font.font(), negativeZero), made[0]);
    GeneratorRequest nan;
    nan.lineSpacing = __builtin_nanf("");
    TextMeshGenerator* first = GetRequest(m_Font.font(), nan);
    EXPECT_NE(GetRequest(m_Font.font(), nan), first) << "a NaN setting equals nothing, itself included";
}

TEST_F(TextGeneratorCache, AnyAnchorFindsTheOldestMatchThroughGrowthAndCollection)
{
    // Many labels grow the index several times; the anchors of one text are found oldest first.
    std::vector<TextMeshGenerator*> labels;
    // Letter k % 26 and 1 + k / 26 trailing x's make the texts distinct: k = 0 gives "ax", k = 26
    // gives "axx", k = 299 gives "n" with 12 x's.
    for (int k = 0; k < 300; ++k)
        labels.push_back(Get(std::u16string(1, (char16_t)(u'a' + k % 26)) + std::u16string(1 + k / 26, u'x')));
    // Indexed by anchor. The loop fills entries 4, 0, 7 and 2, and no other entry may be read.
    TextMeshGenerator* byAnchor[9];
    // The order is deliberately not ascending: anchor 4 is the oldest, so a search that returned
    // the lowest anchor would give 0 and fail below.
    for (int anchor : {4, 0, 7, 2})
        byAnchor[anchor] = Get(u"AB", ColorRGBA32(255, 255, 255, 255), anchor);
    EXPECT_EQ(Get(u"AB", ColorRGBA32(255, 255, 255, 255), 9), byAnchor[4]);
    for (int k = 0; k < 300; ++k)
        ASSERT_EQ(Get(std::u16string(1, (char16_t)(u'a' + k % 26)) + std::u16string(1 + k / 26, u'x')), labels[k]) << k;

    // Anchors 4 and 7 and every other label go unused.
    Frames(6);
    // These requests come after the six frames and renew the last use of anchors 0 and 2; the loop
    // does the same for the 150 labels with even k.
    Get(u"AB", ColorRGBA32(255, 255, 255, 255), 0);
    Get(u"AB", ColorRGBA32(255, 255, 255, 255), 2);
    for (int k = 0; k < 300; k += 2)
        Get(std::u16string(1, (char16_t)(u'a' + k % 26)) + std::u16string(1 + k / 26, u'x'));
    TextMeshGenerator::GarbageCollect();
    // 304 generators existed; 150 even labels and 2 anchors were renewed, which leaves 152. The
    // other 152 were 6 frames old.
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 152u);
    // The creation order was 4, 0, 7, 2. With 4 and 7 collected, 0 is the oldest left, so removal
    // must keep the order of the survivors.
    EXPECT_EQ(Get(u"AB", ColorRGBA32(255, 255, 255, 255), 9), byAnchor[0]);
    for (int k = 0; k < 300; k += 2)
        ASSERT_EQ(Get(std::u16string(1, (char16_t)(u'a' + k % 26)) + std::u16string(1 + k / 26, u'x')), labels[k]) << k;
    // Anchor 4 was collected, so an exact request must make a new generator and not settle for
    // anchor 0 or 2 of the same text.
    TextMeshGenerator* again = Get(u"AB", ColorRGBA32(255, 255, 255, 255), 4);
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 153u);
    EXPECT_EQ(again->GetAnchor(), 4);

    TextMeshGenerator::Flush();
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);
    EXPECT_EQ(Get(u"AB", ColorRGBA32(255, 255, 255, 255), 9)->GetAnchor(), 0);
}

TEST_F(TextGeneratorCache, SizeOverridesOnAStaticFontWarnOncePerNewGenerator)
{
    // The capture must exist before the first request, because the warning comes when a generator
    // is made and a cache hit stays silent.
    serializetest::LogCapture log;
    const char* warning = "Font size and style overrides are only supported for dynamic fonts.";
    TextMeshGenerator* g = Get(u"A", ColorRGBA32(255, 255, 255, 255), 0, 0, 20);
    EXPECT_EQ(Get(u"A", ColorRGBA32(255, 255, 255, 255), 0, 0, 20), g);
    EXPECT_EQ(log.Count(warning), 1);
    Get(u"B", ColorRGBA32(255, 255, 255, 255), 0, 0, 20);
    EXPECT_EQ(log.Count(warning), 2);
    // The override is ignored: the line is the font's own 12.
    EXPECT_EQ(g->GetFontSize(), 0);
    EXPECT_FLOAT_EQ(g->GetTextRect().height, 10.0f);
}

TEST_F(TextGeneratorCache, TheGeneratedMeshHoldsTheQuadsAndTheTextRectangle)
{
    TextMeshGenerator* g = Get(u"AB");
    ASSERT_NE(g->GetMesh(), nullptr);
    // Four vertices for each of the two characters and four for the text rectangle: 4 * (2 + 1) =
    // 12.
    EXPECT_EQ(g->GetMesh()->GetVertexCount(), 12u);
    EXPECT_EQ(g->GetMesh()->GetChannelMask(), 13u);
    EXPECT_EQ(g->GetMesh()->GetSubMeshCount(), 1u);
    EXPECT_EQ(g->GetMesh()->GetHideFlags(), 61);
    EXPECT_FLOAT_EQ(g->GetTextRect().width, 12.0f);
    // The bounds match the text rectangle: half of the width 12 is 6, and half of the height 10 is
    // 5.
    EXPECT_FLOAT_EQ(g->GetMesh()->GetBounds().m_Center.x, 6.0f);
    EXPECT_FLOAT_EQ(g->GetMesh()->GetBounds().m_Extent.y, 5.0f);
    // One cursor before each character and one after the last, so n characters give n + 1
    // positions.
    EXPECT_EQ(g->GetCursorPositions().size(), 3u);
}

TEST_F(TextGeneratorCache, CursorQueries)
{
    TextMeshGenerator* g = Get(u"AB\nAB");
    const Rectf rect(0, 0, 100, 100);
    // Cursors: line 1 at y 0 (x 0, 6, 12), line 2 at y 12 (x 0, 6, 12).
    EXPECT_EQ(TextMeshGenerator::GetCursorIndexAtPosition(*g, rect, Vector2f(-5, 5)), 0);
    EXPECT_EQ(TextMeshGenerator::GetCursorIndexAtPosition(*g, rect, Vector2f(50, 5)), 2);
    EXPECT_EQ(TextMeshGenerator::GetCursorIndexAtPosition(*g, rect, Vector2f(-5, 15)), 3);
    EXPECT_EQ(TextMeshGenerator::GetCursorIndexAtPosition(*g, rect, Vector2f(50, 15)), 5);
    EXPECT_EQ(TextMeshGenerator::GetCursorIndexAtPosition(*g, rect, Vector2f(7, 15)), 4);

    // Indices outside the text are clamped: -1 acts as 0, and 500 as 5, the cursor after the last
    // character.
    const Vector2f start = TextMeshGenerator::GetCursorPosition(*g, rect, 0);
    const Vector2f clampedLow = TextMeshGenerator::GetCursorPosition(*g, rect, -1);
    EXPECT_EQ(clampedLow, start);
    const Vector2f end = TextMeshGenerator::GetCursorPosition(*g, rect, 5);
    EXPECT_EQ(TextMeshGenerator::GetCursorPosition(*g, rect, 500), end);
    EXPECT_FLOAT_EQ(end.x, 12.0f);
    EXPECT_FLOAT_EQ(end.y, 12.0f);

    // The raw offset follows the anchor: lower right of a 100 x 100 rectangle, text 22 high.
    TextMeshGenerator* lowerRight = Get(u"AB\nAB", ColorRGBA32(255, 255, 255, 255), 8);
    const Vector2f o = TextMeshGenerator::GetRawTextOffset(*lowerRight, Rectf(10, 20, 100, 100));
    // The right edge is 10 + 100 = 110, and the text width is not taken off. The lower edge is 20
    // + 100 = 120, from which the full height of both lines, 12 + 10, is taken.
    EXPECT_FLOAT_EQ(o.x, 110.0f);
    EXPECT_FLOAT_EQ(o.y, 120.0f - 22.0f);
}

TEST_F(TextGeneratorCache, ModuleCountsTheCharactersThatFit)
{
    TextRenderingModule* module = GetTextRenderingModule();
    ASSERT_NE(module, nullptr);
    const std::u16string text = u"ABW";
    EXPECT_EQ(module->GetCharacterCountThatFits(m_Font.font(), text.data(), 3, 0, 0, 0.0f), 0);
    EXPECT_EQ(module->GetCharacterCountThatFits(m_Font.font(), text.data(), 0, 0, 0, 100.0f), 0);
    EXPECT_EQ(module->GetCharacterCountThatFits(m_Font.font(), text.data(), 3, 0, 0, 100.0f), 3);
    // A and B take 6 each, so 12 of the 13 are used and W no longer fits.
    EXPECT_EQ(module->GetCharacterCountThatFits(m_Font.font(), text.data(), 3, 0, 0, 13.0f), 2);
    const std::u16string unknown = u"AZ";
    // A character that the font lacks gives -1 for the whole text, not the 1 that fits before it.
    // Callers must tell this from 0, which means that nothing fits.
    EXPECT_EQ(module->GetCharacterCountThatFits(m_Font.font(), unknown.data(), 2, 0, 0, 100.0f), -1);
}

TEST_F(TextGeneratorCache, ModuleHooksFlushAfterSceneLoadsDeviceReleasesAndFontRebuilds)
{
    TextMeshGenerator* before = Get(u"AB");
    AwakeFromLoadQueue queue;
    GetEngineCallbacks().afterSceneAwake.Invoke(1, queue, 0);
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);
    // The cache is filled again before each further hook, so that each drop to 0 belongs to the
    // hook just run.
    Get(u"AB");
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 1u);
    (void)before;

    GetGfxDeviceResourceHooks().releaseResources.Invoke();
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);

    Get(u"AB");
    TextRendering::RunFontChangeHooks();
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);

    // Here the registration alone is checked; TheRecreateHookResetsEveryFontTexture runs the hook
    // over a real dynamic font.
    EXPECT_TRUE(GetGfxDeviceResourceHooks().afterResourcesRecreated.IsRegistered(&TextRendering::UpdateAllFontTextures));
}

TEST_F(TextGeneratorCache, ShutDownClearsTheModuleAndItsHooks)
{
    // Puts a generator in the cache, so that the size of 0 below shows that the stop emptied it.
    Get(u"AB");
    TextRenderingModuleStop();
    EXPECT_EQ(GetTextRenderingModule(), nullptr);
    EXPECT_EQ(GetPlayerLoopSlots().slots[119], nullptr);
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);
    EXPECT_FALSE(GetGfxDeviceResourceHooks().releaseResources.IsRegistered(&TextMeshGenerator::Flush));
    EXPECT_FALSE(GetGfxDeviceResourceHooks().afterResourcesRecreated.IsRegistered(&TextRendering::UpdateAllFontTextures));
    // A second start must restore the module and its loop slot, and the test then ends with the
    // module running, as it began.
    TextRenderingModuleStart();
    EXPECT_NE(GetTextRenderingModule(), nullptr);
    EXPECT_NE(GetPlayerLoopSlots().slots[119], nullptr);
}

// The module over a dynamic font of real glyphs.
class TextModuleDynamicFont : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests need the real font file. A skip here leaves the pointers empty and the test
        // body does not run.
        if (!std::filesystem::exists(texttest::kDejaVuSans))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        m_Fonts = std::make_unique<texttest::PrivateFonts>(std::vector<const char*>{texttest::kDejaVuSans});
        m_Device = std::make_unique<texttest::ScopedDevice>();
        // The capabilities are global state and are set before the font awakes, so that its
        // texture work sees these values.
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().usesCPUTextureUpdates = false;
        m_Font = std::make_unique<texttest::DynamicFont>(texttest::kDejaVuSans, 16, "DejaVu Sans");
        m_Font->Awake();
        TextRenderingModuleStart();
    }
    void TearDown() override
    {
        // googletest calls this after a skip too, when the resets find empty pointers and do
        // nothing. The module stops while the font still exists; then the font goes before the
        // device, and the device before the private fonts, the reverse of SetUp.
        TextRenderingModuleStop();
        m_Font.reset();
        m_Device.reset();
        m_Fonts.reset();
    }
    std::unique_ptr<texttest::PrivateFonts> m_Fonts;
    std::unique_ptr<texttest::ScopedDevice> m_Device;
    std::unique_ptr<texttest::DynamicFont> m_Font;
};

TEST_F(TextModuleDynamicFont, UncachedCharactersAtAnotherSizeGiveMinusOne)
{
    const std::u16string text = u"Hello";
    TextRenderingModule* module = GetTextRenderingModule();
    EXPECT_EQ(module->GetCharacterCountThatFits(m_Font->font(), text.data(), 5, 0, 0, 1000.0f), 5);
    // The width is ample, so -1 comes from the missing glyphs at size 31. Counting does not add
    // them; size 0 above found the font's own characters.
    EXPECT_EQ(module->GetCharacterCountThatFits(m_Font->font(), text.data(), 5, 31, 0, 1000.0f), -1);
}

TEST_F(TextModuleDynamicFont, TheRecreateHookResetsEveryFontTexture)
{
    const std::u16string text = u"Hi";
    ASSERT_TRUE(m_Font->impl().CacheFontForText(text.data(), 2, 0, 0, nullptr, 0, 1.0f));
    // The table must hold entries before the hook runs, or finding it empty afterwards would prove
    // nothing.
    ASSERT_FALSE(m_Font->impl().m_LookupTable.empty());
    GetGfxDeviceResourceHooks().afterResourcesRecreated.Invoke();
    EXPECT_TRUE(m_Font->impl().m_LookupTable.empty());
}

}  // namespace text_mesh_generator_tests
