// The font asset: its stored form over every binary kind, the conversions of older data,
// the lookup table and the per-character queries.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Tests/TextSerializeSupport.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace font_asset_tests
{

using TextRendering::CharacterInfo;
using TextRendering::Font;
using TextRendering::FontImpl;
using texttest::ReadObject;
using texttest::Scoped;
using texttest::TopLevelFields;
using texttest::TreeOf;
using texttest::WriteObject;

namespace
{
    // Reads a value standing for an older layout (its root typed "Font") by field name.
    template<class Stored>
    void ConvertingReadFrom(Object& object, Stored& stored)
    {
        // The tree is generated from the stored value itself, so it describes exactly the fields
        // that value writes at its version. The object then reads the bytes against that tree.
        // AwakeAfterLoad is not called, which lets a test look at the converted values before
        // awake changes them.
        TypeTree tree;
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(stored, bytes);
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, object.GetMemoryLabel());
        object.TransferConvertingRead(transfer);
        transfer.End();
    }

    // Only index, u position and advance vary. Size, style and scale keep their defaults, which
    // the lookups below find as size 0, style 0 and scale 1.
    CharacterInfo Record(int index, float x, float advance)
    {
        CharacterInfo info;
        info.index = index;
        info.uv = Rectf(x, 0.5f, 0.25f, 0.5f);
        info.vert = Rectf(0, 10, 8, -10);
        info.advance = advance;
        return info;
    }

    // The font is filled with a case mode of 1, which is not the dynamic one; a dynamic font would
    // come back without its character records and the round trip would have less to compare.
    void FillStaticFont(Font& font)
    {
        FontImpl& impl = font.GetImpl();
        font.SetName("Static");
        font.m_LineSpacing = 18.5f;
        font.m_FontSize = 16;
        impl.m_AsciiStartOffset = 32;
        impl.m_Tracking = 1.5f;
        impl.m_CharacterSpacing = 2;
        impl.m_CharacterPadding = 3;
        impl.m_ConvertCase = 1;
        impl.m_CharacterRects.push_back(Record(33, 0.25f, 9.0f));
        CharacterInfo flipped = Record(34, 0.5f, 7.0f);
        flipped.flipped = true;
        impl.m_CharacterRects.push_back(flipped);
        impl.m_KerningValues.push_back({65, 86, -1.5f});
        impl.m_KerningValues.push_back({84, 111, -2.0f});
        impl.m_PixelScale = 0.125f;
        for (char c : {'a', 'b', 'c'})
            impl.m_FontData.push_back(c);
        impl.m_Ascent = 14.0f;
        impl.m_Descent = -4.0f;
        impl.m_DefaultStyle = 2;
        impl.m_FontNames.push_back(core::string("Family One"));
        impl.m_FontNames.push_back(core::string("Family Two"));
        // Instance ID 0 is a null reference, so the list has one entry without needing a second
        // font. ExpectSameFont compares only the length of this list.
        impl.m_FallbackFonts.push_back(PPtr<Font>::FromInstanceID(0));
        impl.m_FontRenderingMode = 2;
        impl.m_UseLegacyBoundsCalculation = true;
    }

    // Floats are compared exactly, because a binary round trip must keep their bits. The array
    // sizes are asserted before the loops so that no loop runs past the shorter array. A failed
    // assertion leaves this helper only; the calling test goes on.
    void ExpectSameFont(Font& a, Font& b)
    {
        const FontImpl& x = a.GetImpl();
        const FontImpl& y = b.GetImpl();
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.m_LineSpacing, b.m_LineSpacing);
        EXPECT_EQ(a.m_FontSize, b.m_FontSize);
        EXPECT_EQ(x.m_AsciiStartOffset, y.m_AsciiStartOffset);
        EXPECT_EQ(x.m_Tracking, y.m_Tracking);
        EXPECT_EQ(x.m_CharacterSpacing, y.m_CharacterSpacing);
        EXPECT_EQ(x.m_CharacterPadding, y.m_CharacterPadding);
        EXPECT_EQ(x.m_ConvertCase, y.m_ConvertCase);
        ASSERT_EQ(x.m_CharacterRects.size(), y.m_CharacterRects.size());
        for (size_t i = 0; i < x.m_CharacterRects.size(); ++i)
        {
            EXPECT_EQ(x.m_CharacterRects[i].index, y.m_CharacterRects[i].index);
            EXPECT_EQ(x.m_CharacterRects[i].uv, y.m_CharacterRects[i].uv);
            EXPECT_EQ(x.m_CharacterRects[i].vert, y.m_CharacterRects[i].vert);
            EXPECT_EQ(x.m_CharacterRects[i].advance, y.m_CharacterRects[i].advance);
            EXPECT_EQ(x.m_CharacterRects[i].flipped, y.m_CharacterRects[i].flipped);
        }
        ASSERT_EQ(x.m_KerningValues.size(), y.m_KerningValues.size());
        // Offsets are compared by position. This works because FillStaticFont adds its pairs in
        // ascending order, 65 before 84, so sorting on read does not move them.
        for (size_t i = 0; i < x.m_KerningValues.size(); ++i)
            EXPECT_EQ(x.m_KerningValues[i].offset, y.m_KerningValues[i].offset);
        EXPECT_EQ(x.m_PixelScale, y.m_PixelScale);
        EXPECT_EQ(std::string(x.m_FontData.begin(), x.m_FontData.end()), std::string(y.m_FontData.begin(), y.m_FontData.end()));
        EXPECT_EQ(x.m_Ascent, y.m_Ascent);
        EXPECT_EQ(x.m_Descent, y.m_Descent);
        EXPECT_EQ(x.m_DefaultStyle, y.m_DefaultStyle);
        ASSERT_EQ(x.m_FontNames.size(), y.m_FontNames.size());
        for (size_t i = 0; i < x.m_FontNames.size(); ++i)
            EXPECT_STREQ(x.m_FontNames[i].c_str(), y.m_FontNames[i].c_str());
        EXPECT_EQ(x.m_FallbackFonts.size(), y.m_FallbackFonts.size());
        EXPECT_EQ(x.m_FontRenderingMode, y.m_FontRenderingMode);
        EXPECT_EQ(x.m_UseLegacyBoundsCalculation, y.m_UseLegacyBoundsCalculation);
    }
}

TEST(FontAsset, VersionFiveRoundTripsInEveryBinaryKind)
{
    Scoped<Font> source;
    FillStaticFont(*source);
    const std::vector<uint8_t> bytes = WriteObject(*source);
    Scoped<Font> plain;
    ASSERT_TRUE(ReadObject(*plain, bytes));
    ExpectSameFont(*source, *plain);

    // The bytes are reversed in place, field by field as the type tree describes them, and the
    // last argument of ReadObject says that the data is in the other byte order.
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectDataByTree(TreeOf(*source), swapped.data(), swapped.size()));
    Scoped<Font> fromSwapped;
    ASSERT_TRUE(ReadObject(*fromSwapped, swapped, true));
    ExpectSameFont(*source, *fromSwapped);

    const TypeTree tree = TreeOf(*source);
    EXPECT_EQ(tree.Root().GetNode().version, 5);
    // The comparison covers the order as well as types and names, so a field that is moved,
    // renamed or added makes it fail.
    const std::vector<std::string> expected = {
        "string m_Name", "float m_LineSpacing", "PPtr<Material> m_DefaultMaterial", "float m_FontSize",
        "PPtr<Texture> m_Texture", "int m_AsciiStartOffset", "float m_Tracking", "int m_CharacterSpacing",
        "int m_CharacterPadding", "int m_ConvertCase", "vector m_CharacterRects", "map m_KerningValues",
        "float m_PixelScale", "vector m_FontData", "float m_Ascent", "float m_Descent", "unsigned int m_DefaultStyle",
        "vector m_FontNames", "vector m_FallbackFonts", "int m_FontRenderingMode", "bool m_UseLegacyBoundsCalculation",
    };
    EXPECT_EQ(TopLevelFields(tree), expected);
    const std::string dump = DumpTypeTree(tree).c_str();
    // The 41 bytes are the index with 4, the two rectangles with 16 each, the advance with 4 and
    // the flipped flag with 1. Size, style and scale are therefore not part of a stored record.
    EXPECT_NE(dump.find("CharacterInfo data size=41 version=2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("unsigned int index"), std::string::npos);
    EXPECT_NE(dump.find("UInt16 first"), std::string::npos);
    EXPECT_NE(dump.find("PPtr<Font> data"), std::string::npos);
}

TEST(FontAsset, ADynamicFontSavesNoRecords)
{
    Scoped<Font> font;
    FillStaticFont(*font);
    // The font already holds two records when it becomes dynamic, so the empty list after reading
    // shows that they were left out and not that there were none. The names still have to come
    // through.
    font->GetImpl().m_ConvertCase = FontImpl::kDynamicConvertCase;
    Scoped<Font> read;
    ASSERT_TRUE(ReadObject(*read, WriteObject(*font)));
    EXPECT_TRUE(read->GetImpl().m_CharacterRects.empty());
    EXPECT_EQ(read->GetImpl().m_FontNames.size(), 2u);
}

TEST(FontAsset, StoredKerningIsSortedAfterReading)
{
    Scoped<Font> font;
    FontImpl& impl = font->GetImpl();
    // The pairs are added out of order and with one repeat, so a lookup that relies on sorted
    // pairs fails unless reading sorts them. The four entries become three.
    impl.m_KerningValues.push_back({900, 2, 5.0f});
    impl.m_KerningValues.push_back({65, 86, -1.5f});
    impl.m_KerningValues.push_back({65, 65, 3.0f});
    impl.m_KerningValues.push_back({65, 86, 7.0f});  // a repeat: the first one wins
    Scoped<Font> read;
    ASSERT_TRUE(ReadObject(*read, WriteObject(*font)));
    EXPECT_EQ(read->GetImpl().GetKerning(65, 86), -1.5f);
    EXPECT_EQ(read->GetImpl().GetKerning(900, 2), 5.0f);
    EXPECT_EQ(read->GetImpl().GetKerning(65, 65), 3.0f);
    // The order within a pair counts: 65 before 86 has a value, 86 before 65 has none and gives 0.
    EXPECT_EQ(read->GetImpl().GetKerning(86, 65), 0.0f);
    EXPECT_EQ(read->GetImpl().m_KerningValues.size(), 3u);
}

namespace
{
    // A record of the first layout: no advance, or the advance under its former name.
    struct StoredCharacterV1
    {
        uint32_t index = 0;
        Rectf uv = Rectf(0, 0, 0, 0);
        Rectf vert = Rectf(0, 0, 6, -6);
        static inline bool s_FormerAdvance = false;  // the same layout for every record
        float width = 0;
        static const char* GetTypeString() { return "CharacterInfo"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Version 1 differs from the current version 2 of the record, and this is how the
            // reader can tell that the advance needs converting.
            transfer.SetVersion(1);
            transfer.Transfer(index, "index");
            transfer.Transfer(uv, "uv");
            transfer.Transfer(vert, "vert");
            if (s_FormerAdvance)
                transfer.Transfer(width, "width");
        }
    };

    // The fields older fonts stored, by version.
    struct StoredFont
    {
        int version = 4;
        core::string name = core::string("Old");
        float lineSpacing = 20.0f;
        float fontSize = 16.0f;
        float ascent = 15.0f;
        float descent = -99.0f;  // written from version 5 only
        int convertCase = 0;
        std::vector<StoredCharacterV1> records;
        bool gridFont = false;
        int columns = 0, rows = 0;
        std::vector<std::pair<int, float>> gridAdvances;
        static const char* GetTypeString() { return "Font"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version decides which fields are written at all: the descent from 5 on, the grid
            // fields up to 3. A missing field is missing from the type tree too, so the reader
            // sees a true older layout and not a zero value.
            transfer.SetVersion(version);
            transfer.Transfer(name, "m_Name");
            transfer.Align();
            transfer.Transfer(lineSpacing, "m_LineSpacing");
            transfer.Transfer(fontSize, "m_FontSize");
            transfer.Transfer(convertCase, "m_ConvertCase");
            transfer.Transfer(records, "m_CharacterRects");
            transfer.Transfer(ascent, "m_Ascent");
            if (version >= 5)
                transfer.Transfer(descent, "m_Descent");
            if (version <= 3)
            {
                transfer.Transfer(gridFont, "m_GridFont");
                transfer.Transfer(columns, "m_FontCountX");
                transfer.Transfer(rows, "m_FontCountY");
                transfer.Transfer(gridAdvances, "m_PerCharacterKerning");
            }
        }
    };
}

TEST(FontAsset, OlderVersionsAreConverted)
{
    struct Case
    {
        int version;
        float lineSpacing;
        float descent;
    };
    // Version 5 stores its descent, so -99 is kept. Version 4 has none, and it becomes ascent
    // minus line spacing, 15 - 20 = -5. Version 1 also has its line spacing raised from 20 to 21,
    // and the descent of 15 - 21 = -6 shows that this happens before the descent is derived.
    const Case cases[] = {{5, 20.0f, -99.0f}, {4, 20.0f, 15.0f - 20.0f}, {1, 21.0f, 15.0f - 21.0f}};
    for (const Case& c : cases)
    {
        StoredFont stored;
        stored.version = c.version;
        Scoped<Font> font;
        ConvertingReadFrom(*font, stored);
        EXPECT_EQ(font->m_LineSpacing, c.lineSpacing) << "version " << c.version;
        EXPECT_EQ(font->GetImpl().m_Descent, c.descent) << "version " << c.version;
        EXPECT_EQ(font->m_FontSize, 16);
    }
}

TEST(FontAsset, FirstLayoutRecordsTakeTheirAdvanceFromTheQuadOrTheFormerName)
{
    StoredFont stored;
    // The font itself is at version 5, so only the records are old; their conversion has to follow
    // their own version and not the font's.
    stored.version = 5;
    StoredCharacterV1 plain;
    plain.index = 65;
    plain.vert = Rectf(0, 8, 6.5f, -8);
    // The width differs from the quad's 6.5, so the result tells which source was used. Without
    // the former name this value is never written, and the advance comes from the width of vert.
    plain.width = 9.25f;
    stored.records = {plain};
    for (bool former : {false, true})
    {
        StoredCharacterV1::s_FormerAdvance = former;
        Scoped<Font> font;
        ConvertingReadFrom(*font, stored);
        const dynamic_array<CharacterInfo>& records = font->GetImpl().m_CharacterRects;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].advance, former ? 9.25f : 6.5f) << former;
        EXPECT_EQ(records[0].vert, Rectf(0, 8, 6.5f, -8));
        EXPECT_EQ(records[0].index, 65);
    }
    // The flag is static and outlives the test, so it is put back for later users of
    // StoredCharacterV1.
    StoredCharacterV1::s_FormerAdvance = false;
}

TEST(FontAsset, AGridFontBecomesOneRecordPerCellAndIsScaledAtAwake)
{
    StoredFont stored;
    stored.version = 3;
    stored.gridFont = true;
    stored.columns = 2;
    stored.rows = 2;
    stored.lineSpacing = 1.0f;
    // The advances are keyed by cell and given out of order. Cells 0 and 2 have no entry; cell 2
    // is checked below for the default of 1.
    stored.gridAdvances = {{3, 0.75f}, {1, 0.5f}};
    Scoped<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatAlpha8, 0, 1, 1, 0));
    Scoped<Font> font;
    // Set before reading. The stored form has no texture field, so this one stays and gives awake
    // the width it needs for scaling.
    font->m_Texture = PPtr<Texture>(texture.get());
    ConvertingReadFrom(*font, stored);
    FontImpl& impl = font->GetImpl();
    ASSERT_EQ(impl.m_CharacterRects.size(), 4u);
    // The conversion does not use the texture's size. It leaves the cell count of a row as a
    // negative pixel scale, which marks the font as still unscaled until AwakeAfterLoad.
    EXPECT_EQ(impl.m_PixelScale, -2.0f);
    // Cells are numbered from left to right, starting with the upper row, while v grows upwards.
    // Cell 0 therefore has v 0.5, and cell 3, the right one of the lower row, has u 0.5 and v 0.
    EXPECT_EQ(impl.m_CharacterRects[3].uv, Rectf(0.5f, 0.0f, 0.5f, 0.5f));
    EXPECT_EQ(impl.m_CharacterRects[0].uv, Rectf(0.0f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(impl.m_CharacterRects[3].advance, 0.75f);
    EXPECT_EQ(impl.m_CharacterRects[1].advance, 0.5f);
    EXPECT_EQ(impl.m_CharacterRects[2].advance, 1.0f);

    font->AwakeAfterLoad(1);
    // s = 2 / 64: every cell is 32 pixels wide.
    EXPECT_EQ(impl.m_PixelScale, 2.0f / 64.0f);
    // The quad is square although a cell of this 64 by 32 texture is only 16 pixels high: both
    // sides are scaled by the cell's width. The line spacing of 1 becomes 32 in the same way.
    EXPECT_EQ(impl.m_CharacterRects[3].vert, Rectf(0, 0, 32, -32));
    EXPECT_EQ(impl.m_CharacterRects[3].advance, 0.75f * 32.0f);
    EXPECT_EQ(font->m_LineSpacing, 32.0f);
    int flags = 0;
    // The stored advance of 0.75 * 32 = 24 is already in pixels, and the query must not apply the
    // pixel scale a second time.
    EXPECT_EQ(impl.GetCharacterAdvance(3, 0, 0, flags, 1.0f), 24.0f);
}

TEST(FontAsset, GridCellCountsFromStoredDataAreBounded)
{
    struct Case
    {
        int columns, rows;
        size_t cells;
    };
    // A zero or negative side gives no cells. 70000 x 70000 is 4.9 billion, more than a 32-bit
    // product can hold, and 65536 x 2 is 131072; both end at the limit of 65536 records.
    const Case cases[] = {{0, 5, 0}, {-3, 4, 0}, {4, -1, 0}, {70000, 70000, 65536}, {65536, 2, 65536}};
    for (const Case& c : cases)
    {
        StoredFont stored;
        stored.version = 2;
        stored.gridFont = true;
        stored.columns = c.columns;
        stored.rows = c.rows;
        Scoped<Font> font;
        ConvertingReadFrom(*font, stored);
        EXPECT_EQ(font->GetImpl().m_CharacterRects.size(), c.cells) << c.columns << " x " << c.rows;
    }
}

TEST(FontAsset, LookupsFindRecordsByKey)
{
    Scoped<Font> font;
    FontImpl& impl = font->GetImpl();
    font->m_FontSize = 20;
    for (int i = 0; i < 10; ++i)
    {
        // Advances equal positions, so the result names the record that was found. Record 7 has
        // index -1 and must answer for code 7 by its place in the array; the others answer for 100
        // to 109.
        CharacterInfo info = Record(i == 7 ? -1 : 100 + i, 0.1f * i, (float)i);
        impl.m_CharacterRects.push_back(info);
    }
    font->AwakeAfterLoad(1);
    int flags = 0;
    EXPECT_EQ(impl.GetCharacterAdvance(7, 0, 0, flags, 1.0f), 7.0f) << "index -1 at position 7";
    EXPECT_EQ(impl.GetCharacterAdvance(7, 20, 0, flags, 1.0f), 7.0f) << "size 0 stored means the font size";
    EXPECT_EQ(flags, 0);
    Rectf vert, uv;
    // Starts as true so that the false below proves a miss resets the outputs and does not leave
    // the caller's old values.
    bool flipped = true;
    EXPECT_FALSE(impl.GetCharacterRenderInfo(55, 0, 0, flags, 1.0f, vert, uv, flipped));
    EXPECT_EQ(vert, Rectf(0, 0, 0, 0));
    EXPECT_FALSE(flipped);

    // A static font reduces size and style and says so.
    EXPECT_EQ(impl.GetCharacterAdvance(7, 30, 1, flags, 1.0f), 7.0f);
    EXPECT_EQ(flags, FontImpl::kSizeReduced | FontImpl::kStyleReduced);
    // Cleared so that the next check sees only what its own call reports: size 20 is the font's
    // size, so only the style is reduced.
    flags = 0;
    EXPECT_EQ(impl.GetCharacterAdvance(7, 20, 2, flags, 1.0f), 7.0f);
    EXPECT_EQ(flags, FontImpl::kStyleReduced);
    // Tracking multiplies every advance.
    impl.m_Tracking = 2.0f;
    // The factor is changed after awake and takes effect at once, 7 * 2 = 14, so it is applied at
    // the query and not stored in the records.
    EXPECT_EQ(impl.GetCharacterAdvance(7, 0, 0, flags, 1.0f), 14.0f);
}

TEST(FontAsset, TheLookupKeepsTheFirstRecordOfEachKey)
{
    Scoped<Font> font;
    FontImpl& impl = font->GetImpl();
    font->m_FontSize = 20;
    // Enough keys that the index grows several times, all differing in one field or another.
    const float nan = __builtin_nanf("");
    // NaN does not equal itself, so a plain comparison of floats would never find those records
    // again. The lookup has to treat NaN as a key like the others.
    const float scales[4] = {1.0f, 0.0f, 2.0f, nan};
    int n = 0;
    for (int index = 0; index < 300; ++index)
        for (float scale : scales)
        {
            // The advance is a running number, index * 4 plus the position of the scale, which
            // identifies a record in the checks below.
            CharacterInfo info = Record(index, 0.0f, (float)n++);
            info.size = 10 + index % 3;
            info.style = index % 2;
            info.scale = scale;
            impl.m_CharacterRects.push_back(info);
        }
    // Record 5 is index 1 with scale 0, hence size 11 and style 1. Its copy goes to the end with
    // advance -1, so a lookup that lets later records replace earlier ones would return -1 instead
    // of 5.
    CharacterInfo repeat = impl.m_CharacterRects[5];
    repeat.advance = -1.0f;
    impl.m_CharacterRects.push_back(repeat);
    font->AwakeAfterLoad(1);

    n = 0;
    for (int index = 0; index < 300; ++index)
        for (float scale : scales)
        {
            const CharacterInfo* info = impl.FindCharacter(index, 10 + index % 3, index % 2, scale);
            ASSERT_NE(info, nullptr) << index << " " << scale;
            EXPECT_EQ(info->advance, (float)n++) << index << " " << scale;
        }
    // Index 4 has size 10 + 4 % 3 = 11 and style 0, and its scale 0 is the second of four: 4 * 4 +
    // 1 = 17.
    const CharacterInfo* zero = impl.FindCharacter(4, 11, 0, -0.0f);
    ASSERT_NE(zero, nullptr) << "-0 and 0 are one key";
    EXPECT_EQ(zero->advance, 17.0f);
    EXPECT_EQ(impl.FindCharacter(1, 11, 1, 0.0f)->advance, 5.0f) << "the first record of a key wins";
    // These misses start from the present key of index 1, size 11, style 1 and scale 1 and change
    // one field at a time, so a lookup that ignores a field would find a record. Index 300 is the
    // first one past the end, with the size and style it would have had.
    EXPECT_EQ(impl.FindCharacter(1, 10, 1, 1.0f), nullptr);
    EXPECT_EQ(impl.FindCharacter(1, 11, 0, 1.0f), nullptr);
    EXPECT_EQ(impl.FindCharacter(1, 11, 1, 3.0f), nullptr);
    EXPECT_EQ(impl.FindCharacter(300, 10, 0, 1.0f), nullptr);
}

// The batched lookup against one lookup a code: over keys crowded enough that first probes
// meet other keys, absent codes and keys, size 0 (the font's size), and a font with no record.
TEST(FontAsset, FindCharactersAnswersAsFindCharacterForEachCode)
{
    Scoped<Font> font;
    FontImpl& impl = font->GetImpl();
    font->m_FontSize = 11;
    std::vector<char16_t> codes;
    for (int code = 0; code < 350; ++code)
        codes.push_back((char16_t)code);
    std::vector<const CharacterInfo*> batch(codes.size());
    // Asked before any record exists, so the batch has to cope with an empty lookup and still
    // answer null for the codes.
    impl.FindCharacters(codes.data(), (int)codes.size(), 11, 0, 1.0f, batch.data());
    for (const CharacterInfo* info : batch)
        EXPECT_EQ(info, nullptr) << "no record yet";

    int n = 0;
    for (int index = 0; index < 300; ++index)
        for (int size = 10; size <= 12; ++size)
            if ((index + size) % 4 != 0)  // some keys absent among present ones
            {
                CharacterInfo info = Record(index, 0.0f, (float)n++);
                info.size = size;
                info.style = index % 2;
                impl.m_CharacterRects.push_back(info);
            }
    font->AwakeAfterLoad(1);

    struct Key
    {
        int size, style;
        float scale;
    };
    // Size 0 stands for the font's 11. The keys with scale 2 and size 13 match no record, and the
    // codes from 300 to 349 are absent for every key.
    const Key keys[] = {{10, 0, 1.0f}, {11, 1, 1.0f}, {12, 1, 1.0f}, {0, 0, 1.0f}, {11, 0, 2.0f}, {13, 0, 1.0f}};
    int found = 0;
    for (const Key& key : keys)
    {
        impl.FindCharacters(codes.data(), (int)codes.size(), key.size, key.style, key.scale, batch.data());
        for (size_t k = 0; k < codes.size(); ++k)
        {
            // The single lookup takes a character index, so the code is mapped first; the batch
            // takes the codes themselves and has to do the same mapping. Pointers are compared, so
            // both must give the very same record.
            const CharacterInfo* one = impl.FindCharacter(impl.GetCharacterIndex(codes[k]), key.size, key.style, key.scale);
            EXPECT_EQ(batch[k], one) << "code " << k << " at size " << key.size << ", style " << key.style;
            found += one != nullptr;
        }
    }
    // The first four keys find 75, 75, 150 and 150 records, 450 in all. The bound keeps the test
    // from passing on nulls alone, and without the 150 of size 0 it would not be reached.
    EXPECT_GT(found, 400);
}

TEST(FontAsset, CaseModesMapTheLowByte)
{
    Scoped<Font> font;
    FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = 1;
    EXPECT_EQ(impl.GetCharacterIndex('a'), 'A');
    EXPECT_EQ(impl.GetCharacterIndex('z'), 'Z');
    EXPECT_EQ(impl.GetCharacterIndex('A'), 'A');
    EXPECT_EQ(impl.GetCharacterIndex(0x1E1), impl.GetCharacterIndex(0xE1));
    // The low byte is taken as a signed char, so 0xE1 gives 225 - 256 = -31 and not 225. The high
    // byte is lost, which makes 0x1E1 and 0xE1 the same index.
    EXPECT_EQ(impl.GetCharacterIndex(0x1E1), (int)(signed char)0xE1);
    EXPECT_EQ(impl.GetCharacterIndex(0x161), 'A') << "U+0161 reduces to 'a'";
    impl.m_ConvertCase = 2;
    EXPECT_EQ(impl.GetCharacterIndex('Q'), 'q');
    impl.m_ConvertCase = 0;
    impl.m_AsciiStartOffset = 32;
    // Without a case mode the whole code is kept and only the start offset is subtracted.
    EXPECT_EQ(impl.GetCharacterIndex(0x4E2D), 0x4E2D - 32);

    // "abc" draws with the glyphs of "ABC".
    impl.m_ConvertCase = 1;
    // Back to 0, so that the records can be indexed by the letters' own codes.
    impl.m_AsciiStartOffset = 0;
    for (int c = 'A'; c <= 'C'; ++c)
        impl.m_CharacterRects.push_back(Record(c, 0, (float)c));
    font->AwakeAfterLoad(1);
    int flags = 0;
    for (int c = 'a'; c <= 'c'; ++c)
        EXPECT_EQ(impl.GetCharacterAdvance(c, 0, 0, flags, 1.0f), (float)(c - 32));
}

TEST(FontAsset, SizesAboveFiveHundredCountAsFiveHundred)
{
    Scoped<Font> font;
    FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = FontImpl::kDynamicConvertCase;
    font->m_FontSize = 16;
    // The size is stored as given, 600, while lookups stop at 500. The second record is therefore
    // added at 500, where a request for 600 or 900 ends up. Neither needs an awake before it can
    // be found.
    impl.AddCharacterInfo('x', Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0), 3.0f, false, 600, 0, 1.0f);
    EXPECT_EQ(impl.m_CharacterRects[0].size, 600);
    impl.AddCharacterInfo('y', Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0), 4.0f, false, 500, 0, 1.0f);
    int flags = 0;
    EXPECT_EQ(impl.GetCharacterAdvance('y', 600, 0, flags, 1.0f), 4.0f);
    EXPECT_EQ(impl.GetCharacterAdvance('y', 900, 0, flags, 1.0f), 4.0f);
    EXPECT_EQ(impl.EffectiveSize(0), 16);
    EXPECT_EQ(impl.EffectiveSize(600), 500);
}

TEST(FontAsset, DynamicFontsHaveEveryPrintableCharacter)
{
    Scoped<Font> font;
    FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = FontImpl::kDynamicConvertCase;
    // The font has no records, so the answer for a dynamic font depends on the character alone;
    // the tab is a control character and is refused.
    EXPECT_TRUE(impl.HasCharacter(0x4E2D));
    EXPECT_TRUE(impl.HasCharacter(' '));
    EXPECT_FALSE(impl.HasCharacter(0x09));
    impl.m_ConvertCase = 0;
    EXPECT_FALSE(impl.HasCharacter(0x4E2D)) << "a static font answers from its records";
}

TEST(FontAsset, ADynamicFontWithoutNamesUsesArial)
{
    // The capture has to exist before Awake, which logs the message and then puts the fallback
    // name into the list.
    serializetest::LogCapture log;
    texttest::DynamicFont font(nullptr);
    font.Awake();
    EXPECT_EQ(log.Count("Font does not contain font names!"), 1);
    ASSERT_EQ(font.impl().m_FontNames.size(), 1u);
    EXPECT_STREQ(font.impl().m_FontNames[0].c_str(), "Arial");
}

TEST(FontAsset, ResetKeepsTheSizeAndSetsTheDefaults)
{
    Scoped<Font> font;
    // The values are set away from the defaults first, so a field that Reset skips can be told
    // from one it sets: size 30 and padding 4 survive, the others change.
    font->m_FontSize = 30;
    font->m_LineSpacing = 9;
    font->GetImpl().m_Tracking = 3;
    font->GetImpl().m_ConvertCase = -2;
    font->GetImpl().m_CharacterPadding = 4;
    font->Reset();
    EXPECT_EQ(font->m_FontSize, 30);
    EXPECT_EQ(font->m_LineSpacing, 0.1f);
    EXPECT_EQ(font->GetImpl().m_Tracking, 1.0f);
    EXPECT_EQ(font->GetImpl().m_ConvertCase, 0);
    EXPECT_EQ(font->GetImpl().m_CharacterPadding, 4);
    EXPECT_EQ(::TypeOf<Font>()->classID, 128);
}

TEST(FontAsset, TheManagedCallsAnswerFromTheFont)
{
    Scoped<Font> font;
    font->m_FontSize = 22;
    EXPECT_EQ(font->GetFontSizeForScripting(), 22);
    EXPECT_FALSE(font->IsDynamicForScripting());
    EXPECT_EQ(font->GetMaterialForScripting(), nullptr) << "no material set";
    // The case mode alone makes the font dynamic; no reload is needed before the managed calls
    // answer differently.
    font->GetImpl().m_ConvertCase = FontImpl::kDynamicConvertCase;
    EXPECT_TRUE(font->IsDynamicForScripting());
    EXPECT_TRUE(font->HasCharacterForScripting(u'中'));
    EXPECT_FALSE(font->HasCharacterForScripting(u'\t'));
}

TEST(FontAsset, TheTextureIsTheFontsOwnElseItsMaterialsMainTexture)
{
    Scoped<Font> font;
    Scoped<Material> material;
    Scoped<Texture2D> own, materials;
    EXPECT_EQ(font->GetImpl().GetTexture(), nullptr);
    font->m_DefaultMaterial = PPtr<Material>(material.get());
    EXPECT_EQ(font->GetImpl().GetTexture(), nullptr) << "the material has no \"_MainTex\"";
    // Writes the entry straight into the saved properties, since a new material has none under
    // this name. The font finds it on the next call, so the texture is looked up afresh and not
    // remembered.
    material->GetSavedProperties().TexEnvEntry(FastPropertyName(PropertyNameToIndex("_MainTex"))).m_Texture =
        PPtr<Texture>(materials.get());
    EXPECT_EQ(font->GetImpl().GetTexture(), materials.get());
    // Both textures are present now, which is what shows that the font's own one comes first.
    font->m_Texture = PPtr<Texture>(own.get());
    EXPECT_EQ(font->GetImpl().GetTexture(), own.get());
}

}  // namespace font_asset_tests
