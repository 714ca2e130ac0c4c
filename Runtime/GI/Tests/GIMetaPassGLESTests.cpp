// The GI meta pass on Mesa through the OpenGL ES 3 back end: quads laid out in GI texture
// space by the test meta shader, rendered into the meta target and read back, in the gamma
// colour space.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GI/Tests/GIMetaShaderGLES.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace gi_meta_pass_gles_tests
{
    // Writes which controls the draw saw: (fragment x, fragment y, vertex x, 1).
    const char kControlsFragmentStage[] =
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "uniform highp vec4 morva_MetaFragmentControl;\nuniform highp vec4 morva_MetaVertexControl;\n"
        "out mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(morva_MetaFragmentControl.xy, morva_MetaVertexControl.x, 1.0);\n}\n"
        "#endif\n";

    // Writes the main texture's scale and offset: (scale x, scale y, offset x, 1).
    const char kTextureSTFragmentStage[] =
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp vec4 _MainTex_ST;\n"
        "out mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(_MainTex_ST.xyz, 1.0);\n}\n#endif\n";

    // The terrain module's manager with the GI's material and mesh of the test's own.
    class GIMetaTerrainManager : public TerrainManager
    {
    public:
        // Both overrides ignore the terrain and return the test's pointers. The manager does not
        // own them; the test registers them for clean-up itself.
        Material* GetBaseMapMaterial(Terrain&) override { return material; }
        Mesh* GetQuadMesh(Terrain&) override { return mesh; }
        Material* material = nullptr;
        Mesh* mesh = nullptr;
    };

    // Bytes in the order in which TexelIs compares them with the image memory.
    struct Texel
    {
        uint8_t r, g, b, a;
    };

    ::testing::AssertionResult TexelIs(const uint8_t* texels, int width, int x, int y, const Texel& expected)
    {
        // Rows are packed without padding at four bytes a texel: in an image 8 wide, texel (4, 1)
        // starts at byte (8 + 4) x 4 = 48.
        const uint8_t* p = texels + ((size_t)y * width + x) * 4;
        const uint8_t e[4] = {expected.r, expected.g, expected.b, expected.a};
        // One step either way is accepted in each channel, so an expected 127 also passes as 128.
        for (int c = 0; c < 4; ++c)
            if (abs((int)p[c] - (int)e[c]) > 1)
                return ::testing::AssertionFailure() << "texel (" << x << ", " << y << ") is (" << (int)p[0] << ", "
                                                     << (int)p[1] << ", " << (int)p[2] << ", " << (int)p[3] << ")";
        return ::testing::AssertionSuccess();
    }

    class GIMetaPassGLES : public cameratest::GLESCameraFixture
    {
    protected:
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Pool.Start();
            // The meta pass is second, so its index is 1; FindMetaPass is checked against that
            // below.
            m_Meta = Keep(gi_test::MakeGIMetaShader("Test/GIMeta", {"ForwardBase", "Meta"}));
            ASSERT_NE(m_Meta, nullptr);
            ASSERT_TRUE(m_Meta->IsSupported());
        }
        void TearDown() override
        {
            m_Pool.ReleaseTextures();
            GLESCameraFixture::TearDown();
            m_Pool.Stop();
        }

        // Hands a null shader straight through, so a caller can wrap the making of a shader in
        // Keep and assert on the result afterwards.
        Shader* Keep(Shader* shader)
        {
            if (shader != nullptr)
                objects.push_back(shader->GetInstanceID());
            return shader;
        }

        Material* MakeMaterial(Shader* shader, const ColorRGBAf& albedo, const ColorRGBAf& emission,
                               uint32_t lightmapFlags)
        {
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            material->SetColor(PropertyNameToIndex("_Color"), albedo);
            material->SetColor(PropertyNameToIndex("_EmissionColor"), emission);
            // The flags decide whether an emission pass draws the material at all, so each test
            // picks them to suit the pass it renders.
            material->SetLightmapFlags(lightmapFlags);
            return material;
        }

        // A renderer of the GI-space square [x0, x1] x [y0, y1] with the material (null: an
        // empty slot); its record maps the square unchanged.
        MetaPassObject AddQuad(float x0, float y0, float x1, float y1, Material* material, const char* name = "Quad")
        {
            Mesh* mesh = gi_test::MakeGIQuadMesh(x0, y0, x1, y1);
            objects.push_back(mesh->GetInstanceID());
            // The component names are a variable argument list, which the nullptr ends.
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            // The slot has to exist before a material is put into it. With a null material the
            // slot stays but refers to nothing, which is the empty case of the reporting test.
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material != nullptr ? material->GetInstanceID() : kInstanceIDNone, 0);
            // Apart from the id the record keeps its defaults. It is returned by value, so a test
            // can change its copy, as the dilation test does with lightmapST.
            MetaPassObject object;
            object.instanceID = renderer->GetInstanceID();
            return object;
        }

        Shader* m_Meta = nullptr;
        gi_test::TestRenderTexturePool m_Pool;
        ColorSpaceScope m_Gamma{0};
    };

    TEST_F(GIMetaPassGLES, FindMetaPassTakesTheLastMetaPassOfTheActiveSubShader)
    {
        // Two passes match, one of them in capitals. The expected index 2 shows that case is
        // ignored and that the last match wins.
        Shader* twoMeta = Keep(gi_test::MakeGIMetaShader("Test/TwoMeta", {"Meta", "ForwardBase", "META"}));
        Shader* none = Keep(gi_test::MakeGIMetaShader("Test/NoMeta", {"ForwardBase", ""}));
        ASSERT_NE(twoMeta, nullptr);
        ASSERT_NE(none, nullptr);
        // 7 is not an index any of these shaders has, so a value left unwritten would be noticed.
        int index = 7;
        EXPECT_NE(FindMetaPass(MakeMaterial(twoMeta, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), 4), index), nullptr);
        EXPECT_EQ(2, index);
        EXPECT_EQ(FindMetaPass(MakeMaterial(m_Meta, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), 4), index)->GetPassType(),
                  kGIMetaPassType);
        EXPECT_EQ(1, index);
        EXPECT_EQ(FindMetaPass(MakeMaterial(none, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), 4), index), nullptr);
        EXPECT_EQ(-1, index);
        // Set again because the call before left -1, which would hide a null material that does
        // not touch the index.
        index = 7;
        EXPECT_EQ(FindMetaPass(nullptr, index), nullptr);
        EXPECT_EQ(-1, index);
    }

    TEST_F(GIMetaPassGLES, AlbedoOfARedQuadIsDilatedOneTexelThenHalved)
    {
        // The record maps the whole square onto the left half of an 8 x 8 target: columns 0-3.
        MetaPassObject quad =
            AddQuad(0.0f, 0.0f, 1.0f, 1.0f, MakeMaterial(m_Meta, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1), 1));
        quad.lightmapST = Vector4f(0.5f, 1.0f, 0.0f, 0.0f);
        // 0xEE appears in none of the expected texels, so bytes that were never written fail the
        // comparison.
        std::vector<uint8_t> raw(8 * 8 * 4, 0xEE);
        // With false before the chart map, the output keeps the 8 x 8 size of the target and the
        // colour stops sharply at column 4.
        ASSERT_TRUE(RenderGIAlbedo(8, 8, &quad, 1, raw.data(), 1, 1, kGIMetaAlbedo, false, nullptr));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_TRUE(TexelIs(raw.data(), 8, x, y, x < 4 ? Texel{255, 0, 0, 255} : Texel{0, 0, 0, 0}));

        // Column 4 takes its covered neighbours' red; column 5 had none; the halving then
        // averages columns 4 and 5 into column 2.
        std::vector<uint8_t> out(4 * 4 * 4, 0xEE);
        // With true, the result is dilated and halved, so the buffer needs a quarter of the
        // texels: 4 x 4.
        ASSERT_TRUE(RenderGIAlbedo(8, 8, &quad, 1, out.data(), 1, 1, kGIMetaAlbedo, true, nullptr));
        // Column 2 averages 255 and 0 to 127.5, expected as 127, and its alpha goes the same way.
        // Column 3 comes from columns 6 and 7, which dilation by one texel does not reach.
        const Texel expected[4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {127, 0, 0, 127}, {0, 0, 0, 0}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_TRUE(TexelIs(out.data(), 4, x, y, expected[x]));
    }

    TEST_F(GIMetaPassGLES, EmissionIsDilatedOnlyWithinItsChart)
    {
        // An emissive quad over columns 0-3; column 4 belongs to another chart.
        const MetaPassObject quad =
            AddQuad(0.0f, 0.0f, 0.5f, 1.0f, MakeMaterial(m_Meta, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), 1));
        // The chart map has one entry per texel of the 8 x 8 target, before halving, so it is
        // indexed with a row length of 8.
        std::vector<int32_t> charts(8 * 8, 1);
        for (int y = 0; y < 8; ++y)
            charts[y * 8 + 4] = 2;
        struct Case
        {
            const int32_t* chartMap;
            Texel third;  // column 2 after halving: columns 4 and 5 averaged
        };
        // Without charts, column 4 takes green from column 3 and averages with the empty column 5
        // to 127. With them, column 4 is in chart 2 and its covered neighbours in chart 1, so it
        // stays empty and the average is 0.
        const Case cases[] = {{nullptr, {0, 127, 0, 127}}, {charts.data(), {0, 0, 0, 0}}};
        for (const Case& c : cases)
        {
            std::vector<uint8_t> out(4 * 4 * 4, 0xEE);
            ASSERT_TRUE(RenderGIEmission(8, 8, &quad, 1, out.data(), 1, 1, kGIMetaRealtimeEmission, true, c.chartMap));
            const Texel expected[4] = {{0, 255, 0, 255}, {0, 255, 0, 255}, c.third, {0, 0, 0, 0}};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_TRUE(TexelIs(out.data(), 4, x, y, expected[x])) << (c.chartMap ? "charts" : "no charts");
        }
    }

    TEST_F(GIMetaPassGLES, ATerrainDrawsWithTheRecordsTextureScaleAndOffsetThenHasThemReset)
    {
        Shader* shader = Keep(gi_test::MakeGIMetaShader("Test/GITerrainST", {"META"}, kTextureSTFragmentStage));
        ASSERT_NE(shader, nullptr);
        GIMetaTerrainManager terrains;
        terrains.material = MakeMaterial(shader, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), 4);
        terrains.mesh = gi_test::MakeGIQuadMesh(0.0f, 0.0f, 1.0f, 1.0f);
        objects.push_back(terrains.mesh->GetInstanceID());
        // The manager is a global pointer and terrains is a local object, so the earlier pointer
        // is kept and put back before the test ends.
        ITerrainManager* previous = GetITerrainManager();
        SetITerrainManager(&terrains);
        GameObject* go = CreateGameObjectWithComponents("Terrain", "Transform", nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        Object* terrain = AddComponentUnchecked(*go, ::TypeOf<Terrain>());
        ASSERT_NE(terrain, nullptr);

        MetaPassObject record;
        record.instanceID = terrain->GetInstanceID();
        // The shader writes scale x, scale y and offset x as a colour: 0.4, 0.6 and 0.2 times 255
        // are 102, 153 and 51. The second offset value, 0.9, is not part of its output.
        record.terrainTextureScale = Vector2f(0.4f, 0.6f);
        record.terrainTextureOffset = Vector2f(0.2f, 0.9f);
        std::vector<uint8_t> out(2 * 2 * 4, 0xEE);
        EXPECT_TRUE(RenderGIAlbedo(2, 2, &record, 1, out.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
        EXPECT_TRUE(TexelIs(out.data(), 2, 1, 1, Texel{102, 153, 51, 255}));
        Vector4f st;
        // Reads the material's own stored value after the render: it must be back at scale (1, 1)
        // and offset (0, 0), or the terrain's tiling would stay on a material that other draws
        // share.
        ASSERT_TRUE(terrains.material->GetSharedData()->properties.GetTextureAuxiliary(
            terrains.GetMainTexturePropertyName().index, 0, st));
        EXPECT_EQ(Vector4f(1, 1, 0, 0), st);

        // The terrain object is destroyed while the test's manager is still installed; the earlier
        // manager comes back after that.
        DestroyGameObjects();
        SetITerrainManager(previous);
    }

    TEST_F(GIMetaPassGLES, EmissionDrawsOnlyTheMaterialsTheFlagsAskFor)
    {
        // Three columns of 2 texels with materials of lightmap flags 1, 5 and 2.
        const uint32_t materialFlags[3] = {1, 5, 2};
        std::vector<MetaPassObject> quads;
        // Each quad is 0.25 wide, which is 2 of the 8 columns: quad 1 covers columns 2 and 3, and
        // columns 6 and 7 stay empty.
        for (int i = 0; i < 3; ++i)
            quads.push_back(AddQuad(i * 0.25f, 0.0f, (i + 1) * 0.25f, 1.0f,
                                    MakeMaterial(m_Meta, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), materialFlags[i])));
        struct Case
        {
            uint32_t flags;
            bool drawn[3];
        };
        // The middle material has flags 5, which is 4 + 1. Although it shares bit 1 with the first
        // material, it is expected in none of the three cases, so bit 4 keeps a material out of
        // the emission.
        const Case cases[] = {{kGIMetaRealtimeEmission, {true, false, false}},
                              {kGIMetaBakedEmission, {false, false, true}},
                              {kGIMetaRealtimeEmission | kGIMetaBakedEmission, {true, false, true}}};
        for (const Case& c : cases)
        {
            std::vector<uint8_t> out(8 * 2 * 4, 0xEE);
            ASSERT_TRUE(RenderGIEmission(8, 2, quads.data(), (int)quads.size(), out.data(), 0, 0, c.flags, false, nullptr));
            for (int x = 0; x < 8; ++x)
            {
                // x / 2 turns a column into its quad. The test for x < 6 comes first and keeps the
                // index within the three entries.
                const bool lit = x < 6 && c.drawn[x / 2];
                EXPECT_TRUE(TexelIs(out.data(), 8, x, 1, lit ? Texel{0, 255, 0, 255} : Texel{0, 0, 0, 0}))
                    << "flags " << c.flags;
            }
        }
    }

    TEST_F(GIMetaPassGLES, ControlsFollowThePassAndFlagsAndAreZeroAfterwards)
    {
        Shader* controls = Keep(gi_test::MakeGIMetaShader("Test/GIControls", {"META"}, kControlsFragmentStage));
        ASSERT_NE(controls, nullptr);
        cameratest::ScopedGameManager<LightmapSettings> lightmaps(kLightmapSettingsSlot);
        // Read again at the end of the test: a boost of 2 must reach the shaders as its
        // reciprocal, 0.5.
        lightmaps->GetGISettingsForEditing().m_AlbedoBoost = 2.0f;
        struct Case
        {
            int pass;
            uint32_t flags, materialFlags;
            Texel expected;
        };
        // The expected colour reads as fragment control x, fragment control y, vertex control x.
        // The albedo pass sets the first even with flags 0, the emission pass sets the second, and
        // the static lightmap flag sets the third. The fifth row shows that the albedo flag adds
        // the first during an emission pass.
        const Case cases[] = {
            {kGIMetaPassAlbedo, 0, 4, {255, 0, 0, 255}},
            {kGIMetaPassAlbedo, kGIMetaUseStaticLightmapUVs, 4, {255, 0, 255, 255}},
            {kGIMetaPassEmission, kGIMetaRealtimeEmission, 1, {0, 255, 0, 255}},
            {kGIMetaPassEmission, kGIMetaBakedEmission, 2, {0, 255, 0, 255}},
            {kGIMetaPassEmission, kGIMetaAlbedo | kGIMetaRealtimeEmission, 1, {255, 255, 0, 255}},
            {kGIMetaPassEmission, kGIMetaRealtimeEmission | kGIMetaUseStaticLightmapUVs, 1, {0, 255, 255, 255}},
        };
        ShaderPropertySheet& globals = GetGlobalShaderState()->properties;
        for (const Case& c : cases)
        {
            // The material flags go with the row: 1 for realtime emission, 2 for baked, 4 for the
            // albedo rows. With flags that do not match, an emission row would draw nothing and
            // show no controls.
            Material* material = MakeMaterial(controls, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), c.materialFlags);
            const MetaPassObject quad = AddQuad(0.0f, 0.0f, 1.0f, 1.0f, material);
            // The image bytes are compared as red, green, blue, alpha, whatever the name of the
            // format suggests.
            ImageBuffer image(4, 4, kTexFormatARGB32);
            ASSERT_TRUE(RenderMetaPassToImage(c.pass, &quad, 1, c.flags, image, true));
            EXPECT_TRUE(TexelIs(image.GetImageData(), 4, 1, 2, c.expected)) << "pass " << c.pass << " flags " << c.flags;
            // The properties must still be present in the global sheet and hold zero. Left set,
            // they would reach every later draw that reads them.
            for (const char* name : {"morva_MetaVertexControl", "morva_MetaFragmentControl"})
            {
                const int index = globals.FindProperty(PropertyNameToIndex(name), kShaderPropVector);
                ASSERT_GE(index, 0) << name;
                EXPECT_EQ(Vector4f(0, 0, 0, 0), globals.GetVector(index)) << name;
            }
            // Removes this row's quad, so the next row starts without it; its mesh and material
            // stay in the objects list.
            DestroyGameObjects();
        }
        // Answers -1 when the property is absent, so a missing morva_UseLinearSpace cannot pass
        // for the 0 expected of it.
        const auto floatValue = [&](const char* name) {
            const int index = globals.FindProperty(PropertyNameToIndex(name), kShaderPropFloat);
            return index >= 0 ? globals.GetFloat(index) : -1.0f;
        };
        EXPECT_FLOAT_EQ(0.5f, floatValue("morva_OneOverOutputBoost"));
        EXPECT_FLOAT_EQ(kGIMetaMaxOutputValue, floatValue("morva_MaxOutputValue"));
        EXPECT_FLOAT_EQ(0.0f, floatValue("morva_UseLinearSpace"));
    }

    TEST_F(GIMetaPassGLES, ObjectsWithoutAUsablePassAreReportedAndTheOthersStillDrawn)
    {
        // The default material is on the error shader here: no meta pass to fall back on.
        Shader* plain = Keep(gi_test::MakeGIMetaShader("Test/Plain", {"ForwardBase"}));
        ASSERT_NE(plain, nullptr);
        // A blue material on a shader without a meta pass: if it were drawn all the same, blue
        // would turn up in columns 0 and 1.
        Material* noMeta = MakeMaterial(plain, ColorRGBAf(0, 0, 1, 1), ColorRGBAf(0, 0, 0, 1), 4);
        noMeta->SetName("PlainMaterial");
        std::vector<MetaPassObject> records;
        records.push_back(AddQuad(0.0f, 0.0f, 0.5f, 1.0f, noMeta, "Plain"));
        records.push_back(AddQuad(0.5f, 0.0f, 1.0f, 1.0f, nullptr, "Empty"));
        MetaPassObject unknown;
        // An id with no object behind it. The exact list of lines below has none for it, so such a
        // record is passed over silently.
        unknown.instanceID = 0x7FFFFFF0;
        records.push_back(unknown);
        // Covers a quarter of the 4 columns, so column 0 alone. It comes last, after three records
        // that cannot be drawn, to show that they do not stop the loop.
        records.push_back(AddQuad(0.0f, 0.0f, 0.25f, 1.0f, MakeMaterial(m_Meta, ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 0, 0, 1), 4)));

        gi_test::ConsoleCapture console;
        std::vector<uint8_t> out(4 * 1 * 4, 0xEE);
        ASSERT_TRUE(RenderGIAlbedo(4, 1, records.data(), (int)records.size(), out.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
        EXPECT_TRUE(TexelIs(out.data(), 4, 0, 0, Texel{255, 255, 0, 255}));
        // Column 1 lies under the plain quad and columns 2 and 3 under the empty one, and all of
        // them must stay clear.
        for (int x = 1; x < 4; ++x)
            EXPECT_TRUE(TexelIs(out.data(), 4, x, 0, Texel{0, 0, 0, 0}));
        // Once per draw of the pair: the filled draw and the wireframe one.
        const std::string plainLine = "GI: material 'PlainMaterial' does not have Meta pass, and could not find default "
                                      "material. Object 'Plain' will not be affecting GI.\n";
        const std::string emptyLine = "GI: material 'N/A' does not have Meta pass, and could not find default material. "
                                      "Object 'Empty' will not be affecting GI.\n";
        // The order matters: both objects are reported in the filled draw and then both again in
        // the wireframe draw, not each object twice in a row.
        const std::vector<std::string> expected = {plainLine, emptyLine, plainLine, emptyLine};
        EXPECT_EQ(expected, console.Lines());
    }

    // Takes the place of the function that sets up a shader pass and reports failure with a
    // negative result.
    int FailToApplyPass(Shader&, int, int, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int) { return -1; }

    TEST_F(GIMetaPassGLES, APassThatCannotBeSetUpIsReportedWithTheObject)
    {
        Material* material = MakeMaterial(m_Meta, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 0, 1), 4);
        material->SetName("Broken");
        const MetaPassObject quad = AddQuad(0.0f, 0.0f, 1.0f, 1.0f, material, "BrokenQuad");
        gi_test::LogCapture log;
        // The replacement is global, so it is taken out straight after the render. The result is
        // kept in a variable and checked later, so that no assertion stands between the two calls.
        SetShaderPassApplyFunction(&FailToApplyPass);
        std::vector<uint8_t> out(2 * 2 * 4, 0xEE);
        const bool rendered = RenderGIAlbedo(2, 2, &quad, 1, out.data(), 0, 0, kGIMetaAlbedo, false, nullptr);
        SetShaderPassApplyFunction(nullptr);
        // An object that cannot be drawn does not fail the render: the answer is still true, and
        // the texel below is the cleared one.
        EXPECT_TRUE(rendered);
        EXPECT_TRUE(TexelIs(out.data(), 2, 0, 0, Texel{0, 0, 0, 0})) << "nothing drawn";
        EXPECT_TRUE(log.Contains("GI: Setting up material 'Broken' failed. Does your shader have compilation errors? "
                                 "Object 'BrokenQuad' will not be affecting GI."));
    }

    TEST_F(GIMetaPassGLES, TheMatricesComeBackAndTheBackBufferIsActive)
    {
        const MetaPassObject quad =
            AddQuad(0.0f, 0.0f, 1.0f, 1.0f, MakeMaterial(m_Meta, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), 4));
        // Three different matrices, none of them the identity, so a matrix that is reset or
        // swapped with another is noticed.
        Matrix4x4f world, view, projection;
        world.SetTranslate(Vector3f(1, 2, 3));
        view.SetTranslate(Vector3f(-4, 0, 1));
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
        // Starts from the back buffer, which must be the active target again at the end.
        RenderTexture::SetActive(nullptr);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(view);  // resets the world matrix: set after it
        device->SetWorldMatrix(world);
        ImageBuffer image(4, 4, kTexFormatARGB32);
        ASSERT_TRUE(RenderMetaPassToImage(kGIMetaPassEmission, &quad, 1, kGIMetaRealtimeEmission, image, false));
        // Compared byte for byte: the render has to put back the very values it found, and one
        // worked out afresh could differ in its last bits.
        EXPECT_EQ(0, memcmp(&world, &device->GetWorldMatrix(), sizeof(world)));
        EXPECT_EQ(0, memcmp(&view, &device->GetViewMatrix(), sizeof(view)));
        EXPECT_EQ(0, memcmp(&projection, &device->GetProjectionMatrix(), sizeof(projection)));
        EXPECT_TRUE(device->IsActiveRenderTargetBackBuffer());
        EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
    }

    // The recording device keeps the sRGB and wireframe states the OpenGL ES device ignores,
    // and its readback fails.
    class GIMetaPassState : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            // The recording device's fixture is given the global shader state here, before any
            // test renders with it.
            CreateGlobalShaderState();
            m_Pool.Start();
        }
        void TearDown() override
        {
            // Here the pool is both released and stopped before the base fixture ends, the reverse
            // of the base set-up running first.
            m_Pool.ReleaseTextures();
            m_Pool.Stop();
            CameraFixture::TearDown();
        }
        gi_test::TestRenderTexturePool m_Pool;
    };

    TEST_F(GIMetaPassState, AFailedReadbackAnswersFalseWithTheStateBack)
    {
        // Runs with both starting values, because a render that simply switched sRGB writing off
        // at the end would pass with false alone.
        for (bool sRGB : {false, true})
        {
            m_Device.SetSRGBWrite(sRGB);
            m_Device.SetWireframe(false);
            ImageBuffer image(4, 4, kTexFormatARGB32);
            // Comes after the two state calls, or the SetWireframe above would be counted with the
            // render's own two.
            m_Device.ClearLog();
            // No objects are given, yet the render goes through both draws and reaches the
            // readback, whose failure makes the answer false. The state and the buffers must be
            // restored on this path too.
            EXPECT_FALSE(RenderMetaPassToImage(kGIMetaPassAlbedo, nullptr, 0, kGIMetaAlbedo, image, true));
            EXPECT_EQ(sRGB, m_Device.GetSRGBWrite());
            EXPECT_FALSE(m_Device.GetWireframe());
            EXPECT_EQ(1, m_Device.CountCalls("ReadbackImage"));
            EXPECT_EQ(2, m_Device.CountCalls("SetWireframe")) << "on for the second draw, then back";
            EXPECT_TRUE(m_Device.IsActiveRenderTargetBackBuffer());
            EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
        }
    }

    // Without a device to draw with, nothing is drawn.
    TEST(GIMetaPassDevice, TheAlbedoNeedsADeviceOtherThanTheNullDevice)
    {
        // A device object of the kind that draws nothing must be refused in the same way as no
        // device at all, so the loop tries both.
        RecordingGfxDevice nullDevice;
        nullDevice.SetRendererKind(kGfxRendererNone);
        for (GfxDevice* current : {(GfxDevice*)nullptr, (GfxDevice*)&nullDevice})
        {
            SetGfxDevice(current);
            gi_test::LogCapture log;
            // Enough for the result that is asked for: 2 x 2 halved is one texel of four bytes.
            uint8_t out[4] = {};
            EXPECT_FALSE(RenderGIAlbedo(2, 2, nullptr, 0, out, 1, 0, kGIMetaAlbedo, true, nullptr));
            EXPECT_TRUE(log.Contains("Error: Global Illumination requires a graphics device to render albedo."));
        }
        // The device is a local object, so the global pointer to it is cleared before it goes out
        // of scope.
        SetGfxDevice(nullptr);
    }
}
