// Saved material properties: the stored form in every kind, older key forms, and the
// copies between the record and runtime property sheets.
#include <gtest/gtest.h>

#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Serialize/MorvaPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderFormTestSupport.h"

namespace morva_property_sheet_tests
{

using namespace ShaderFormTest;

namespace
{
    // Goes through Init for each call, so two calls with the same text give equal names. The tests
    // rely on this: they store an entry under one Name(...) and look it up later with a fresh one.
    FastPropertyName Name(const char* text)
    {
        FastPropertyName name;
        name.Init(text);
        return name;
    }

    // A version 2 record as older data stored it: keys are "FastPropertyName" records.
    template<class Value>
    struct OldPair
    {
        // Puts an extra record level between "first" and the text. The current form has the string
        // directly under the pair, so a reader must step through this level to reach the key.
        struct Key
        {
            core::string name;
            static const char* GetTypeString() { return "FastPropertyName"; }
            template<class T>
            void Transfer(T& transfer)
            {
                transfer.Transfer(name, "name");
                // Pads after the text, so the value that follows starts aligned even when the
                // name's length leaves an odd remainder.
                transfer.Align();
            }
        };
        Key first;
        // The braces zero a plain float, so an entry made with push_back({}) never carries an
        // indeterminate value into the written data.
        Value second{};
        static const char* GetTypeString() { return "pair"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    // Reports the same type string as the real record, so a converting read takes its data for an
    // older MorvaPropertySheet. The type string, the version and the field names must stay in step
    // with the stored form.
    struct OldSheet
    {
        std::vector<OldPair<MorvaTexEnv>> texEnvs;
        std::vector<OldPair<float>> floats;
        std::vector<OldPair<ColorRGBAf>> colors;
        static const char* GetTypeString() { return "MorvaPropertySheet"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(2);
            // The vectors are labelled "map" because the stored type name has to match what the
            // current record declares. Entries go out in push order, with no sorting or removal of
            // duplicates.
            transfer.TransferWithTypeString(texEnvs, "m_TexEnvs", "map");
            transfer.TransferWithTypeString(floats, "m_Floats", "map");
            transfer.TransferWithTypeString(colors, "m_Colors", "map");
        }
    };
    // A current record without "m_Floats".
    struct SheetWithoutFloats
    {
        // Only the textures and colors of this record are written; floats placed in it would be
        // silently left out.
        MorvaPropertySheet full;
        static const char* GetTypeString() { return "MorvaPropertySheet"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // Uses the current version, so the absent field is what this record tests and not the
            // older key form.
            transfer.SetVersion(3);
            // The entries are copied into local vectors and transferred from there. This works for
            // writing only: a read would fill the locals and drop them, leaving the record above
            // unchanged.
            std::vector<SerializedPropertyPair<MorvaTexEnv>> tex;
            for (auto& e : full.m_TexEnvs)
                tex.push_back({e.first, e.second});
            std::vector<SerializedPropertyPair<ColorRGBAf>> colors;
            for (auto& e : full.m_Colors)
                colors.push_back({e.first, e.second});
            transfer.TransferWithTypeString(tex, "m_TexEnvs", "map");
            transfer.TransferWithTypeString(colors, "m_Colors", "map");
        }
    };
}

TEST(MorvaPropertySheet, AnEmptyRecordIsThreeZeroCounts)
{
    MorvaPropertySheet sheet;
    const std::vector<uint8_t> bytes = Write(sheet);
    // Each map writes a four-byte count and nothing more when empty: 3 x 4 = 12 zero bytes, with
    // no version or name in the stream.
    EXPECT_EQ(bytes, std::vector<uint8_t>(12, 0));
    MorvaPropertySheet back;
    // Gives the target an entry beforehand, so the read has to clear the map when it meets a count
    // of zero, not merely add nothing.
    back.FloatEntry(Name("_Stale")) = 1.0f;
    EXPECT_TRUE(Read(back, bytes));
    EXPECT_TRUE(back.m_Floats.empty());
}

TEST(MorvaPropertySheet, EntriesAreWrittenInTextOrderAndReadBackToTheSameBytes)
{
    // Interned in the opposite order, so the ids sort the other way.
    MorvaPropertySheet sheet;
    sheet.ColorEntry(Name("_SpMainTex")) = ColorRGBAf(1, 2, 3, 4);
    sheet.ColorEntry(Name("_SpColor")) = ColorRGBAf(5, 6, 7, 8);
    sheet.FloatEntry(Name("_spz")) = 1.0f;
    sheet.FloatEntry(Name("_spZ")) = 2.0f;  // upper case first at the differing position
    MorvaTexEnv& env = sheet.TexEnvEntry(Name("_SpTex"));
    env.m_Scale = Vector2f(2, 3);
    env.m_Offset = Vector2f(0.5f, 0.25f);
    env.m_Texture.SetInstanceID(42);

    ByteBuilder expected;
    // The sections are textures, floats, then colors, each led by its count. A texture entry is
    // the name, the reference, the scale and then the offset, and distinct numbers make any
    // swapped field show up.
    expected.U32(1).Text("_SpTex").Ref(42).F32(2).F32(3).F32(0.5f).F32(0.25f);
    // 'Z' is 0x5A and 'z' is 0x7A, so "_spZ" with 2 comes before "_spz" with 1, although it was
    // added second.
    expected.U32(2).Text("_spZ").F32(2).Text("_spz").F32(1);
    expected.U32(2).Text("_SpColor").F32(5).F32(6).F32(7).F32(8).Text("_SpMainTex").F32(1).F32(2).F32(3).F32(4);
    const std::vector<uint8_t> bytes = Write(sheet);
    EXPECT_EQ(bytes, expected.bytes);

    MorvaPropertySheet back;
    ASSERT_TRUE(Read(back, bytes));
    EXPECT_EQ(Write(back), bytes);
    EXPECT_EQ(back.FindTexEnv(Name("_SpTex"))->m_Texture.GetInstanceID(), 42);

    ByteBuilder swapped;
    // Set before anything is appended, since it governs how the later numbers are laid out. A
    // count of 1 read without swapping would come out as 16777216.
    swapped.big = true;
    swapped.U32(0).U32(1).Text("_SpZ2").F32(9.5f).U32(0);
    MorvaPropertySheet fromSwapped;
    ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(fromSwapped, swapped.bytes));
    ASSERT_NE(fromSwapped.FindFloat(Name("_SpZ2")), nullptr);
    EXPECT_EQ(*fromSwapped.FindFloat(Name("_SpZ2")), 9.5f);
}

TEST(MorvaPropertySheet, ARepeatedNameKeepsTheFirstValueAndAnUnsetNameSurvives)
{
    ByteBuilder bytes;
    // The stored count is 3, but two entries share a name, so the map ends with 2: "_SpTwice"
    // holding 1 and the unset name holding 3. The second "_SpTwice" value must still be consumed,
    // or the following entry would be read from the wrong position.
    bytes.U32(0).U32(3).Text("_SpTwice").F32(1).Text("_SpTwice").F32(2).Text("<noninit>").F32(3).U32(0);
    MorvaPropertySheet sheet;
    ASSERT_TRUE(Read(sheet, bytes.bytes));
    ASSERT_EQ(sheet.m_Floats.size(), 2u);
    EXPECT_EQ(*sheet.FindFloat(Name("_SpTwice")), 1.0f);
    ASSERT_NE(sheet.FindFloat(FastPropertyName()), nullptr) << "<noninit> reads as the unset name";

    MorvaPropertySheet unset;
    // Checks the other direction: a default-constructed name is written as the same "<noninit>"
    // text that the read above turns back into an unset name.
    unset.FloatEntry(FastPropertyName()) = 7.0f;
    ByteBuilder expected;
    expected.U32(0).U32(1).Text("<noninit>").F32(7).U32(0);
    EXPECT_EQ(Write(unset), expected.bytes);
}

TEST(MorvaPropertySheet, TheTypeTreeNamesEveryField)
{
    MorvaPropertySheet sheet;
    const std::string tree = TreeOf(sheet);
    // The key part is identical in the three maps, so it is kept once. Its leading spaces set its
    // depth under "pair data" and must change together with the surrounding text.
    const std::string pairOf = "        string first size=-1 flags=0x4000\n"
                               "          Array Array size=-1 array flags=0x1\n"
                               "            int size size=4 flags=0x1\n"
                               "            char data size=1 flags=0x1\n";
    // Fixed sizes are sums of the children: the reference is 4 + 8 = 12, MorvaTexEnv is 12 + 8 + 8
    // = 28 and ColorRGBA is 4 x 4 = 16. Anything holding a string or an array has size -1.
    // Changing a field's name, type or order changes this text and so the stored form.
    const std::string expected =
        "MorvaPropertySheet Base size=-1 version=3 flags=0x8000\n"
        "  map m_TexEnvs size=-1 flags=0x8000\n"
        "    Array Array size=-1 array flags=0x8000\n"
        "      int size size=4 flags=0x0\n"
        "      pair data size=-1 flags=0x8000\n" + pairOf +
        "        MorvaTexEnv second size=28 flags=0x0\n"
        "          PPtr<Texture> m_Texture size=12 flags=0x0\n"
        "            int m_FileID size=4 flags=0x0\n"
        "            SInt64 m_PathID size=8 flags=0x0\n"
        "          Vector2f m_Scale size=8 flags=0x200000\n"
        "            float x size=4 flags=0x200000\n"
        "            float y size=4 flags=0x200000\n"
        "          Vector2f m_Offset size=8 flags=0x200000\n"
        "            float x size=4 flags=0x200000\n"
        "            float y size=4 flags=0x200000\n"
        "  map m_Floats size=-1 flags=0x8000\n"
        "    Array Array size=-1 array flags=0x8000\n"
        "      int size size=4 flags=0x0\n"
        "      pair data size=-1 flags=0x8000\n" + pairOf +
        "        float second size=4 flags=0x0\n"
        "  map m_Colors size=-1 flags=0x8000\n"
        "    Array Array size=-1 array flags=0x8000\n"
        "      int size size=4 flags=0x0\n"
        "      pair data size=-1 flags=0x8000\n" + pairOf +
        "        ColorRGBA second size=16 flags=0x0\n"
        "          float r size=4 flags=0x0\n"
        "          float g size=4 flags=0x0\n"
        "          float b size=4 flags=0x0\n"
        "          float a size=4 flags=0x0\n";
    EXPECT_EQ(tree, expected);
}

TEST(MorvaPropertySheet, VersionTwoKeysLoadTheSameMapsAsCurrentKeys)
{
    OldSheet old;
    old.floats.push_back({});
    old.floats[0].first.name = "_SpOldF";
    old.floats[0].second = 4.0f;
    old.colors.push_back({});
    old.colors[0].first.name = "_SpOldC";
    old.colors[0].second = ColorRGBAf(1, 0, 0, 1);
    old.texEnvs.push_back({});
    old.texEnvs[0].first.name = "_SpOldT";
    // The texture and offset are left at their defaults here and in the current record, so the
    // byte comparison also covers those defaults.
    old.texEnvs[0].second.m_Scale = Vector2f(3, 3);

    MorvaPropertySheet current;
    current.FloatEntry(Name("_SpOldF")) = 4.0f;
    current.ColorEntry(Name("_SpOldC")) = ColorRGBAf(1, 0, 0, 1);
    current.TexEnvEntry(Name("_SpOldT")).m_Scale = Vector2f(3, 3);

    MorvaPropertySheet fromOld, fromCurrent;
    ConvertingRead(old, fromOld);
    // Sends current data through the converting path as well, so a loss in that path itself can be
    // told apart from a fault in handling the old keys.
    ConvertingRead(current, fromCurrent);
    // Comparing written bytes covers names, values and order in all three maps at once.
    EXPECT_EQ(Write(fromOld), Write(current));
    EXPECT_EQ(Write(fromCurrent), Write(current));
}

TEST(MorvaPropertySheet, AConvertingReadWithoutFloatsKeepsThemAndReplacesTheRest)
{
    SheetWithoutFloats stored;
    stored.full.ColorEntry(Name("_SpNewC")) = ColorRGBAf(1, 1, 1, 1);
    MorvaPropertySheet target;
    target.FloatEntry(Name("_SpKeptF")) = 2.0f;
    target.ColorEntry(Name("_SpOldC2")) = ColorRGBAf(0, 0, 0, 0);
    target.TexEnvEntry(Name("_SpOldT2"));
    // An absent field and an empty one act differently. "m_Floats" is not in the stored data, so
    // the target's floats stay; "m_TexEnvs" is there with zero entries, so it empties the target's
    // map.
    ConvertingRead(stored, target);
    EXPECT_NE(target.FindFloat(Name("_SpKeptF")), nullptr);
    EXPECT_EQ(target.FindColor(Name("_SpOldC2")), nullptr);
    EXPECT_NE(target.FindColor(Name("_SpNewC")), nullptr);
    EXPECT_TRUE(target.m_TexEnvs.empty());
}

TEST(MorvaPropertySheet, RemappingVisitsOnlyTextures)
{
    MorvaPropertySheet sheet;
    sheet.TexEnvEntry(Name("_SpRemapA")).m_Texture.SetInstanceID(10);
    sheet.TexEnvEntry(Name("_SpRemapB")).m_Texture.SetInstanceID(20);
    sheet.FloatEntry(Name("_SpRemapF")) = 1.0f;
    // Records each id it is handed and returns that id plus one, so the test can see both which
    // references were visited and whether the result was stored: 10 becomes 11 and 20 becomes 21.
    struct Plus : GenerateIDFunctor
    {
        std::vector<InstanceID> seen;
        InstanceID GenerateInstanceID(InstanceID id, uint32_t) override
        {
            seen.push_back(id);
            return id + 1;
        }
    } functor;
    RemapPPtrTransfer remap(kNoTransferFlags, true, &functor);
    remap.Transfer(sheet, "Base");
    // Two calls for three entries: the float entry holds no reference and adds none.
    EXPECT_EQ(functor.seen.size(), 2u);
    EXPECT_EQ(sheet.FindTexEnv(Name("_SpRemapA"))->m_Texture.GetInstanceID(), 11);
    EXPECT_EQ(sheet.FindTexEnv(Name("_SpRemapB"))->m_Texture.GetInstanceID(), 21);
}

TEST(MorvaPropertySheet, AddingFromARuntimeSheetTakesItsDefaultsOnce)
{
    ShaderPropertySheet sheet(kMemTest);
    sheet.SetFloat(Name("_SpAddF").index, 0, 0.75f);
    sheet.SetVector(Name("_SpAddV").index, Vector4f(1, 2, 3, 4), 0);
    sheet.AddTextureProperty(Name("_SpAddT").index, nullptr);
    // Four different numbers, so a mix-up between scale and offset, or between x and y, would fail
    // the checks below.
    sheet.SetTextureScaleOffset(Name("_SpAddT").index, Vector2f(2, 4), Vector2f(0.5f, 0.125f));
    sheet.SetTextureID(Name("_SpAddBare").index, 0, 2, 0);  // no companions

    MorvaPropertySheet saved;
    saved.FloatEntry(Name("_SpAddF")) = 9.0f;  // kept
    // The result tells whether anything was added. The first call adds the vector and both
    // textures and skips the float already present; the second finds every name there and returns
    // false.
    EXPECT_TRUE(saved.AddMissingFromRuntimeSheet(sheet));
    EXPECT_FALSE(saved.AddMissingFromRuntimeSheet(sheet));
    EXPECT_EQ(*saved.FindFloat(Name("_SpAddF")), 9.0f);
    ASSERT_NE(saved.FindColor(Name("_SpAddV")), nullptr);
    // A runtime vector is saved as a color with x, y, z, w going to r, g, b, a, so b holds the
    // third component, 3.
    EXPECT_EQ(saved.FindColor(Name("_SpAddV"))->b, 3.0f);
    EXPECT_EQ(saved.FindColor(Name("_SpAddT_ST")), nullptr) << "companions are not saved";
    const MorvaTexEnv* withST = saved.FindTexEnv(Name("_SpAddT"));
    ASSERT_NE(withST, nullptr);
    EXPECT_EQ(withST->m_Scale.y, 4.0f);
    EXPECT_EQ(withST->m_Offset.y, 0.125f);
    const MorvaTexEnv* bare = saved.FindTexEnv(Name("_SpAddBare"));
    ASSERT_NE(bare, nullptr);
    // With no scale and offset companion to read, the entry falls back to scale 1 and offset 0,
    // which leaves texture coordinates unchanged.
    EXPECT_EQ(bare->m_Scale.x, 1.0f);
    EXPECT_EQ(bare->m_Scale.y, 1.0f);
    EXPECT_EQ(bare->m_Offset.x, 0.0f);
    EXPECT_EQ(bare->m_Texture.GetInstanceID(), 0);
}

TEST(MorvaPropertySheet, ApplyingSetsOnlyNamesTheSheetHolds)
{
    ShaderPropertySheet sheet(kMemTest);
    sheet.SetFloat(Name("_SpApF").index, 0, 0.0f);
    sheet.AddTextureProperty(Name("_SpApT").index, nullptr);
    // Taken before applying, so that a property created for "_SpApMissing" would show as a higher
    // count.
    const int before = sheet.GetPropertyCount();

    MorvaPropertySheet saved;
    saved.FloatEntry(Name("_SpApF")) = 0.5f;
    saved.FloatEntry(Name("_SpApMissing")) = 1.0f;
    saved.ColorEntry(Name("_SpApF")) = ColorRGBAf(1, 1, 1, 1);  // a float there, not a vector
    saved.TexEnvEntry(Name("_SpApT")).m_Scale = Vector2f(3, 5);
    saved.ApplyToRuntimeSheet(sheet);

    EXPECT_EQ(sheet.GetPropertyCount(), before);
    // Looking the name up as a float also shows that the color saved under the same name neither
    // replaced the property nor changed its type.
    EXPECT_EQ(sheet.GetFloat(sheet.FindProperty(Name("_SpApF").index, kShaderPropFloat)), 0.5f);
    Vector4f st;
    // Asserted because st holds meaningful values only when the call succeeds. The scale sits in x
    // and y.
    ASSERT_TRUE(sheet.GetTextureAuxiliary(Name("_SpApT").index, kTextureAuxScaleOffset, st));
    EXPECT_EQ(st.x, 3.0f);
    EXPECT_EQ(st.y, 5.0f);
}

TEST(MorvaPropertySheet, AddingFromAnotherRecordKeepsExistingValues)
{
    MorvaPropertySheet a, b;
    a.FloatEntry(Name("_SpMixF")) = 1.0f;
    b.FloatEntry(Name("_SpMixF")) = 2.0f;
    b.ColorEntry(Name("_SpMixC")) = ColorRGBAf(0, 1, 0, 1);
    b.TexEnvEntry(Name("_SpMixT")).m_Offset = Vector2f(1, 1);
    // Works per name within each map: the float stays 1 because the name is taken, while the
    // missing color and texture entries are copied over, the texture with its offset.
    a.AddMissingFrom(b);
    EXPECT_EQ(*a.FindFloat(Name("_SpMixF")), 1.0f);
    EXPECT_NE(a.FindColor(Name("_SpMixC")), nullptr);
    EXPECT_EQ(a.FindTexEnv(Name("_SpMixT"))->m_Offset.x, 1.0f);
}

}  // namespace morva_property_sheet_tests
