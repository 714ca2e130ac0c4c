// The terrain's materials: the shader set of each material type, the fallback with its one
// message, the layer properties the pass materials receive and their queues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"
#include "Runtime/Terrain/Rendering/SplatMaterialSet.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace splat_material_set_tests
{
// Builds material sets against a script mapper that holds just the shaders a test registers, then
// checks which shaders were chosen and what the materials made from them contain. The fixture puts
// its own mapper into the manager slot before a test and restores the old one afterwards.
// MakeShader adds to that mapper, so it has to run before MakeSet, which selects the shaders and
// then fills the materials. Whether the missing-shader message was already given is state outside
// the fixture, so it is cleared at both ends.
const char* const kTerrainShaderNames[] = {
    "Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass",
    "Nature/Terrain/Diffuse",  "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass",
    "Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
    "Hidden/TerrainEngine/Splatmap/Specular-Base", "Diffuse",
};

class SplatMaterialSetTest : public terraintest::TerrainFixture
{
protected:
    void SetUp() override
    {
        // The slot's earlier occupant may be null. It is kept so that TearDown can put back
        // exactly what was there.
        m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
        m_Mapper = Make<ScriptMapper>();
        SetGameManager(kScriptMapperSlot, m_Mapper);
        // The message is given once until it is forgotten, so one given in an earlier test would
        // hide the one counted here.
        SplatMaterialSet::ForgetMissingShaderReport();
        // Comes after the mapper is in place, because MakeShader adds to m_Mapper.
        MakeShader("Hidden/InternalErrorShader");
    }
    void TearDown() override
    {
        // The sets come from MORVA_NEW and belong to the fixture. They go before the base
        // teardown, while the objects they refer to by ID have not been torn down yet.
        for (SplatMaterialSet* set : m_Sets)
            MORVA_DELETE(set, kMemTerrain);
        TerrainFixture::TearDown();
        SetGameManager(kScriptMapperSlot, m_SavedMapper);
        SplatMaterialSet::ForgetMissingShaderReport();
    }

    // A shader of one pass with the layer properties of the first four layers.
    Shader* MakeShader(const char* name)
    {
        using namespace ParsedShaderTest;
        SerializedShader form = Form(name, {Sub({Pass("P0", "ALWAYS")})});
        // Layers 0 and 1 have texture properties and layer 0 alone has the two values, which
        // covers every property name the tests read back.
        for (const char* texture : {"_MainTex", "_Control", "_Splat0", "_Splat1", "_Normal0", "_Normal1"})
            AddProperty(form, texture, 4);
        for (const char* value : {"_Metallic0", "_Smoothness0"})
            AddProperty(form, value, 2);
        threads_test::LogCapture quiet;  // no device makes programs here
        Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
        // The ID has to exist before the PPtr in the mapper and the m_Made entry are made from it.
        shader->AssignNewInstanceID();
        *shader->GetParsedForm() = form;
        shader->SetName(name);
        m_Mapper->GetShaders().Add(PPtr<Shader>(shader), form.m_Name);
        // Both awake steps run after the form and the name are in place, so they work on the
        // finished shader.
        shader->AwakeAfterLoadThreaded();
        shader->AwakeAfterLoad(0);
        m_Made.push_back(shader->GetInstanceID());
        return shader;
    }

    // Returns a set that is ready to read. Null data becomes instance ID 0, which is enough for
    // tests that look at shaders only. The fixture keeps ownership, so the reference is good until
    // TearDown.
    SplatMaterialSet& MakeSet(TerrainData* data, int materialType)
    {
        SplatMaterialSet* set = MORVA_NEW(SplatMaterialSet, kMemTerrain)(
            data != nullptr ? data->GetInstanceID() : 0, 0, SplatMaterialSet::NamesFor(materialType), ColorRGBA32(1, 2, 3, 4), 0.5f);
        m_Sets.push_back(set);
        // The order matters: the materials are made from the shaders chosen here.
        set->SelectShaders();
        set->UpdateMaterials();
        return *set;
    }

    // A null shader becomes "(none)", so a missing one fails the comparison with a readable text
    // instead of crashing.
    static std::string NameOf(Shader* shader) { return shader != nullptr ? shader->GetName() : "(none)"; }

    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_SavedMapper = nullptr;
    std::vector<SplatMaterialSet*> m_Sets;
};

// Types 3 and 7 expect the same three shaders as type 1, so a type without names of its own gets
// the diffuse set. Type 2 alone has its own base map shader.
TEST_F(SplatMaterialSetTest, EachMaterialTypeFindsItsShaders)
{
    for (const char* name : kTerrainShaderNames)
        MakeShader(name);
    struct Case
    {
        int type;
        const char *first, *add, *base;
    } cases[] = {
        {0, "Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"},
        {1, "Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
        {2, "Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass", "Hidden/TerrainEngine/Splatmap/Specular-Base"},
        {3, "Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
        {7, "Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
    };
    serializetest::LogCapture log;
    for (const Case& c : cases)
    {
        SplatMaterialSet& set = MakeSet(nullptr, c.type);
        EXPECT_EQ(NameOf(set.GetFirstPassShader()), c.first) << c.type;
        EXPECT_EQ(NameOf(set.GetAddPassShader()), c.add) << c.type;
        EXPECT_EQ(NameOf(set.GetBaseMapShader()), c.base) << c.type;
    }
    // Every name in the table was registered, so no set may have needed the fallback.
    EXPECT_EQ(log.CountStartingWith("Unable to find shaders"), 0);
}

// The two sets ask for different types and neither finds its shaders. One message for both shows
// that the limit is not kept per type or per set.
TEST_F(SplatMaterialSetTest, MissingShadersFallBackToDiffuseWithOneMessage)
{
    MakeShader("Diffuse");
    serializetest::LogCapture log;
    MakeSet(nullptr, 1);
    SplatMaterialSet& again = MakeSet(nullptr, 2);
    EXPECT_EQ(log.Count("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
                        "Graphics settings."),
              1);
    EXPECT_EQ(NameOf(again.GetFirstPassShader()), "Diffuse");
    EXPECT_EQ(NameOf(again.GetBaseMapShader()), "Diffuse");
}

// One alpha texture serves four layers, so five layers need two passes: layers 0 to 3 in the
// first, and layer 4 in slot 0 of the second.
TEST_F(SplatMaterialSetTest, PassMaterialsGetTheirLayersScaledToTheTerrain)
{
    for (const char* name : kTerrainShaderNames)
        MakeShader(name);
    // 33 x 33 samples at scale (2, 1, 3): 64 by 96 world units.
    TerrainData* data = MakeData(1, [](int, int) { return 0; }, Vector3f(2, 1, 3));
    SplatDatabase& splats = data->GetSplatDatabase();
    SplatDatabase::SplatList& layers = splats.GetSplatPrototypes();
    Texture2D* normal = NewTexture2D(kMemTexture, 0);
    m_Made.push_back(normal->GetInstanceID());
    for (int i = 0; i < 5; ++i)
        layers.push_back(SplatPrototype());
    layers[0].tileOffset = Vector2f(6, 9);
    // Layer 4 is read back below as _Normal0 and _Metallic0 of the second pass, since 4 / 4 = 1
    // and 4 % 4 = 0.
    layers[4].normalMap = PPtr<Texture2D>(normal);
    layers[4].specularMetallic = Vector4f(0, 0, 0, 0.25f);
    // Has to follow the pushes, because the number of alpha textures comes from the number of
    // layers: five layers give two.
    splats.CreateMissingAlphamaps();
    for (const PPtr<Texture2D>& map : splats.GetAlphaTextures())
        m_Made.push_back(map.GetInstanceID());
    SplatMaterialSet& set = MakeSet(data, 1);
    Material* first = set.GetPassMaterial(0);
    Material* second = set.GetPassMaterial(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(set.GetPassMaterial(2), nullptr) << "one pass per alpha texture";
    // The higher queue makes the second pass draw after the first, on whose result it adds its
    // layers.
    EXPECT_EQ(second->GetRenderQueue(), first->GetRenderQueue() + 1);
    EXPECT_EQ(first->GetTexture(PropertyNameToIndex("_Control")), splats.GetAlphaTextures()[0].Get());
    // The default tile of 15: the layer repeats 64 / 15 and 96 / 15 times.
    const MorvaPropertySheet::TexEnvMap& textures = first->GetSavedProperties().m_TexEnvs;
    const auto splat0 = textures.find(FastPropertyName(PropertyNameToIndex("_Splat0")));
    ASSERT_NE(splat0, textures.end());
    EXPECT_FLOAT_EQ(splat0->second.m_Scale.x, 64.0f / 15.0f);
    EXPECT_FLOAT_EQ(splat0->second.m_Scale.y, 96.0f / 15.0f);
    // The terrain's size cancels out, which leaves the offset in tiles: 6 / 15 = 0.4 and 9 / 15 =
    // 0.6.
    EXPECT_FLOAT_EQ(splat0->second.m_Offset.x, 64.0f / 15.0f * 6.0f / 64.0f);
    EXPECT_FLOAT_EQ(splat0->second.m_Offset.y, 96.0f / 15.0f * 9.0f / 96.0f);
    // The keyword is set for each pass by its own layers, and none of layers 0 to 3 has a normal
    // map.
    EXPECT_EQ(first->GetShaderKeywords().find("_TERRAIN_NORMAL_MAP"), std::string::npos);
    EXPECT_NE(second->GetShaderKeywords().find("_TERRAIN_NORMAL_MAP"), std::string::npos) << "layer 4 has a normal map";
    EXPECT_EQ(second->GetTexture(PropertyNameToIndex("_Normal0")), normal);
    EXPECT_EQ(second->GetFloat(PropertyNameToIndex("_Metallic0")), 0.25f);
    EXPECT_EQ(second->GetTexture(PropertyNameToIndex("_Splat1")), nullptr) << "layer 5 does not exist";
    ASSERT_NE(set.GetBaseMapMaterial(), nullptr);
    EXPECT_EQ(set.GetBaseMapMaterial()->GetTexture(PropertyNameToIndex("_MainTex")), splats.GetBaseMap());
    EXPECT_TRUE(splats.GetMaterialRequiresMetallic());
    EXPECT_TRUE(splats.GetMaterialRequiresSmoothness());
}
}  // namespace splat_material_set_tests
