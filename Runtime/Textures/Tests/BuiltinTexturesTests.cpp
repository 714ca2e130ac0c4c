// The built-in textures against formulas computed here: the ramp, the halo disc, the
// attenuation curve in both formats, the random rotations from an independent generator,
// the dither masks, the device bindings and the default-texture table.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/Textures/Texture2D.h"

namespace builtin_textures_tests
{

namespace
{
    // Fixture that gives each test a recording device with generous limits and no built-in
    // textures. A test changes the capabilities it cares about, then creates the set through
    // CreateBuiltinTextures or the RenderSettings hook, and reads it back through the getters or
    // through the device's parameter table with Bound. The textures are held outside the fixture,
    // so both SetUp and TearDown destroy them; otherwise a set made under one test's capabilities
    // would carry over into the next.
    class BuiltinTexturesTest : public texturetest::DeviceFixture
    {
    protected:
        void SetUp() override
        {
            DeviceFixture::SetUp();
            GraphicsCaps& caps = Caps();
            caps.npotSupport = 2;
            caps.maxTextureSize = 4096;
            caps.maxCubeMapSize = 4096;
            caps.maxTextureArraySlices = 256;
            caps.has3DTextures = true;
            caps.has2DArrayTextures = true;
            caps.hasCubeArrayTextures = true;
            caps.supportsTextureFormat[kTexFormatR16] = true;
            // Creation keeps a set that already exists, so a leftover one would hide the
            // capabilities set above.
            DestroyBuiltinTextures();
        }
        void TearDown() override
        {
            // Reverse of SetUp: the textures go while the base fixture's device is still up.
            DestroyBuiltinTextures();
            DeviceFixture::TearDown();
        }

        // The texture the device shows under built-in texture name index.
        Texture* Bound(int index)
        {
            // In a texture entry, fields[0] is the texture ID and fields[1] the dimension; an
            // unbound entry has 0 in both.
            return Texture::FindTextureByID(m_Device.GetBuiltinParamValues().textures[index].fields[0]);
        }
        // The pointer leads into the texture's own pixel data, so take it again after the textures
        // are destroyed and remade.
        static const uint8_t* Level0(Texture2D* t) { return t->GetPixelData()->GetImageData(0); }
    };

    // The ramp is read as 256 texels a row with four bytes each, the halo as 64 a row with one
    // byte each. In the second ramp row, column 200 starts at byte (256 + 200) * 4 = 1824.
    TEST_F(BuiltinTexturesTest, TheRampHoldsItsColumnAndTheHaloFallsFromTheCentre)
    {
        CreateBuiltinTextures();
        Texture2D* ramp = static_cast<Texture2D*>(Bound(5));
        ASSERT_NE(ramp, nullptr);
        EXPECT_STREQ(ramp->GetName(), "MorvaGrayscaleRamp");
        for (int row = 0; row < 2; ++row)
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_EQ(Level0(ramp)[(row * 256 + 200) * 4 + channel], 200);

        Texture2D* halo = GetBuiltinHaloTexture();
        ASSERT_NE(halo, nullptr);
        EXPECT_EQ(halo->GetDataWidth(), 64);
        const uint8_t* h = Level0(halo);
        EXPECT_EQ(h[0], 0);
        EXPECT_EQ(h[63 * 64 + 63], 0);
        // The centre lies between texels 31 and 32, so neither reaches full. Each is 0.5 / 32 away
        // on both axes, d is about 0.0005, and 0.9995 * 255 = 254.88 truncates to 254. Rounding
        // would give 255.
        EXPECT_EQ(h[31 * 64 + 31], 254);
        EXPECT_EQ(h[32 * 64 + 32], 254);
        // Between them the disc follows 1 - d, truncated.
        const float fx = (40 - 32 + 0.5f) / 32.0f, fy = (20 - 32 + 0.5f) / 32.0f;
        // Column 40, row 20: fx is 0.2656 and fy is -0.3594, so d is about 0.1997 and the byte is
        // 204. Unequal offsets on the two axes keep this from being just another point on the
        // diagonal.
        EXPECT_EQ(h[20 * 64 + 40], (uint8_t)((1.0f - (fx * fx + fy * fy)) * 255.0f));
        EXPECT_EQ(halo->GetWrapMode(), 1);
    }

    TEST_F(BuiltinTexturesTest, TheRenderSettingsClassHooksMakeThemAndGiveThemBack)
    {
        // What a program that only starts and stops the object model goes through.
        RenderSettings::ClassPostInit();
        Texture2D* white = GetBuiltinWhiteTexture();
        ASSERT_NE(white, nullptr);
        // The ID is kept because the pointer is no use after the cleanup; looking it up shows that
        // the object itself is gone, not just the getter's reference to it.
        const InstanceID id = white->GetInstanceID();
        RenderSettings::ClassCleanup();
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
        EXPECT_EQ(GetBuiltinWhiteTexture(), nullptr);
        EXPECT_EQ(GetBuiltinBlackTextureID(), 0);
        // A restart makes them again.
        RenderSettings::ClassPostInit();
        ASSERT_NE(GetBuiltinWhiteTexture(), nullptr);
        // A different ID proves a new object, not the old one handed out again.
        EXPECT_NE(GetBuiltinWhiteTexture()->GetInstanceID(), id);
    }

    TEST_F(BuiltinTexturesTest, TheAttenuationCurveRunsFromFullToNothingInEitherFormat)
    {
        for (bool wide : {true, false})
        {
            SCOPED_TRACE(wide ? "R16" : "Alpha8");
            // Needed on each pass: without it the second pass would get the R16 texture of the
            // first one back, as the format is chosen at creation.
            DestroyBuiltinTextures();
            GetGraphicsCaps().supportsTextureFormat[kTexFormatR16] = wide;
            CreateBuiltinTextures();
            Texture2D* attenuation = GetBuiltinAttenuationTexture();
            ASSERT_NE(attenuation, nullptr);
            ASSERT_EQ(attenuation->GetDataWidth(), 1024);
            EXPECT_EQ(attenuation->GetPixelData()->GetFormat(), wide ? kTexFormatR16 : kTexFormatAlpha8);
            const uint8_t* p = Level0(attenuation);
            // Reads a texel as an integer in either format. The memcpy takes the two bytes in the
            // machine's own order without needing an aligned pointer.
            auto at = [&](int x) -> int {
                if (!wide)
                    return p[x];
                uint16_t v;
                memcpy(&v, p + 2 * x, 2);
                return v;
            };
            const int full = wide ? 65535 : 255;
            EXPECT_EQ(at(0), full);
            // The plain formula would still leave about 0.038 here, 2523 in R16 or 10 in Alpha8,
            // so a zero shows that the fade is applied.
            EXPECT_EQ(at(1023), 0);
            // 1 / (1 + 25 t) below the fade.
            const float a = 1.0f / (1.0f + 25.0f * (100.0f / 1024.0f));
            // With t = 100 / 1024, a is about 0.2906, which rounds to 19043 in R16 and 74 in
            // Alpha8.
            EXPECT_EQ(at(100), (int)(a * (float)full + 0.5f));
        }
    }

    TEST_F(BuiltinTexturesTest, RotationsFollowTheGeneratorOfSeedZero)
    {
        CreateBuiltinTextures();
        Texture2D* rotations = static_cast<Texture2D*>(Bound(18));
        ASSERT_NE(rotations, nullptr);
        ASSERT_EQ(rotations->GetDataWidth(), 16);
        uint32_t x = 0, y = 1, z = 1812433254u, w = 1901985599u;
        const uint8_t* p = Level0(rotations);
        for (int i = 0; i < 256; ++i)
        {
            // An xorshift step over four words of state, one draw per texel. The texture has to be
            // filled in memory order with no extra draws, or every later texel would be compared
            // with the wrong number.
            const uint32_t t = x ^ (x << 11);
            x = y;
            y = z;
            z = w;
            w = w ^ (w >> 19) ^ t ^ (t >> 8);
            // The low 23 bits, divided by 2^23, give a fraction from 0 up to but not including 1,
            // so the angle stays below a full turn.
            const float angle = (float)(w & 0x7FFFFF) / 8388608.0f * 6.2831855f;
            // Maps -1..1 to a byte with rounding: -1 gives 0, 0 gives 128 and 1 gives 255. The
            // four channels hold the 2 x 2 rotation matrix as cos, -sin, sin, cos.
            auto enc = [](float v) { return (int)((v * 0.5f + 0.5f) * 255.0f + 0.5f); };
            ASSERT_EQ(p[4 * i + 0], enc(cosf(angle))) << i;
            ASSERT_EQ(p[4 * i + 1], enc(-sinf(angle))) << i;
            ASSERT_EQ(p[4 * i + 2], enc(sinf(angle))) << i;
            ASSERT_EQ(p[4 * i + 3], enc(cosf(angle))) << i;
        }
    }

    TEST_F(BuiltinTexturesTest, DitherTilesLightOneMorePixelEachButSkipEight)
    {
        CreateBuiltinTextures();
        Texture2D* mask = static_cast<Texture2D*>(Bound(17));
        ASSERT_NE(mask, nullptr);
        ASSERT_EQ(mask->GetDataHeight(), 64);
        EXPECT_EQ(mask->GetFilterMode(), 0);
        const uint8_t* p = Level0(mask);
        // Starts below zero so that the first tile, with no pixel lit, still counts as an
        // increase.
        int previous = -1;
        for (int tile = 0; tile < 16; ++tile)
        {
            int lit = 0;
            // Tiles lie one after another, 16 bytes each, so tile 5 is bytes 80 to 95. Only a full
            // 255 counts as lit.
            for (int i = 0; i < 16; ++i)
                lit += p[tile * 16 + i] == 255 ? 1 : 0;
            EXPECT_NE(lit, 8) << tile;
            EXPECT_GT(lit, previous) << tile;
            // Sixteen tiles have to cover the 17 possible counts from 0 to 16, so one is left out:
            // tile 7 lights 7, tile 8 lights 9 and tile 15 lights all 16.
            EXPECT_EQ(lit, tile < 8 ? tile : tile + 1) << tile;
            previous = lit;
        }
        EXPECT_NE(Bound(16), nullptr);  // the 3D mask with 3D textures
    }

    TEST_F(BuiltinTexturesTest, EveryBuiltinNameIsBoundAndTheTablesHoldTheDefaults)
    {
        CreateBuiltinTextures();
        const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
        for (int index = 0; index <= 20; ++index)
        {
            const Texture* texture = Bound(index);
            // Stops the test here, since the next check dereferences the texture.
            ASSERT_NE(texture, nullptr) << index;
            EXPECT_EQ(values.textures[index].fields[1], texture->GetDimension()) << index;
            EXPECT_EQ(values.textures[index].fields[3], 0) << index;
        }
        // Ties three table positions to their getters; the loop above would pass even if two
        // textures of one dimension were swapped.
        EXPECT_EQ(Bound(8), GetBuiltinBlackCubeTexture());
        EXPECT_EQ(Bound(1), GetBuiltinBlackTexture());
        EXPECT_EQ(Bound(0), GetBuiltinWhiteTexture());
        EXPECT_EQ(GetBuiltinBlackTextureID(), GetBuiltinBlackTexture()->GetTextureID());

        for (int dimension : {kTexDim2D, kTexDim3D, kTexDimCube, kTexDim2DArray, kTexDimCubeArray})
        {
            const Texture* texture = Texture::FindTextureByID(GetDefaultTextureIDForDimension(dimension));
            ASSERT_NE(texture, nullptr) << dimension;
            EXPECT_EQ(texture->GetDimension(), dimension);
            EXPECT_EQ(GetDefaultTexEnv(dimension).textureID, GetDefaultTextureIDForDimension(dimension));
        }
        // "Any" answers the 2D default, its environment was filled before and holds none.
        EXPECT_EQ(GetDefaultTextureIDForDimension(1), GetDefaultTextureIDForDimension(kTexDim2D));
        EXPECT_EQ(GetDefaultTexEnv(1).textureID, 0);

        // A second call makes nothing new.
        Texture2D* white = GetBuiltinWhiteTexture();
        CreateBuiltinTextures();
        // Comparing pointers shows that the existing set is kept, which is why the fixture has to
        // destroy it before a capability change can take effect.
        EXPECT_EQ(GetBuiltinWhiteTexture(), white);
    }

    TEST_F(BuiltinTexturesTest, WithoutVolumesTheDitherMaskLODIsUnbound)
    {
        // Has to come before creation, which decides then whether to make the 3D textures.
        GetGraphicsCaps().has3DTextures = false;
        CreateBuiltinTextures();
        const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
        EXPECT_EQ(values.textures[16].fields[0], 0);
        EXPECT_EQ(values.textures[16].fields[1], 0);
        EXPECT_EQ(GetDefaultTextureIDForDimension(kTexDim3D), 0);
        // The 2D dither mask does not depend on volume support and stays bound.
        EXPECT_NE(Bound(17), nullptr);
    }
}

}  // namespace builtin_textures_tests
