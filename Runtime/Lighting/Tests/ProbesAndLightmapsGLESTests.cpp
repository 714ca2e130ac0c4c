// Probe- and lightmap-lit pixels on Mesa through the OpenGL ES 3 back end: a sphere lit by
// the scene's light probes (the unit cube of probes, red on its x = 0 face, blue on x = 1),
// a quad that asked for a proxy volume, and a quad sampling a 2 x 2 lightmap, seen by the lit
// fixture's camera.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Tests/LightProbeCubeBuilder.h"
#include "Runtime/Lighting/Tests/LitPixelTestSupport.h"
#include "Runtime/Lighting/Tests/LitShaderTestSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace probes_and_lightmaps_gles_tests
{

using lightingtest::TexelIs;

namespace
{
    const Vector3f kRed(1.0f, 0.0f, 0.0f), kBlue(0.0f, 0.0f, 1.0f);
    const ColorRGBAf kSky(0.3f, 0.3f, 0.3f, 1.0f);  // what objects without probes show

    // The square [-1, 1]² at z 0 facing the camera, normals -z, both UV sets 0..1.
    Mesh* MakeQuad()
    {
        const Vector3f points[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(-1, 1, 0), Vector3f(1, 1, 0)};
        const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
        const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        const int32_t indices[6] = {0, 2, 1, 1, 2, 3};
        Mesh* mesh = NewMesh();
        mesh->SetVertices(points, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetUv(0, uv, 2, 4);
        mesh->SetUv(1, uv, 2, 4);
        // A mesh whose triangles are refused is destroyed here, since no caller has recorded its
        // ID yet; the callers then stop at the null.
        if (!mesh->SetTriangles(indices, 6, 0, true))
        {
            DestroyObjectImmediate(mesh);
            return nullptr;
        }
        return mesh;
    }

    // The forward base pass shows the baked lightmap at the second UV set through
    // "morva_LightmapST" with "LIGHTMAP_ON", magenta without.
    const char kLightmapProgram[] =
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "uniform highp vec4 morva_LightmapST;\n"
        "in highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD1;\nout highp vec2 v_UV;\n"
        "void main()\n{\n    v_UV = in_TEXCOORD1 * morva_LightmapST.xy + morva_LightmapST.zw;\n"
        "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
        "#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\nuniform sampler2D morva_Lightmap;\n"
        "in highp vec2 v_UV;\nout vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "#ifdef TEST_LIGHTMAP\n    morva_FragColor = vec4(texture(morva_Lightmap, v_UV).rgb, 1.0);\n"
        "#else\n    morva_FragColor = vec4(1.0, 0.0, 1.0, 1.0);\n#endif\n}\n"
        "#endif\n";

    // Builds one pass with two variants of the same source, one for "LIGHTMAP_ON" and one without
    // keywords, so the pixel's colour tells which variant the renderer got.
    Shader* MakeLightmapShader()
    {
        shaderkit::ShaderBuilder builder("Test/Lightmapped");
        builder.SubShader();
        builder.Pass("").Tag("LightMode", "ForwardBase");
        builder.State().culling = shaderkit::Constant(0);
        for (bool lightmap : {false, true})
        {
            // GLSL ES wants the version line first, so the define goes between it and the shared
            // source.
            std::string text = "#version 300 es\n";
            if (lightmap)
                text += "#define TEST_LIGHTMAP 1\n";
            text += kLightmapProgram;
            const std::vector<std::string> keywords = lightmap ? std::vector<std::string>{"LIGHTMAP_ON"}
                                                               : std::vector<std::string>{};
            // The vertex variant carries the text of both stages, kept apart by its VERTEX and
            // FRAGMENT blocks; the fragment variant has the same keywords and no bytes of its own.
            builder.Variant(kProgramVertex,
                            shaderkit::VariantSpec{keywords, 3, 4, std::vector<uint8_t>(text.begin(), text.end())});
            builder.Variant(kProgramFragment, shaderkit::VariantSpec{keywords, 3, 4, {}});
        }
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // Renders through the lit fixture with a LightmapSettings of its own installed, which hands
    // the scene both its light probes and its lightmaps. Assets are recorded in objects and game
    // objects in m_GameObjects, by instance ID.
    class ProbesAndLightmapsGLES : public lightingtest::LitGLESFixture
    {
    protected:
        ProbesAndLightmapsGLES() : LitGLESFixture(kSky) {}

        // The probe cube, red at x = 0 and blue at x = 1, as the scene's probes.
        void AddProbes()
        {
            LightProbes* probes = static_cast<LightProbes*>(
                Object::CreateInstanceOfType(::TypeOf<LightProbes>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            objects.push_back(probes->GetInstanceID());
            lightingtest::BuildProbeCube(probes->GetData());
            // Bit 0 of the index picks the x face, so probes 0, 2, 4 and 6 are red and 1, 3, 5 and
            // 7 blue. The coefficients must follow the order of the cube's probes.
            for (int i = 0; i < 8; ++i)
                probes->GetBakedCoefficients().push_back(lightingtest::ConstantProbe((i & 1) ? kBlue : kRed));
            m_Lightmaps->SetLightProbesID(probes->GetInstanceID());
        }

        // Puts a renderer with one material on a new game object. It records the mesh and the
        // material but not the shader, which the caller has to record. The mesh may not be null,
        // as its ID is read first.
        MeshRenderer* AddRenderer(const char* name, Mesh* mesh, Shader* shader, const Vector3f& position)
        {
            objects.push_back(mesh->GetInstanceID());
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            go->QueryComponent<Transform>()->SetPosition(position);
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            return renderer;
        }

        Shader* LitShader()
        {
            Shader* shader = lightingtest::MakeLitShader();
            // A gtest ASSERT can't be used in a function that returns a value, so a failure is
            // noted here and the callers check for null themselves.
            EXPECT_NE(shader, nullptr);
            if (shader != nullptr)
                objects.push_back(shader->GetInstanceID());
            return shader;
        }

        // The base pass's colour for the probes blended at world x (the blend is linear in x).
        static Vector3f ProbeColorAt(float x, const Vector3f& n)
        {
            return lightingtest::BlendedProbeColor(kRed, kBlue, x, n);
        }

        cameratest::ScopedGameManager<LightmapSettings> m_Lightmaps{kLightmapSettingsSlot};
    };
}

TEST_F(ProbesAndLightmapsGLES, ASphereBetweenARedAndABlueProbeShowsTheirBlend)
{
    AddProbes();
    Shader* shader = LitShader();
    ASSERT_NE(shader, nullptr);
    Mesh* sphere = lightingtest::MakeSphere(0.25f);
    ASSERT_NE(sphere, nullptr);
    // One world unit is 16 pixels, counted from pixel 32, so x 0.25 falls on 32 + 4 = 36 and y 0.5
    // on 32 + 8 = 40.
    MeshRenderer* renderer = AddRenderer("Sphere", sphere, shader, Vector3f(0.25f, 0.5f, 0.5f));
    Camera* camera = MakeViewCamera();
    const Vector3f towardsCamera(0, 0, -1);
    // The centre at pixel (36, 40), a radius of 4 pixels.
    const pixel_test::Image near = Frame({camera});
    EXPECT_TRUE(TexelIs(near, 36, 40, ProbeColorAt(0.25f, towardsCamera)));
    EXPECT_TRUE(TexelIs(near, 36, 46, Vector3f(0, 0, 0))) << "beside the sphere";

    // The moved sphere has to take a new blend, now nearer to blue. Its x of 0.75 falls on pixel
    // 32 + 12 = 44, which leaves pixel 36 eight pixels off and black.
    renderer->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0.75f, 0.5f, 0.5f));
    const pixel_test::Image far = Frame({camera});
    EXPECT_TRUE(TexelIs(far, 44, 40, ProbeColorAt(0.75f, towardsCamera)));
    EXPECT_TRUE(TexelIs(far, 36, 40, Vector3f(0, 0, 0)));

    // The probes stay in the scene and only this renderer stops using them. The expected colour
    // comes from the ambient probe in use, not from the blend.
    renderer->SetLightProbeUsage(0);
    const pixel_test::Image unlit = Frame({camera});
    EXPECT_TRUE(TexelIs(unlit, 44, 40, lightingtest::EvaluateAmbient(m_Settings->GetAmbientProbeInUse(), towardsCamera)))
        << "without probes: the ambient light, also in a scene without lights";
}

TEST_F(ProbesAndLightmapsGLES, AQuadThatAsksForAProxyVolumeIsBlendedFromTheProbesOnThisDevice)
{
    // The proxy-volume renderers do not include OpenGL ES 3: the volume gets no texture and
    // its renderer is lit as a probe-blended one, one colour over the whole quad.
    ASSERT_FALSE(IsLightProbeProxyVolumeSupported());
    AddProbes();
    Shader* shader = LitShader();
    ASSERT_NE(shader, nullptr);
    Mesh* quad = MakeQuad();
    ASSERT_NE(quad, nullptr);
    MeshRenderer* renderer = AddRenderer("Quad", quad, shader, Vector3f(0.5f, 0.5f, 0.5f));
    // The scale halves the square [-1, 1], so around 0.5 the quad covers world 0 to 1, which is
    // pixels 32 to 47.
    renderer->GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(0.5f, 0.5f, 1.0f));
    renderer->SetLightProbeUsage(2);
    auto* volume = static_cast<LightProbeProxyVolume*>(
        AddComponentUnchecked(renderer->GetGameObject(), ::TypeOf<LightProbeProxyVolume>()));
    ASSERT_NE(volume, nullptr);
    // Run by hand before the frame, so that the volume has had its update and the blended result
    // is not just a matter of timing.
    GetILighting()->UpdateProxyVolumes();
    Camera* camera = MakeViewCamera();
    const pixel_test::Image image = Frame({camera});
    // A volume would let the colour change from red towards blue along x; one blend taken at the
    // quad's centre, x 0.5, gives the same colour at pixels 37, 40 and 42.
    const Vector3f n(0, 0, -1);
    // The quad spans x 0.25 .. 0.75: pixels 36 .. 43, rows 36 .. 43.
    for (int x : {37, 40, 42})
        EXPECT_TRUE(TexelIs(image, x, 40, ProbeColorAt(0.5f, n))) << "the centre's blend at every pixel";
    EXPECT_TRUE(TexelIs(image, 30, 40, Vector3f(0, 0, 0)));
    EXPECT_EQ(renderer->GetLightProbeUsage(), 2) << "the renderer keeps asking";
}

TEST_F(ProbesAndLightmapsGLES, ALightmappedQuadSamplesItsTwoByTwoLightmap)
{
    Shader* shader = MakeLightmapShader();
    ASSERT_NE(shader, nullptr);
    objects.push_back(shader->GetInstanceID());
    Texture2D* lightmap = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
    // Made with MORVA_NEW rather than through the object factory, the texture gets its instance ID
    // here, before that ID is recorded for the cleanup.
    lightmap->AssignNewInstanceID();
    objects.push_back(lightmap->GetInstanceID());
    ASSERT_TRUE(lightmap->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 1, 0));
    // The expected colours are whole texels even where a sample lies off a texel's centre, so the
    // filter may not mix neighbours.
    lightmap->SetFilterMode(0);
    ImageView level;
    ASSERT_TRUE(lightmap->GetWritableImage(level, 0, 0));
    // Rows from the bottom: red, green; blue, white.
    const uint8_t texels[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i)
    {
        // Texel i sits in row i / 2 and column i % 2 at four bytes each: i = 3 gives row 1, byte
        // 4. Asking for the row pointer leaves the row stride to the image.
        uint8_t* p = level.GetRowPtr(i / 2) + 4 * (i % 2);
        memcpy(p, texels[i], 3);
        p[3] = 255;
    }
    // The texels were written to the texture's CPU copy; Apply passes them on to the GPU before a
    // frame samples them.
    lightmap->Apply(false, false);
    dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
    LightmapData entry;
    entry.m_Lightmap = PPtr<Texture2D>(lightmap);
    lightmaps.push_back(entry);
    m_Lightmaps->SetLightmapsMode(kLightmapsModeNonDirectional);
    m_Lightmaps->SetLightmaps(lightmaps);

    Mesh* quad = MakeQuad();
    ASSERT_NE(quad, nullptr);
    MeshRenderer* renderer = AddRenderer("Quad", quad, shader, Vector3f(0, 0, 0));
    Camera* camera = MakeViewCamera();
    const auto texel = [&](int i) { return Vector3f(texels[i][0], texels[i][1], texels[i][2]) * (1.0f / 255.0f); };

    // The lightmap is already in the settings here, but the renderer has not been given an index
    // into it. Magenta thus shows that the keyword depends on the renderer and not on the settings
    // alone.
    const pixel_test::Image unlit = Frame({camera});
    EXPECT_TRUE(TexelIs(unlit, 32, 32, Vector3f(1, 0, 1))) << "no lightmap: no LIGHTMAP_ON";

    renderer->SetLightmapIndex(0, 0);
    const pixel_test::Image image = Frame({camera});
    // The quad covers pixels 16 .. 47; its quadrants show the four texels.
    EXPECT_TRUE(TexelIs(image, 24, 24, texel(0)));
    // Pixel (40, 24) lies at about u 0.77 and v 0.27, the right column of the bottom row, which is
    // texel 1.
    EXPECT_TRUE(TexelIs(image, 40, 24, texel(1)));
    EXPECT_TRUE(TexelIs(image, 24, 40, texel(2)));
    EXPECT_TRUE(TexelIs(image, 40, 40, texel(3)));
    EXPECT_TRUE(TexelIs(image, 8, 8, Vector3f(0, 0, 0)));

    // The right half of the lightmap only.
    renderer->SetLightmapTilingOffset(Vector4f(0.5f, 1.0f, 0.5f, 0.0f), 0);
    // With scale 0.5 and offset 0.5, u runs from 0.5 to 1 across the quad while v is unchanged.
    // Pixel 20 has a u of about 0.14, which becomes 0.57, so the left side shows the right column
    // too.
    const pixel_test::Image half = Frame({camera});
    EXPECT_TRUE(TexelIs(half, 20, 24, texel(1)));
    EXPECT_TRUE(TexelIs(half, 44, 40, texel(3)));
}

}  // namespace probes_and_lightmaps_gles_tests
