// Texture properties of property sheets: the record, its companion vectors and every
// setter that works by ID or description.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace texture_property_tests
{

namespace
{
    // Gives the index a sheet stores for a name. The tests count on equal text giving equal
    // indices, as when a companion is looked up under the texture's name plus a suffix.
    int32_t Id(const std::string& name)
    {
        return PropertyNameToIndex(name.c_str());
    }

    // The vector property of that name, or nullopt-like (false).
    bool VectorOf(const ShaderPropertySheet& sheet, const std::string& name, Vector4f& value, uint32_t* descriptor = nullptr)
    {
        // The lookup is limited to the vector kind, so a texture or float under the same name does
        // not count. A negative index means no such vector, and value is then left untouched.
        const int index = sheet.FindProperty(Id(name), kShaderPropVector);
        if (index < 0)
            return false;
        memcpy(&value, sheet.GetValuePointer(index), sizeof(value));
        if (descriptor != nullptr)
            *descriptor = sheet.GetDescriptor(index);
        return true;
    }

    // Compares exactly, without a tolerance, so the expected numbers must be the very floats the
    // sheet stores. The snapping test relies on this to tell 1 from 1.0000005.
    void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
    {
        EXPECT_EQ(v.x, x);
        EXPECT_EQ(v.y, y);
        EXPECT_EQ(v.z, z);
        EXPECT_EQ(v.w, w);
    }

    // Properties of one kind lie side by side in the sheet, so the number of vectors is the end of
    // their range minus its beginning.
    int VectorCount(const ShaderPropertySheet& sheet)
    {
        return sheet.GetKindEnd(kShaderPropVector) - sheet.GetKindBegin(kShaderPropVector);
    }
}

TEST(TextureProperty, AddingMakesTheThreeCompanionsInOrderWithDefaults)
{
    ShaderPropertySheet sheet(kMemTest);
    const int offset = sheet.AddTextureProperty(Id("_TpMain"), nullptr);
    ASSERT_GE(offset, 0);
    const TexturePropertyValue* value = sheet.FindTextureValue(Id("_TpMain"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->textureID, 0);
    EXPECT_EQ(value->assignedDimension, 0);
    // With no declaration the property expects dimension 1, which the name table at the end calls
    // "any", and it has no default texture name, hence -1.
    EXPECT_EQ(value->expectedDimension, 1);
    EXPECT_EQ(value->defaultTextureName, -1);
    // Slots count from the beginning of the vector range, not from the beginning of the sheet. In
    // this sheet the companions are the only vectors, so they take 0, 1 and 2.
    EXPECT_EQ(value->scaleOffsetSlot, 0);
    EXPECT_EQ(value->texelSizeSlot, 1);
    EXPECT_EQ(value->hdrSlot, 2);

    const int begin = sheet.GetKindBegin(kShaderPropVector);
    const char* suffixes[] = {"_ST", "_TexelSize", "_HDR"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sheet.GetNameID(begin + i), Id(std::string("_TpMain") + suffixes[i]));
        EXPECT_NE(sheet.GetDescriptor(begin + i) & kShaderPropAuxiliary, 0u);
    }
    Vector4f v;
    ASSERT_TRUE(VectorOf(sheet, "_TpMain_ST", v));
    ExpectVector(v, 1, 1, 0, 0);
    ASSERT_TRUE(VectorOf(sheet, "_TpMain_TexelSize", v));
    ExpectVector(v, 1, 1, 1, 1);
    ASSERT_TRUE(VectorOf(sheet, "_TpMain_HDR", v));
    ExpectVector(v, 1, 1, 0, 0);
}

TEST(TextureProperty, ADeclarationGivesTheDimensionAndTheDefaultTextureName)
{
    ShaderPropertySheet sheet(kMemTest);
    const TexturePropertyDeclaration cube = {kTexPropDimCube, "black"};
    sheet.AddTextureProperty(Id("_TpEnv"), &cube);
    const TexturePropertyValue* value = sheet.FindTextureValue(Id("_TpEnv"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->expectedDimension, kTexPropDimCube);
    // An unset declared texture binds the default texture of its own dimension.
    EXPECT_EQ(value->assignedDimension, kTexPropDimCube);
    EXPECT_EQ(value->extraValue, 0);
    // The default texture is kept as the index of its name, not as text.
    EXPECT_EQ(value->defaultTextureName, Id("black"));
}

TEST(TextureProperty, FloatsAddedLaterLeaveTheRelativeSlotsValid)
{
    ShaderPropertySheet sheet(kMemTest);
    // The arguments after the texture ID are width, height and their reciprocals. The companion
    // holds them the other way round, reciprocals first: (1/64, 1/32, 64, 32).
    sheet.SetTextureByID(Id("_TpSlots"), 5, 64, 32, 1.0f / 64, 1.0f / 32);
    sheet.SetFloat(Id("_TpLaterA"), 0, 1.0f);
    sheet.SetFloat(Id("_TpLaterB"), 0, 2.0f);
    // Another texture's companions land after the first's.
    sheet.SetTextureByID(Id("_TpOther"), 6, 8, 8, 0.125f, 0.125f);
    // This second store has to reach the existing companion through the slot recorded before the
    // floats and the other texture were added. A stale slot would change some other property.
    sheet.SetTextureByID(Id("_TpSlots"), 5, 128, 16, 1.0f / 128, 1.0f / 16);
    Vector4f v;
    ASSERT_TRUE(sheet.GetTextureAuxiliary(Id("_TpSlots"), kTextureAuxTexelSize, v));
    ExpectVector(v, 1.0f / 128, 1.0f / 16, 128, 16);
    ASSERT_TRUE(VectorOf(sheet, "_TpSlots_TexelSize", v));
    ExpectVector(v, 1.0f / 128, 1.0f / 16, 128, 16);
    ASSERT_TRUE(VectorOf(sheet, "_TpOther_TexelSize", v));
    ExpectVector(v, 0.125f, 0.125f, 8, 8);
    // Two textures with three companions each make 6. A third store that added its vectors anew
    // would make 9.
    EXPECT_EQ(VectorCount(sheet), 6);

    // Copies keep them valid too.
    ShaderPropertySheet copy(kMemTest, sheet);
    ASSERT_TRUE(copy.GetTextureAuxiliary(Id("_TpOther"), kTextureAuxTexelSize, v));
    EXPECT_EQ(v.z, 8.0f);
}

TEST(TextureProperty, ScaleAndOffsetNearTheIdentitySnapToIt)
{
    struct Case
    {
        Vector2f scale, offset;
        float expected[4];
    };
    // Scale and offset are judged as separate pairs, and a pair snaps only when both of its
    // numbers are close. In the second case 1.0000005 stays because its partner is 2, and 4e-7
    // stays because its partner is 0.5. In the third the offset snaps to 0 although the scale is
    // (3, 4).
    const Case cases[] = {
        {Vector2f(1.0000005f, 0.9999995f), Vector2f(4e-7f, -8e-7f), {1, 1, 0, 0}},
        {Vector2f(1.0000005f, 2.0f), Vector2f(0.5f, 4e-7f), {1.0000005f, 2.0f, 0.5f, 4e-7f}},
        {Vector2f(3.0f, 4.0f), Vector2f(2e-7f, 0.0f), {3, 4, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new sheet, so no vector stored by an earlier case can affect the
        // result.
        ShaderPropertySheet sheet(kMemTest);
        sheet.SetTextureScaleOffset(Id("_TpScale"), c.scale, c.offset);
        Vector4f v;
        ASSERT_TRUE(VectorOf(sheet, "_TpScale_ST", v));
        ExpectVector(v, c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
    }
}

TEST(TextureProperty, OneScaleOffsetComponentStartsFromTheStoredValue)
{
    ShaderPropertySheet sheet(kMemTest);
    sheet.SetTextureID(Id("_TpComp"), 3, 2, 0);
    sheet.SetTextureScaleOffsetComponent(Id("_TpComp"), 2, 0.25f);  // from (1, 1, 0, 0)
    // Starts from the (1, 1, 0.25, 0) left by the store before, not from the defaults, and gives
    // (1, 3, 0.25, 0). The store to component 4 then changes nothing.
    sheet.SetTextureScaleOffsetComponent(Id("_TpComp"), 1, 3.0f);
    sheet.SetTextureScaleOffsetComponent(Id("_TpComp"), 4, 9.0f);  // no such component
    Vector4f v;
    ASSERT_TRUE(VectorOf(sheet, "_TpComp_ST", v));
    ExpectVector(v, 1, 3, 0.25f, 0);
}

TEST(TextureProperty, SetTextureIDAddsNoCompanionsUntilAScaleOffsetIsStored)
{
    ShaderPropertySheet sheet(kMemTest);
    sheet.SetTextureID(Id("_TpBare"), 9, 2, 4);
    const TexturePropertyValue* value = sheet.FindTextureValue(Id("_TpBare"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->textureID, 9);
    EXPECT_EQ(value->assignedDimension, 2);
    EXPECT_EQ(value->extraValue, 4);
    // A slot of -1 means that no companion is recorded for the texture.
    EXPECT_EQ(value->scaleOffsetSlot, -1);
    EXPECT_EQ(VectorCount(sheet), 0);

    // Only the vector that is needed gets added: the scale and offset take slot 0, while the texel
    // size stays at -1.
    sheet.SetTextureScaleOffset(Id("_TpBare"), Vector2f(2, 2), Vector2f(0, 0));
    EXPECT_EQ(VectorCount(sheet), 1);
    // Looked up again, because adding a vector may move the record that the earlier pointer refers
    // to.
    value = sheet.FindTextureValue(Id("_TpBare"));
    EXPECT_EQ(value->scaleOffsetSlot, 0);
    EXPECT_EQ(value->texelSizeSlot, -1);
    Vector4f v;
    ASSERT_TRUE(VectorOf(sheet, "_TpBare_ST", v));
    ExpectVector(v, 2, 2, 0, 0);
}

TEST(TextureProperty, ByIDAndByDescription)
{
    ShaderPropertySheet sheet(kMemTest);
    sheet.SetTextureByID(Id("_TpByID"), 12, 256, 128, 1.0f / 256, 1.0f / 128);
    const TexturePropertyValue* value = sheet.FindTextureValue(Id("_TpByID"));
    EXPECT_EQ(value->textureID, 12);
    EXPECT_EQ(value->assignedDimension, 2);
    Vector4f v;
    ASSERT_TRUE(VectorOf(sheet, "_TpByID_TexelSize", v));
    ExpectVector(v, 1.0f / 256, 1.0f / 128, 256, 128);
    // Texture ID 0 clears the property. The assigned dimension drops to 0 and the texel size
    // becomes (1, 1, 1, 1), even though 256 and 128 are passed in.
    sheet.SetTextureByID(Id("_TpByID"), 0, 256, 128, 1, 1);
    EXPECT_EQ(sheet.FindTextureValue(Id("_TpByID"))->assignedDimension, 0);
    ASSERT_TRUE(VectorOf(sheet, "_TpByID_TexelSize", v));
    ExpectVector(v, 1, 1, 1, 1);

    // The description carries the texture ID, its dimension and the extra value, then two vectors,
    // the last of which ends up in the _HDR companion.
    const TextureDescription description = {21, kTexPropDim3D, 7, Vector4f(0.5f, 0.25f, 2, 4), Vector4f(2, 3, 4, 5)};
    sheet.SetTextureDescription(Id("_TpDesc"), &description);
    value = sheet.FindTextureValue(Id("_TpDesc"));
    EXPECT_EQ(value->textureID, 21);
    EXPECT_EQ(value->assignedDimension, 3);
    EXPECT_EQ(value->extraValue, 7);
    ASSERT_TRUE(VectorOf(sheet, "_TpDesc_HDR", v));
    ExpectVector(v, 2, 3, 4, 5);
    // A null description clears the texture and puts the _HDR companion back to its default of (1,
    // 1, 0, 0).
    sheet.SetTextureDescription(Id("_TpDesc"), nullptr);
    EXPECT_EQ(sheet.FindTextureValue(Id("_TpDesc"))->textureID, 0);
    ASSERT_TRUE(VectorOf(sheet, "_TpDesc_HDR", v));
    ExpectVector(v, 1, 1, 0, 0);
}

TEST(TextureProperty, AMismatchedDimensionIsLoggedAndStored)
{
    // Has to exist before the stores, since the test reads both the text and the number of
    // messages from it.
    threads_test::LogCapture log;
    ShaderPropertySheet sheet(kMemTest);
    const TexturePropertyDeclaration flat = {kTexPropDim2D, nullptr};
    sheet.AddTextureProperty(Id("_TpFlat"), &flat);
    // The property is declared 2D and gets a cubemap. The mismatch is reported, but the store
    // still goes through, as the checks on ID and dimension show.
    sheet.SetTextureID(Id("_TpFlat"), 44, kTexPropDimCube, 0);
    EXPECT_TRUE(log.Contains("Error assigning cubemap texture to 2D texture property '_TpFlat': Dimensions must match"));
    EXPECT_EQ(sheet.FindTextureValue(Id("_TpFlat"))->textureID, 44);
    EXPECT_EQ(sheet.FindTextureValue(Id("_TpFlat"))->assignedDimension, kTexPropDimCube);

    // "any" accepts every dimension; clearing to no texture is never a mismatch.
    sheet.SetTextureID(Id("_TpAny"), 45, kTexPropDimCube, 0);
    sheet.SetTextureID(Id("_TpFlat"), 0, 0, 0);
    // The one message is that of the first mismatch. Had either of the two later stores logged as
    // well, the count would be higher.
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST(TextureProperty, SetTextureValueOverwritesTheWholeRecord)
{
    ShaderPropertySheet sheet(kMemTest);
    const TexturePropertyValue record = {3, 2, 2, 1, -1, 5, 6, 7};
    sheet.SetTextureValue(Id("_TpRaw"), record);
    const TexturePropertyValue* value = sheet.FindTextureValue(Id("_TpRaw"));
    // Comparing the bytes covers the slots and both dimensions too, so a setter that worked out
    // any field afresh instead of copying it would fail here.
    EXPECT_EQ(memcmp(value, &record, sizeof(record)), 0);
}

TEST(TextureProperty, CopyWithAuxiliariesCopiesVectorsAndBitsAndLeavesSlotsUnset)
{
    ShaderPropertySheet source(kMemTest);
    source.SetTextureByID(Id("_TpCopy"), 17, 32, 32, 1.0f / 32, 1.0f / 32);
    source.SetTextureScaleOffset(Id("_TpCopy"), Vector2f(2, 3), Vector2f(0.5f, 0.25f));
    // A gamma bit on a companion travels with it.
    source.SetVector(Id("_TpCopy_HDR"), Vector4f(0.5f, 0.5f, 0.5f, 1), kShaderPropSetGammaColor);

    ShaderPropertySheet target(kMemTest);
    // Puts a property of another kind in the target first, so the copy is tested on a sheet that
    // is not empty.
    target.SetFloat(Id("_TpFirst"), 0, 1.0f);
    target.CopyTextureWithAuxiliaries(source, Id("_TpCopy"));
    const TexturePropertyValue* value = target.FindTextureValue(Id("_TpCopy"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->textureID, 17);
    EXPECT_EQ(value->assignedDimension, 2);
    // The source's slots count positions among the source's vectors and mean nothing in the
    // target. The copied record therefore has -1 in all three, although the vectors themselves are
    // there.
    EXPECT_EQ(value->scaleOffsetSlot, -1);
    EXPECT_EQ(value->texelSizeSlot, -1);
    EXPECT_EQ(value->hdrSlot, -1);
    Vector4f v;
    uint32_t descriptor;
    ASSERT_TRUE(VectorOf(target, "_TpCopy_ST", v, &descriptor));
    ExpectVector(v, 2, 3, 0.5f, 0.25f);
    EXPECT_NE(descriptor & kShaderPropAuxiliary, 0u);
    ASSERT_TRUE(VectorOf(target, "_TpCopy_HDR", v, &descriptor));
    // The flag given to SetVector and the bit found in the descriptor are two different constants,
    // so the bit is tested under its own name.
    EXPECT_NE(descriptor & kShaderPropGammaColor, 0u);

    // The next store finds the copied vector by name instead of adding another.
    const int vectors = VectorCount(target);
    target.SetTextureScaleOffset(Id("_TpCopy"), Vector2f(4, 4), Vector2f(0, 0));
    EXPECT_EQ(VectorCount(target), vectors);
    ASSERT_TRUE(VectorOf(target, "_TpCopy_ST", v));
    ExpectVector(v, 4, 4, 0, 0);
}

TEST(TextureProperty, DimensionNames)
{
    // The position in the table is the dimension's number, so 2 is "2D" and 4 is "cubemap".
    const char* expected[] = {"NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"};
    for (int d = 0; d < 7; ++d)
        EXPECT_STREQ(GetTexturePropertyDimensionName(d), expected[d]);
    // Numbers just past either end, 7 and -1, must give the fallback text rather than an entry
    // from outside the table.
    EXPECT_STREQ(GetTexturePropertyDimensionName(7), "unknown");
    EXPECT_STREQ(GetTexturePropertyDimensionName(-1), "unknown");
}

}  // namespace texture_property_tests
