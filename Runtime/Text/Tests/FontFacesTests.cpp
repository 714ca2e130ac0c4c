// Font faces: FreeType over the "Font" label, embedded faces, rendering modes, system fonts
// and the fallback search, checked against FreeType's own results for the same face.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <math.h>

#include <set>
#include <string>
#include <vector>

#include "Platform/Host/HostFontsStandIn.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Text/Tests/FreeTypeReference.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

namespace font_faces_tests
{

using namespace TextRendering;
using texttest::DynamicFont;
using texttest::PrivateFonts;
using texttest::Reference;
using texttest::RenderWithFreeType;

namespace
{
    // The raster may carry unused bytes at the end of a row when pitch exceeds width. Copying
    // width bytes from each r * pitch drops them, so the result compares directly with a
    // reference's bytes. Zero rows give an empty vector.
    std::vector<uint8_t> Packed(const RasterisedGlyph& glyph)
    {
        std::vector<uint8_t> out;
        for (int r = 0; r < glyph.rows; ++r)
            out.insert(out.end(), glyph.bitmap + r * glyph.pitch, glyph.bitmap + r * glyph.pitch + glyph.width);
        return out;
    }

    bool Exists(const char* path)
    {
        return std::filesystem::exists(path);
    }

    // A null face, or one without a family name, gives an empty string, so a comparison fails with
    // a message instead of dereferencing null.
    std::string FamilyOf(FT_FaceRec_* face)
    {
        return face != nullptr && face->family_name != nullptr ? face->family_name : "";
    }
}

TEST(FreeTypeLibrary, EveryBlockIsAlignedAndGoesBack)
{
    if (!Exists(texttest::kDejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // The counts are read before the font exists and again after the inner scope has destroyed it.
    // Reading the second set inside the scope would count the font's open faces as live blocks.
    const FreeTypeMemoryCounts before = GetFreeTypeMemoryCounts();
    {
        DynamicFont font(texttest::kDejaVuSans, 16, "Arial");
        font.Awake();
        RasterisedGlyph glyph;
        EXPECT_TRUE(RasteriseGlyph(font.font(), 'g', 24, 0, 1.0f, glyph));
    }
    const FreeTypeMemoryCounts after = GetFreeTypeMemoryCounts();
    EXPECT_GT(after.allocations, before.allocations);
    // Compared with zero rather than with the earlier count, because one misaligned block is
    // already a failure. The allocation count above must rise, or these two checks would hold
    // without FreeType having run.
    EXPECT_EQ(after.misaligned, 0);
    EXPECT_EQ(after.live, before.live) << "the font's faces gave back every block";
}

TEST(FontFaces, AnEmbeddedFaceNamesTheFontAndSetsItsMetrics)
{
    if (!Exists(texttest::kDejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    DynamicFont font(texttest::kDejaVuSans, 20, "Arial");
    font.Awake();
    // The family read from the embedded face goes in front of the name given to the constructor,
    // so a search by name meets the font's own face first.
    ASSERT_EQ(font.impl().m_FontNames.size(), 2u);
    EXPECT_STREQ(font.impl().m_FontNames[0].c_str(), "DejaVu Sans");
    EXPECT_STREQ(font.impl().m_FontNames[1].c_str(), "Arial");

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, texttest::kDejaVuSans, 0, &face), 0);
    // A width of 0 tells FreeType to use the height for both directions. 20 is the size the font
    // was created with, so both sides scale alike.
    FT_Set_Pixel_Sizes(face, 0, 20);
    // Held as a float so that the divisions below keep their fraction. An ascender of 1900 units
    // in a 2048 unit em at 20 pixels is 1900 * 20 / 2048 = 18.55, where integer arithmetic would
    // give 18.
    const float ppem = face->size->metrics.y_ppem;
    EXPECT_FLOAT_EQ(font.impl().m_Ascent, face->ascender * ppem / face->units_per_EM);
    EXPECT_FLOAT_EQ(font.font().m_LineSpacing, face->height * ppem / face->units_per_EM);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(FontFaces, GarbageFontDataIsReported)
{
    serializetest::LogCapture log;
    // A null path gives a font without a file, and the bytes are then pushed by hand. They must be
    // in place before Awake, which is the call expected to try them and log the failure.
    DynamicFont font(nullptr, 16, "No Such Family Morva");
    for (char c : std::string("not a font file at all"))
        font.impl().m_FontData.push_back(c);
    PrivateFonts none({});
    font.Awake();
    EXPECT_EQ(log.Count("Failed to load font from memory"), 1);
    // A face that failed to load contributes no family, so the constructor's name stays alone,
    // unlike the two names a good face leaves.
    EXPECT_EQ(font.impl().m_FontNames.size(), 1u);
}

TEST(FontFaces, ABoldOnlyFaceAnswersBoldAndRegular)
{
    if (!Exists(texttest::kDejaVuSansBold))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    PrivateFonts none({});
    DynamicFont font(texttest::kDejaVuSansBold, 16);
    font.Awake();
    // With no fallback fonts passed and no private system fonts listed, the embedded bold face is
    // what can answer both keys.
    dynamic_array<PPtr<Font>> noFallbacks(kMemFont);
    FT_FaceRec_* bold = FindFaceForKey(font.font(), noFallbacks, FontRef{core::string("DejaVu Sans"), kStyleBold});
    FT_FaceRec_* regular = FindFaceForKey(font.font(), noFallbacks, FontRef{core::string("DejaVu Sans"), 0});
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(regular, nullptr);
    EXPECT_NE((bold->style_flags & FT_STYLE_FLAG_BOLD), 0);
    // The regular key is the same bold face, so no synthetic widening happens for bold.
    RasterisedGlyph asked, plain;
    // If the bold request were treated as a missing style, the outline would be widened and its
    // advance with it. Equal advances for the two styles show that neither was transformed.
    ASSERT_TRUE(RasteriseGlyph(font.font(), 'H', 16, kStyleBold, 1.0f, asked));
    const float boldAdvance = asked.advance;
    ASSERT_TRUE(RasteriseGlyph(font.font(), 'H', 16, 0, 1.0f, plain));
    EXPECT_EQ(boldAdvance, plain.advance);
}

TEST(FontFaces, ABoldNameResolvesThroughTheStrippedFamily)
{
    if (!Exists(texttest::kDejaVuSansBold))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    PrivateFonts fonts({texttest::kDejaVuSansBold});
    ASSERT_TRUE(fonts.ok);
    // FreeType reports this file's family as "DejaVu Sans" and keeps the weight in the style
    // flags, so the full name matches no family as it stands. The search has to drop "Bold" from
    // it, and the style 0 asked for below still ends at the bold face.
    DynamicFont font(nullptr, 16, "DejaVu Sans Bold");
    font.Awake();
    FT_FaceRec_* face = FindFaceWithCharacter(font.font(), font.impl().m_FontNames, font.impl().m_FallbackFonts, 0, 'A');
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(FamilyOf(face), "DejaVu Sans");
    EXPECT_NE((face->style_flags & FT_STYLE_FLAG_BOLD), 0);
}

TEST(FontFaces, RenderingModes)
{
    if (!Exists(texttest::kDejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    PrivateFonts none({});
    DynamicFont font(texttest::kDejaVuSans, 16);
    font.Awake();
    const char* path = texttest::kDejaVuSans;

    // The mode is changed on a live font, and each following rasterisation is expected to follow
    // it without another Awake. Size 19 is passed explicitly and differs from the font's 16.
    font.impl().m_FontRenderingMode = 0;
    RasterisedGlyph glyph;
    ASSERT_TRUE(RasteriseGlyph(font.font(), 'a', 19, 0, 1.0f, glyph));
    // A copy is needed because the same glyph variable is filled again for each mode, and these
    // bytes are the expected result for the unknown mode at the end.
    const std::vector<uint8_t> unhinted = Packed(glyph);
    EXPECT_EQ(unhinted, RenderWithFreeType(path, 0, 'a', 19, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL).bytes);

    font.impl().m_FontRenderingMode = 1;
    ASSERT_TRUE(RasteriseGlyph(font.font(), 'a', 19, 0, 1.0f, glyph));
    EXPECT_EQ(Packed(glyph), RenderWithFreeType(path, 0, 'a', 19, FT_LOAD_DEFAULT, FT_RENDER_MODE_NORMAL).bytes);

    // A one bit raster has no grey levels. Comparing the whole set demands that both 0 and 255
    // occur, so an empty or completely filled bitmap fails as well.
    font.impl().m_FontRenderingMode = 2;
    ASSERT_TRUE(RasteriseGlyph(font.font(), 'a', 19, 0, 1.0f, glyph));
    std::set<uint8_t> levels;
    for (uint8_t v : Packed(glyph))
        levels.insert(v);
    EXPECT_EQ(levels, (std::set<uint8_t>{0, 255}));

    serializetest::LogCapture log;
    font.impl().m_FontRenderingMode = 7;
    ASSERT_TRUE(RasteriseGlyph(font.font(), 'a', 19, 0, 1.0f, glyph));
    EXPECT_EQ(log.Count("Unknown font rendering mode."), 1);
    EXPECT_EQ(Packed(glyph), unhinted) << "an unknown mode renders without hinting";
}

TEST(FontFaces, AScaleRendersAtSizeTimesScaleInFontPixels)
{
    if (!Exists(texttest::kDejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    PrivateFonts none({});
    DynamicFont font(texttest::kDejaVuSans, 16);
    font.Awake();
    RasterisedGlyph glyph;
    // Size 16 at scale 2 must give the same bitmap as size 32 at scale 1, which is what the
    // reference renders.
    ASSERT_TRUE(RasteriseGlyph(font.font(), 'W', 16, 0, 2.0f, glyph));
    const Reference reference = RenderWithFreeType(texttest::kDejaVuSans, 0, 'W', 32, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
    EXPECT_EQ(Packed(glyph), reference.bytes);
    // The bitmap is twice as large as the glyph's layout, so its measures are halved. A reference
    // 30 texels wide with 24 rows gives a width of 15 and a height of -12, negative because the
    // rectangle runs down from its top edge.
    EXPECT_EQ(glyph.vert, Rectf(reference.left * 0.5f, reference.top * 0.5f, reference.width * 0.5f, -reference.rows * 0.5f));
    // FreeType gives the advance in 64ths of a pixel, and it is scaled back before rounding to a
    // whole pixel. For 2025 this is 0.5 * 2025 / 64 = 15.82, which rounds to 16. Rounding first
    // could give a different value.
    EXPECT_EQ(glyph.advance, floorf(0.5f * reference.advance / 64.0f + 0.5f));
    // Not-a-number compares false with everything, so a plain "less than or equal to zero" test
    // would let it through. It and infinity are tried beside zero and a negative scale.
    for (float bad : {0.0f, -1.0f, NAN, INFINITY})
        EXPECT_FALSE(RasteriseGlyph(font.font(), 'W', 16, 0, bad, glyph)) << bad;
    // A blank glyph has an advance and no bytes.
    ASSERT_TRUE(RasteriseGlyph(font.font(), ' ', 16, 0, 1.0f, glyph));
    EXPECT_EQ(glyph.bitmap, nullptr);
    EXPECT_GT(glyph.advance, 0.0f);
}

namespace
{
    // Lists a Latin and a CJK font as the private system fonts, so the tests know which file must
    // supply each character. The list is held by pointer because it may be built only after the
    // files are known to exist.
    class Fallback : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A skip in SetUp also keeps the test body from running, so no test sees a null
            // m_Fonts.
            if (!Exists(texttest::kDejaVuSans) || !Exists(texttest::kMicroHei))
                GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-microhei is not installed";
            m_Fonts = std::make_unique<PrivateFonts>(std::vector<const char*>{texttest::kDejaVuSans, texttest::kMicroHei});
            ASSERT_TRUE(m_Fonts->ok);
        }
        std::unique_ptr<PrivateFonts> m_Fonts;
    };
}

TEST_F(Fallback, ChineseCharactersComeFromTheSystemsCJKFamily)
{
    DynamicFont font(texttest::kDejaVuSans, 16, "Arial");
    font.Awake();
    // The ASCII letters must come from the embedded face and the two ideographs from the fallback.
    // All five characters fit one UTF-16 unit, so looping over units is enough.
    const std::u16string text = u"中文ABC";
    for (char16_t c : text)
    {
        FT_FaceRec_* face = FindFaceWithCharacter(font.font(), font.impl().m_FontNames, font.impl().m_FallbackFonts, 0, c);
        ASSERT_NE(face, nullptr) << (int)c;
        EXPECT_EQ(FamilyOf(face), c < 0x80 ? "DejaVu Sans" : "WenQuanYi Micro Hei") << (int)c;
    }
    for (char16_t c : {u'中', u'文'})
    {
        RasterisedGlyph glyph;
        ASSERT_TRUE(RasteriseGlyph(font.font(), c, 16, 0, 1.0f, glyph));
        // The reference reads face 0 of the collection directly, so equal bytes prove that the
        // fallback picked the right face as well as the right family.
        const Reference reference = RenderWithFreeType(texttest::kMicroHei, 0, c, 16, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
        EXPECT_EQ(Packed(glyph), reference.bytes);
        EXPECT_EQ(glyph.advance, floorf(reference.advance / 64.0f + 0.5f));
    }
}

TEST_F(Fallback, MissingStylesAreSynthesised)
{
    DynamicFont font(texttest::kDejaVuSans, 16, "Arial");
    font.Awake();
    // The matrix is in 16.16 fixed point, where 0x10000 is 1 and 0x4000 is 0.25. A point 16 pixels
    // above the baseline therefore moves 4 pixels to the right, and the baseline stays put.
    const FT_Matrix shear = {0x10000, 0x4000, 0, 0x10000};
    RasterisedGlyph italic;
    ASSERT_TRUE(RasteriseGlyph(font.font(), u'中', 16, kStyleItalic, 1.0f, italic));
    EXPECT_EQ(Packed(italic), RenderWithFreeType(texttest::kMicroHei, 0, u'中', 16, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, &shear).bytes);

    // 0x14000 is 1.25, so x coordinates grow by a quarter and y stays. An advance of 10 pixels
    // becomes 12.5 before it is rounded.
    const FT_Matrix widen = {0x14000, 0, 0, 0x10000};
    RasterisedGlyph bold, regular;
    ASSERT_TRUE(RasteriseGlyph(font.font(), u'中', 16, kStyleBold, 1.0f, bold));
    const Reference reference = RenderWithFreeType(texttest::kMicroHei, 0, u'中', 16, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, &widen);
    EXPECT_EQ(Packed(bold), reference.bytes);
    ASSERT_TRUE(RasteriseGlyph(font.font(), u'中', 16, 0, 1.0f, regular));
    EXPECT_GT(bold.advance, regular.advance) << "the transform widens the advance";
    EXPECT_EQ(bold.advance, floorf(reference.advance / 64.0f + 0.5f));
}

TEST_F(Fallback, TheScanEntersEveryFaceOfACollection)
{
    DynamicFont font(nullptr, 16, "WenQuanYi Micro Hei");
    font.Awake();
    dynamic_array<PPtr<Font>> none(kMemFont);
    // This lookup opens the collection through the system list. It has to come first, because the
    // lookup of the second face relies on the file being known already.
    ASSERT_NE(FindFaceForKey(font.font(), none, FontRef{core::string("WenQuanYi Micro Hei"), 0}), nullptr);
    // The second face comes from the scan, without asking the platform.
    HostStandInSetSystemFonts(nullptr, 0);
    const HostStandInFont nothing[] = {{"unused", false, false, SystemFontDescription()}};
    HostStandInSetSystemFonts(nothing, 1);
    FT_FaceRec_* mono = FindFaceForKey(font.font(), none, FontRef{core::string("WenQuanYi Micro Hei Mono"), 0});
    EXPECT_EQ(HostStandInSystemFontLookupCount(), 0);
    // Restored before the assertion below, which would return from the test on failure and leave
    // this test's table installed.
    HostStandInSetSystemFonts(nullptr, 0);
    ASSERT_NE(mono, nullptr);
    // Faces in a collection are numbered from 0, so index 1 is the second face of the file.
    EXPECT_EQ(mono->face_index, 1);
}

TEST(SystemFontCache, ThePlatformIsAskedOncePerFamilyAndStyle)
{
    if (!Exists(texttest::kDejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // Results are shared between fonts and outlive a test, so answers left by earlier tests have
    // to go before lookups are counted.
    ForgetSystemFontCache();
    SystemFontDescription substitute;
    // "Substituted" is answered with a file whose real family has another name, which makes it an
    // alias. "Elsewhere" is answered with a family that the named file doesn't hold, so that
    // answer leads nowhere.
    substitute.familyName = "DejaVu Sans";
    substitute.filePath = texttest::kDejaVuSans;
    SystemFontDescription absent = substitute;
    absent.familyName = "Not In The File";
    const HostStandInFont table[] = {
        {"Substituted", false, false, substitute},
        {"Elsewhere", false, false, absent},
    };
    HostStandInSetSystemFonts(table, 2);
    DynamicFont font(nullptr, 16, "Unknown Family");
    dynamic_array<PPtr<Font>> none(kMemFont);
    auto find = [&](const char* name, uint32_t style) { return FindFaceForKey(font.font(), none, FontRef{core::string(name), style}); };

    EXPECT_EQ(find("Unknown Family", 0), nullptr);
    EXPECT_EQ(find("Unknown Family", 0), nullptr);
    EXPECT_EQ(HostStandInSystemFontLookupCount(), 1) << "a missing family is never asked again";

    FT_FaceRec_* aliased = find("Substituted", 0);
    ASSERT_NE(aliased, nullptr);
    EXPECT_EQ(FamilyOf(aliased), "DejaVu Sans");
    EXPECT_EQ(HostStandInSystemFontLookupCount(), 2);
    // A second font asks for the same alias. The unchanged count shows that the record isn't kept
    // per font.
    DynamicFont other(nullptr, 16, "Other");
    EXPECT_NE(FindFaceForKey(other.font(), none, FontRef{core::string("Substituted"), 0}), nullptr);
    EXPECT_EQ(HostStandInSystemFontLookupCount(), 2) << "the alias is recorded";

    // The first call asks the platform, which raises the count from 2 to 3, and is sent to "Not In
    // The File". The second call asks for that name directly and must not raise the count again.
    EXPECT_EQ(find("Elsewhere", 0), nullptr);
    EXPECT_EQ(find("Not In The File", 0), nullptr);
    EXPECT_EQ(HostStandInSystemFontLookupCount(), 3) << "both keys were marked missing";
    // Table and cache are both process wide. Clearing them keeps this test's aliases and missing
    // marks out of later tests.
    HostStandInSetSystemFonts(nullptr, 0);
    ForgetSystemFontCache();
}

TEST(SystemFontCache, TheFallbackListEndsWithThePlatformsFamilies)
{
    ForgetSystemFontCache();
    const std::vector<core::string>& names = GetSystemFallbackFontNames();
    // The list is nine platform families, then the built-in fallback list, then one last entry.
    // Index 8 is thus the last platform family and index 9 the first built-in one.
    ASSERT_EQ(names.size(), 9u + kFallbackFontCount + 1u);
    EXPECT_STREQ(names[0].c_str(), "Arial");
    EXPECT_STREQ(names[8].c_str(), "Nirmala UI");
    EXPECT_STREQ(names[9].c_str(), GetFallbackFontListEntry()[0]);
    EXPECT_STREQ(names.back().c_str(), "LastResort");
}

}  // namespace font_faces_tests
