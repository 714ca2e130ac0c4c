// Light shader values: the falloff curve, the light's shader-ready record, the keywords,
// the world-to-light matrices and the values of the forward base, forward add and vertex-lit
// passes, and the scissor rectangle of an additional light's pass.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace light_shader_values_tests
{

namespace
{
    // Fixture shared by the tests that need a device. Lights are made through Data(), the function
    // under test writes into m_Context and the device's builtin parameters, and the expectations
    // read those back through Vec() and Values().
    class ShaderValuesTest : public lightingtest::LightingFixture
    {
    protected:
        void TearDown() override
        {
            // The order matters: the light references taken in Data() are given back before the
            // base fixture takes down what it set up.
            m_Lights.Clear();
            for (SharedLightData* data : m_Data)
                data->Release();
            LightingFixture::TearDown();
        }

        // The returned pointer is borrowed. The reference stays in m_Data until TearDown(), so a
        // test must not release the light itself, and can use it up to its end.
        SharedLightData* Data(int type, const Vector3f& position = Vector3f(1, 2, 3),
                              const Vector3f& forward = Vector3f(0, 0, 1), float range = 10.0f, float angle = 30.0f)
        {
            m_Data.push_back(cameratest::NewLightData(type, position, forward, range, angle));
            return m_Data.back();
        }

        // Takes an int so that a test can step through consecutive slots, as in
        // kShaderVecLightColor0 + i. It returns a reference, so the same call reads a result or
        // plants a marker value beforehand.
        BuiltinVector& Vec(int param) { return m_Device.GetBuiltinParamValues().GetVector((BuiltinVectorParam)param); }
        BuiltinShaderParamValues& Values() { return m_Device.GetBuiltinParamValues(); }

        // A block of the listed lights (pixel lights first), occlusion values as given.
        const ForwardLightsBlock& Block(const ActiveLight* main, const std::vector<const ActiveLight*>& pixel,
                                        const std::vector<const ActiveLight*>& vertex, const std::vector<float>& occlusion,
                                        float pixelFade = 1.0f, float vertexFade = 1.0f)
        {
            const int count = (int)(pixel.size() + vertex.size());
            // The block is a header followed by arrays whose length depends on the light count, so
            // it is laid over raw storage. Elements of uint64_t keep the storage aligned for the
            // light pointers, and assign() clears what an earlier call left. The returned
            // reference points into m_Block, so the next call to Block() overwrites it.
            m_Block.assign(ForwardLightsBlock::GetSize(count) / sizeof(uint64_t), 0);
            ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(m_Block.data());
            block.mainLight = main;
            // Fixed for every block built here: a main light of colour 1 is therefore expected as
            // 0.5 in the base pass.
            block.mainLightOcclusion = 0.5f;
            block.pixelLightCount = (int)pixel.size();
            block.vertexLightCount = (int)vertex.size();
            block.lastPixelLightFade = pixelFade;
            block.lastVertexLightFade = vertexFade;
            int i = 0;
            // One index runs on through both loops, so vertex light k sits at pixelLightCount + k.
            // A light may be listed in both groups, and then takes two slots.
            for (const ActiveLight* light : pixel)
                block.GetLights()[i++] = light;
            for (const ActiveLight* light : vertex)
                block.GetLights()[i++] = light;
            // Occlusion uses the same index as the lights, pixel lights included. Lights beyond
            // the end of the given list count as unoccluded, 1.
            for (int k = 0; k < count; ++k)
                block.GetLightOcclusion()[k] = k < (int)occlusion.size() ? occlusion[(size_t)k] : 1.0f;
            return block;
        }

        ActiveLights m_Lights;
        std::vector<SharedLightData*> m_Data;
        std::vector<uint64_t> m_Block;
        ShaderPassContext m_Context;
    };

    // The tolerance is absolute and applies to each component on its own. A NaN component fails,
    // because its comparison is false.
    bool Near(const BuiltinVector& v, float x, float y, float z, float w, float tolerance = 1e-5f)
    {
        return fabsf(v.x - x) <= tolerance && fabsf(v.y - y) <= tolerance && fabsf(v.z - z) <= tolerance &&
               fabsf(v.w - w) <= tolerance;
    }
}

// [SECTION] Falloff and record
TEST(LightFalloff, LightAttenuateNormalizedFadesToNothingBetweenPoint64AndOne)
{
    struct Case
    {
        float d, expected;
    };
    // The curve is 1 / (1 + 25 d), with d the squared distance over the squared range. Above 0.64
    // it is also multiplied by (1 - d) / 0.36, so that it reaches zero at the range. For d = 0.82
    // that is 0.18 / 0.36 = 0.5, over 1 + 20.5 = 21.5. Values past 1 stay at zero rather than
    // going negative.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{0.5f, 1.0f / 13.5f}, Case{0.64f, 1.0f / 17.0f},
                          Case{0.82f, 0.5f / 21.5f}, Case{1.0f, 0.0f}, Case{1.5f, 0.0f}})
        EXPECT_NEAR(LightAttenuateNormalized(c.d), c.expected, 2e-6f) << c.d;
    EXPECT_NEAR(LightAttenuateNormalized(0.82f), 0.02326f, 1e-5f);
    // The four-wide form takes squared distances and squared ranges and has no fade at the end.
    // The last three lanes all have the ratio 1 and give 1 / 26, where the normalized form gives
    // 0.
    const Vector4f four = LightAttenuation4(Vector4f(0, 1, 4, 9), Vector4f(1, 1, 4, 9));
    EXPECT_EQ(four, Vector4f(1.0f, 1.0f / 26.0f, 1.0f / 26.0f, 1.0f / 26.0f));
}

TEST_F(ShaderValuesTest, TheSourceRecordByType)
{
    // With range 5 the attenuation is 25 / 5^2 = 1, the factor that turns a squared distance into
    // the 25 d term of the falloff.
    SharedLightData* spot = Data(kLightSpot, Vector3f(1, 2, 3), Vector3f(0, 0, 1), 5.0f, 40.0f);
    const LightSourceData& s = spot->m_LightSourceData;
    EXPECT_EQ(s.type, kLightSpot);
    EXPECT_EQ(s.position, Vector4f(1, 2, 3, 1));
    EXPECT_EQ(s.spotDirection, Vector4f(0, 0, 1, 0));
    EXPECT_EQ(s.spotAngle, 40.0f);
    EXPECT_FLOAT_EQ(s.attenuation, 1.0f);
    EXPECT_EQ(s.range, 5.0f);

    SharedLightData* sun = Data(kLightDirectional, Vector3f(1, 2, 3), Vector3f(0, -1, 0));
    const LightSourceData& d = sun->m_LightSourceData;
    // A directional light stores its forward direction in place of a position, with w = 0 to tell
    // it from a point. The record keeps the direction the light travels in; the pass setup
    // functions turn it round.
    EXPECT_TRUE(Near(BuiltinVector{d.position.x, d.position.y, d.position.z, d.position.w}, 0, -1, 0, 0));
    // A light without a cone gets fixed values here: this direction, and -1 as the spot angle.
    // Attenuation 0 means that distance does not dim it.
    EXPECT_EQ(d.spotDirection, Vector4f(1, 0, 0, 0));
    EXPECT_EQ(d.attenuation, 0.0f);
    EXPECT_EQ(d.spotAngle, -1.0f);

    SharedLightData* point = Data(kLightPoint, Vector3f(4, 5, 6), Vector3f(0, 0, 1), 2.0f);
    EXPECT_EQ(point->m_LightSourceData.position, Vector4f(4, 5, 6, 1));
    EXPECT_FLOAT_EQ(point->m_LightSourceData.attenuation, 25.0f / 4.0f);
    EXPECT_EQ(point->m_LightSourceData.spotAngle, -1.0f);

    SharedLightData* area = Data(kLightArea);
    // An area light takes its range from its own field and not from the common range.
    EXPECT_EQ(area->m_LightSourceData.range, area->m_AreaLightRange);
}

TEST_F(ShaderValuesTest, TheRecordsColourIsInGammaSpaceInAGammaProject)
{
    SharedLightData* light = Data(kLightPoint);
    // The three channels fall on different parts of the conversion. 0.002 is on the linear toe,
    // 0.002 x 12.92 = 0.02584; 0.5 is on the usual sRGB curve; 2.0 is above 1 and uses a plain
    // power of 1 / 2.2, giving 1.3703.
    light->m_FinalColor = ColorRGBAf(0.002f, 2.0f, 0.5f, 0.25f);
    LightSourceData record;
    {
        ColorSpaceScope gamma(0);
        SetupLightSourceData(*light, record);
        EXPECT_NEAR(record.color.x, 0.02584f, 1e-6f);
        EXPECT_NEAR(record.color.y, 1.3703f, 1e-4f);
        EXPECT_NEAR(record.color.y, powf(2.0f, 0.45454547f), 1e-6f);
        EXPECT_NEAR(record.color.z, LinearToGamma(0.5f), 1e-6f);
        EXPECT_EQ(record.color.w, 0.25f) << "alpha untouched";
    }
    // The braces above end the gamma scope before this one starts. In linear space the final
    // colour is copied as it is.
    ColorSpaceScope linear(1);
    SetupLightSourceData(*light, record);
    EXPECT_EQ(record.color, Vector4f(0.002f, 2.0f, 0.5f, 0.25f));
}

TEST_F(ShaderValuesTest, AnUnsupportedTypeIsReportedOnceAndKeepsTheOldValues)
{
    SharedLightData* light = Data(kLightPoint, Vector3f(7, 8, 9));
    light->m_OwnerInstanceID = 321;
    // The type is changed directly after the light was set up as a point light, so the record
    // already holds known values that Precalc() could overwrite. Afterwards the type in the record
    // is the new one, while the position is still the old one.
    light->m_Type = 5;
    threads_test::LogCapture log;
    light->Precalc();
    EXPECT_EQ(cameratest::CountMessages(log, "Unsupported light type"), 1);
    EXPECT_EQ(light->m_LightSourceData.position, Vector4f(7, 8, 9, 1)) << "the point light's values stay";
    EXPECT_EQ(light->m_LightSourceData.type, 5);
}

// [SECTION] Keywords and matrices
TEST_F(ShaderValuesTest, OneLightKeywordPerTypeAndCookie)
{
    struct Case
    {
        int type;
        bool cookie;
        const char* keyword;
    };
    // A cookie changes the keyword for directional and point lights but not for spots, which use
    // SPOT either way. An area light has no keyword, so all five must end up off.
    const Case cases[] = {{kLightSpot, false, "SPOT"},           {kLightSpot, true, "SPOT"},
                          {kLightDirectional, false, "DIRECTIONAL"}, {kLightDirectional, true, "DIRECTIONAL_COOKIE"},
                          {kLightPoint, false, "POINT"},         {kLightPoint, true, "POINT_COOKIE"},
                          {kLightArea, false, nullptr}};
    const char* const names[] = {"SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE"};
    for (const Case& c : cases)
    {
        SharedLightData* light = Data(c.type);
        light->m_HasCookie = c.cookie ? 1 : 0;
        ShaderKeywordSet keywords;
        // All the light keywords start enabled, so the check covers both halves of the work: the
        // right one stays on and the other four are cleared.
        for (const char* name : names)
            keywords.Enable(GetOrCreateKeyword(name));
        keywords.Enable(GetOrCreateKeyword("FOG_LINEAR"));
        SetLightKeywords(*light, keywords);
        for (const char* name : names)
            EXPECT_EQ(keywords.IsEnabled(GetOrCreateKeyword(name)), c.keyword != nullptr && strcmp(name, c.keyword) == 0)
                << c.type << " " << c.cookie << " " << name;
        EXPECT_TRUE(keywords.IsEnabled(GetOrCreateKeyword("FOG_LINEAR"))) << "other keywords stay";
    }
}

TEST_F(ShaderValuesTest, WorldToLightMatricesProjectIntoTheLightsSpace)
{
    // Multiplies a point, with w taken as 1, by the full matrix and does not divide by w, so that
    // the projective w of a spot light can be checked.
    auto apply = [](const Matrix4x4f& m, const Vector3f& p) {
        return Vector4f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3),
                        m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3));
    };
    Matrix4x4f m;
    SharedLightData* point = Data(kLightPoint, Vector3f(1, 0, 0), Vector3f(0, 0, 1), 4.0f);
    ASSERT_TRUE(CalculateWorldToLightMatrix(*point, m));
    // The light is at x = 1 with range 4, so the point at x = 5 lands on (5 - 1) / 4 = 1.
    EXPECT_EQ(apply(m, Vector3f(5, 0, 0)), Vector4f(1, 0, 0, 1)) << "the range is 1";

    SharedLightData* spot = Data(kLightSpot, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 4.0f, 90.0f);
    ASSERT_TRUE(CalculateWorldToLightMatrix(*spot, m));
    // With range 4, x = 1 / 4 and z = 2 / 4. The half angle is 45 degrees, so w = 2 x 1 x 0.5 = 1.
    // The cone's edge at this depth, x = 2, would give 0.5 / 1, so after the divide the cone spans
    // -0.5 to 0.5.
    const Vector4f p = apply(m, Vector3f(1, 0, 2));
    EXPECT_NEAR(p.x, 0.25f, 1e-6f);
    EXPECT_NEAR(p.z, 0.5f, 1e-6f);
    EXPECT_NEAR(p.w, 2.0f * 1.0f * 0.5f, 1e-5f) << "w = 2 tan(half angle) z";

    SharedLightData* sun = Data(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    sun->m_CookieSize = 4.0f;
    // A scale of 7 serves as a marker: if it is still there after a call that returns false, the
    // output matrix was not written.
    Matrix4x4f untouched;
    untouched.SetScale(Vector3f(7, 7, 7));
    m = untouched;
    EXPECT_FALSE(CalculateWorldToLightMatrix(*sun, m)) << "no cookie: nothing written";
    EXPECT_EQ(m.Get(0, 0), 7.0f);
    sun->m_HasCookie = 1;
    ASSERT_TRUE(CalculateWorldToLightMatrix(*sun, m));
    // x is 2 / 4 + 0.5 = 1 and y is -2 / 4 + 0.5 = 0. The depth of 9 comes out as 0, since a
    // directional cookie does not vary along the light.
    EXPECT_EQ(apply(m, Vector3f(2, -2, 9)), Vector4f(1.0f, 0.0f, 0.0f, 1.0f)) << "cookie size 4 around 0.5";

    SharedLightData* area = Data(kLightArea);
    // The sun's matrix was written into m just above, so the marker has to be put back before the
    // next check.
    m = untouched;
    EXPECT_FALSE(CalculateWorldToLightMatrix(*area, m));
    EXPECT_EQ(m.Get(0, 0), 7.0f);
}

// [SECTION] Pass values
TEST_F(ShaderValuesTest, AnAdditionalLightsPassGetsItsPositionMatrixKeywordColourAndTexture)
{
    Texture2D* point = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
    // The ID must be assigned before the next line records it.
    point->AssignNewInstanceID();
    m_Loose.push_back(point->GetInstanceID());
    ASSERT_TRUE(point->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1, 0));
    SharedLightData* light = Data(kLightPoint, Vector3f(1, 2, 3), Vector3f(0, 0, 1), 4.0f);
    // Written straight into the record, so the expected colours do not depend on the project's
    // colour space.
    light->m_LightSourceData.color = Vector4f(0.5f, 0.25f, 1.0f, 1.0f);
    TextureSamplingData none;
    none.Clear();
    SetupForwardAddLight(*light, m_Context, Values(), none, nullptr, point, 0.5f);
    EXPECT_TRUE(Near(Vec(kShaderVecWorldSpaceLightPos0), 1, 2, 3, 1));
    // The factor 0.5 scales alpha as well as the colour, hence 0.5 in w.
    EXPECT_TRUE(Near(Vec(kShaderVecPassLightColor0), 0.25f, 0.125f, 0.5f, 0.5f)) << "times the factor";
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("POINT")));
    // The first element is one over the range, 1 / 4.
    EXPECT_FLOAT_EQ(Values().GetMatrix(kShaderMatWorldToLight).Get(0, 0), 0.25f);
    const TexturePropertyValue* bound = m_Context.properties.FindTextureValue(PropertyNameToIndex("_LightTexture0"));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->textureID, point->GetTextureID()) << "the default point texture without a cookie";

    SharedLightData* sun = Data(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    // The same context is used again on purpose: the second light must replace the first one's
    // keyword and not add to it.
    SetupForwardAddLight(*sun, m_Context, Values(), none, nullptr, point, 1.0f);
    EXPECT_TRUE(Near(Vec(kShaderVecWorldSpaceLightPos0), 0, 1, 0, 0)) << "towards the light";
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("DIRECTIONAL")));
    EXPECT_FALSE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("POINT")));
}

TEST_F(ShaderValuesTest, TheBasePassGetsFourWeightedVertexLightsAndTheMainLight)
{
    SharedLightData* sunData = Data(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, -1));
    sunData->m_LightSourceData.color = Vector4f(1, 1, 1, 1);
    const ActiveLight sun = cameratest::DescribeActiveLight(*sunData);
    std::vector<ActiveLight> locals;
    // Position i, 10 + i, 20 + i makes every coordinate distinct, so a swapped axis or slot shows
    // up. The pass stores one vector per axis with one light in each component.
    for (int i = 0; i < 3; ++i)
    {
        SharedLightData* data = Data(kLightPoint, Vector3f((float)i, 10.0f + i, 20.0f + i), Vector3f(0, 0, 1), 5.0f);
        data->m_LightSourceData.color = Vector4f(1, 0.5f, 0.25f, 1);
        locals.push_back(cameratest::DescribeActiveLight(*data));
    }
    // One pixel light, three vertex lights: the first the demoted last pixel light (fade
    // 0.25), the last faded by 0.5; the occlusion of each.
    const ForwardLightsBlock& block =
        Block(&sun, {&locals[0]}, {&locals[0], &locals[1], &locals[2]}, {1.0f, 0.5f, 1.0f, 0.8f}, 0.25f, 0.5f);
    SetupForwardBaseLights(block, m_Context, Values(), nullptr, nullptr);
    EXPECT_TRUE(Near(Vec(kShaderVec4LightPosX0), 0, 1, 2, 0));
    EXPECT_TRUE(Near(Vec(kShaderVec4LightPosY0), 10, 11, 12, 0));
    EXPECT_TRUE(Near(Vec(kShaderVec4LightPosZ0), 20, 21, 22, 0));
    EXPECT_TRUE(Near(Vec(kShaderVec4LightAtten0), 1, 1, 1, 1)) << "25 / 5^2, and 1 for the empty slot";
    // The demoted light gets what its pixel version has lost: 1 - 0.25 = 0.75, times its occlusion
    // 0.5, gives 0.375 for red. As the pixel fade falls, the vertex share rises.
    EXPECT_TRUE(Near(Vec(kShaderVecLightColor0), 0.5f * 0.75f, 0.25f * 0.75f, 0.125f * 0.75f, 0.375f));
    EXPECT_TRUE(Near(Vec(kShaderVecLightColor0 + 1), 1, 0.5f, 0.25f, 1));
    EXPECT_TRUE(Near(Vec(kShaderVecLightColor0 + 2), 0.4f, 0.2f, 0.1f, 0.4f)) << "0.8 x the last fade 0.5";
    // The fourth slot has no light. Black keeps it from adding anything, even though its
    // attenuation is 1.
    EXPECT_TRUE(Near(Vec(kShaderVecLightColor0 + 3), 0, 0, 0, 0));
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("VERTEXLIGHT_ON")));
    // The sun shines along -z, so the value pointing towards it is +z.
    EXPECT_TRUE(Near(Vec(kShaderVecWorldSpaceLightPos0), 0, 0, 1, 0));
    EXPECT_TRUE(Near(Vec(kShaderVecPassLightColor0), 0.5f, 0.5f, 0.5f, 0.5f)) << "times the main occlusion";
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("DIRECTIONAL")));

    // No vertex lights: the keyword goes and the vectors stay; no main light: black.
    Vec(kShaderVec4LightPosX0) = BuiltinVector{9, 9, 9, 9};
    // The 9s planted above show that the position vectors are not rewritten without vertex lights.
    // Such stale values make the VERTEXLIGHT_ON keyword the thing that must be right.
    SetupForwardBaseLights(Block(nullptr, {}, {}, {}), m_Context, Values(), nullptr, nullptr);
    EXPECT_FALSE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("VERTEXLIGHT_ON")));
    EXPECT_TRUE(Near(Vec(kShaderVec4LightPosX0), 9, 9, 9, 9));
    EXPECT_TRUE(Near(Vec(kShaderVecWorldSpaceLightPos0), 0, 0, 0, 0));
    EXPECT_TRUE(Near(Vec(kShaderVecPassLightColor0), 0, 0, 0, 0));
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("DIRECTIONAL"))) << "keywords untouched";
}

TEST_F(ShaderValuesTest, TheVertexLitPassInViewSpaceWithTheUnusedSlotsOff)
{
    // A view matrix that moves z by -10 tells transformed positions from untransformed ones, and
    // shows that directions do not pick up the translation.
    Values().GetMatrix(kShaderMatView).SetTranslate(Vector3f(0, 0, -10));
    LightSourceData records[3];
    SharedLightData* spot = Data(kLightSpot, Vector3f(1, 0, 0), Vector3f(0, 0, 1), 4.0f, 90.0f);
    SharedLightData* point = Data(kLightPoint, Vector3f(0, 2, 0), Vector3f(0, 0, 1), 3.0f);
    SharedLightData* sun = Data(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    records[0] = spot->m_LightSourceData;
    records[1] = point->m_LightSourceData;
    records[2] = sun->m_LightSourceData;
    // Markers in the five slots that will have no light, to find out which vectors the setup
    // leaves alone.
    for (int i = 3; i < 8; ++i)
    {
        Vec(kShaderVecSpotDirection0 + i) = BuiltinVector{5, 5, 5, 5};
        Vec(kShaderVecLightAtten0 + i) = BuiltinVector{6, 6, 6, 6};
    }
    SetupVertexLights(3, records, m_Context, Values());
    EXPECT_TRUE(Near(Vec(kShaderVecLightPosition0), 1, 0, -10, 1));
    EXPECT_TRUE(Near(Vec(kShaderVecLightPosition0 + 2), 0, 1, 0, 0)) << "a directional light's direction";
    // The spot's forward direction is stored reversed, from the lit point back towards the light.
    EXPECT_TRUE(Near(Vec(kShaderVecSpotDirection0), 0, 0, -1, 0));
    // The components are the cosine of the half angle (45 degrees), one over the difference
    // between the cosines of a quarter and a half of the angle (22.5 and 45), 25 / range^2, and
    // range^2. For the second: 1 / (0.92388 - 0.70711) = 4.6131.
    EXPECT_TRUE(Near(Vec(kShaderVecLightAtten0), 0.70710678f, 1.0f / (0.92387953f - 0.70710678f), 25.0f / 16.0f, 16.0f,
                     1e-4f));
    EXPECT_NEAR(Vec(kShaderVecLightAtten0).y, 4.6131f, 1e-3f);
    EXPECT_TRUE(Near(Vec(kShaderVecSpotDirection0 + 1), 0, 0, 1, 0));
    // For a light without a cone the cosine limit is -1, which takes in all directions, with a
    // scale of 1.
    EXPECT_TRUE(Near(Vec(kShaderVecLightAtten0 + 1), -1, 1, 25.0f / 9.0f, 9.0f));
    for (int i = 3; i < 8; ++i)
    {
        // An unused slot is switched off by its black colour, with a fixed direction as its
        // position. The spot direction and attenuation are not reset, so they may hold values of
        // earlier lights.
        EXPECT_TRUE(Near(Vec(kShaderVecLightPosition0 + i), 0, 0, 1, 0)) << i;
        EXPECT_TRUE(Near(Vec(kShaderVecLightColor0 + i), 0, 0, 0, 0)) << i;
        EXPECT_TRUE(Near(Vec(kShaderVecSpotDirection0 + i), 5, 5, 5, 5)) << i << " left as it was";
        EXPECT_TRUE(Near(Vec(kShaderVecLightAtten0 + i), 6, 6, 6, 6)) << i << " left as it was";
    }
    EXPECT_TRUE(Near(Vec(kShaderVecVertexLightParams), 3, 0, 1, 0));
    // One spot among the lights is enough for SPOT, which takes the place of POINT although a
    // point light is present too. The calls below use the same context, so they also check that
    // the earlier keyword is cleared.
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("SPOT")));
    EXPECT_FALSE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("POINT")));

    SetupVertexLights(1, &records[1], m_Context, Values());
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("POINT")));
    EXPECT_FALSE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("SPOT")));
    SetupVertexLights(1, &records[2], m_Context, Values());
    EXPECT_FALSE(m_Context.keywords.IsEnabled(GetOrCreateKeyword("POINT"))) << "directional lights alone: none";
    // With a count of 0 even the first slot is switched off, so the previous call's light does not
    // linger.
    SetupVertexLights(0, records, m_Context, Values());
    EXPECT_TRUE(Near(Vec(kShaderVecVertexLightParams), 0, 0, 1, 0));
    EXPECT_TRUE(Near(Vec(kShaderVecLightPosition0), 0, 0, 1, 0));
}

TEST_F(ShaderValuesTest, TheVertexLitBlocksLightsAreWeightedByFadeAndOcclusion)
{
    SharedLightData* data = Data(kLightPoint, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 3.0f);
    data->m_LightSourceData.color = Vector4f(1, 1, 1, 0.5f);
    ActiveLight faded = cameratest::DescribeActiveLight(*data);
    faded.fade = 0.5f;
    // Block() leaves both of its last-light fades at 1, so the result comes from the light's own
    // fade and its occlusion: 0.5 x 0.5 = 0.25. Alpha is set to 1, whatever the record holds.
    SetupVertexLightsFromBlock(Block(nullptr, {}, {&faded}, {0.5f}), m_Context, Values());
    EXPECT_TRUE(Near(Vec(kShaderVecLightColor0), 0.25f, 0.25f, 0.25f, 1.0f)) << "fade x occlusion, alpha 1";
    EXPECT_TRUE(Near(Vec(kShaderVecVertexLightParams), 1, 0, 1, 0));
}

// [SECTION] Scissor
TEST_F(ShaderValuesTest, TheScissorRectangleIsTheLightsRectangleInTheViewport)
{
    // One rectangle per eye, as x, y, width and height in fractions of the viewport. In a viewport
    // of 200 by 100 the first becomes x 50, y 50, width 100, height 25.
    const float rects[2][4] = {{0.25f, 0.5f, 0.5f, 0.25f}, {0.0f, 0.0f, 0.5f, 0.5f}};
    const Rectf viewport(10.0f, 20.0f, 200.0f, 100.0f);
    SetLightScissorRect(rects, false, viewport, false, m_Device);
    EXPECT_TRUE(m_Device.IsScissorEnabled());
    EXPECT_EQ(m_Device.GetScissorRect(), (RectInt{50, 50, 100, 25}));
    SetLightScissorRect(rects, false, viewport, true, m_Device);
    // The corner is added to the position and not to the size: 50 + 10 and 50 + 20.
    EXPECT_EQ(m_Device.GetScissorRect(), (RectInt{60, 70, 100, 25})) << "with the viewport's corner";
    SetStereoEye(m_Device, 1);
    SetLightScissorRect(rects, true, viewport, false, m_Device);
    EXPECT_EQ(m_Device.GetScissorRect(), (RectInt{0, 0, 100, 50})) << "the second eye's";
    // The device is still on the second eye here, so this shows that the stereo flag, and not the
    // eye alone, selects the second rectangle.
    SetLightScissorRect(rects, false, viewport, false, m_Device);
    EXPECT_EQ(m_Device.GetScissorRect(), (RectInt{50, 50, 100, 25})) << "one eye: the first rectangle";
    SetStereoEye(m_Device, 0);
    SetScissor(false, RectInt{1, 2, 3, 4}, m_Device);
    EXPECT_FALSE(m_Device.IsScissorEnabled());
    SetScissor(true, RectInt{1, 2, 3, 4}, m_Device);
    EXPECT_EQ(m_Device.GetScissorRect(), (RectInt{1, 2, 3, 4}));
}

TEST_F(ShaderValuesTest, TheMixedLightingKeywordsAreTheLightsShadowMaskAndSelector)
{
    LightingModule module;
    const int shadowMask = GetOrCreateKeyword("SHADOWS_SHADOWMASK");
    const int mixing = GetOrCreateKeyword("LIGHTMAP_SHADOW_MIXING");
    const int32_t selectorName = PropertyNameToIndex("morva_OcclusionMaskSelector");
    const int32_t maskName = PropertyNameToIndex("morva_ShadowMask");
    const Texture2D* white = GetBuiltinWhiteTexture();
    struct Case
    {
        int32_t lightmappingMask, bakeMode, shadowMaskMode;
        bool maskOn, mixingOn;
        Vector4f selector;
    };
    // The mask needs both the lightmapping bit and bake mode 1. Mixing needs bake mode 1 and
    // shadow mask mode 2, whether or not the mask is on.
    const Case cases[] = {
        {1 << 3, 1, 2, true, true, Vector4f(0, 1, 0, 0)},    // shadow mask, distance mode: mixed
        {1 << 3, 1, 1, true, false, Vector4f(0, 1, 0, 0)},
        {0, 1, 2, false, true, Vector4f(1, 0, 0, 0)},        // mixed without the mask
        {0, 0, 2, false, false, Vector4f(1, 0, 0, 0)},       // realtime
    };
    for (const Case& c : cases)
    {
        ActiveLight light;
        // The channel is 1 in all rows. The selector picks it, (0, 1, 0, 0), when the mask is on,
        // and falls back to the first channel when it is off.
        light.occlusionMaskChannel = 1;
        light.lightmappingMask = c.lightmappingMask;
        light.bakeMode = c.bakeMode;
        // A new context per row, so no keyword or property carries over from the row before.
        ShaderPassContext context;
        module.SetMixedLightingKeywords(context, light, c.shadowMaskMode);
        SCOPED_TRACE(testing::Message() << c.lightmappingMask << " " << c.bakeMode << " " << c.shadowMaskMode);
        EXPECT_EQ(context.keywords.IsEnabled(shadowMask), c.maskOn);
        EXPECT_EQ(context.keywords.IsEnabled(mixing), c.mixingOn);
        const int selector = context.properties.FindProperty(selectorName, kShaderPropVector);
        // A missing property gives a negative index, which must not reach GetVector(), so the test
        // stops here.
        ASSERT_GE(selector, 0);
        const Vector4f v = context.properties.GetVector(selector);
        EXPECT_TRUE(v.x == c.selector.x && v.y == c.selector.y && v.z == c.selector.z && v.w == c.selector.w);
        const TexturePropertyValue* mask = context.properties.FindTextureValue(maskName);
        ASSERT_NE(mask, nullptr) << "a light pass has no lightmap: white";
        EXPECT_EQ(mask->textureID, white != nullptr ? white->GetTextureID() : 0);
    }
}

}  // namespace light_shader_values_tests
