// Per-draw lightmap bindings: the lightmap keywords and textures by the node's indices and
// the lightmaps mode, the shadow mask and the light's occlusion-mask selector, and the
// probe-lit test.
#include <gtest/gtest.h>

#include <string.h>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/LightmapBindings.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"

namespace lightmap_bindings_tests
{

namespace
{
    bool On(const ShaderPassContext& context, const char* keyword)
    {
        return context.keywords.IsEnabled(GetOrCreateKeyword(keyword));
    }

    int32_t Texture(const ShaderPassContext& context, const char* name)
    {
        const TexturePropertyValue* value = context.properties.FindTextureValue(PropertyNameToIndex(name));
        return value != nullptr ? value->textureID : -1;
    }

    bool Selector(const ShaderPassContext& context, Vector4f& out)
    {
        const int index = context.properties.FindProperty(PropertyNameToIndex("morva_OcclusionMaskSelector"), kShaderPropVector);
        if (index < 0)
            return false;
        out = context.properties.GetVector(index);
        return true;
    }

    class LightmapBindings : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            data = MORVA_NEW(SharedLightmapSettingsData, kMemRenderer)();
            data->lightmapsMode = kLightmapsModeDirectional;
            data->bakedLightmapIDs.push_back(LightmapTextureIDs{11, 12, 13});
            data->realtimeLightmapIDs.push_back(LightmapTextureIDs{21, 22, 0});
        }
        void TearDown() override { data->Release(kMemRenderer); }

        SharedLightmapSettingsData* data = nullptr;
        ShaderPassContext context;
    };
}

TEST_F(LightmapBindings, KeywordsAndTexturesFollowTheNodesLightmapsAndTheMode)
{
    struct Case
    {
        int mode;
        uint16_t baked, realtime;
        bool lightmapOn, directional, dynamicOn;
        int32_t dynamicDirection;   // -1: not bound
    };
    const Case cases[] = {
        {kLightmapsModeDirectional, 0, 0xFFFF, true, true, false, -1},
        {kLightmapsModeDirectional, 0xFFFE, 0, false, true, true, 22},      // directional from the realtime one
        {kLightmapsModeDirectional, 0xFFFE, 0xFFFF, false, false, false, -1},
        {kLightmapsModeNonDirectional, 0, 0, true, false, true, -1},       // no directionality at all
    };
    for (const Case& c : cases)
    {
        ShaderPassContext fresh;
        data->lightmapsMode = c.mode;
        BindLightmaps(data, c.baked, c.realtime, fresh);
        EXPECT_EQ(On(fresh, "LIGHTMAP_ON"), c.lightmapOn) << c.baked << " " << c.realtime << " mode " << c.mode;
        EXPECT_EQ(On(fresh, "DIRLIGHTMAP_COMBINED"), c.directional) << c.baked << " " << c.realtime << " mode " << c.mode;
        EXPECT_EQ(On(fresh, "DYNAMICLIGHTMAP_ON"), c.dynamicOn) << c.baked << " " << c.realtime;
        EXPECT_EQ(Texture(fresh, "morva_DynamicDirectionality"), c.dynamicDirection) << c.baked << " " << c.realtime;
        if (c.lightmapOn)
        {
            EXPECT_EQ(Texture(fresh, "morva_Lightmap"), 11);
            EXPECT_EQ(Texture(fresh, "morva_LightmapInd"), 12);
        }
    }
    // An index past the list binds the empty entry.
    BindLightmaps(data, 5, 0xFFFF, context);
    EXPECT_TRUE(On(context, "LIGHTMAP_ON"));
    EXPECT_EQ(Texture(context, "morva_Lightmap"), 0);
}

TEST_F(LightmapBindings, TheSelectorStaysWithShadowMasksAndResetsWithout)
{
    ActiveLight light;
    light.occlusionMaskChannel = -1;
    light.lightmappingMask = 1 << 3;   // shadow-mask mixing
    context.properties.SetVector(PropertyNameToIndex("morva_OcclusionMaskSelector"), Vector4f(0, 0, 1, 0), 0);
    SetupLightmapsForLight(true, light, data, 0, context);
    Vector4f selector;
    ASSERT_TRUE(Selector(context, selector));
    EXPECT_EQ(selector.z, 1.0f) << "unchanged";
    EXPECT_TRUE(On(context, "SHADOWS_SHADOWMASK"));
    EXPECT_TRUE(On(context, "LIGHTMAP_SHADOW_MIXING"));
    EXPECT_EQ(Texture(context, "morva_ShadowMask"), 13);

    light.lightmappingMask = 0;
    light.bakeMode = 0;
    SetupLightmapsForLight(true, light, data, 0, context);
    ASSERT_TRUE(Selector(context, selector));
    EXPECT_TRUE(selector.x == 1.0f && selector.y == 0.0f && selector.z == 0.0f && selector.w == 0.0f);
    EXPECT_FALSE(On(context, "SHADOWS_SHADOWMASK"));
    EXPECT_FALSE(On(context, "LIGHTMAP_SHADOW_MIXING")) << "a realtime light";

    // A channel picks its unit vector.
    light.occlusionMaskChannel = 2;
    light.lightmappingMask = 1 << 3;
    SetupLightOcclusionMask(false, light, context);
    ASSERT_TRUE(Selector(context, selector));
    EXPECT_TRUE(selector.x == 0.0f && selector.z == 1.0f);
    EXPECT_FALSE(On(context, "LIGHTMAP_SHADOW_MIXING"));
}

TEST(LightmapBindingsProbes, ANodeUsesProbesOnlyWithoutLightmaps)
{
    RenderNode node;
    memset(&node, 0, sizeof(node));
    node.lightmapIndex = 0xFFFF;
    node.realtimeLightmapIndex = 0xFFFF;
    node.rendererFlags = 1u << kRendererLightProbeShift;
    EXPECT_TRUE(RenderNodeUsesLightProbes(node, 1, 0));
    EXPECT_FALSE(RenderNodeUsesLightProbes(node, 0, 0));
    node.rendererFlags = kRendererFixedLightProbeIndex;
    EXPECT_TRUE(RenderNodeUsesLightProbes(node, 0, 1));
    EXPECT_FALSE(RenderNodeUsesLightProbes(node, 1, 2));
    node.rendererFlags = 1u << kRendererLightProbeShift;
    node.realtimeLightmapIndex = 0;
    EXPECT_FALSE(RenderNodeUsesLightProbes(node, 1, 1));
}

}  // namespace lightmap_bindings_tests
