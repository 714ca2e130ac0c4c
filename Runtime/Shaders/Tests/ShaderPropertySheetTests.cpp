// Property sheets: sections by kind, descriptors, the value buffer, array caps, gamma
// colours, hashes and the flat form.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace shader_property_sheet_tests
{

namespace
{
    // Tests pass the same string again rather than keep the number, so they count on one name
    // giving one ID for the whole run.
    int32_t Id(const char* name)
    {
        return PropertyNameToIndex(name);
    }

    // Reads the stored bytes directly, so a gamma colour shows its linear value here, while
    // GetFloat and GetVector convert it back. The count is in floats, not elements (a vector has
    // 4, a matrix 16), and is not checked against the property: asking for more than it holds
    // reads past its values.
    std::vector<float> FloatsAt(const ShaderPropertySheet& sheet, int index, int count)
    {
        std::vector<float> values((size_t)count);
        memcpy(values.data(), sheet.GetValuePointer(index), (size_t)count * 4);
        return values;
    }
}

TEST(ShaderPropertySheet, ANewSheetIsEmptyWithOneReference)
{
    ShaderPropertySheet sheet(kMemTest);
    EXPECT_TRUE(sheet.IsEmpty());
    EXPECT_EQ(sheet.GetReferenceCount(), 1);
    EXPECT_EQ(sheet.GetDeviceFlag(), 1);
    // An empty section still has bounds, and begin equals end. Loops over a section rely on this
    // to run zero times for a kind with no properties.
    for (int kind = 0; kind < kShaderPropKindCount; ++kind)
        EXPECT_EQ(sheet.GetKindBegin(kind), sheet.GetKindEnd(kind));
    // Zero is a special case for a sheet without properties. Once it holds one, the hash starts
    // from a nonzero seed, as HashesCoverNamesDescriptorsAndValues spells out.
    EXPECT_EQ(sheet.ComputeHash(), 0u);
    EXPECT_EQ(sheet.GetLayoutHash(), 0u);
    EXPECT_EQ(sheet.FindProperty(Id("_SheetNothing"), kShaderPropFloat), -1);
    // Kind 7 lies outside the five kinds. The look-up has to answer -1 for it rather than read
    // section bounds that do not exist.
    EXPECT_EQ(sheet.FindProperty(Id("_SheetNothing"), 7), -1);
}

TEST(ShaderPropertySheet, PropertiesGoToTheEndOfTheirSectionAndValuesStay)
{
    ShaderPropertySheet sheet(kMemTest);
    const float vector[4] = {1, 2, 3, 4};
    // The vector and the buffer are added in section order, so they take indices 0 and 1. Their
    // values take bytes 0 to 15 and 16 to 19 of the value buffer.
    const int v = sheet.SetArray(Id("_SheetVec"), kShaderPropVector, vector, 1);
    const int32_t buffer = 5;
    const int b = sheet.SetArray(Id("_SheetBuf"), kShaderPropBuffer, &buffer, 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(b, 1);
    // The bits under this mask are the byte offset of the values within the value buffer. Keeping
    // the number from before the insert lets the test tell a moved index from a moved value.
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
    // Sections lie back to back, so the empty matrix section ends where the vectors end: floats 0
    // to 1, vectors 1 to 2, matrices 2 to 2, buffers from 2.
    EXPECT_EQ(sheet.GetKindEnd(kShaderPropMatrix), 2);
    EXPECT_EQ(sheet.GetKindBegin(kShaderPropBuffer), 2);
    // In order of adding, this is 16 bytes of vector, 4 of buffer and 4 of float. The float comes
    // first by index but last by offset, at 16 + 4 = 20, so index order says nothing about value
    // order.
    EXPECT_EQ(sheet.GetValueBufferSize(), 16u + 4u + 4u);
    EXPECT_EQ(sheet.GetDescriptor(0) & kShaderPropOffsetMask, 20u) << "appended after the earlier values";
    EXPECT_EQ(sheet.GetArraySize(0), 1);
}

TEST(ShaderPropertySheet, ReserveArrayFindsOrAppendsAndCaps)
{
    ShaderPropertySheet sheet(kMemTest);
    const int first = sheet.ReserveArray(Id("_SheetArr"), kShaderPropMatrix, 3);
    EXPECT_EQ(sheet.GetArraySize(first), 3);
    // A matrix takes 64 bytes, so the three elements take 192. All of an array's elements are
    // allotted when it is reserved, because a later call does not make it longer.
    EXPECT_EQ(sheet.GetValueBufferSize(), 3u * 64u);
    // The larger count is ignored for a name already present in the kind, so callers must use
    // GetArraySize, and not the count they asked for, before they write elements.
    EXPECT_EQ(sheet.ReserveArray(Id("_SheetArr"), kShaderPropMatrix, 10), first) << "an existing one as it is";
    EXPECT_EQ(sheet.GetArraySize(first), 3);

    threads_test::LogCapture log;
    // One above the largest count a property can have. The call still succeeds with a shorter
    // array and logs a warning, so the returned index alone does not tell the caller that elements
    // were dropped.
    const int capped = sheet.ReserveArray(Id("_SheetHuge"), kShaderPropFloat, 1024);
    EXPECT_EQ(sheet.GetArraySize(capped), 1023);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Property (_SheetHuge) exceeds maximum allowed array size (1024). "
                                                       "Cap to (1023)."});
    // 9 is not a kind, so nothing is added and the caller gets -1 in place of an index.
    EXPECT_EQ(sheet.ReserveArray(Id("_SheetBad"), 9, 1), -1);
}

TEST(ShaderPropertySheet, SetArrayCapsAndKeepsTheRest)
{
    ShaderPropertySheet sheet(kMemTest);
    // A count of zero is refused by both calls before an entry is made, which is why the sheet is
    // still empty afterwards. A property has at least one element.
    EXPECT_EQ(sheet.SetArray(Id("_SheetSet"), kShaderPropFloat, nullptr, 0), -1);
    EXPECT_EQ(sheet.ReserveArray(Id("_SheetSet"), kShaderPropFloat, 0), -1);
    EXPECT_TRUE(sheet.IsEmpty());

    // Each element holds its own position, so a comparison shows which source elements were stored
    // as well as how many.
    std::vector<float> many(1024);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = (float)i;
    {
        threads_test::LogCapture log;
        const int index = sheet.SetArray(Id("_SheetMany"), kShaderPropFloat, many.data(), 1024);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Property (_SheetMany) exceeds maximum allowed array size "
                                                           "(1024). Cap to (1023)."});
        EXPECT_EQ(sheet.GetArraySize(index), 1023);
        // The first 1023 source elements are kept, 0 to 1022, and the last one, 1023, is dropped.
        EXPECT_EQ(FloatsAt(sheet, index, 1023), std::vector<float>(many.begin(), many.begin() + 1023));
    }
    {
        const int index = sheet.SetArray(Id("_SheetTen"), kShaderPropFloat, many.data(), 10);
        threads_test::LogCapture log;
        // 1023 is the largest count that passes the general maximum, so the only warning left is
        // the one about the previous size. The array keeps its length of 10 and takes the first
        // ten new values, 100 to 109.
        EXPECT_EQ(sheet.SetArray(Id("_SheetTen"), kShaderPropFloat, many.data() + 100, 1023), index);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Property (_SheetTen) exceeds previous array size (1023 vs "
                                                           "10). Cap to previous size."});
        EXPECT_EQ(FloatsAt(sheet, index, 10), std::vector<float>(many.begin() + 100, many.begin() + 110));
    }
    {
        const float four[4] = {1, 2, 3, 4};
        const int index = sheet.SetArray(Id("_SheetFour"), kShaderPropFloat, four, 4);
        // Null stands for zeros, and just for the count given. Two of the four floats become 0,
        // while elements 2 and 3 and the array size of 4 stay.
        sheet.SetArray(Id("_SheetFour"), kShaderPropFloat, nullptr, 2);
        EXPECT_EQ(FloatsAt(sheet, index, 4), (std::vector<float>{0, 0, 3, 4})) << "zeros from null, the rest kept";
    }
}

TEST(ShaderPropertySheet, GammaColoursAreStoredLinearInLinearColourSpace)
{
    ShaderPropertySheet sheet(kMemTest);
    {
        ColorSpaceScope linear(1);
        // 1 maps to exactly 1, so this can be compared without a tolerance.
        const int one = sheet.SetFloat(Id("_SheetGammaOne"), kShaderPropSetGammaColor, 1.0f);
        EXPECT_EQ(FloatsAt(sheet, one, 1)[0], 1.0f);
        // Above 1 the conversion is a plain power of 2.2 rather than the sRGB curve: 2 is stored
        // as about 4.59.
        const int two = sheet.SetFloat(Id("_SheetGammaTwo"), kShaderPropSetGammaColor, 2.0f);
        EXPECT_FLOAT_EQ(FloatsAt(sheet, two, 1)[0], powf(2.0f, 2.2f));
        // Negative input takes the straight part of the curve, a division by 12.92, and is not
        // clamped: -0.5 is stored as about -0.0387.
        const int negative = sheet.SetFloat(Id("_SheetGammaNegative"), kShaderPropSetGammaColor, -0.5f);
        EXPECT_FLOAT_EQ(FloatsAt(sheet, negative, 1)[0], -0.5f / 12.92f);
        // Between the straight part and 1 the sRGB curve applies: (0.555 / 1.055) to the power 2.4
        // is about 0.214.
        const int half = sheet.SetFloat(Id("_SheetGammaHalf"), kShaderPropSetGammaColor, 0.5f);
        EXPECT_FLOAT_EQ(FloatsAt(sheet, half, 1)[0], powf((0.5f + 0.055f) / 1.055f, 2.4f));
        // The flag passed to the setter and the bit kept in the descriptor are separate constants.
        // The setter turns the first into the second, which is what later sets and reads go by.
        EXPECT_NE(sheet.GetDescriptor(half) & kShaderPropGammaColor, 0u);
        // The mark stays: a later plain set still converts.
        sheet.SetFloat(Id("_SheetGammaHalf"), 0, 0.5f);
        EXPECT_FLOAT_EQ(FloatsAt(sheet, half, 1)[0], powf((0.5f + 0.055f) / 1.055f, 2.4f));
        const int plain = sheet.SetFloat(Id("_SheetPlain"), 0, 0.5f);
        EXPECT_EQ(FloatsAt(sheet, plain, 1)[0], 0.5f);
    }
    // The block above ends the linear scope before this one begins, so the two colour space
    // settings do not overlap.
    ColorSpaceScope gamma(0);
    // This property already carries the gamma mark, yet 0.5 is stored unchanged. Conversion needs
    // both the mark and linear colour space at the moment of the set.
    const int stored = sheet.SetFloat(Id("_SheetGammaHalf"), kShaderPropSetGammaColor, 0.5f);
    EXPECT_EQ(FloatsAt(sheet, stored, 1)[0], 0.5f) << "gamma colour space stores as given";
}

TEST(ShaderPropertySheet, HashesCoverNamesDescriptorsAndValues)
{
    ShaderPropertySheet sheet(kMemTest);
    const float value = 3.0f;
    sheet.SetArray(Id("_SheetHashA"), kShaderPropFloat, &value, 1);
    sheet.SetArray(Id("_SheetHashB"), kShaderPropFloat, &value, 1);
    const uint32_t full = sheet.ComputeHash();
    const uint32_t layout = sheet.GetLayoutHash();
    // ComputeHash stores its result and GetHash hands back the stored number without working it
    // out again.
    EXPECT_EQ(full, sheet.GetHash());

    const int32_t names[2] = {Id("_SheetHashA"), Id("_SheetHashB")};
    const uint32_t descriptors[2] = {sheet.GetDescriptor(0), sheet.GetDescriptor(1)};
    // The hashes are chained: the names are hashed from a fixed seed, that result seeds the
    // descriptors, and the layout hash in turn seeds the values. The seed here has to equal the
    // one the sheet uses, or the comparisons below fail.
    const uint32_t h1 = ComputeXXHash32(names, sizeof(names), 0x8F37154Bu);
    const uint32_t h2 = ComputeXXHash32(descriptors, sizeof(descriptors), h1);
    EXPECT_EQ(layout, h2);
    EXPECT_EQ(full, ComputeXXHash32(sheet.GetValueBuffer(), sheet.GetValueBufferSize(), h2));

    // The name is found in the float section and its value overwritten in place, so names, offsets
    // and array sizes stay as they were and only the last link of the chain changes.
    sheet.SetFloat(Id("_SheetHashA"), 0, 4.0f);
    EXPECT_EQ(sheet.GetHash(), full) << "setters never rehash";
    EXPECT_NE(sheet.ComputeHash(), full);
    EXPECT_EQ(sheet.GetLayoutHash(), layout) << "only a value changed";
}

namespace
{
    // The layout hash as it must be: names, then descriptors.
    uint32_t LayoutHashOf(const ShaderPropertySheet& sheet)
    {
        // Both lists are gathered in index order, because the hash runs over them as continuous
        // arrays and the same properties in another order give another result.
        std::vector<int32_t> names;
        std::vector<uint32_t> descriptors;
        for (int i = 0; i < sheet.GetPropertyCount(); ++i)
        {
            names.push_back(sheet.GetNameID(i));
            descriptors.push_back(sheet.GetDescriptor(i));
        }
        // The inner call supplies the seed for the outer one, so names come before descriptors.
        // Use it only on a sheet with properties: an empty sheet's layout hash is 0 by rule and
        // does not come from this chain.
        return ComputeXXHash32(descriptors.data(), descriptors.size() * 4,
                               ComputeXXHash32(names.data(), names.size() * 4, 0x8F37154Bu));
    }
}

// A sheet hashed once and then changed in its names or descriptors: the next hash takes the
// new layout (values alone keep it, as above).
TEST(ShaderPropertySheet, TheLayoutHashFollowsEveryChangeOfNamesOrDescriptors)
{
    DynamicPropertySheet other(kMemTest);
    other.SetFloat(Id("_LayoutOther"), 0, 1.0f);
    // Hashed before it is copied or written out, so the sheets that take its contents can also
    // take its layout hash. The property those cases add afterwards then has to make that hash out
    // of date.
    other.ComputeHash();
    // Declared outside the loop because a sheet that reads an aligned block in place points into
    // it, so the bytes have to outlive the sheets made for each case.
    std::vector<uint8_t> flat(other.GetFlatSize());
    other.WriteFlat(flat.data());
    // The lambdas capture nothing, so they convert to plain function pointers. All take the same
    // three arguments, and each uses only what its change needs.
    const struct
    {
        const char* what;
        void (*change)(DynamicPropertySheet&, const ShaderPropertySheet&, const std::vector<uint8_t>&);
    } cases[] = {
        {"a property added", [](DynamicPropertySheet& s, const ShaderPropertySheet&, const std::vector<uint8_t>&) {
             s.SetFloat(Id("_LayoutAdded"), 0, 2.0f);
         }},
        {"the gamma flag set", [](DynamicPropertySheet& s, const ShaderPropertySheet&, const std::vector<uint8_t>&) {
             // The vector is already there without the mark, so the property count and names stay
             // and one descriptor bit is all that differs. A check for added properties alone
             // would miss this case.
             s.SetVector(Id("_LayoutVector"), Vector4f(0.5f, 0.5f, 0.5f, 1), kShaderPropSetGammaColor);
         }},
        {"cleared and refilled", [](DynamicPropertySheet& s, const ShaderPropertySheet&, const std::vector<uint8_t>&) {
             s.Clear(true);
             s.SetFloat(Id("_LayoutRefilled"), 0, 2.0f);
         }},
        {"a pending entry flushed", [](DynamicPropertySheet& s, const ShaderPropertySheet&, const std::vector<uint8_t>&) {
             // A descriptor of 0 is enough here, since the layout hash covers the descriptor's
             // number and does not look at the values it points to.
             s.AddPending(kShaderPropFloat, Id("_LayoutPending"), 0);
             s.FlushPending();
         }},
        {"copied from another", [](DynamicPropertySheet& s, const ShaderPropertySheet& source, const std::vector<uint8_t>&) {
             s.CopyFrom(source);
             s.SetFloat(Id("_LayoutAfterCopy"), 0, 2.0f);
         }},
        {"read from a flat block", [](DynamicPropertySheet& s, const ShaderPropertySheet&, const std::vector<uint8_t>& block) {
             EXPECT_TRUE(s.ReadFlat(block.data(), block.size()));
             s.SetFloat(Id("_LayoutAfterFlat"), 0, 2.0f);
         }},
    };
    for (const auto& c : cases)
    {
        DynamicPropertySheet sheet(kMemTest);
        sheet.SetFloat(Id("_LayoutFirst"), 0, 1.0f);
        sheet.SetVector(Id("_LayoutVector"), Vector4f(1, 1, 1, 1), 0);
        sheet.ComputeHash();
        // The starting hash must be right first, otherwise a wrong result after the change would
        // not show which step caused it. Each case gets a new sheet, so no change leaks into the
        // next.
        ASSERT_EQ(sheet.GetLayoutHash(), LayoutHashOf(sheet));
        c.change(sheet, other, flat);
        sheet.ComputeHash();
        EXPECT_EQ(sheet.GetLayoutHash(), LayoutHashOf(sheet)) << c.what;
        // The full hash is the value buffer hashed with the layout hash as its seed, so an
        // outdated layout would spoil this number too.
        EXPECT_EQ(sheet.GetHash(), ComputeXXHash32(sheet.GetValueBuffer(), sheet.GetValueBufferSize(), LayoutHashOf(sheet)))
            << c.what;
    }
}

TEST(ShaderPropertySheet, CopiesAreIndependent)
{
    ShaderPropertySheet sheet(kMemTest);
    sheet.SetFloat(Id("_SheetCopy"), 0, 1.0f);
    // A new sheet starts with 1, so reading 0 from the copy shows that the flag was carried over
    // and not just set to its default.
    sheet.SetDeviceFlag(0);
    sheet.ComputeHash();
    ShaderPropertySheet copy(kMemTest, sheet);
    // The copy has not computed a hash itself, so this number came over from the source.
    EXPECT_EQ(copy.GetHash(), sheet.GetHash());
    EXPECT_EQ(copy.GetDeviceFlag(), 0);
    EXPECT_EQ(copy.GetReferenceCount(), 1);
    // Each sheet is read after this write to show that the copy has its own value buffer: the
    // source keeps 1 while the copy holds 2.
    copy.SetFloat(Id("_SheetCopy"), 0, 2.0f);
    EXPECT_EQ(FloatsAt(sheet, 0, 1)[0], 1.0f);
    EXPECT_EQ(FloatsAt(copy, 0, 1)[0], 2.0f);
}

namespace
{
    // Builds one property of each kind, so the section bounds are simply 0 to 5. The two-element
    // vector makes the array size matter as well. The hash is computed last, since setters do not
    // update it. The caller owns the sheet and deletes it.
    ShaderPropertySheet* MakeMixedSheet()
    {
        ShaderPropertySheet* sheet = new ShaderPropertySheet(kMemTest);
        sheet->SetFloat(Id("_FlatF"), 0, 0.5f);
        const float vectors[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        sheet->SetArray(Id("_FlatV"), kShaderPropVector, vectors, 2);
        // Elements 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, which makes this the
        // identity.
        float matrix[16] = {};
        matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1;
        sheet->SetArray(Id("_FlatM"), kShaderPropMatrix, matrix, 1);
        const TexturePropertyValue texture = {9, 2, 1, 0, -1, -1, -1, -1};
        sheet->SetArray(Id("_FlatT"), kShaderPropTexture, &texture, 1);
        const int32_t buffer = 3;
        sheet->SetArray(Id("_FlatB"), kShaderPropBuffer, &buffer, 1);
        sheet->ComputeHash();
        return sheet;
    }

    // Compares the hashes as stored and recomputes neither, so both sheets must have had theirs
    // computed or taken over. A failed ASSERT leaves only this helper, and the calling test goes
    // on.
    void ExpectSameSheet(const ShaderPropertySheet& a, const ShaderPropertySheet& b)
    {
        // The counts must match before the loop below, which uses the first sheet's count to index
        // both sheets.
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
        // The sizes must match before memcmp, which would otherwise read past the shorter buffer.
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
    // 32 fixed bytes, then a 4-byte name and a 4-byte descriptor for each of the five properties,
    // 40 in all, then the values.
    EXPECT_EQ(size, 32u + 4u * 2u * 5u + sheet->GetValueBufferSize());
    // Words rather than bytes give the block the alignment that reading in place needs. The length
    // is rounded up to whole words, but ReadFlat still gets the exact byte size.
    std::vector<uint32_t> flat((size + 3) / 4);
    sheet->WriteFlat(flat.data());
    int32_t bounds[6];
    memcpy(bounds, flat.data(), sizeof(bounds));
    // The block begins with six bounds: kind k runs from bound k to bound k + 1, and the last one
    // is the property count. The mixed sheet has one property per kind, hence 0 to 5.
    EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 6), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

    ShaderPropertySheet read(kMemTest);
    read.SetFloat(Id("_FlatOld"), 0, 1.0f);  // what it held before goes
    ASSERT_TRUE(read.ReadFlat(flat.data(), size));
    ExpectSameSheet(*sheet, read);
    const uint8_t* start = reinterpret_cast<const uint8_t*>(flat.data());
    // The sheet's value buffer points into the caller's block, so the block has to stay alive and
    // unchanged for as long as the sheet reads from it.
    EXPECT_TRUE(read.GetValueBuffer() >= start && read.GetValueBuffer() < start + size) << "no copy is made";

    // A later growth copies into the sheet's own memory.
    read.SetFloat(Id("_FlatNew"), 0, 7.0f);
    // Adding a float needs room the block does not have, so from here the sheet no longer depends
    // on the block for its values. The properties read earlier keep their places, and the new
    // float goes right after _FlatF in the float section.
    EXPECT_FALSE(read.GetValueBuffer() >= start && read.GetValueBuffer() < start + size);
    EXPECT_EQ(read.FindProperty(Id("_FlatF"), kShaderPropFloat), 0);
    EXPECT_EQ(read.FindProperty(Id("_FlatNew"), kShaderPropFloat), 1);
    delete sheet;
}

TEST(ShaderPropertySheetFlat, ABlockOffAlignmentIsCopied)
{
    ShaderPropertySheet* sheet = MakeMixedSheet();
    const size_t size = sheet->GetFlatSize();
    // One spare byte lets the block start at an odd address, where its words cannot be used in
    // place. WriteFlat has to cope with such an address as well, since it writes the block there.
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

    // 16 bytes are less than the 32 fixed ones, so the size must be checked before any of the
    // bounds are read.
    EXPECT_FALSE(read.ReadFlat(good.data(), 16)) << "shorter than the header";
    EXPECT_FALSE(read.ReadFlat(nullptr, size));
    // The bounds, names and descriptors are all present at this size. The refusal has to come from
    // comparing the value bytes with what is left of the block.
    EXPECT_FALSE(read.ReadFlat(good.data(), size - sheet->GetValueBufferSize())) << "values cut off";

    std::vector<uint32_t> decreasing = good;
    // Word 2 is the end of the vectors and word 1, the end of the floats, is still 1, so the
    // vector section would run from 1 to 0.
    decreasing[2] = 0;  // the end of the vectors before the end of the floats
    EXPECT_FALSE(read.ReadFlat(decreasing.data(), size));

    std::vector<uint32_t> tooMany = good;
    // Word 5 is the property count. At 8 bytes for each name and descriptor, 0x10000000 properties
    // would need 2 GiB, enough to overflow a signed 32-bit sum, so the check must not wrap.
    tooMany[5] = 0x10000000;  // more properties than the block holds
    EXPECT_FALSE(read.ReadFlat(tooMany.data(), size));

    std::vector<uint32_t> farOffset = good;
    // Six bounds and five names come first, which makes word 11 the first descriptor. It now
    // claims one float at byte 1,048,560, far past the values in the block.
    farOffset[6 + 5] = 0x000FFFF0u | (1u << kShaderPropArraySizeShift);  // the first descriptor
    EXPECT_FALSE(read.ReadFlat(farOffset.data(), size));
    EXPECT_TRUE(read.IsEmpty()) << "a refused block leaves the sheet empty";
    delete sheet;
}

TEST(ShaderPropertySheet, VectorsConvertColourButNeverAlpha)
{
    ShaderPropertySheet sheet(kMemTest);
    // The three colour components each take a different branch of the conversion: the curve for
    // 0.5, the power for 2 and the straight part for -0.5. The alpha of 0.25 would change visibly
    // if it were converted too.
    const Vector4f colour(0.5f, 2.0f, -0.5f, 0.25f);
    {
        ColorSpaceScope linear(1);
        const int index = sheet.SetVector(Id("_SheetColour"), colour, kShaderPropSetGammaColor);
        const std::vector<float> stored = FloatsAt(sheet, index, 4);
        EXPECT_FLOAT_EQ(stored[0], powf((0.5f + 0.055f) / 1.055f, 2.4f));
        EXPECT_FLOAT_EQ(stored[1], powf(2.0f, 2.2f));
        EXPECT_FLOAT_EQ(stored[2], -0.5f / 12.92f);
        EXPECT_EQ(stored[3], 0.25f) << "alpha is stored as given";
        // For a marked property in linear colour space, GetVector undoes the conversion. The round
        // trip goes through powf, hence the tolerances, and it loses negative input: -0.5 is
        // stored as -0.0387 but read back as 0.
        const Vector4f back = sheet.GetVector(index);
        EXPECT_NEAR(back.x, 0.5f, 1e-5f);
        EXPECT_NEAR(back.y, 2.0f, 1e-4f);
        EXPECT_EQ(back.z, 0.0f) << "a negative linear value reads back as 0";
        EXPECT_EQ(back.w, 0.25f);

        const int negative = sheet.SetFloat(Id("_SheetNegative"), kShaderPropSetGammaColor, -0.5f);
        EXPECT_EQ(sheet.GetFloat(negative), 0.0f);
    }
    // The vector still carries its gamma mark from above. Neither 0 nor -1 counts as linear, so
    // both the set and the read leave the numbers alone, and the negative component survives.
    for (int space : {0, -1})
    {
        ColorSpaceScope other(space);
        const int index = sheet.SetVector(Id("_SheetColour"), colour, 0);
        const std::vector<float> stored = FloatsAt(sheet, index, 4);
        EXPECT_EQ(stored, (std::vector<float>{0.5f, 2.0f, -0.5f, 0.25f})) << "colour space " << space;
        EXPECT_EQ(sheet.GetVector(index).z, -0.5f);
    }
}

TEST(ShaderPropertySheet, VectorComponentsStartFromTheDefaultOrTheStoredValue)
{
    ColorSpaceScope linear(1);
    ShaderPropertySheet sheet(kMemTest);
    const Vector4f defaults(0.5f, 0.5f, 0.5f, 0.5f);
    // Component 3 is alpha. The vector does not exist yet, so the other three come from the
    // defaults, and they go in unconverted even though the gamma flag is given.
    const int index = sheet.SetVectorComponent(Id("_SheetPart"), 3, defaults, kShaderPropSetGammaColor, 0.75f);
    EXPECT_EQ(FloatsAt(sheet, index, 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.75f}))
        << "setting alpha converts nothing, the default included";

    const float half = powf((0.5f + 0.055f) / 1.055f, 2.4f);
    // Setting a colour component converts the defaults around it as well: x and z become about
    // 0.214, the given y of 1 stays 1, and the default alpha stays 0.5.
    const int other = sheet.SetVectorComponent(Id("_SheetPart2"), 1, defaults, kShaderPropSetGammaColor, 1.0f);
    std::vector<float> stored = FloatsAt(sheet, other, 4);
    EXPECT_FLOAT_EQ(stored[0], half);
    EXPECT_EQ(stored[1], 1.0f);
    EXPECT_FLOAT_EQ(stored[2], half);
    EXPECT_EQ(stored[3], 0.5f);

    // An existing vector keeps its stored components.
    sheet.SetVectorComponent(Id("_SheetPart2"), 0, Vector4f(9, 9, 9, 9), 0, 0.0f);
    // The defaults of 9 were ignored because the vector existed. z is still about 0.214, which
    // shows that stored components are not converted a second time when a neighbour is set.
    stored = FloatsAt(sheet, other, 4);
    EXPECT_EQ(stored[0], 0.0f);
    EXPECT_EQ(stored[1], 1.0f);
    EXPECT_FLOAT_EQ(stored[2], half);
    // Components run from 0 to 3, so 4 is refused with -1 even though the vector exists.
    EXPECT_EQ(sheet.SetVectorComponent(Id("_SheetPart2"), 4, defaults, 0, 1.0f), -1);
}

TEST(ShaderPropertySheet, VectorsWithFlagsConvertColoursAndAppendWhenAsked)
{
    ColorSpaceScope linear(1);
    ShaderPropertySheet sheet(kMemTest);
    const int32_t name = Id("_SheetFlagged");
    const int index = sheet.SetVectorWithFlags(name, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kShaderPropSetGammaColor);
    const std::vector<float> stored = FloatsAt(sheet, index, 4);
    EXPECT_NEAR(stored[0], 0.214f, 0.001f);
    EXPECT_NEAR(stored[1], 0.214f, 0.001f);
    EXPECT_NEAR(stored[2], 0.214f, 0.001f);
    EXPECT_EQ(stored[3], 0.5f);

    EXPECT_EQ(sheet.SetVectorWithFlags(name, Vector4f(1, 1, 1, 1), 0), index) << "without flag 2 the entry is found";
    // Appending skips the search for the name, so the section now lists it twice. The new entry
    // does not take the first one's gamma mark: in linear colour space 2, 3, 4 and 5 are stored as
    // given.
    const int appended = sheet.SetVectorWithFlags(name, Vector4f(2, 3, 4, 5), kShaderPropAppend);
    EXPECT_NE(appended, index) << "flag 2 appends a second entry of the same name";
    EXPECT_EQ(sheet.GetPropertyCount(), 2);
    EXPECT_EQ(FloatsAt(sheet, appended, 4), (std::vector<float>{2, 3, 4, 5}));
}

TEST(ShaderPropertySheet, KindsAreSeparateAndALaterFloatMovesIndicesNotOffsets)
{
    ShaderPropertySheet sheet(kMemTest);
    const int32_t name = Id("_SheetShared");
    sheet.SetVector(name, Vector4f(1, 2, 3, 4), 0);
    float matrix[16] = {};
    matrix[15] = 5;
    sheet.SetMatrix(Id("_SheetM"), matrix, 0);
    sheet.SetBuffer(Id("_SheetB"), 77, 0);
    // Vector, matrix and buffer sit at indices 0, 1 and 2 at this point. The float added below
    // goes in at 0 and moves each of them up by one.
    const uint32_t vectorOffset = sheet.GetDescriptor(sheet.FindProperty(name, kShaderPropVector)) & kShaderPropOffsetMask;
    const int matrixBefore = sheet.FindProperty(Id("_SheetM"), kShaderPropMatrix);

    sheet.SetFloat(name, 0, 6.0f);
    EXPECT_EQ(sheet.GetPropertyCount(), 4) << "a float and a vector of one name are two properties";
    // HasProperty takes no kind, while FindProperty answers for one kind only, so code that needs
    // the value still has to ask for the kind it expects.
    EXPECT_TRUE(sheet.HasProperty(name));
    EXPECT_FALSE(sheet.HasProperty(Id("_SheetAbsent")));
    const int vector = sheet.FindProperty(name, kShaderPropVector);
    EXPECT_EQ(vector, 1);
    EXPECT_EQ(sheet.FindProperty(Id("_SheetM"), kShaderPropMatrix), matrixBefore + 1);
    EXPECT_EQ(sheet.GetDescriptor(vector) & kShaderPropOffsetMask, vectorOffset);
    EXPECT_EQ(sheet.GetVector(vector).w, 4.0f);
    EXPECT_EQ(sheet.GetFloat(sheet.FindProperty(name, kShaderPropFloat)), 6.0f);
    int32_t buffer = 0;
    // A buffer property stores its number as a 32-bit integer. It is copied out as such, because
    // reading it through the float helper would give the bits another meaning.
    memcpy(&buffer, sheet.GetValuePointer(sheet.FindProperty(Id("_SheetB"), kShaderPropBuffer)), 4);
    EXPECT_EQ(buffer, 77);
    EXPECT_EQ(FloatsAt(sheet, sheet.FindProperty(Id("_SheetM"), kShaderPropMatrix), 16)[15], 5.0f);
}

TEST(ShaderPropertySheet, ValuesPastTheAddressableRangeAreRefused)
{
    ShaderPropertySheet sheet(kMemTest);
    // 1023 matrices are 65,472 bytes; 16 such arrays reach 1,047,552 bytes.
    for (int i = 0; i < 16; ++i)
        ASSERT_GE(sheet.ReserveArray(Id(("_SheetBig" + std::to_string(i)).c_str()), kShaderPropMatrix, 1023), 0);
    EXPECT_EQ(sheet.GetValueBufferSize(), 1047552u);
    // Brings the buffer to 1,047,556 bytes, 1,020 short of 1,048,576. The value also has to
    // survive the refused calls below.
    const int kept = sheet.SetFloat(Id("_SheetLastFloat"), 0, 2.5f);
    ASSERT_GE(kept, 0);

    threads_test::LogCapture log;
    // 16 matrices and 64 vectors both need 1,024 bytes, which would end at 1,048,580, just 4 bytes
    // past 1,048,576. The kind makes no difference to the limit.
    EXPECT_EQ(sheet.ReserveArray(Id("_SheetOver"), kShaderPropMatrix, 16), -1);
    EXPECT_EQ(sheet.SetArray(Id("_SheetOverV"), kShaderPropVector, nullptr, 64), -1);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Property (_SheetOver) does not fit in the property sheet.",
                                                        "Property (_SheetOverV) does not fit in the property sheet."}));
    // A refused call leaves neither an entry nor value bytes behind: there are still the 16 matrix
    // arrays and one float.
    EXPECT_EQ(sheet.GetPropertyCount(), 17);
    EXPECT_EQ(sheet.GetValueBufferSize(), 1047556u);
    EXPECT_EQ(sheet.GetFloat(sheet.FindProperty(Id("_SheetLastFloat"), kShaderPropFloat)), 2.5f);
    // What still fits is added.
    EXPECT_GE(sheet.SetFloat(Id("_SheetSmall"), 0, 1.0f), 0);
}

TEST(ShaderPropertySheet, ClearTextureReferencesZeroesOnlyThatTexture)
{
    ShaderPropertySheet sheet(kMemTest);
    const TexturePropertyValue seven = {7, 2, 1, 3, -1, 0, 1, 2};
    const TexturePropertyValue eight = {8, 2, 1, 3, -1, -1, -1, -1};
    // An array that mixes both textures shows that references are compared element by element and
    // not once per property.
    const TexturePropertyValue pair[2] = {seven, eight};
    sheet.SetArray(Id("_SheetTexA"), kShaderPropTexture, &seven, 1);
    sheet.SetArray(Id("_SheetTexB"), kShaderPropTexture, pair, 2);
    // The buffer holds the same number, 7, so clearing by number without regard to the kind would
    // wipe it.
    sheet.SetBuffer(Id("_SheetTexBuffer"), 7, 0);
    sheet.ClearTextureReferences(7);

    TexturePropertyValue a, b[2];
    memcpy(&a, sheet.GetValuePointer(sheet.FindProperty(Id("_SheetTexA"), kShaderPropTexture)), sizeof(a));
    memcpy(b, sheet.GetValuePointer(sheet.FindProperty(Id("_SheetTexB"), kShaderPropTexture)), sizeof(b));
    EXPECT_EQ(a.textureID, 0);
    EXPECT_EQ(a.assignedDimension, 2) << "the rest stays";
    EXPECT_EQ(a.texelSizeSlot, 1);
    EXPECT_EQ(b[0].textureID, 0);
    EXPECT_EQ(b[1].textureID, 8);
    int32_t buffer = 0;
    memcpy(&buffer, sheet.GetValuePointer(sheet.FindProperty(Id("_SheetTexBuffer"), kShaderPropBuffer)), 4);
    EXPECT_EQ(buffer, 7) << "only texture properties";
}

TEST(ShaderPropertySheet, CopyFromAndClear)
{
    ShaderPropertySheet source(kMemTest);
    source.SetFloat(Id("_SheetCopyF"), 0, 1.0f);
    source.SetVector(Id("_SheetCopyV"), Vector4f(1, 2, 3, 4), 0);
    source.SetDeviceFlag(0);
    source.ComputeHash();

    // The other memory label shows that CopyFrom replaces the contents but leaves the target on
    // the label it was made with. The matrix set next has to be gone after the copy.
    ShaderPropertySheet target(kMemShader);
    target.SetMatrix(Id("_SheetCopyOld"), std::vector<float>(16, 1.0f).data(), 0);
    target.CopyFrom(source);
    EXPECT_EQ(target.GetMemoryLabel(), kMemShader);
    EXPECT_EQ(target.GetDeviceFlag(), 0);
    EXPECT_EQ(target.GetHash(), source.GetHash());
    EXPECT_EQ(target.GetPropertyCount(), 2);
    EXPECT_EQ(target.FindProperty(Id("_SheetCopyOld"), kShaderPropMatrix), -1);
    EXPECT_EQ(target.GetVector(target.FindProperty(Id("_SheetCopyV"), kShaderPropVector)).z, 3.0f);

    // The size before clearing, 4 bytes of float and 16 of vector. It is checked at the end so
    // that the kept memory is known to have held something.
    const size_t capacity = target.GetValueBufferSize();
    target.Clear(true);
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.GetHash(), 0u);
    EXPECT_EQ(target.GetValueBufferSize(), 0u);
    EXPECT_NE(target.GetValueBuffer(), nullptr) << "memory kept";
    // True resets the counts and hash but keeps the allocation for refilling. False gives the
    // memory back as well, so pointers obtained from GetValueBuffer are no longer usable.
    target.Clear(false);
    EXPECT_EQ(target.GetValueBuffer(), nullptr);
    EXPECT_GT(capacity, 0u);
}

TEST(DynamicPropertySheet, FlushPendingAppendsToEachKindAndMovesLaterGroups)
{
    DynamicPropertySheet sheet(kMemTest);
    sheet.SetFloat(Id("_DynF0"), 0, 1.0f);
    sheet.SetVector(Id("_DynV0"), Vector4f(1, 1, 1, 1), 0);
    sheet.SetBuffer(Id("_DynB0"), 5, 0);
    // Pending entries bring only a name and a descriptor, so flushing must leave both the size and
    // the bytes of the value buffer as they are here.
    const std::vector<uint8_t> valuesBefore(sheet.GetValueBuffer(), sheet.GetValueBuffer() + sheet.GetValueBufferSize());
    const uint32_t f0 = sheet.GetDescriptor(0), v0 = sheet.GetDescriptor(1), b0 = sheet.GetDescriptor(2);

    // The descriptors are recognisable numbers rather than real offsets. They are kept exactly as
    // given, so the values of these properties must not be read.
    EXPECT_TRUE(sheet.AddPending(kShaderPropMatrix, Id("_DynM1"), 0x111));
    EXPECT_TRUE(sheet.AddPending(kShaderPropFloat, Id("_DynF1"), 0x222));
    EXPECT_TRUE(sheet.AddPending(kShaderPropFloat, Id("_DynF2"), 0x333));
    // Textures cannot be queued as pending. The call says so by returning false, and the flush
    // then adds nothing for it.
    EXPECT_FALSE(sheet.AddPending(kShaderPropTexture, Id("_DynT"), 0));
    sheet.FlushPending();
    EXPECT_EQ(sheet.GetPendingCount(), 0);

    // Within a kind the existing properties come first and the pending ones follow in the order
    // they were added, so _DynF1 stands before _DynF2 although the matrix was queued ahead of
    // both.
    const std::vector<std::pair<const char*, uint32_t>> expected = {
        {"_DynF0", f0}, {"_DynF1", 0x222}, {"_DynF2", 0x333}, {"_DynV0", v0}, {"_DynM1", 0x111}, {"_DynB0", b0},
    };
    ASSERT_EQ(sheet.GetPropertyCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(sheet.GetNameID(i), Id(expected[(size_t)i].first)) << i;
        EXPECT_EQ(sheet.GetDescriptor(i), expected[(size_t)i].second) << i;
    }
    // The texture section is empty and therefore begins and ends at 5, between the matrix at 4 and
    // the buffer at 5.
    const int bounds[][2] = {{0, 3}, {3, 4}, {4, 5}, {5, 5}, {5, 6}};
    for (int kind = 0; kind < kShaderPropKindCount; ++kind)
    {
        EXPECT_EQ(sheet.GetKindBegin(kind), bounds[kind][0]) << kind;
        EXPECT_EQ(sheet.GetKindEnd(kind), bounds[kind][1]) << kind;
    }
    EXPECT_EQ(std::vector<uint8_t>(sheet.GetValueBuffer(), sheet.GetValueBuffer() + sheet.GetValueBufferSize()),
              valuesBefore)
        << "values untouched";
    // The vector moved from index 1 to 3, and its unchanged descriptor still leads to the same
    // bytes.
    EXPECT_EQ(sheet.GetVector(3).x, 1.0f);
}

// Large sheets find through their name index: every look-up must answer what a linear
// search of the kind's section answers (the first place of a name listed twice, -1 when
// absent), after each way the sections change.
namespace
{
    // The reference answer for FindProperty. It scans upwards and stops at the first match, which
    // is what defines the right place for a name listed twice.
    int LinearFind(const ShaderPropertySheet& sheet, int32_t nameID, int kind)
    {
        for (int i = sheet.GetKindBegin(kind); i < sheet.GetKindEnd(kind); ++i)
        {
            if (sheet.GetNameID(i) == nameID)
                return i;
        }
        return -1;
    }

    // Every name of the sheet and of extra in every kind; one failure line for the first
    // difference, with the number of differences.
    void ExpectIndexInStep(const ShaderPropertySheet& sheet, const std::vector<int32_t>& extra, const std::string& step)
    {
        std::vector<int32_t> names = extra;
        for (int i = 0; i < sheet.GetPropertyCount(); ++i)
            names.push_back(sheet.GetNameID(i));
        // A name that no sheet adds, so there is at least one look-up that must end in a miss.
        names.push_back(Id("_IndexAbsent"));
        int differences = 0;
        std::string first;
        // Each name is asked for in each kind, so a name that is only a float must also be missed
        // among the vectors, matrices, textures and buffers.
        for (int kind = 0; kind < kShaderPropKindCount; ++kind)
        {
            for (int32_t name : names)
            {
                const int expected = LinearFind(sheet, name, kind);
                const int found = sheet.FindProperty(name, kind);
                // The count goes up only on a mismatch, because the second half of the condition
                // is skipped otherwise. The text is built for the first one alone, which keeps
                // thousands of look-ups cheap.
                if (found != expected && differences++ == 0)
                    first = step + ": " + FastPropertyName(name).GetName() + " of kind " + std::to_string(kind) +
                            " found at " + std::to_string(found) + ", linear search " + std::to_string(expected) + " (" +
                            std::to_string(sheet.GetPropertyCount()) + " properties)";
            }
        }
        EXPECT_EQ(differences, 0) << first;
    }

    // A plain set of every float and vector (at the place a look-up finds) must store where
    // the descriptor says, converted when the descriptor marks a gamma colour: the inline
    // setters read both from the index's copy. Run in linear colour space.
    void ExpectSetsStoreAsDescriptorsSay(ShaderPropertySheet& sheet, const std::string& step)
    {
        // This check writes to the sheet: the floats and vectors it sets are left at 2, with alpha
        // 0.5, so callers cannot rely on earlier values afterwards. Marked ones should hold 2 to
        // the power 2.2, about 4.59.
        const float linearTwo = powf(2.0f, 2.2f);
        for (int kind : {kShaderPropFloat, kShaderPropVector})
        {
            for (int i = sheet.GetKindBegin(kind); i < sheet.GetKindEnd(kind); ++i)
            {
                const int32_t name = sheet.GetNameID(i);
                // A set by name reaches the first place only, so a later duplicate would return
                // another index than i.
                if (LinearFind(sheet, name, kind) != i)
                    continue;  // a later place of a name listed twice
                const bool gamma = (sheet.GetDescriptor(i) & kShaderPropGammaColor) != 0;
                const std::string where = step + ": " + FastPropertyName(name).GetName() + " of kind " +
                                          std::to_string(kind) + (gamma ? " (gamma)" : " (plain)");
                // Its neighbours' values stay: an entry's stale offset would write over one.
                std::vector<uint8_t> before(sheet.GetValueBuffer(), sheet.GetValueBuffer() + sheet.GetValueBufferSize());
                const size_t offset = sheet.GetDescriptor(i) & kShaderPropOffsetMask;
                Vector4f stored;
                if (kind == kShaderPropFloat)
                {
                    // The flags are 0 on purpose: the setter has to learn from the stored mark,
                    // not from the caller, whether to convert. Returning i shows that it found the
                    // property and did not add another.
                    ASSERT_EQ(sheet.SetFloat(name, 0, 2.0f), i) << where;
                    memcpy(&stored.x, sheet.GetValuePointer(i), sizeof(float));
                    EXPECT_NEAR(sheet.GetFloat(i), 2.0f, 1e-5f) << where;
                    // The snapshot gets just the bytes that were meant to change. It must then
                    // equal the whole buffer, so a write at any other offset shows up, including
                    // one into the later elements of an array.
                    memcpy(&before[offset], &stored.x, sizeof(float));
                }
                else
                {
                    ASSERT_EQ(sheet.SetVector(name, Vector4f(2.0f, 2.0f, 2.0f, 0.5f), 0), i) << where;
                    memcpy(&stored, sheet.GetValuePointer(i), sizeof(stored));
                    EXPECT_EQ(stored.w, 0.5f) << where;
                    memcpy(&before[offset], &stored, sizeof(stored));
                }
                if (gamma)
                    EXPECT_FLOAT_EQ(stored.x, linearTwo) << where;
                else
                    EXPECT_EQ(stored.x, 2.0f) << where;
                EXPECT_TRUE(memcmp(before.data(), sheet.GetValueBuffer(), before.size()) == 0)
                    << where << ": another property's values changed";
                // HasFailure looks at the whole running test, so a failure from an earlier step
                // ends the loop here too and keeps the report short.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }

    void ExpectEveryPropertyFound(const ShaderPropertySheet& sheet, const char* step)
    {
        ExpectIndexInStep(sheet, {}, step);
    }

    // The index's slot function, for names that collide on purpose.
    struct IndexedSheet : ShaderPropertySheet
    {
        using ShaderPropertySheet::IndexSlot;
        using ShaderPropertySheet::kLinearSearchLimit;
    };
}

TEST(ShaderPropertySheet, LargeSheetsFindEveryPropertyAfterEveryChange)
{
    ShaderPropertySheet sheet(kMemTest);
    std::vector<int32_t> names;
    for (int i = 0; i < 40; ++i)
        names.push_back(Id(("_Index" + std::to_string(i)).c_str()));
    // Vectors first, then floats with the same names: each float moves every vector up.
    for (int i = 0; i < 20; ++i)
        sheet.SetVector(names[(size_t)i], Vector4f(1, 2, 3, 4), 0);
    ExpectEveryPropertyFound(sheet, "vectors");
    for (int i = 0; i < 40; ++i)
        sheet.SetFloat(names[(size_t)i], 0, (float)i);
    ExpectEveryPropertyFound(sheet, "floats added before the vectors");
    // The 40 floats come before the 20 vectors, so vector 5 sits at 40 + 5.
    EXPECT_EQ(sheet.FindProperty(names[5], kShaderPropVector), 45);
    EXPECT_EQ(sheet.GetFloat(sheet.FindProperty(names[33], kShaderPropFloat)), 33.0f);
    EXPECT_EQ(sheet.FindProperty(names[30], kShaderPropVector), -1) << "a float only";

    // A copy must be able to find by name at once, whether it is built from the sheet or filled by
    // CopyFrom, so the look-ups run on both before anything else touches them.
    ShaderPropertySheet copy(kMemTest, sheet);
    ExpectEveryPropertyFound(copy, "copy");
    ShaderPropertySheet assigned(kMemTest);
    assigned.CopyFrom(sheet);
    ExpectEveryPropertyFound(assigned, "CopyFrom");

    std::vector<uint8_t> flat(sheet.GetFlatSize());
    sheet.WriteFlat(flat.data());
    ShaderPropertySheet read(kMemTest);
    ASSERT_TRUE(read.ReadFlat(flat.data(), flat.size()));
    ExpectEveryPropertyFound(read, "flat");
    // This sheet was full a moment ago. Refusal empties it, and its name index must not go on
    // answering from the old contents.
    EXPECT_FALSE(read.ReadFlat(flat.data(), 16));
    EXPECT_EQ(read.FindProperty(names[0], kShaderPropFloat), -1) << "a refused block leaves nothing";

    sheet.Clear(true);
    // Clearing with the memory kept may leave old entries in place, so the look-up has to treat
    // them as gone. The refill with 12 floats then checks that they do not come back.
    EXPECT_EQ(sheet.FindProperty(names[0], kShaderPropFloat), -1);
    for (int i = 0; i < 12; ++i)
        sheet.SetFloat(names[(size_t)i], 0, 1.0f);
    ExpectEveryPropertyFound(sheet, "refilled after clear");

    DynamicPropertySheet dynamic(kMemTest);
    for (int i = 0; i < 16; ++i)
        dynamic.SetVector(names[(size_t)i], Vector4f(0, 0, 0, 0), 0);
    // The 24 pending floats are merged ahead of the 16 vectors in a single step, so the first
    // float lands at 0 and the first vector moves from 0 to 24.
    for (int i = 16; i < 40; ++i)
        dynamic.AddPending(kShaderPropFloat, names[(size_t)i], 0);
    dynamic.FlushPending();
    ExpectEveryPropertyFound(dynamic, "pending floats flushed");
    EXPECT_EQ(dynamic.FindProperty(names[16], kShaderPropFloat), 0);
    EXPECT_EQ(dynamic.FindProperty(names[0], kShaderPropVector), 24);
}

TEST(ShaderPropertySheet, IndexProbeRunsWrapPastTheEndAndDuplicatesFindTheirFirstPlace)
{
    // Eight floats whose names all start at the last slot of a 16-entry index (the size
    // for 5 to 8 properties): their run wraps to the front.
    static_assert(IndexedSheet::kLinearSearchLimit < 8);
    std::vector<int32_t> colliding;
    int32_t absent = -1;
    // Tries numbered names until eight to be stored and one to stay absent share the same start
    // slot. About one name in sixteen fits, so the loop runs well past nine rounds.
    for (int i = 0; colliding.size() < 8 || absent < 0; ++i)
    {
        const int32_t id = Id(("_IndexWrap" + std::to_string(i)).c_str());
        if (IndexedSheet::IndexSlot(id, 16) != 15)
            continue;
        if (colliding.size() < 8)
            colliding.push_back(id);
        else
            absent = id;
    }
    ShaderPropertySheet sheet(kMemTest);
    for (size_t i = 0; i < colliding.size(); ++i)
    {
        // Floats are appended to their section, so the index equals the loop counter although all
        // the names collide.
        EXPECT_EQ(sheet.SetFloat(colliding[i], 0, (float)i), (int)i);
        // The names still to come are looked up too. They start at the same slot, so each has to
        // be missed after the run of those already stored.
        ExpectIndexInStep(sheet, colliding, "colliding float " + std::to_string(i));
    }
    // The eight entries fill slot 15 and then 0 to 6. The absent name starts at 15 as well, passes
    // all eight and stops at the empty slot 7; a search that did not wrap would end too soon.
    EXPECT_EQ(sheet.FindProperty(absent, kShaderPropFloat), -1) << "the whole run is probed, then the empty slot";
    for (size_t i = 0; i < colliding.size(); ++i)
        EXPECT_EQ(sheet.GetFloat(sheet.FindProperty(colliding[i], kShaderPropFloat)), (float)i);

    // A name listed twice in one kind (only AddProperty and pending entries make that): both
    // kept, the first found, also once a float added later moves both up and after copies.
    const int32_t twice = colliding[3];
    // AddProperty appends without searching. The first vector lands at 8, right after the eight
    // floats, and the next at 9, so after the subtraction both variables hold 8, the place a
    // look-up has to give.
    const int second = sheet.AddProperty(twice, kShaderPropVector, 1);
    const int first = sheet.AddProperty(twice, kShaderPropVector, 1) - 1;
    EXPECT_EQ(second, 8);
    EXPECT_EQ(sheet.FindProperty(twice, kShaderPropVector), first);
    // The added float takes index 8 and pushes the two vectors to 9 and 10. With 11 properties the
    // sheet is also past the size that a 16-entry index serves, so both entries have to survive a
    // larger index too.
    sheet.SetFloat(absent, 0, 1.0f);
    EXPECT_EQ(sheet.FindProperty(twice, kShaderPropVector), first + 1);
    ExpectIndexInStep(sheet, colliding, "duplicates moved up");
    ShaderPropertySheet copy(kMemTest, sheet);
    ExpectIndexInStep(copy, colliding, "duplicates copied");
    std::vector<uint8_t> flat(sheet.GetFlatSize());
    sheet.WriteFlat(flat.data());
    ShaderPropertySheet read(kMemTest);
    ASSERT_TRUE(read.ReadFlat(flat.data(), flat.size()));
    ExpectIndexInStep(read, colliding, "duplicates read flat");
}

// Random changes of every kind against a linear search after each one: sheets cross the
// indexed size both ways, grow their index, are copied over each other, cleared, read from
// flat blocks (in place and copied) and merge pending entries.
TEST(ShaderPropertySheet, TheIndexStaysInStepWithEveryChange)
{
    threads_test::LogCapture log;  // arrays met again with larger counts warn
    ColorSpaceScope linear(1);     // gamma colours convert: a set must see the gamma bit
    std::vector<int32_t> pool;
    for (int i = 0; i < 24; ++i)
        pool.push_back(Id(("_IndexPool" + std::to_string(i)).c_str()));
    // Companion vectors of a few pool textures, so their gamma bits are set and copied too.
    for (int i = 0; i < 4; ++i)
    {
        for (const char* suffix : {"_ST", "_TexelSize", "_HDR"})
            pool.push_back(Id(("_IndexPool" + std::to_string(i) + suffix).c_str()));
    }
    // A fixed seed gives the same sequence on each run of a build, so the step number in a failure
    // message can be reached again. Adding or removing a draw changes all the steps after it.
    std::mt19937 random(77);
    // Gives 0 to n - 1, so n must be above zero.
    auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
    auto name = [&] { return pool[(size_t)pick((int)pool.size())]; };
    // Textures are left out because they come in through their own calls in the switch below.
    const int kindsWithoutTextures[] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix, kShaderPropBuffer};

    std::unique_ptr<ShaderPropertySheet> sheets[2] = {std::make_unique<ShaderPropertySheet>(kMemTest),
                                                      std::make_unique<ShaderPropertySheet>(kMemTest)};
    const float matrix[16] = {};
    DynamicPropertySheet dynamic(kMemTest);
    // The first matrix fills bytes 0 to 63. Pending entries below point at offset 0, and a matrix,
    // the largest kind they use, needs exactly those 64 bytes.
    dynamic.SetMatrix(name(), matrix, 0);  // pending entries address its values
    // When the outer list grows, the inner vectors are moved and their bytes stay where they are,
    // so sheets reading an earlier block in place keep valid pointers.
    std::vector<std::vector<uint8_t>> blocks;  // read-in-place blocks outlive their sheets
    int peak = 0;
    for (int step = 0; step < 3000; ++step)
    {
        const int which = pick(2);
        ShaderPropertySheet& sheet = *sheets[which];
        ShaderPropertySheet& other = *sheets[1 - which];
        const int32_t nameID = name();
        std::string what;
        // Twenty equal chances: floats get three, vectors two, and the two numbers without a case
        // of their own go to the dynamic sheet.
        switch (pick(20))
        {
            // The flags are 0 or 1, so the append flag, 2, is not drawn and this setter adds no
            // duplicates.
            case 0: case 1: case 2: what = "SetFloat"; sheet.SetFloat(nameID, (uint32_t)pick(2), 0.5f); break;
            case 3: case 4: what = "SetVector"; sheet.SetVector(nameID, Vector4f(1, 2, 3, 4), (uint32_t)pick(2)); break;
            case 5: what = "SetMatrix"; sheet.SetMatrix(nameID, matrix, 0); break;
            case 6: what = "SetBuffer"; sheet.SetBuffer(nameID, 3, 0); break;
            case 7: what = "SetArray"; sheet.SetArray(nameID, kindsWithoutTextures[pick(4)], nullptr, 1 + pick(3)); break;
            case 8: what = "ReserveArray"; sheet.ReserveArray(nameID, kindsWithoutTextures[pick(4)], 1 + pick(3)); break;
            case 9: what = "SetVectorComponent"; sheet.SetVectorComponent(nameID, pick(4), Vector4f(0, 0, 0, 1), 0, 2.0f); break;
            case 10:
            {
                what = "AddProperty";  // may list a name twice in its kind
                const int kind = kindsWithoutTextures[pick(4)];
                const int index = sheet.AddProperty(nameID, kind, 1);
                // AddProperty is given no values and can return -1 when nothing was added. The
                // element is zeroed here so that later reads and hashes see defined bytes.
                if (index >= 0)
                    memset(sheet.GetValuePointer(index), 0, (size_t)GetShaderPropertyElementSize(kind));
                break;
            }
            case 11: what = "AddTextureProperty"; sheet.AddTextureProperty(nameID, nullptr); break;
            case 12: what = "SetTextureID"; sheet.SetTextureID(nameID, 7, kTexPropDim2D, 0); break;
            case 13:
                what = "CopyTextureWithAuxiliaries";
                // The copy is made only when the other sheet has this texture, so many draws of
                // this case do nothing.
                if (other.FindTextureValue(nameID) != nullptr)
                    sheet.CopyTextureWithAuxiliaries(other, nameID);
                break;
            case 14: what = "ClearTextureReferences and ComputeHash"; sheet.ClearTextureReferences(7); sheet.ComputeHash(); break;
            case 15:
                if (pick(4) == 0)
                {
                    what = "CopyFrom";
                    sheet.CopyFrom(other);
                }
                else
                {
                    what = "copied";
                    // This destroys the sheet that the reference above names, so that reference
                    // must not be used again. The checks after the switch go through the array for
                    // this reason.
                    sheets[which] = std::make_unique<ShaderPropertySheet>(kMemTest, other);
                }
                break;
            case 16:
                // Clearing happens in about one step in 120. More often, and the sheets would
                // seldom grow large enough for their index.
                if (pick(6) == 0)
                {
                    what = "Clear";
                    sheet.Clear(pick(2) == 0);
                }
                break;
            case 17:
            {
                what = "ReadFlat";
                const size_t shift = (size_t)pick(2);  // 1: off alignment, copied
                blocks.emplace_back(sheet.GetFlatSize() + shift);
                sheet.WriteFlat(blocks.back().data() + shift);
                // The block may be read back into the sheet that wrote it or into the other one.
                // The block is separate memory in both cases, so replacing the contents does not
                // disturb what is being read.
                ShaderPropertySheet& target = pick(2) == 0 ? sheet : other;
                EXPECT_TRUE(target.ReadFlat(blocks.back().data() + shift, blocks.back().size() - shift));
                // The check after the switch covers only the sheet drawn for this step, and the
                // target may be the other one, so it is checked here.
                ExpectIndexInStep(target, pool, "ReadFlat target, step " + std::to_string(step));
                ExpectSetsStoreAsDescriptorsSay(target, "ReadFlat target, step " + std::to_string(step));
                break;
            }
            default:
            {
                what = "dynamic sheet";
                // Up to five entries of the float, vector or matrix kind. Names may repeat, and
                // all of them share the bytes at offset 0, so setting one also changes what the
                // others read.
                for (int n = pick(6); n > 0; --n)
                    dynamic.AddPending(pick(3), name(), 1u << kShaderPropArraySizeShift);  // offset 0, one element
                if (pick(3) == 0)
                    dynamic.SetVector(name(), Vector4f(0, 0, 0, 0), 0);
                dynamic.FlushPending();
                // Clearing sets the value size back to 0, so the matrix has to go in again before
                // more pending entries point at offset 0.
                if (dynamic.GetPropertyCount() > 60)
                {
                    dynamic.Clear(true);
                    dynamic.SetMatrix(name(), matrix, 0);
                }
                ExpectIndexInStep(dynamic, pool, "dynamic, step " + std::to_string(step));
                ExpectSetsStoreAsDescriptorsSay(dynamic, "dynamic, step " + std::to_string(step));
                break;
            }
        }
        ExpectIndexInStep(*sheets[which], pool, what + ", step " + std::to_string(step));
        ExpectSetsStoreAsDescriptorsSay(*sheets[which], what + ", step " + std::to_string(step));
        // Ends at the first bad step, since later steps would only repeat a difference that is
        // already there.
        if (HasFailure())
            return;
        peak = std::max(peak, sheets[which]->GetPropertyCount());
    }
    EXPECT_GT(peak, 40) << "the sheets grew their index more than once";
}

TEST(ShaderPropertySheet, CopiedCompanionGammaBitsReachTheIndexedSetters)
{
    ColorSpaceScope linear(1);
    ShaderPropertySheet source(kMemTest);
    source.AddTextureProperty(Id("_CopyGamma"), nullptr);
    // The source's vector carries the gamma mark because of the flag given here. The mark has to
    // travel with the copy, since the target is later set without that flag.
    source.SetVector(Id("_CopyGamma_HDR"), Vector4f(0.5f, 0.5f, 0.5f, 1), kShaderPropSetGammaColor);
    // The two rounds take different paths in the copy: one adds the vector with its mark, the
    // other has to put the mark on a plain vector that the target already has.
    for (const bool present : {false, true})
    {
        ShaderPropertySheet target(kMemTest);
        for (int i = 0; i < 6; ++i)  // indexed
            target.SetFloat(Id(("_CopyGammaFloat" + std::to_string(i)).c_str()), 0, 0.0f);
        if (present)
            target.SetVector(Id("_CopyGamma_HDR"), Vector4f(0, 0, 0, 0), 0);
        target.CopyTextureWithAuxiliaries(source, Id("_CopyGamma"));
        // A plain set of 2 must store about 4.59. If the copy marked only the descriptor and not
        // what the setter reads from the index, 2 would be stored unchanged.
        const int index = target.SetVector(Id("_CopyGamma_HDR"), Vector4f(2, 2, 2, 1), 0);
        ASSERT_GE(index, 0);
        Vector4f stored;
        memcpy(&stored, target.GetValuePointer(index), sizeof(stored));
        EXPECT_FLOAT_EQ(stored.x, powf(2.0f, 2.2f)) << (present ? "present before the copy" : "added by the copy");
    }
}

}  // namespace shader_property_sheet_tests
