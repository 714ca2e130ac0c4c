// The property sheet's setters that read a texture object, and the clean-up of a
// destroyed texture's ID.
#include <gtest/gtest.h>

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Image/TextureDataUtilities.h"
#include "Runtime/Textures/Texture.h"

namespace texture_sheet_setter_tests
{

namespace
{
    // A texture whose GPU copy is scaled (its unscaled ID and data size differ from what
    // draws see), with a chosen dimension and encoding.
    class ScaledTexture : public Texture
    {
    public:
        ScaledTexture() : Texture(kMemBaseObject, kCreateObjectDefault) {}
        // The data size differs from the GPU size of 256 x 128 on both axes, so the numbers found
        // in a texel size vector show which of the two a setter used.
        int GetDataWidth() const override { return 200; }
        int GetDataHeight() const override { return 100; }
        int GetGPUWidth() const override { return 256; }
        int GetGPUHeight() const override { return 128; }
        int32_t GetUnscaledTextureID() const override { return unscaledID; }
        int GetDimension() const override { return dimension; }
        // There is no GPU copy behind this object, so unloading and reloading have nothing to do.
        void UnloadFromGPU(bool) override {}
        void ReloadToGPU() override {}
        bool ExtractImage(ImageView&, int, int) const override { return false; }
        void Texel(float x, float y) { SetTexelSize(x, y); }

        // A fixed value that the tests look for in the sheet to see that a setter took the
        // unscaled ID.
        int32_t unscaledID = 9001;
        int dimension = kTexDim2D;
    };

    int32_t Id(const char* name) { return PropertyNameToIndex(name); }

    Vector4f Vector(const ShaderPropertySheet& sheet, const char* name)
    {
        // The -9 values remain when the property is missing, and since no test expects them, a
        // missing vector fails the comparison instead of being read through a bad index.
        Vector4f v(-9, -9, -9, -9);
        const int index = sheet.FindProperty(Id(name), kShaderPropVector);
        if (index >= 0)
            memcpy(&v, sheet.GetValuePointer(index), sizeof(v));
        return v;
    }

    void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
    {
        // Exact comparison works because the expected values are formed by the same expressions as
        // the stored ones, such as 1.0f / 200.
        EXPECT_EQ(v.x, x);
        EXPECT_EQ(v.y, y);
        EXPECT_EQ(v.z, z);
        EXPECT_EQ(v.w, w);
    }

    class TextureSheetTest : public ::testing::Test
    {
    protected:
        void SetUp() override { SetGfxDevice(&m_Device); }
        void TearDown() override
        {
            // The global device pointer is cleared while m_Device still exists, so it does not
            // outlive the member it points to.
            SetGfxDevice(nullptr);
            // A test that deletes its texture itself must set m_Texture to null, or the object
            // would be deleted a second time here.
            if (m_Texture != nullptr)
                DeleteObjectInternal(m_Texture);
        }
        // Meant to be called once per test: a second call would overwrite m_Texture, and TearDown
        // would delete just the later texture.
        ScaledTexture* Make()
        {
            m_Texture = MORVA_NEW(ScaledTexture, kMemBaseObject)();
            m_Texture->AssignNewInstanceID();
            // The texel size follows the data size of 200 x 100, not the GPU size.
            m_Texture->Texel(1.0f / 200, 1.0f / 100);
            return m_Texture;
        }
        RecordingGfxDevice m_Device;
        ScaledTexture* m_Texture = nullptr;
    };
}

TEST_F(TextureSheetTest, TheFirstSetAddsThePropertyAndItsCompanionsTheSecondNothing)
{
    ScaledTexture* texture = Make();
    ShaderPropertySheet sheet(kMemTest);
    sheet.SetTexture(Id("_TsMain"), texture);
    // The texture itself and its companions _TexelSize, _ST and _HDR make four.
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
    const TexturePropertyValue* value = sheet.FindTextureValue(Id("_TsMain"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->textureID, texture->GetTextureID());
    EXPECT_EQ(value->assignedDimension, kTexDim2D);
    // x and y are the texture's own texel size, while z and w are its GPU width and height. The
    // two pairs come from different sizes for a scaled texture.
    ExpectVector(Vector(sheet, "_TsMain_TexelSize"), 1.0f / 200, 1.0f / 100, 256, 128);
    ExpectVector(Vector(sheet, "_TsMain_ST"), 1, 1, 0, 0);

    sheet.SetTexture(Id("_TsMain"), texture);
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
}

TEST_F(TextureSheetTest, ANullTextureStoresNoTextureAndTheDefaultVectors)
{
    ScaledTexture* texture = Make();
    ShaderPropertySheet sheet(kMemTest);
    // A real texture is set first, so the defaults checked below must have overwritten its values
    // and are not just what a new property starts with.
    sheet.SetTexture(Id("_TsNull"), texture);
    sheet.SetTexture(Id("_TsNull"), nullptr);
    const TexturePropertyValue* value = sheet.FindTextureValue(Id("_TsNull"));
    EXPECT_EQ(value->textureID, 0);
    EXPECT_EQ(value->assignedDimension, 0);
    ExpectVector(Vector(sheet, "_TsNull_TexelSize"), 1, 1, 1, 1);
    ExpectVector(Vector(sheet, "_TsNull_HDR"), 1, 1, 0, 0);
    // The sheet's constant default is the decode of encoding 0 in colour space 0.
    const Vector4f decode = GetTextureDecodeValues(0, 0);
    ExpectVector(kDefaultTextureHDRDecode, decode.x, decode.y, decode.z, decode.w);
}

TEST_F(TextureSheetTest, TheGPUVariantTakesTheUnscaledIDAndTheDataSize)
{
    ScaledTexture* texture = Make();
    ShaderPropertySheet sheet(kMemTest);
    sheet.SetGPUTextureWithScaleOffset(Id("_TsGpu"), texture, Vector2f(2, 2), Vector2f(0.5f, 0));
    EXPECT_EQ(sheet.FindTextureValue(Id("_TsGpu"))->textureID, 9001);
    // x and y are the same for both setters. z and w differ: the data size of 200 x 100 here, the
    // GPU size of 256 x 128 in the plain variant below.
    ExpectVector(Vector(sheet, "_TsGpu_TexelSize"), 1.0f / 200, 1.0f / 100, 200, 100);
    ExpectVector(Vector(sheet, "_TsGpu_ST"), 2, 2, 0.5f, 0);

    sheet.SetTextureWithScaleOffset(Id("_TsPlain"), texture, Vector2f(1, 1), Vector2f(0, 0));
    EXPECT_EQ(sheet.FindTextureValue(Id("_TsPlain"))->textureID, texture->GetTextureID());
    ExpectVector(Vector(sheet, "_TsPlain_TexelSize"), 1.0f / 200, 1.0f / 100, 256, 128);
}

TEST_F(TextureSheetTest, TheDecodeValuesFollowTheEncodingAndTheActiveColourSpace)
{
    ScaledTexture* texture = Make();
    texture->SetUsageMode(2);
    // The texture's stored colour space stays 1 through both halves, so the first half would fail
    // if the decode followed it and not the active one.
    texture->SetStoredColorSpaceNoApply(1);
    ShaderPropertySheet sheet(kMemTest);
    {
        ColorSpaceScope gamma(0);
        sheet.SetTexture(Id("_TsHdr"), texture);
        const Vector4f expected = GetTextureDecodeValues(2, 0);
        ExpectVector(Vector(sheet, "_TsHdr_HDR"), expected.x, expected.y, expected.z, expected.w);
    }
    {
        ColorSpaceScope linear(1);
        // The vector is written when a texture is set, so the same texture is set again under the
        // second colour space to refresh it.
        sheet.SetTexture(Id("_TsHdr"), texture);
        const Vector4f expected = GetTextureDecodeValues(2, 1);
        ExpectVector(Vector(sheet, "_TsHdr_HDR"), expected.x, expected.y, expected.z, expected.w);
    }
}

TEST_F(TextureSheetTest, ACubeMapIntoA2DPropertyIsLoggedAndStored)
{
    ScaledTexture* texture = Make();
    texture->dimension = kTexDimCube;
    threads_test::LogCapture log;
    ShaderPropertySheet sheet(kMemTest);
    const TexturePropertyDeclaration flat = {2, nullptr};
    // The property is declared before the texture is set, which gives the sheet a dimension to
    // compare the cube map with.
    sheet.AddTextureProperty(Id("_TsFlat"), &flat);
    sheet.SetTexture(Id("_TsFlat"), texture);
    EXPECT_TRUE(log.Contains("Error assigning cubemap texture to 2D texture property '_TsFlat': Dimensions must match"));
    // The mismatch is reported but does not stop the assignment, so the property holds the cube
    // map's ID afterwards.
    EXPECT_EQ(sheet.FindTextureValue(Id("_TsFlat"))->textureID, texture->GetTextureID());
}

TEST_F(TextureSheetTest, ADestroyedTextureIsClearedFromTheGlobalSheetOnly)
{
    ScaledTexture* texture = Make();
    // The ID is copied now because the texture cannot be asked for it once it has been deleted.
    const int32_t id = texture->GetTextureID();
    ASSERT_NE(id, 0);
    // Notes whether global state existed before, so that the test destroys it at the end only if
    // it was made here.
    const bool made = GetGlobalShaderState() == nullptr;
    CreateGlobalShaderState();
    // A reference into the global state, valid only until that state is destroyed, so the checks
    // come before the clean-up.
    ShaderPropertySheet& global = GetGlobalShaderState()->properties;
    global.SetTexture(Id("_TsGlobal"), texture);
    ShaderPropertySheet local(kMemTest);
    local.SetTexture(Id("_TsLocal"), texture);
    DeleteObjectInternal(texture);
    // Keeps TearDown from deleting the texture again.
    m_Texture = nullptr;
    EXPECT_EQ(global.FindTextureValue(Id("_TsGlobal"))->textureID, 0);
    // A sheet stores the ID as a number, so the local one goes on naming a texture that no longer
    // exists. Code that keeps its own sheet has to reckon with that.
    EXPECT_EQ(local.FindTextureValue(Id("_TsLocal"))->textureID, id);
    if (made)
        DestroyGlobalShaderState();
}

}  // namespace texture_sheet_setter_tests
