// The render settings: defaults, checks, the stored form and its upgrades, what Apply puts
// into the global shader state (the light defaults, ambient probe, fog, halo texture,
// default reflection, indirect specular colour), the ambient upload, the sun, and the
// lighting module's start, stop and active-scene hook.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Halos.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/CustomRenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace render_settings_tests
{

namespace
{
    // Each test gets its own global shader state and builtin textures on top of the lighting
    // fixture, and a render settings manager made on first use. Apply returns nothing, so tests
    // read its results back from the global state through Vec and Keyword.
    class RenderSettingsTest : public lightingtest::LightingFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture starts first and stops last; TearDown undoes these three steps in
            // reverse order.
            LightingFixture::SetUp();
            CreateGlobalShaderState();
            CreateBuiltinTextures();
        }
        void TearDown() override
        {
            // The manager goes first, while the textures and shader state made in SetUp still
            // exist.
            m_Settings.reset();
            DestroyBuiltinTextures();
            DestroyGlobalShaderState();
            LightingFixture::TearDown();
        }

        // A fresh, reset render settings manager in slot 26.
        RenderSettings& Settings()
        {
            // Made on the first call and kept until TearDown, so repeated calls in one test return
            // the same object. A test can change settings through one reference and see the change
            // through the next call.
            if (!m_Settings)
                m_Settings.reset(new cameratest::ScopedGameManager<RenderSettings>(kRenderSettingsSlot));
            return **m_Settings;
        }

        BuiltinVector& Vec(int param) { return m_Device.GetBuiltinParamValues().GetVector((BuiltinVectorParam)param); }
        static bool Keyword(const char* name) { return GetGlobalShaderState()->keywords.IsEnabled(GetOrCreateKeyword(name)); }

        // The tests need no more than a sky material being set, so the shader under it is a bare
        // instance given no source. Both instance IDs go into m_Loose, as for the other objects
        // these tests make by hand.
        Material* MakeSkyMaterial()
        {
            Shader* shader = static_cast<Shader*>(
                Object::CreateInstanceOfType(::TypeOf<Shader>(), kInstanceIDNone, kMemShader, kCreateObjectDefault));
            m_Loose.push_back(shader->GetInstanceID());
            Material* material = Material::CreateMaterial(shader, 0);
            m_Loose.push_back(material->GetInstanceID());
            return material;
        }

        std::unique_ptr<cameratest::ScopedGameManager<RenderSettings>> m_Settings;
    };

    // Uses an absolute tolerance so that values that went through float arithmetic or a colour
    // conversion still match. For large fog distances such as 20000, neighbouring floats are about
    // 0.002 apart, so there the check is in effect exact. A NaN fails every comparison and so
    // gives false.
    bool Near(const BuiltinVector& v, float x, float y, float z, float w, float tolerance = 1e-5f)
    {
        return fabsf(v.x - x) <= tolerance && fabsf(v.y - y) <= tolerance && fabsf(v.z - z) <= tolerance &&
               fabsf(v.w - w) <= tolerance;
    }

    // Render settings as an older class version stored them; fields left out as asked.
    template<int Version>
    struct StoredRenderSettings
    {
        // The values differ from what a reset gives, for example density 0.2 against 0.01 and
        // linear end 50 against 300. A field that the read missed would keep its default and fail
        // wherever a test compares it.
        bool fog = true;
        ColorRGBAf fogColor{0.5f, 0.25f, 0.125f, 1.0f};
        int32_t fogMode = 1;
        float fogDensity = 0.2f;
        float linearStart = 5.0f, linearEnd = 50.0f;
        // Three different colours show which one ended up where. The ground alpha of 0.5 lets a
        // test tell scaling of the alpha from a plain reset to 1.
        ColorRGBAf sky{0.4f, 0.2f, 0.1f, 1.0f}, equator{0.3f, 0.3f, 0.3f, 1.0f}, ground{0.1f, 0.1f, 0.1f, 0.5f};
        float ambientIntensity = 0.5f;
        int32_t ambientMode = 3;
        ColorRGBAf shadowColor{0.7f, 0.6f, 0.5f, 1.0f};
        float reflectionIntensity = 0.5f;
        // Version 1 data has one ambient colour and neither an intensity nor a mode; from version
        // 2 on, the three colours, intensity and mode are written. Transfer branches on this flag.
        bool withColours = Version > 1;
        ColorRGBAf ambientLight{0.6f, 0.4f, 0.2f, 1.0f};  // version 1's "m_Ambient"
        // Up to version 7 the shadow colour is written as m_MixedShadowColor, from 8 as
        // m_SubtractiveShadowColor. Both names have to reach the same setting.
        bool mixedShadowColor = Version <= 7;

        // Gives the type name of the real class, so the written data presents itself as render
        // settings.
        static const char* GetTypeString() { return "RenderSettings"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // For versions 2 to 7 the fields written are the same, so this number is all that
            // tells the reader which upgrade steps to run.
            transfer.SetVersion(Version);
            transfer.Transfer(fog, "m_Fog");
            // Pads after the bool so that the colour behind it starts on an aligned offset.
            transfer.Align();
            transfer.Transfer(fogColor, "m_FogColor");
            transfer.Transfer(fogMode, "m_FogMode");
            transfer.Transfer(fogDensity, "m_FogDensity");
            transfer.Transfer(linearStart, "m_LinearFogStart");
            transfer.Transfer(linearEnd, "m_LinearFogEnd");
            if (withColours)
            {
                transfer.Transfer(sky, "m_AmbientSkyColor");
                transfer.Transfer(equator, "m_AmbientEquatorColor");
                transfer.Transfer(ground, "m_AmbientGroundColor");
                transfer.Transfer(ambientIntensity, "m_AmbientIntensity");
                transfer.Transfer(ambientMode, "m_AmbientMode");
            }
            else
                transfer.Transfer(ambientLight, "m_Ambient");
            if (mixedShadowColor)
                transfer.Transfer(shadowColor, "m_MixedShadowColor");
            else
                transfer.Transfer(shadowColor, "m_SubtractiveShadowColor");
            // The list ends here: the halo, skybox, probe and sun fields are left out, so reading
            // this data also exercises a read in which some of the class's fields are absent.
            transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
        }
    };
}

// [SECTION] Defaults and checks
TEST_F(RenderSettingsTest, ResetGivesTheDefaults)
{
    // The comparisons are exact because the defaults are plain constants with no arithmetic in
    // between. Changing a default means changing this list with it.
    RenderSettings& s = Settings();
    EXPECT_EQ(s.GetAmbientSkyColor(), ColorRGBAf(0.212f, 0.227f, 0.259f, 1));
    EXPECT_EQ(s.GetAmbientEquatorColor(), ColorRGBAf(0.114f, 0.125f, 0.133f, 1));
    EXPECT_EQ(s.GetAmbientGroundColor(), ColorRGBAf(0.047f, 0.043f, 0.035f, 1));
    EXPECT_EQ(s.GetAmbientIntensity(), 1.0f);
    EXPECT_EQ(s.GetAmbientMode(), kAmbientSkybox);
    EXPECT_EQ(s.GetSubtractiveShadowColor(), ColorRGBAf(0.42f, 0.478f, 0.627f, 1));
    EXPECT_EQ(s.GetHaloStrength(), 0.5f);
    EXPECT_EQ(s.GetFlareStrength(), 1.0f);
    EXPECT_EQ(s.GetFlareFadeSpeed(), 3.0f);
    EXPECT_FALSE(s.GetFog());
    EXPECT_EQ(s.GetFogMode(), kFogExponentialSquared);
    EXPECT_EQ(s.GetFogColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(s.GetLinearFogStart(), 0.0f);
    EXPECT_EQ(s.GetLinearFogEnd(), 300.0f);
    EXPECT_EQ(s.GetFogDensity(), 0.01f);
    EXPECT_EQ(s.GetHaloTexture(), nullptr);
    EXPECT_EQ(s.GetReflectionIntensity(), 1.0f);
    EXPECT_EQ(s.GetIndirectSpecularColor(), ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(s.GetDefaultReflectionMode(), 0);
    EXPECT_EQ(s.GetDefaultReflectionResolution(), 128);
    EXPECT_EQ(s.GetReflectionBounces(), 1);
    EXPECT_EQ(s.GetCustomReflectionID(), kInstanceIDNone);
    EXPECT_EQ(s.GetSkyboxMaterial(), nullptr);
    // The probe has 27 coefficients, nine for each of the three colour channels, and a reset
    // zeroes them all.
    for (float c : s.GetAmbientProbe().sh)
        EXPECT_EQ(c, 0.0f);
}

TEST_F(RenderSettingsTest, CheckConsistencyClamps)
{
    RenderSettings& s = Settings();
    // Density 3 has to drop to 1. The end, 10.005, lies less than 0.01 beyond the start at 10 and
    // has to move out to 10.01, which keeps a minimum distance between the two.
    s.SetFog(kFogLinear, ColorRGBAf(1, 1, 1, 1), 3.0f, 10.0f, 10.005f);
    s.SetHaloStrength(-1.0f);
    // Resolution 1 is raised to the minimum of 2, and 9 bounces are cut to the maximum of 5.
    s.SetReflectionSettings(1, 9);
    s.CheckConsistency();
    EXPECT_EQ(s.GetFogDensity(), 1.0f);
    EXPECT_EQ(s.GetHaloStrength(), 0.0f);
    EXPECT_FLOAT_EQ(s.GetLinearFogEnd(), 10.01f);
    EXPECT_EQ(s.GetDefaultReflectionResolution(), 2);
    EXPECT_EQ(s.GetReflectionBounces(), 5);
    // Now the opposite ends: 0 bounces rise to 1, and a halo strength of 2 drops to 1 where the
    // first round raised -1 to 0. Resolution 0 also ends at 2.
    s.SetReflectionSettings(0, 0);
    s.SetHaloStrength(2.0f);
    s.CheckConsistency();
    EXPECT_EQ(s.GetDefaultReflectionResolution(), 2);
    EXPECT_EQ(s.GetReflectionBounces(), 1);
    EXPECT_EQ(s.GetHaloStrength(), 1.0f);
}

// [SECTION] Stored form
TEST_F(RenderSettingsTest, Version8ListsItsFieldsAndRoundTripsInEveryReadKind)
{
    RenderSettings& s = Settings();
    // These settings are moved away from their defaults, so a copy that was merely reset could not
    // pass the checks after the read.
    s.SetFog(kFogExponential, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), 0.05f, 1.0f, 2.0f);
    s.SetAmbientColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1));
    s.SetAmbientMode(kAmbientTrilight);
    SphericalHarmonicsL2 probe;
    // Each coefficient holds its own index, so a shifted or swapped one shows up: sh[26] must read
    // back as 26.
    for (int i = 0; i < 27; ++i)
        probe.sh[i] = (float)i;
    s.SetAmbientProbe(probe);
    s.SetReflectionSettings(256, 3);
    TypeTree tree;
    GenerateTypeTree(s, tree);
    EXPECT_EQ(tree.Root().GetNode().version, 8);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    // The names are compared as an ordered list, so adding, dropping, renaming or moving a field
    // fails here. Such a change alters the stored form and has to be weighed against data already
    // written.
    const std::vector<std::string> expected = {
        "m_Fog", "m_FogColor", "m_FogMode", "m_FogDensity", "m_LinearFogStart", "m_LinearFogEnd",
        "m_AmbientSkyColor", "m_AmbientEquatorColor", "m_AmbientGroundColor", "m_AmbientIntensity", "m_AmbientMode",
        "m_SubtractiveShadowColor", "m_SkyboxMaterial", "m_HaloStrength", "m_FlareStrength", "m_FlareFadeSpeed",
        "m_HaloTexture", "m_SpotCookie", "m_DefaultReflectionMode", "m_DefaultReflectionResolution",
        "m_ReflectionBounces", "m_ReflectionIntensity", "m_CustomReflection", "m_AmbientProbe",
        "m_GeneratedSkyboxReflection", "m_Sun", "m_IndirectSpecularColor"};
    EXPECT_EQ(names, expected);
    // The probe is stored as 27 separately named floats and not as an array.
    const TypeTreeIterator sh = tree.Root().FindChild("m_AmbientProbe");
    ASSERT_FALSE(sh.IsNull());
    EXPECT_EQ(sh.GetChildCount(), 27);
    // The index in the name is padded to two places with a space, "sh[ 0]" against "sh[26]". The
    // space is part of the stored name.
    EXPECT_FALSE(sh.FindChild("sh[ 0]").IsNull());
    EXPECT_FALSE(sh.FindChild("sh[26]").IsNull());

    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(s, bytes);
    // The swap works in place, so it is done on a copy; the unswapped bytes are still needed for
    // the reads and for the final comparison.
    dynamic_array<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
    for (int kind = 0; kind < 3; ++kind)
    {
        // A fresh manager for each kind of read, so that values left by one read cannot satisfy
        // the checks of the next.
        cameratest::ScopedGameManager<RenderSettings> copy(kRenderSettingsSlot);
        cameratest::ReadInKind(*copy, kind, tree, bytes, swapped);
        EXPECT_EQ(copy->GetFogMode(), kFogExponential) << kind;
        EXPECT_EQ(copy->GetAmbientEquatorColor(), ColorRGBAf(0, 1, 0, 1)) << kind;
        EXPECT_EQ(copy->GetAmbientProbe().sh[26], 26.0f) << kind;
        EXPECT_EQ(copy->GetReflectionBounces(), 3) << kind;
        EXPECT_EQ(copy->GetAmbientIntensity(), 1.0f) << kind << ": version 8 data is not upgraded";
        // Writing the copy out again and comparing the bytes covers the fields that are not
        // checked one by one above.
        dynamic_array<uint8_t> again(kMemDefault);
        WriteObjectToMemory(*copy, again);
        EXPECT_TRUE(again.size() == bytes.size() && memcmp(again.data(), bytes.data(), bytes.size()) == 0) << kind;
    }
}

TEST_F(RenderSettingsTest, Version1sOneAmbientColourFillsAllThreeInFlatMode)
{
    // Here withColours is false, so a single m_Ambient is written with no mode and no intensity.
    // The upgrade has to supply the flat mode itself, since a reset gives skybox. The colours
    // arrive unscaled because the absent intensity stays at its default of 1.
    StoredRenderSettings<1> stored;
    cameratest::ConvertingReadFrom(Settings(), stored);
    const RenderSettings& s = Settings();
    for (const ColorRGBAf& c : {s.GetAmbientSkyColor(), s.GetAmbientEquatorColor(), s.GetAmbientGroundColor()})
        EXPECT_EQ(c, ColorRGBAf(0.6f, 0.4f, 0.2f, 1.0f));
    EXPECT_EQ(s.GetAmbientMode(), kAmbientFlat);
    EXPECT_EQ(s.GetSubtractiveShadowColor(), ColorRGBAf(0.7f, 0.6f, 0.5f, 1.0f)) << "the mixed shadow colour";
    EXPECT_TRUE(s.GetFog());
    EXPECT_EQ(s.GetLinearFogEnd(), 50.0f);
}

TEST_F(RenderSettingsTest, VersionsUpToSevenAreUpgradedInOrder)
{
    struct Case
    {
        const char* name;
        int version;
        // 0 is a gamma project and 1 a linear one, the numbers ColorSpaceScope takes.
        int colorSpace;
        int mode;
    };
    // The cases sit at the edges of the upgrade steps. 4 is the last version whose flat mode
    // copies the equator colour to the sky, 5 the last with the intensity conversion, 6 the last
    // with colours scaled by the intensity, and 7 the last with the old shadow colour name.
    // Version 8 must come through unchanged.
    const Case cases[] = {{"4, flat", 4, 0, kAmbientFlat},   {"5, linear", 5, 1, kAmbientFlat},
                          {"5, trilight", 5, 1, kAmbientTrilight}, {"6, gamma", 6, 0, kAmbientFlat},
                          {"7", 7, 1, kAmbientFlat},          {"8", 8, 1, kAmbientFlat}};
    for (const Case& c : cases)
    {
        // Set before the read, because the upgrade depends on the project's colour space at the
        // time of reading.
        ColorSpaceScope space(c.colorSpace);
        cameratest::ScopedGameManager<RenderSettings> settings(kRenderSettingsSlot);
        // A generic lambda, since each stored version is a type of its own. The version is a
        // template argument, so the switch below has to turn the run-time number into a type.
        auto read = [&](auto stored) {
            stored.ambientMode = c.mode;
            cameratest::ConvertingReadFrom(*settings, stored);
        };
        switch (c.version)
        {
            case 4: read(StoredRenderSettings<4>()); break;
            case 5: read(StoredRenderSettings<5>()); break;
            case 6: read(StoredRenderSettings<6>()); break;
            case 7: read(StoredRenderSettings<7>()); break;
            default: read(StoredRenderSettings<8>()); break;
        }
        const RenderSettings& s = *settings;
        // At most 4 in flat mode: the sky colour is the equator's.
        const ColorRGBAf sky = c.version <= 4 && c.mode == kAmbientFlat ? ColorRGBAf(0.3f, 0.3f, 0.3f, 1.0f)
                                                                         : ColorRGBAf(0.4f, 0.2f, 0.1f, 1.0f);
        // At most 5: the intensity to gamma in a linear project unless trilight; the
        // reflection intensity always.
        const float intensity = c.version <= 5 && c.colorSpace == 1 && c.mode != kAmbientTrilight ? LinearToGamma(0.5f)
                                                                                                   : 0.5f;
        // Traced for "5, linear": LinearToGamma(0.5) is about 0.735, so both intensities become
        // 0.735 and the sky's red 0.4 x 0.735, about 0.294. Scaling before the conversion would
        // give 0.4 x 0.5 = 0.2, so the order of the steps matters. For "5, trilight" the ambient
        // intensity stays 0.5, and red is 0.2, while the reflection intensity is still converted.
        const float reflection = c.version <= 5 ? LinearToGamma(0.5f) : 0.5f;
        // At most 6: the colours (all four components) times the intensity.
        const float k = c.version <= 6 ? intensity : 1.0f;
        EXPECT_NEAR(s.GetAmbientIntensity(), intensity, 1e-6f) << c.name;
        EXPECT_NEAR(s.GetReflectionIntensity(), reflection, 1e-6f) << c.name;
        EXPECT_NEAR(s.GetAmbientSkyColor().r, sky.r * k, 1e-6f) << c.name;
        // Both possible sky colours have alpha 1, so the scaled alpha equals the factor itself.
        EXPECT_NEAR(s.GetAmbientSkyColor().a, k, 1e-6f) << c.name;
        EXPECT_NEAR(s.GetAmbientGroundColor().a, 0.5f * k, 1e-6f) << c.name;
        // At most 7: the mixed shadow colour is the subtractive one.
        EXPECT_EQ(s.GetSubtractiveShadowColor(), ColorRGBAf(0.7f, 0.6f, 0.5f, 1.0f)) << c.name;
    }
}

namespace
{
    // Data that holds a single field, the ambient intensity under its older name.
    struct StoredSkyboxAmount
    {
        float amount = 0.75f;
        static const char* GetTypeString() { return "RenderSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Version 8 keeps the upgrade steps for version 7 and below from running, so the
            // result depends on the name alone and 0.75 must arrive as 0.75.
            transfer.SetVersion(8);
            transfer.Transfer(amount, "m_AmbientSkyboxAmount");
        }
    };
}

TEST_F(RenderSettingsTest, TheOldIntensityNameIsRead)
{
    StoredSkyboxAmount stored;
    cameratest::ConvertingReadFrom(Settings(), stored);
    EXPECT_EQ(Settings().GetAmbientIntensity(), 0.75f);
}

// [SECTION] Apply
TEST_F(RenderSettingsTest, ApplyResetsTheLightDefaultsOnTheGlobalSheet)
{
    RenderSettings& s = Settings();
    s.Apply();
    ShaderPropertySheet& sheet = GetGlobalShaderState()->properties;
    // Gives -1 for a name with no texture entry, so a missing property shows as a failed
    // comparison and not as a null dereference.
    auto texture = [&](const char* name) {
        const TexturePropertyValue* value = sheet.FindTextureValue(PropertyNameToIndex(name));
        return value != nullptr ? value->textureID : -1;
    };
    // Stops the test here if the white texture is missing, since the checks below dereference it.
    ASSERT_NE(GetBuiltinWhiteTexture(), nullptr);
    EXPECT_EQ(texture("_LightTextureB0"), GetBuiltinAttenuationTexture()->GetTextureID());
    EXPECT_EQ(texture("_LightTexture0"), GetBuiltinWhiteTexture()->GetTextureID());
    EXPECT_EQ(texture("_ShadowMapTexture"), GetBuiltinWhiteTexture()->GetTextureID());
    EXPECT_EQ(texture("_HaloFalloff"), GetBuiltinHaloTexture()->GetTextureID()) << "no halo texture of its own";
    auto vector = [&](const char* name) {
        // The lookup asks for the name and the type together, and a negative index means not
        // found. The fallback of four -1s equals none of the vectors expected below.
        const int index = sheet.FindProperty(PropertyNameToIndex(name), kShaderPropVector);
        return index >= 0 ? sheet.GetVector(index) : Vector4f(-1, -1, -1, -1);
    };
    EXPECT_EQ(vector("_LightPos"), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(vector("_LightDir"), Vector4f(0, 0, 1, 0));
    EXPECT_EQ(vector("_LightColor"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(vector("morva_Lightmap_HDR"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(vector("morva_DynamicLightmap_HDR"), Vector4f(0, 0, 0, 0));
    const int asQuad = sheet.FindProperty(PropertyNameToIndex("_LightAsQuad"), kShaderPropFloat);
    ASSERT_GE(asQuad, 0);
    EXPECT_EQ(sheet.GetFloat(asQuad), 0.0f);

    // The second half gives the settings a halo texture of their own, which has to replace the
    // builtin one at the next Apply.
    Texture2D* halo = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
    halo->AssignNewInstanceID();
    m_Loose.push_back(halo->GetInstanceID());
    ASSERT_TRUE(halo->InitTexture(4, 4, kTexFormatAlpha8, 0, 1, 1, 0));
    s.SetHaloTexture(halo);
    s.Apply();
    EXPECT_EQ(texture("_HaloFalloff"), halo->GetTextureID());
}

TEST_F(RenderSettingsTest, FogOffSetsFarValuesAndNoKeyword)
{
    RenderSettings& s = Settings();
    // Switched on by hand so that Apply has a leftover keyword to clear. Without this line the
    // test would pass even if Apply with fog off left the keywords alone.
    GetGlobalShaderState()->keywords.Enable(GetOrCreateKeyword("FOG_EXP2"));
    s.Apply();
    EXPECT_TRUE(Near(Vec(kShaderVecFogStart), 10000, 10000, 10000, 10000));
    EXPECT_TRUE(Near(Vec(kShaderVecFogEnd), 20000, 20000, 20000, 20000));
    EXPECT_TRUE(Near(Vec(kShaderVecFogDensity), 0, 0, 0, 0));
    EXPECT_TRUE(Near(Vec(kShaderVecFogParams), 0, 0, 0, 0));
    EXPECT_FALSE(Keyword("FOG_LINEAR") || Keyword("FOG_EXP") || Keyword("FOG_EXP2"));
}

TEST_F(RenderSettingsTest, FogModesSetTheirParametersAndKeyword)
{
    struct Case
    {
        int mode;
        float start, end;
        const char* keyword;
        float z, w;  // the linear terms
    };
    // For 10 to 30 the terms are -1/20 = -0.05 and 30/20 = 1.5. Read as distance x z + w, that
    // gives 1 at distance 10 and 0 at distance 30. In the second case start equals end, where the
    // division would be by zero, so both terms must be 0. The exponential modes leave them at 0
    // too.
    const Case cases[] = {{kFogLinear, 10.0f, 30.0f, "FOG_LINEAR", -1.0f / 20.0f, 30.0f / 20.0f},
                          {kFogLinear, 10.0f, 10.0f, "FOG_LINEAR", 0.0f, 0.0f},
                          {kFogExponential, 10.0f, 30.0f, "FOG_EXP", 0.0f, 0.0f},
                          {kFogExponentialSquared, 10.0f, 30.0f, "FOG_EXP2", 0.0f, 0.0f}};
    const float d = 0.25f;
    for (const Case& c : cases)
    {
        RenderSettings& s = Settings();
        s.SetFog(c.mode, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.75f), d, c.start, c.end);
        s.Apply();
        // The first two components follow from the density in every mode, linear included: 0.25
        // gives about 0.300 and 0.361. The last two are the linear terms from the case.
        EXPECT_TRUE(Near(Vec(kShaderVecFogParams), d * 1.2011224f, d * 1.442695f, c.z, c.w)) << c.keyword;
        EXPECT_TRUE(Near(Vec(kShaderVecFogStart), c.start, c.start, c.start, c.start));
        EXPECT_TRUE(Near(Vec(kShaderVecFogEnd), c.end, c.end, c.end, c.end));
        EXPECT_TRUE(Near(Vec(kShaderVecFogDensity), d, d, d, d));
        // Settings and keywords carry over from the case before, so all three are checked: the
        // FOG_EXP case, for instance, must also have switched FOG_LINEAR off.
        for (const char* keyword : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
            EXPECT_EQ(Keyword(keyword), strcmp(keyword, c.keyword) == 0) << c.keyword << " " << keyword;
    }
    // The colour in linear space in a linear project, alpha as stored; a switch re-applies.
    {
        ColorSpaceScope linear(1);
        Settings().Apply();
        EXPECT_TRUE(Near(Vec(kShaderVecFogColor), GammaToLinear(0.5f), GammaToLinear(0.5f), GammaToLinear(0.5f), 0.75f));
    }
    // The last case left the mode at exponential squared, so FOG_EXP2 is the keyword that has to
    // go and come back. No Apply is called here.
    Settings().SetFogEnabled(false);
    EXPECT_FALSE(Keyword("FOG_EXP2"));
    EXPECT_TRUE(Near(Vec(kShaderVecFogEnd), 20000, 20000, 20000, 20000));
    Settings().SetFogEnabled(true);
    EXPECT_TRUE(Keyword("FOG_EXP2"));
}

TEST_F(RenderSettingsTest, TheAmbientProbeByMode)
{
    RenderSettings& s = Settings();
    const ColorRGBAf sky(0.5f, 0.25f, 0.75f, 1.0f), equator(0.2f, 0.2f, 0.2f, 1.0f), ground(0.1f, 0.05f, 0.0f, 1.0f);
    s.SetAmbientColors(sky, equator, ground);
    // Builds the reference probe from its parts: the middle colour as a constant, then a light
    // from above with top minus middle and one from below with bottom minus middle. With the same
    // colour passed three times the differences are zero and the constant remains, which is how
    // the flat result is described below.
    auto expected = [](const ColorRGBAf& top, const ColorRGBAf& middle, const ColorRGBAf& bottom) {
        // Converted before the subtraction, because the curve is not linear: the difference of two
        // converted colours is not the converted difference.
        auto lin = [](const ColorRGBAf& c) { return ColorRGBAf(GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a); };
        const ColorRGBAf t = lin(top), m = lin(middle), b = lin(bottom);
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        sh.AddConstantColor(m);
        sh.AddLightFromDirection(Vector3f(0, 1, 0), ColorRGBAf(t.r - m.r, t.g - m.g, t.b - m.b, 0));
        // The difference may be negative. Here the ground is darker than the equator, so the light
        // from below takes brightness away.
        sh.AddLightFromDirection(Vector3f(0, -1, 0), ColorRGBAf(b.r - m.r, b.g - m.g, b.b - m.b, 0));
        return sh;
    };
    auto same = [](const SphericalHarmonicsL2& a, const SphericalHarmonicsL2& b) {
        for (int i = 0; i < 27; ++i)
            if (fabsf(a.sh[i] - b.sh[i]) > 1e-6f)
                return false;
        return true;
    };
    SphericalHarmonicsL2 stored;
    // Runs from 0.1 to 2.7 with no zero and no two values alike, so it cannot be confused with a
    // probe built from the three colours.
    for (int i = 0; i < 27; ++i)
        stored.sh[i] = 0.1f * (float)(i + 1);
    s.SetAmbientProbe(stored);

    s.SetAmbientMode(kAmbientSkybox);
    s.Apply();
    EXPECT_TRUE(same(s.GetAmbientProbeInUse(), expected(sky, sky, sky))) << "no sky: the constant sky colour";
    s.SetAmbientMode(kAmbientFlat);
    s.Apply();
    EXPECT_TRUE(same(s.GetAmbientProbeInUse(), expected(sky, sky, sky)));
    s.SetAmbientMode(kAmbientTrilight);
    s.Apply();
    EXPECT_TRUE(same(s.GetAmbientProbeInUse(), expected(sky, equator, ground))) << "the gradient";
    s.SetAmbientMode(kAmbientCustom);
    s.Apply();
    EXPECT_TRUE(same(s.GetAmbientProbeInUse(), stored)) << "the stored probe unchanged";

    // The sky comes in after the checks that need there to be none. With a material set, skybox
    // mode uses the stored probe scaled by the intensity in place of the constant sky colour.
    s.SetSkyboxMaterial(MakeSkyMaterial());
    s.SetAmbientMode(kAmbientSkybox);
    s.SetAmbientIntensity(0.5f);
    s.Apply();
    // The intensity counts as a gamma value, so 0.5 scales the probe by about 0.214 and not by
    // half: the last coefficient goes from 2.7 to about 0.578.
    EXPECT_NEAR(GammaToLinear(0.5f), 0.214f, 1e-3f);
    for (int i = 0; i < 27; ++i)
        EXPECT_NEAR(s.GetAmbientProbeInUse().sh[i], stored.sh[i] * GammaToLinear(0.5f), 1e-6f) << i;

    // The lighting module answers the probe in use.
    float coefficients[27];
    // A temporary module object is enough, as the answer comes from the current render settings
    // and not from the module object.
    LightingModule().GetAmbientProbe(coefficients);
    EXPECT_EQ(memcmp(coefficients, s.GetAmbientProbeInUse().sh, sizeof(coefficients)), 0);
}

TEST_F(RenderSettingsTest, TheIndirectSpecularColourComesFromTheProbeWithASky)
{
    RenderSettings& s = Settings();
    SphericalHarmonicsL2 stored;
    stored.SetZero();
    // One coefficient per colour channel is set and the rest stay zero. With the reflection
    // intensity of 0.5 set below, 0.5, 0.25 and 0.002 become 0.25, 0.125 and 0.001.
    stored.Get(0, 0) = 0.5f;
    stored.Get(1, 0) = 0.25f;
    stored.Get(2, 0) = 0.002f;
    s.SetAmbientProbe(stored);
    s.SetDefaultReflection(0, nullptr, nullptr, 0.5f);
    s.Apply();
    EXPECT_EQ(s.GetIndirectSpecularColor(), ColorRGBAf(0, 0, 0, 1)) << "no sky";
    s.SetSkyboxMaterial(MakeSkyMaterial());
    {
        ColorSpaceScope linear(1);
        s.Apply();
        // Exact equality holds here because halving these floats loses no precision. The alpha
        // carries the reflection intensity itself.
        EXPECT_EQ(s.GetIndirectSpecularColor(), ColorRGBAf(0.25f, 0.125f, 0.001f, 0.5f));
    }
    ColorSpaceScope gamma(0);
    // In a gamma project the same products are converted afterwards. Red 0.25 lies on the curved
    // part and gives about 0.537; blue 0.001 lies on the straight low part, where the factor is
    // 12.92, and gives 0.01292. Alpha is not converted.
    s.Apply();
    EXPECT_NEAR(s.GetIndirectSpecularColor().r, LinearToGamma(0.25f), 1e-6f);
    EXPECT_NEAR(s.GetIndirectSpecularColor().b, 0.001f * 12.92f, 1e-6f);
    EXPECT_EQ(s.GetIndirectSpecularColor().a, 0.5f);
}

TEST_F(RenderSettingsTest, TheDefaultReflectionGoesToTheProbeManager)
{
    ReflectionProbeManager* probes = GetReflectionProbeManagerPtr();
    ASSERT_NE(probes, nullptr);
    Cubemap* custom = MORVA_NEW(Cubemap, kMemTexture)(kMemTexture, kCreateObjectDefault);
    custom->AssignNewInstanceID();
    m_Loose.push_back(custom->GetInstanceID());
    Cubemap* generated = MORVA_NEW(Cubemap, kMemTexture)(kMemTexture, kCreateObjectDefault);
    generated->AssignNewInstanceID();
    m_Loose.push_back(generated->GetInstanceID());
    RenderSettings& s = Settings();
    // Both cubemaps are passed in both calls, so the choice rests on the mode alone: 0 takes the
    // generated one, 1 the custom one.
    s.SetDefaultReflection(0, custom, generated, 0.75f);
    s.Apply();
    EXPECT_EQ(probes->GetDefaultReflectionTexture(), generated->GetInstanceID());
    EXPECT_EQ(probes->GetDefaultReflectionIntensity(), 0.75f);
    s.SetDefaultReflection(1, custom, generated, 0.5f);
    s.Apply();
    EXPECT_EQ(probes->GetDefaultReflectionTexture(), custom->GetInstanceID());
}

TEST_F(RenderSettingsTest, TheAmbientUploadIsLinearInALinearProject)
{
    RenderSettings& s = Settings();
    // Alphas below 1 show how the upload treats them: they skip the colour conversion, but the
    // light model ambient halves them with the rest, so 0.8 becomes 0.4 in either colour space.
    s.SetAmbientColors(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.8f), ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f),
                       ColorRGBAf(0.1f, 0.1f, 0.1f, 0.6f));
    s.SetSubtractiveShadowColor(ColorRGBAf(0.3f, 0.3f, 0.3f, 0.9f));
    {
        ColorSpaceScope gamma(0);
        s.UploadAmbientColors();
        EXPECT_TRUE(Near(Vec(kShaderVecLightModelAmbient), 0.25f, 0.125f, 0.5f, 0.4f)) << "half the sky colour";
        EXPECT_TRUE(Near(Vec(kShaderVecAmbientSky), 0.5f, 0.25f, 1.0f, 0.8f));
        EXPECT_TRUE(Near(Vec(kShaderVecAmbientGround), 0.1f, 0.1f, 0.1f, 0.6f));
        EXPECT_TRUE(Near(Vec(kShaderVecShadowColor), 0.3f, 0.3f, 0.3f, 0.9f));
        // No Apply has run in this test, so the indirect specular colour is still the reset value,
        // black with alpha 1.
        EXPECT_TRUE(Near(Vec(kShaderVecIndirectSpecColor), 0, 0, 0, 1));
    }
    ColorSpaceScope linear(1);
    s.UploadAmbientColors();
    const float h = GammaToLinear(0.5f), q = GammaToLinear(0.25f);
    // The halving comes after the conversion: 0.5 goes to about 0.214 and then 0.107, whereas
    // converting a halved 0.25 would give about 0.051. Blue is 1 in both spaces and so stays at
    // 0.5.
    EXPECT_TRUE(Near(Vec(kShaderVecLightModelAmbient), h * 0.5f, q * 0.5f, 0.5f, 0.4f));
    EXPECT_TRUE(Near(Vec(kShaderVecAmbientEquator), GammaToLinear(0.2f), GammaToLinear(0.2f), GammaToLinear(0.2f), 1.0f));
    EXPECT_TRUE(Near(Vec(kShaderVecShadowColor), GammaToLinear(0.3f), GammaToLinear(0.3f), GammaToLinear(0.3f), 0.9f));
}

TEST_F(RenderSettingsTest, ApplyRefreshesTheListedLightsHalos)
{
    Light* light = MakeLight(kLightPoint);
    light->EditLightData().m_DrawHalo = true;
    light->EditLightData().m_Range = 4.0f;
    // Makes the halo record before the strength changes. A handle of 0 would mean that the light
    // has no record, and the search below would have nothing to find.
    light->ApplySettings();
    ASSERT_NE(light->GetHaloHandle(), 0);
    RenderSettings& s = Settings();
    // The light is not touched again, so the new size has to come from Apply. Range 4 x 0.25 gives
    // 1; the reset strength of 0.5 would give 2.
    s.SetHaloStrength(0.25f);
    s.Apply();
    const HaloRecord* record = nullptr;
    // Searched by handle, so the test does not depend on where the manager keeps the record.
    for (const HaloRecord& r : GetHaloManagerPtr()->GetRecords())
        if (r.handle == light->GetHaloHandle())
            record = &r;
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->size, 1.0f) << "range x the new strength";
}

// [SECTION] The sun, the module and the hooks
TEST_F(RenderSettingsTest, TheSunIsTheNamedLightElseTheMainDirectionalOne)
{
    RenderSettings& s = Settings();
    EXPECT_EQ(s.GetSun(), nullptr);
    Light* bright = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    // The higher intensity makes this the main directional light, so it has to be the answer even
    // once the second light exists, until that one is named.
    bright->EditLightData().m_Intensity = 2.0f;
    bright->ApplySettings();
    Light* named = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    EXPECT_EQ(s.GetSun(), bright);
    s.SetSun(named);
    EXPECT_EQ(s.GetSun(), named);
    Vector4f direction;
    ColorRGBAf color;
    ASSERT_TRUE(LightingModule().GetSun(direction, color));
    EXPECT_NEAR(direction.x, -1.0f, 1e-6f) << "towards the light";
    // A w of 0 marks a direction and not a position, as usual in homogeneous coordinates.
    EXPECT_EQ(direction.w, 0.0f);
    // The test does not clear the sun setting, so it still names a light that is gone. GetSun has
    // to notice that and fall back.
    DestroyObjectImmediate(named->GetGameObjectPtr());
    EXPECT_EQ(s.GetSun(), bright) << "gone: the main directional light";
}

TEST_F(RenderSettingsTest, AwakeAppliesOnlyTheCurrentManagerAtLoad)
{
    RenderSettings& s = Settings();
    // Unlike SetFogEnabled, SetFog does not push the change to the shader state; the keyword stays
    // off until an Apply. That lets this test see which awake call applies.
    s.SetFog(kFogLinear, ColorRGBAf(1, 1, 1, 1), 0.1f, 1.0f, 2.0f);
    s.AwakeAfterLoad(1);
    EXPECT_FALSE(Keyword("FOG_LINEAR")) << "not a load awake";
    s.AwakeAfterLoad(0);
    EXPECT_TRUE(Keyword("FOG_LINEAR"));

    // A second manager in the next slot, with a different fog mode so that its keyword can be told
    // from the first one's.
    cameratest::ScopedGameManager<RenderSettings> other(kRenderSettingsSlot + 1);
    other->SetFog(kFogExponential, ColorRGBAf(1, 1, 1, 1), 0.1f, 1.0f, 2.0f);
    other->AwakeAfterLoad(0);
    EXPECT_FALSE(Keyword("FOG_EXP")) << "not slot 26's";
}

TEST_F(RenderSettingsTest, AnActiveSceneChangeAppliesSlot26)
{
    RenderSettings& s = Settings();
    s.SetFog(kFogExponential, ColorRGBAf(1, 1, 1, 1), 0.1f, 1.0f, 2.0f);
    EXPECT_FALSE(Keyword("FOG_EXP"));
    // Both scene arguments are null: the hook applies the manager in the slot and needs neither
    // scene. The check before it shows that the keyword was still off, so the callback is what
    // turned it on.
    GetEngineCallbacks().activeSceneChanged.Invoke(nullptr, nullptr);
    EXPECT_TRUE(Keyword("FOG_EXP"));
}

TEST_F(RenderSettingsTest, TheModuleAnswersTheRenderSettings)
{
    RenderSettings& s = Settings();
    ILighting* lighting = GetILighting();
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(lighting, GetLightingModule()) << "installed by the class initialiser";
    s.SetFog(kFogExponential, ColorRGBAf(1, 1, 1, 1), 0.125f, 1.0f, 2.0f);
    EXPECT_TRUE(lighting->GetFog());
    EXPECT_EQ(lighting->GetFogDensity(), 0.125f);
    // The other direction: a write through the interface has to arrive in the settings object.
    lighting->SetFog(false);
    EXPECT_FALSE(s.GetFog());
    EXPECT_EQ(lighting->GetAmbientSkyColor(), s.GetAmbientSkyColor());
    EXPECT_EQ(lighting->GetLightAttenuationTexture(), GetBuiltinAttenuationTexture());
    EXPECT_EQ(lighting->GetSkyboxMaterial(), nullptr);
    Material* sky = MakeSkyMaterial();
    s.SetSkyboxMaterial(sky);
    EXPECT_EQ(lighting->GetSkyboxMaterial(), sky);
    Texture2D* cookie = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
    cookie->AssignNewInstanceID();
    m_Loose.push_back(cookie->GetInstanceID());
    s.SetSpotCookie(cookie);
    EXPECT_EQ(lighting->GetDefaultSpotCookie(), cookie);
    MakeLight(kLightPoint);
    EXPECT_EQ(lighting->GetActiveLightCount(), 1);
}

TEST_F(RenderSettingsTest, TheClassHooksStartAndStopTheLightingModule)
{
    // Stops what is running when the test begins. ClassInit and ClassPostInit below start it
    // again, so TearDown finds the module and the builtin textures in place.
    RenderSettings::ClassCleanup();
    EXPECT_EQ(GetILighting(), nullptr);
    EXPECT_EQ(GetLightManagerPtr(), nullptr);
    EXPECT_EQ(GetReflectionProbeManagerPtr(), nullptr);
    EXPECT_EQ(GetCustomRenderTextureManager(), nullptr);
    EXPECT_EQ(GetBuiltinWhiteTexture(), nullptr);
    // The settings object works without the module. Invoking the event now must leave the keyword
    // off, since nothing is registered to apply the fog.
    Settings().SetFog(kFogExponential, ColorRGBAf(1, 1, 1, 1), 0.1f, 1.0f, 2.0f);
    GetEngineCallbacks().activeSceneChanged.Invoke(nullptr, nullptr);
    EXPECT_FALSE(Keyword("FOG_EXP")) << "the callback left with the module";

    // The two calls belong together and in this order; the checks below describe the state after
    // both.
    RenderSettings::ClassInit();
    RenderSettings::ClassPostInit();
    EXPECT_NE(GetILighting(), nullptr);
    EXPECT_NE(GetLightManagerPtr(), nullptr);
    EXPECT_NE(GetReflectionProbeManagerPtr(), nullptr);
    EXPECT_NE(GetCustomRenderTextureManager(), nullptr);
    EXPECT_NE(GetBuiltinWhiteTexture(), nullptr);
    // The fog settings are the same as at the first Invoke, so the keyword coming on now shows
    // that the callback is registered again.
    GetEngineCallbacks().activeSceneChanged.Invoke(nullptr, nullptr);
    EXPECT_TRUE(Keyword("FOG_EXP"));
    // A light made now joins the new list.
    Light* light = MakeLight(kLightPoint);
    // Comparing with a list of one also shows that the restarted light manager kept no entries
    // from before.
    EXPECT_EQ(ListedLights(), (std::vector<Light*>{light}));
}

}  // namespace render_settings_tests
