// Per-draw lightmap bindings: the lightmap keywords and textures by the node's indices and
// the lightmaps mode, the shadow mask and the light's occlusion-mask selector, the probe-lit
// test, the reflection-probe record, the replacement sub-shader and the soft-vegetation pass
// test.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/LightmapBindings.h"
#include "Runtime/Camera/RenderLoops/ProbeState.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace lightmap_bindings_tests
{

namespace
{
    // A keyword that nothing has enabled reads as off, so a false result alone cannot tell a
    // cleared keyword from a misspelled name. The tests pair each keyword with a case that expects
    // it on.
    bool On(const ShaderPassContext& context, const char* keyword)
    {
        return context.keywords.IsEnabled(GetOrCreateKeyword(keyword));
    }

    // Returns -1 when the context has no such property, which keeps "not bound" apart from 0, the
    // id that an empty lightmap entry binds.
    int32_t Texture(const ShaderPassContext& context, const char* name)
    {
        const TexturePropertyValue* value = context.properties.FindTextureValue(PropertyNameToIndex(name));
        return value != nullptr ? value->textureID : -1;
    }

    // Returns false and leaves out untouched when the context holds no selector. Callers therefore
    // assert the result before they read the vector.
    bool Selector(const ShaderPassContext& context, Vector4f& out)
    {
        const int index = context.properties.FindProperty(PropertyNameToIndex("morva_OcclusionMaskSelector"), kShaderPropVector);
        if (index < 0)
            return false;
        out = context.properties.GetVector(index);
        return true;
    }

    // Holds one baked and one realtime lightmap, both at index 0. The nonzero ids all differ, so
    // an id read back names the list and the slot it came from: 12 is the second texture of the
    // baked entry, 22 the second of the realtime one.
    class LightmapBindings : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Allocated under kMemRenderer, the same label that TearDown passes to Release.
            data = MORVA_NEW(SharedLightmapSettingsData, kMemRenderer)();
            data->lightmapsMode = kLightmapsModeDirectional;
            data->bakedLightmapIDs.push_back(LightmapTextureIDs{11, 12, 13});
            data->realtimeLightmapIDs.push_back(LightmapTextureIDs{21, 22, 0});
        }
        void TearDown() override { data->Release(kMemRenderer); }

        SharedLightmapSettingsData* data = nullptr;
        // Keeps its keywords and properties from one call to the next within a test. The selector
        // test relies on that to see state being switched off again.
        ShaderPassContext context;
    };
}

TEST_F(LightmapBindings, KeywordsAndTexturesFollowTheNodesLightmapsAndTheMode)
{
    // One row gives the mode and the two indices, then the keywords and the realtime direction
    // texture expected from them.
    struct Case
    {
        int mode;
        uint16_t baked, realtime;
        bool lightmapOn, directional, dynamicOn;
        int32_t dynamicDirection;   // -1: not bound
    };
    // Both 0xFFFF and 0xFFFE mean "no lightmap" here: the second row has baked index 0xFFFE and
    // expects LIGHTMAP_ON off. In the last row both lightmaps are present, yet the mode alone
    // keeps DIRLIGHTMAP_COMBINED off and leaves the realtime direction texture unbound.
    const Case cases[] = {
        {kLightmapsModeDirectional, 0, 0xFFFF, true, true, false, -1},
        {kLightmapsModeDirectional, 0xFFFE, 0, false, true, true, 22},      // directional from the realtime one
        {kLightmapsModeDirectional, 0xFFFE, 0xFFFF, false, false, false, -1},
        {kLightmapsModeNonDirectional, 0, 0, true, false, true, -1},       // no directionality at all
    };
    for (const Case& c : cases)
    {
        // A new context per row, because a keyword or texture bound by an earlier row would
        // otherwise still be there and satisfy or spoil the next expectations.
        ShaderPassContext fresh;
        data->lightmapsMode = c.mode;
        BindLightmaps(data, c.baked, c.realtime, fresh);
        EXPECT_EQ(On(fresh, "LIGHTMAP_ON"), c.lightmapOn) << c.baked << " " << c.realtime << " mode " << c.mode;
        EXPECT_EQ(On(fresh, "DIRLIGHTMAP_COMBINED"), c.directional) << c.baked << " " << c.realtime << " mode " << c.mode;
        EXPECT_EQ(On(fresh, "DYNAMICLIGHTMAP_ON"), c.dynamicOn) << c.baked << " " << c.realtime;
        EXPECT_EQ(Texture(fresh, "morva_DynamicDirectionality"), c.dynamicDirection) << c.baked << " " << c.realtime;
        // The first and last rows come here. The last one is non-directional and still expects 12
        // for morva_LightmapInd, so the baked second texture is bound in either mode, unlike the
        // realtime one.
        if (c.lightmapOn)
        {
            EXPECT_EQ(Texture(fresh, "morva_Lightmap"), 11);
            EXPECT_EQ(Texture(fresh, "morva_LightmapInd"), 12);
        }
    }
    // An index past the list binds the empty entry.
    BindLightmaps(data, 5, 0xFFFF, context);
    // Index 5 with a single entry in the list still counts as lightmapped, so the keyword is on.
    // The texture is bound with id 0, which differs from the -1 of a property that was not set.
    EXPECT_TRUE(On(context, "LIGHTMAP_ON"));
    EXPECT_EQ(Texture(context, "morva_Lightmap"), 0);
}

TEST_F(LightmapBindings, TheSelectorStaysWithShadowMasksAndResetsWithout)
{
    ActiveLight light;
    // With channel -1 the light names no channel, so any selector found after the call is either
    // the old one or the reset value.
    light.occlusionMaskChannel = -1;
    light.lightmappingMask = 1 << 3;   // shadow-mask mixing
    // Seeds the selector with z = 1. The reset value has x = 1 instead, so the check below can
    // tell a selector left alone from one that was written again.
    context.properties.SetVector(PropertyNameToIndex("morva_OcclusionMaskSelector"), Vector4f(0, 0, 1, 0), 0);
    SetupLightmapsForLight(true, light, data, 0, context);
    Vector4f selector;
    ASSERT_TRUE(Selector(context, selector));
    EXPECT_EQ(selector.z, 1.0f) << "unchanged";
    EXPECT_TRUE(On(context, "SHADOWS_SHADOWMASK"));
    EXPECT_TRUE(On(context, "LIGHTMAP_SHADOW_MIXING"));
    // 13 is the third id of baked entry 0, the entry that node index 0 picks.
    EXPECT_EQ(Texture(context, "morva_ShadowMask"), 13);

    // The same context is used again with the mixing bits and the bake mode cleared. The keywords
    // were on after the first call, so finding them off shows that the call disables them and does
    // not merely skip enabling them.
    light.lightmappingMask = 0;
    light.bakeMode = 0;
    SetupLightmapsForLight(true, light, data, 0, context);
    ASSERT_TRUE(Selector(context, selector));
    // The reset value is (1, 0, 0, 0), which replaces the seeded (0, 0, 1, 0).
    EXPECT_TRUE(selector.x == 1.0f && selector.y == 0.0f && selector.z == 0.0f && selector.w == 0.0f);
    EXPECT_FALSE(On(context, "SHADOWS_SHADOWMASK"));
    EXPECT_FALSE(On(context, "LIGHTMAP_SHADOW_MIXING")) << "a realtime light";

    // A channel picks its unit vector.
    light.occlusionMaskChannel = 2;
    // Restores the mask that turned LIGHTMAP_SHADOW_MIXING on above. With false as the first
    // argument the keyword is still expected to be off.
    light.lightmappingMask = 1 << 3;
    SetupLightOcclusionMask(false, light, context);
    ASSERT_TRUE(Selector(context, selector));
    // Channel 2 counts from zero, so it selects z: (0, 0, 1, 0). The selector held (1, 0, 0, 0)
    // before this call, so x has to be cleared as well.
    EXPECT_TRUE(selector.x == 0.0f && selector.z == 1.0f);
    EXPECT_FALSE(On(context, "LIGHTMAP_SHADOW_MIXING"));
}

// Walks one node through three states: probe usage 1, the fixed-index flag, and usage 1 again with
// a realtime lightmap. The two numbers passed with the node change between the calls to show which
// of them counts in each state.
TEST(LightmapBindingsProbes, ANodeUsesProbesOnlyWithoutLightmaps)
{
    RenderNode node;
    // Zeroing alone would give the node lightmap index 0, which is a real entry. Both indices are
    // therefore set to 0xFFFF before the first check.
    memset(&node, 0, sizeof(node));
    node.lightmapIndex = 0xFFFF;
    node.realtimeLightmapIndex = 0xFFFF;
    node.rendererFlags = 1u << kRendererLightProbeShift;
    // With probe usage 1 the second argument decides: 1 gives true and 0 gives false, while the
    // third stays 0.
    EXPECT_TRUE(RenderNodeUsesLightProbes(node, 1, 0));
    EXPECT_FALSE(RenderNodeUsesLightProbes(node, 0, 0));
    // Assigned, not or-ed in, so the usage bits set earlier are gone and only the fixed-index flag
    // is left.
    node.rendererFlags = kRendererFixedLightProbeIndex;
    // Now the third argument decides: 1 gives true although the second is 0, and 2 gives false
    // although the second is 1.
    EXPECT_TRUE(RenderNodeUsesLightProbes(node, 0, 1));
    EXPECT_FALSE(RenderNodeUsesLightProbes(node, 1, 2));
    node.rendererFlags = 1u << kRendererLightProbeShift;
    // Index 0 is a valid realtime lightmap. It alone turns the answer to false, since usage 1 with
    // a second argument of 1 was accepted above.
    node.realtimeLightmapIndex = 0;
    EXPECT_FALSE(RenderNodeUsesLightProbes(node, 1, 1));
}

namespace
{
    // Answers a record that shows what it was asked for: the first index as the blend
    // distance, the bounds' centre as the first probe's.
    class EchoReflectionLighting : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        void GetReflectionProbeRecord(const dynamic_array<uint8_t>& cameraData, const int16_t indices[2],
                                      const AABB& bounds, int, ReflectionProbeBlendData& out) const override
        {
            // Clears the whole record first, so a field the echo does not set, such as textureID,
            // reads as 0 and shows that nothing of the default record is left.
            memset(&out, 0, sizeof(out));
            // The sum depends on two inputs at once: first index 4 plus 3 bytes of camera data
            // gives 7, and the wrong node or an empty camera array would change it.
            out.blendWeight = (float)indices[0] + (float)cameraData.size();
            for (int a = 0; a < 3; ++a)
                out.entries[0].center[a] = bounds.GetCenter()[a];
        }
    };
}

TEST(LightmapBindingsReflections, ANodeWithoutProbeUsageGetsTheDefaultRecord)
{
    EchoReflectionLighting lighting;
    dynamic_array<uint8_t> cameraData(kMemTempAlloc);
    // Only the size of this array reaches the result, through the echoed sum. The byte values are
    // not looked at.
    cameraData.resize(3, 0);
    RenderNode node;
    memset(&node, 0, sizeof(node));
    node.reflectionProbeIndices[0] = 4;
    node.reflectionProbeIndices[1] = -1;
    node.probeBounds = AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    ReflectionProbeBlendData defaults;
    // The records are compared with memcmp further down, so every byte of this one needs a known
    // value, including any padding between its fields.
    memset(&defaults, 0, sizeof(defaults));
    // -5 and 77 are values the echo does not give for this node, for which it answers 7 and 0.
    // Each check can therefore tell which source filled the record.
    defaults.blendWeight = -5.0f;
    defaults.entries[0].textureID = 77;

    ReflectionProbeBlendData out;
    FillReflectionProbeData(&lighting, cameraData, node, defaults, out);
    EXPECT_EQ(0, memcmp(&out, &defaults, sizeof(out))) << "usage 0 copies the default";

    // Usage sits in a bit field of the flags. Any value there other than 0 is what this test needs
    // to leave the default path, and it uses 2.
    node.rendererFlags = 2u << kRendererReflectionProbeShift;
    FillReflectionProbeData(&lighting, cameraData, node, defaults, out);
    EXPECT_EQ(out.blendWeight, 7.0f) << "the node's indices and the camera's data";
    EXPECT_EQ(out.entries[0].center[2], 3.0f) << "the node's probe bounds";
    // The echo's 0 has replaced the 77 that the previous call copied into the same record.
    EXPECT_EQ(out.entries[0].textureID, 0);

    // The node still has usage 2, so here the null lighting pointer is the reason for falling back
    // to the default record.
    FillReflectionProbeData(nullptr, cameraData, node, defaults, out);
    EXPECT_EQ(out.blendWeight, -5.0f) << "no lighting area";
}

namespace
{
    // Copies the characters without the terminating zero, since strlen does not count it.
    std::vector<uint8_t> Code(const char* text) { return std::vector<uint8_t>(text, text + strlen(text)); }

    // Holds both stages in one source, split by the VERTEX and FRAGMENT defines. That is why the
    // shader builder below gives this text to the vertex variant and an empty one to the fragment
    // variant.
    const char kProgram[] = "#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                            "#ifdef FRAGMENT\nout mediump vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";

    struct SubShaderSpec
    {
        const char* renderType;       // null: untagged
        bool softVegetationSecondPass;
    };

    // One sub-shader per spec, each with two passes.
    Shader* MakeTaggedShader(const char* name, std::initializer_list<SubShaderSpec> subShaders)
    {
        shaderkit::ShaderBuilder builder(name);
        for (const SubShaderSpec& spec : subShaders)
        {
            // The builder works on whatever was opened last: the Tag call right after this one
            // lands on the sub-shader, while the one after Pass lands on that pass. Moving a Tag
            // call changes what it marks.
            builder.SubShader();
            if (spec.renderType != nullptr)
                builder.Tag("RenderType", spec.renderType);
            for (int p = 0; p < 2; ++p)
            {
                builder.Pass("");
                // Only pass 1 may carry the soft-vegetation requirement. Pass 0 stays plain, so
                // one shader offers both a conditional and an unconditional pass.
                if (p == 1 && spec.softVegetationSecondPass)
                    builder.Tag("RequireOptions", "SoftVegetation");
                builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, Code(kProgram)});
                builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
            }
        }
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // Without a device: the shaders keep the platform's passes.
    class PassChoice : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Comes before the shaders are built and before any tag id is asked for, as both work
            // with tag names.
            Pictrix::InitShaderTags();
            // One opaque sub-shader whose second pass requires soft vegetation. Its material is
            // what the pass test queries.
            m_Object = MakeTaggedShader("Test/Opaque", {{"Opaque", true}});
            // The order fixes the indices that the tests expect: 0 is Transparent, 1 is Opaque and
            // 2 has no RenderType.
            m_Replacement = MakeTaggedShader("Test/Replacement", {{"Transparent", false}, {"Opaque", false}, {nullptr, false}});
            ASSERT_NE(m_Object, nullptr);
            ASSERT_NE(m_Replacement, nullptr);
            ASSERT_EQ(m_Replacement->GetRuntimeShader()->GetSubShaderCount(), 3);
            m_Material = Material::CreateMaterial(m_Object, 0);
            m_RenderType = Pictrix::GetShaderTagID("RenderType");
        }
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so each pointer may still
        // be null here. The material goes before the shader it was created from.
        void TearDown() override
        {
            if (m_Material != nullptr)
                DeleteObjectInternal(m_Material);
            for (Shader* shader : {m_Object, m_Replacement})
                if (shader != nullptr)
                    DeleteObjectInternal(shader);
        }

        Shader* m_Object = nullptr;
        Shader* m_Replacement = nullptr;
        Material* m_Material = nullptr;
        int32_t m_RenderType = 0;
        // As a member it is constructed before SetUp and destroyed after TearDown, so the quality
        // settings exist for the whole test.
        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
    };
}

TEST_F(PassChoice, TheReplacementSubShaderFollowsTheTagValue)
{
    const int32_t transparent = Pictrix::GetShaderTagID("Transparent");
    // An id for a name that no sub-shader carries. It leads to -1, not to the untagged third
    // sub-shader, which is not a fallback.
    const int32_t missing = Pictrix::GetShaderTagID("NoSuchType");
    struct Case
    {
        const Shader* shader;
        const Shader* replacement;
        int32_t tag, value;
        int expected;
    };
    // A value of 0 means "use the object shader's own value of the tag". With RenderType that is
    // Opaque, hence index 1; an explicit Transparent gives 0. Without a replacement the object's
    // active sub-shader is the answer, and without either shader it is -1.
    const Case cases[] = {
        {m_Object, nullptr, m_RenderType, 0, m_Object->GetActiveSubShaderIndex()},
        {nullptr, nullptr, m_RenderType, 0, -1},
        {m_Object, m_Replacement, 0, transparent, 0},        // no tag: the first
        {m_Object, m_Replacement, -1, 0, 0},
        {m_Object, m_Replacement, m_RenderType, 0, 1},       // the object shader's "Opaque"
        {m_Object, m_Replacement, m_RenderType, transparent, 0},
        {m_Object, m_Replacement, m_RenderType, missing, -1},
        {m_Replacement, m_Replacement, Pictrix::GetShaderTagID("Queue"), 0, -1},  // the object has no such tag
        {nullptr, m_Replacement, m_RenderType, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetReplacementSubShaderIndex(c.shader, c.replacement, c.tag, c.value), c.expected)
            << "tag " << c.tag << " value " << c.value;
}

TEST_F(PassChoice, TheMaterialsOverrideIsTheTagValue)
{
    // Bundles the replacement shader with the tag to match on. The value to match comes from the
    // material or, failing that, from the object's shader.
    const ReplacementShaderRecord record{m_Replacement, m_RenderType};
    // The shared data is dereferenced in each call below, so the test has to stop here if there is
    // none.
    ASSERT_NE(m_Material->GetSharedData(), nullptr);
    EXPECT_EQ(GetReplacementSubShaderIndexForMaterial(m_Object, record, *m_Material->GetSharedData()), 1)
        << "no override: the shader's";
    // The object's shader still says Opaque, so a result of 0 in place of 1 can only come from the
    // override. The shared data is fetched again afterwards and not kept across the call, because
    // changing a material may give it other shared data.
    m_Material->SetOverrideTag(m_RenderType, Pictrix::GetShaderTagID("Transparent"));
    EXPECT_EQ(GetReplacementSubShaderIndexForMaterial(m_Object, record, *m_Material->GetSharedData()), 0);
    // With no replacement shader the override has no influence, and the result is the object's
    // active sub-shader.
    EXPECT_EQ(GetReplacementSubShaderIndexForMaterial(m_Object, ReplacementShaderRecord{nullptr, m_RenderType},
                                                      *m_Material->GetSharedData()),
              m_Object->GetActiveSubShaderIndex());
}

TEST_F(PassChoice, ASoftVegetationPassIsDrawnOnlyWithSoftVegetation)
{
    // A reference into the current quality level. Changing the flag through it takes effect at the
    // next query, with no apply step in between.
    QualitySetting& level = m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()];
    level.softVegetation = false;
    EXPECT_FALSE(IsSoftVegetationEnabled());
    EXPECT_TRUE(ShouldRenderPass(0, *m_Material));
    EXPECT_FALSE(ShouldRenderPass(1, *m_Material));
    // The shader has passes 0 and 1. An index past them has no requirement to fail, so the answer
    // is true even with soft vegetation off.
    EXPECT_TRUE(ShouldRenderPass(2, *m_Material)) << "no such pass";
    level.softVegetation = true;
    EXPECT_TRUE(IsSoftVegetationEnabled());
    EXPECT_TRUE(ShouldRenderPass(1, *m_Material));
}

}  // namespace lightmap_bindings_tests
