// Property sheets: sections by kind, descriptors, the value buffer, array caps, gamma
// colours, hashes and the flat form.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    int32_t Id(const char* name)
    {
        return PropertyNameToIndex(name);
    }

    std::vector<float> FloatsAt(const ShaderPropertySheet& sheet, int index, int count)
    {
        std::vector<float> values((size_t)count);
        memcpy(values.data(), sheet.GetValuePointer(index), (size_t)count * 4);
        return values;
    }

    // Player settings in their slot with the colour space given, for one test.
    class ColorSpaceScope
    {
    public:
        explicit ColorSpaceScope(int colorSpace) : m_Previous(GetGameManagerIfExists(kPlayerSettingsSlot))
        {
            m_Settings = static_cast<PlayerSettings*>(Object::CreateInstanceOfType(
                TypeOf<PlayerSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Settings->Reset();
            m_Settings->m_ActiveColorSpace = colorSpace;
            SetGameManager(kPlayerSettingsSlot, m_Settings);
        }
        ~ColorSpaceScope()
        {
            SetGameManager(kPlayerSettingsSlot, m_Previous);
            DeleteObjectInternal(m_Settings);
        }

    private:
        GameManager* m_Previous;
        PlayerSettings* m_Settings;
    };
}

TEST(ShaderPropertySheet, ANewSheetIsEmptyWithOneReference)
{
    ShaderPropertySheet sheet(kMemTest);
    EXPECT_TRUE(sheet.IsEmpty());
    EXPECT_EQ(sheet.GetReferenceCount(), 1);
    EXPECT_EQ(sheet.GetDeviceFlag(), 1);
    for (int kind = 0; kind < kShaderPropKindCount; ++kind)
        EXPECT_EQ(sheet.GetKindBegin(kind), sheet.GetKindEnd(kind));
    EXPECT_EQ(sheet.ComputeHash(), 0u);
    EXPECT_EQ(sheet.GetLayoutHash(), 0u);
    EXPECT_EQ(sheet.FindProperty(Id("_SheetNothing"), kShaderPropFloat), -1);
    EXPECT_EQ(sheet.FindProperty(Id("_SheetNothing"), 7), -1);
}

TEST(ShaderPropertySheet, PropertiesGoToTheEndOfTheirSectionAndValuesStay)
{
    ShaderPropertySheet sheet(kMemTest);
    const float vector[4] = {1, 2, 3, 4};
    const int v = sheet.SetArrayProperty(Id("_SheetVec"), kShaderPropVector, vector, 1);
    const int32_t buffer = 5;
    const int b = sheet.SetArrayProperty(Id("_SheetBuf"), kShaderPropBuffer, &buffer, 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(b, 1);
    const uint32_t vectorOffset = sheet.GetDescriptor(v) & kShaderPropOffsetMask;

    // A float goes before the vectors: every later index moves up, no value moves.
    const int f = sheet.SetFloat(Id("_SheetVec"), 0, 0.25f);
    EXPECT_EQ(f, 0) << "the same name in another kind is another property";
    EXPECT_EQ(sheet.GetPropertyCount(), 3);
    EXPECT_EQ(sheet.FindProperty(Id("_SheetVec"), kShaderPropVector), 1);
    EXPECT_EQ(sheet.FindProperty(Id("_SheetBuf"), kShaderPropBuffer), 2);
    EXPECT_EQ(sheet.GetDescriptor(1) & kShaderPropOffsetMask, vectorOffset);
    EXPECT_EQ(FloatsAt(sheet, 1, 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(sheet.GetKindBegin(kShaderPropVector), 1);
    EXPECT_EQ(sheet.GetKindEnd(kShaderPropMatrix), 2);
    EXPECT_EQ(sheet.GetKindBegin(kShaderPropBuffer), 2);
    EXPECT_EQ(sheet.GetValueBufferSize(), 16u + 4u + 4u);
    EXPECT_EQ(sheet.GetDescriptor(0) & kShaderPropOffsetMask, 20u) << "appended after the earlier values";
    EXPECT_EQ(sheet.GetArraySize(0), 1);
}

TEST(ShaderPropertySheet, AddArrayPropertyFindsOrAppendsAndCaps)
{
    ShaderPropertySheet sheet(kMemTest);
    const int first = sheet.AddArrayProperty(Id("_SheetArr"), kShaderPropMatrix, 3);
    EXPECT_EQ(sheet.GetArraySize(first), 3);
    EXPECT_EQ(sheet.GetValueBufferSize(), 3u * 64u);
    EXPECT_EQ(sheet.AddArrayProperty(Id("_SheetArr"), kShaderPropMatrix, 10), first) << "an existing one as it is";
    EXPECT_EQ(sheet.GetArraySize(first), 3);

    threads_test::LogCapture log;
    const int capped = sheet.AddArrayProperty(Id("_SheetHuge"), kShaderPropFloat, 1024);
    EXPECT_EQ(sheet.GetArraySize(capped), 1023);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Property (_SheetHuge) exceeds maximum allowed array size (1024). "
                                                       "Cap to (1023)."});
    EXPECT_EQ(sheet.AddArrayProperty(Id("_SheetBad"), 9, 1), -1);
}

TEST(ShaderPropertySheet, SetArrayPropertyCapsAndKeepsTheRest)
{
    ShaderPropertySheet sheet(kMemTest);
    EXPECT_EQ(sheet.SetArrayProperty(Id("_SheetSet"), kShaderPropFloat, nullptr, 0), -1);
    EXPECT_TRUE(sheet.IsEmpty());

    std::vector<float> many(1024);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = (float)i;
    {
        threads_test::LogCapture log;
        const int index = sheet.SetArrayProperty(Id("_SheetMany"), kShaderPropFloat, many.data(), 1024);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Property (_SheetMany) exceeds maximum allowed array size "
                                                           "(1024). Cap to (1023)."});
        EXPECT_EQ(sheet.GetArraySize(index), 1023);
        EXPECT_EQ(FloatsAt(sheet, index, 1023), std::vector<float>(many.begin(), many.begin() + 1023));
    }
    {
        const int index = sheet.SetArrayProperty(Id("_SheetTen"), kShaderPropFloat, many.data(), 10);
        threads_test::LogCapture log;
        EXPECT_EQ(sheet.SetArrayProperty(Id("_SheetTen"), kShaderPropFloat, many.data() + 100, 1023), index);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Property (_SheetTen) exceeds previous array size (1023 vs "
                                                           "10). Cap to previous size."});
        EXPECT_EQ(FloatsAt(sheet, index, 10), std::vector<float>(many.begin() + 100, many.begin() + 110));
    }
    {
        const float four[4] = {1, 2, 3, 4};
        const int index = sheet.SetArrayProperty(Id("_SheetFour"), kShaderPropFloat, four, 4);
        sheet.SetArrayProperty(Id("_SheetFour"), kShaderPropFloat, nullptr, 2);
        EXPECT_EQ(FloatsAt(sheet, index, 4), (std::vector<float>{0, 0, 3, 4})) << "zeros from null, the rest kept";
    }
}

TEST(ShaderPropertySheet, GammaColoursAreStoredLinearInLinearColourSpace)
{
    ShaderPropertySheet sheet(kMemTest);
    {
        ColorSpaceScope linear(1);
        const int one = sheet.SetFloat(Id("_SheetGammaOne"), kShaderPropSetGammaColor, 1.0f);
        EXPECT_EQ(FloatsAt(sheet, one, 1)[0], 1.0f);
        const int two = sheet.SetFloat(Id("_SheetGammaTwo"), kShaderPropSetGammaColor, 2.0f);
        EXPECT_FLOAT_EQ(FloatsAt(sheet, two, 1)[0], powf(2.0f, 2.2f));
        const int negative = sheet.SetFloat(Id("_SheetGammaNegative"), kShaderPropSetGammaColor, -0.5f);
        EXPECT_FLOAT_EQ(FloatsAt(sheet, negative, 1)[0], -0.5f / 12.92f);
        const int half = sheet.SetFloat(Id("_SheetGammaHalf"), kShaderPropSetGammaColor, 0.5f);
        EXPECT_FLOAT_EQ(FloatsAt(sheet, half, 1)[0], powf((0.5f + 0.055f) / 1.055f, 2.4f));
        EXPECT_NE(sheet.GetDescriptor(half) & kShaderPropGammaColor, 0u);
        // The mark stays: a later plain set still converts.
        sheet.SetFloat(Id("_SheetGammaHalf"), 0, 0.5f);
        EXPECT_FLOAT_EQ(FloatsAt(sheet, half, 1)[0], powf((0.5f + 0.055f) / 1.055f, 2.4f));
        const int plain = sheet.SetFloat(Id("_SheetPlain"), 0, 0.5f);
        EXPECT_EQ(FloatsAt(sheet, plain, 1)[0], 0.5f);
    }
    ColorSpaceScope gamma(0);
    const int stored = sheet.SetFloat(Id("_SheetGammaHalf"), kShaderPropSetGammaColor, 0.5f);
    EXPECT_EQ(FloatsAt(sheet, stored, 1)[0], 0.5f) << "gamma colour space stores as given";
}

TEST(ShaderPropertySheet, HashesCoverNamesDescriptorsAndValues)
{
    ShaderPropertySheet sheet(kMemTest);
    const float value = 3.0f;
    sheet.SetArrayProperty(Id("_SheetHashA"), kShaderPropFloat, &value, 1);
    sheet.SetArrayProperty(Id("_SheetHashB"), kShaderPropFloat, &value, 1);
    const uint32_t full = sheet.ComputeHash();
    const uint32_t layout = sheet.GetLayoutHash();
    EXPECT_EQ(full, sheet.GetHash());

    const int32_t names[2] = {Id("_SheetHashA"), Id("_SheetHashB")};
    const uint32_t descriptors[2] = {sheet.GetDescriptor(0), sheet.GetDescriptor(1)};
    const uint32_t h1 = ComputeXXHash32(names, sizeof(names), 0x8F37154Bu);
    const uint32_t h2 = ComputeXXHash32(descriptors, sizeof(descriptors), h1);
    EXPECT_EQ(layout, h2);
    EXPECT_EQ(full, ComputeXXHash32(sheet.GetValueBuffer(), sheet.GetValueBufferSize(), h2));

    sheet.SetFloat(Id("_SheetHashA"), 0, 4.0f);
    EXPECT_EQ(sheet.GetHash(), full) << "setters never rehash";
    EXPECT_NE(sheet.ComputeHash(), full);
    EXPECT_EQ(sheet.GetLayoutHash(), layout) << "only a value changed";
}

TEST(ShaderPropertySheet, CopiesAreIndependent)
{
    ShaderPropertySheet sheet(kMemTest);
    sheet.SetFloat(Id("_SheetCopy"), 0, 1.0f);
    sheet.SetDeviceFlag(0);
    sheet.ComputeHash();
    ShaderPropertySheet copy(kMemTest, sheet);
    EXPECT_EQ(copy.GetHash(), sheet.GetHash());
    EXPECT_EQ(copy.GetDeviceFlag(), 0);
    EXPECT_EQ(copy.GetReferenceCount(), 1);
    copy.SetFloat(Id("_SheetCopy"), 0, 2.0f);
    EXPECT_EQ(FloatsAt(sheet, 0, 1)[0], 1.0f);
    EXPECT_EQ(FloatsAt(copy, 0, 1)[0], 2.0f);
}

namespace
{
    ShaderPropertySheet* MakeMixedSheet()
    {
        ShaderPropertySheet* sheet = new ShaderPropertySheet(kMemTest);
        sheet->SetFloat(Id("_FlatF"), 0, 0.5f);
        const float vectors[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        sheet->SetArrayProperty(Id("_FlatV"), kShaderPropVector, vectors, 2);
        float matrix[16] = {};
        matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1;
        sheet->SetArrayProperty(Id("_FlatM"), kShaderPropMatrix, matrix, 1);
        const TexturePropertyValue texture = {9, 2, 1, 0, -1, -1, -1, -1};
        sheet->SetArrayProperty(Id("_FlatT"), kShaderPropTexture, &texture, 1);
        const int32_t buffer = 3;
        sheet->SetArrayProperty(Id("_FlatB"), kShaderPropBuffer, &buffer, 1);
        sheet->ComputeHash();
        return sheet;
    }

    void ExpectSameSheet(const ShaderPropertySheet& a, const ShaderPropertySheet& b)
    {
        ASSERT_EQ(a.GetPropertyCount(), b.GetPropertyCount());
        for (int kind = 0; kind < kShaderPropKindCount; ++kind)
        {
            EXPECT_EQ(a.GetKindBegin(kind), b.GetKindBegin(kind));
            EXPECT_EQ(a.GetKindEnd(kind), b.GetKindEnd(kind));
        }
        for (int i = 0; i < a.GetPropertyCount(); ++i)
        {
            EXPECT_EQ(a.GetNameID(i), b.GetNameID(i));
            EXPECT_EQ(a.GetDescriptor(i), b.GetDescriptor(i));
        }
        ASSERT_EQ(a.GetValueBufferSize(), b.GetValueBufferSize());
        EXPECT_EQ(memcmp(a.GetValueBuffer(), b.GetValueBuffer(), a.GetValueBufferSize()), 0);
        EXPECT_EQ(a.GetHash(), b.GetHash());
        EXPECT_EQ(a.GetLayoutHash(), b.GetLayoutHash());
    }
}

TEST(ShaderPropertySheetFlat, TheFlatFormReadsBackInPlace)
{
    ShaderPropertySheet* sheet = MakeMixedSheet();
    const size_t size = sheet->GetFlatSize();
    EXPECT_EQ(size, 32u + 4u * 2u * 5u + sheet->GetValueBufferSize());
    std::vector<uint32_t> flat((size + 3) / 4);
    sheet->WriteFlat(flat.data());
    int32_t bounds[6];
    memcpy(bounds, flat.data(), sizeof(bounds));
    EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 6), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

    ShaderPropertySheet read(kMemTest);
    read.SetFloat(Id("_FlatOld"), 0, 1.0f);  // what it held before goes
    ASSERT_TRUE(read.ReadFlat(flat.data(), size));
    ExpectSameSheet(*sheet, read);
    const uint8_t* start = reinterpret_cast<const uint8_t*>(flat.data());
    EXPECT_TRUE(read.GetValueBuffer() >= start && read.GetValueBuffer() < start + size) << "no copy is made";

    // A later growth copies into the sheet's own memory.
    read.SetFloat(Id("_FlatNew"), 0, 7.0f);
    EXPECT_FALSE(read.GetValueBuffer() >= start && read.GetValueBuffer() < start + size);
    EXPECT_EQ(read.FindProperty(Id("_FlatF"), kShaderPropFloat), 0);
    EXPECT_EQ(read.FindProperty(Id("_FlatNew"), kShaderPropFloat), 1);
    delete sheet;
}

TEST(ShaderPropertySheetFlat, ABlockOffAlignmentIsCopied)
{
    ShaderPropertySheet* sheet = MakeMixedSheet();
    const size_t size = sheet->GetFlatSize();
    std::vector<uint8_t> storage(size + 1);
    sheet->WriteFlat(storage.data() + 1);
    ShaderPropertySheet read(kMemTest);
    ASSERT_TRUE(read.ReadFlat(storage.data() + 1, size));
    ExpectSameSheet(*sheet, read);
    delete sheet;
}

TEST(ShaderPropertySheetFlat, MalformedBlocksAreRefused)
{
    ShaderPropertySheet* sheet = MakeMixedSheet();
    const size_t size = sheet->GetFlatSize();
    std::vector<uint32_t> good((size + 3) / 4);
    sheet->WriteFlat(good.data());
    ShaderPropertySheet read(kMemTest);

    EXPECT_FALSE(read.ReadFlat(good.data(), 16)) << "shorter than the header";
    EXPECT_FALSE(read.ReadFlat(nullptr, size));
    EXPECT_FALSE(read.ReadFlat(good.data(), size - sheet->GetValueBufferSize())) << "values cut off";

    std::vector<uint32_t> decreasing = good;
    decreasing[2] = 0;  // the end of the vectors before the end of the floats
    EXPECT_FALSE(read.ReadFlat(decreasing.data(), size));

    std::vector<uint32_t> tooMany = good;
    tooMany[5] = 0x10000000;  // more properties than the block holds
    EXPECT_FALSE(read.ReadFlat(tooMany.data(), size));

    std::vector<uint32_t> farOffset = good;
    farOffset[6 + 5] = 0x000FFFF0u | (1u << kShaderPropArraySizeShift);  // the first descriptor
    EXPECT_FALSE(read.ReadFlat(farOffset.data(), size));
    EXPECT_TRUE(read.IsEmpty()) << "a refused block leaves the sheet empty";
    delete sheet;
}
