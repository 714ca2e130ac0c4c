// Lit pixels on Mesa through the OpenGL ES back end: a cube drawn by the forward loop with
// a lit shader of the authoring kit, lit by light components through the lighting module
// (culling, forward lights, shader values) and the render settings (ambient light, fog).
// Each texel is compared with the lighting formulas evaluated here, within 2/255.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Lighting/Tests/LitPixelTestSupport.h"
#include "Runtime/Lighting/Tests/LitShaderTestSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace lighting_gles_tests
{

using lightingtest::TexelIs;

namespace
{
    // The fixture puts this one colour into all three ambient colours, so the flat ambient light
    // favours no direction.
    const ColorRGBAf kSky(0.2f, 0.15f, 0.1f, 1.0f);

    // Each test builds a scene, renders one frame and works out the expected colour of chosen
    // texels itself. The base fixture leaves the pixel light count at 0, so a test that wants
    // additive passes must raise it before rendering.
    class LightingGLES : public lightingtest::LitGLESFixture
    {
    protected:
        LightingGLES() : LitGLESFixture(kSky) {}

        void SetUp() override
        {
            LitGLESFixture::SetUp();
            // A skip or a fatal failure in the base SetUp only returns from that function, so it
            // has to be checked again here before the shader is made for the current device.
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Shader = lightingtest::MakeLitShader();
            ASSERT_NE(m_Shader, nullptr);
            objects.push_back(m_Shader->GetInstanceID());
        }

        // A unit-half-size cube at the origin turned by angle degrees about y, white.
        void AddCube(float angle)
        {
            Mesh* mesh = lightingtest::MakeFlatCube(1.0f);
            ASSERT_NE(mesh, nullptr);
            objects.push_back(mesh->GetInstanceID());
            Material* material = Material::CreateMaterial(m_Shader, 0);
            objects.push_back(material->GetInstanceID());
            GameObject* go = CreateGameObjectWithComponents("Cube", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            // A quaternion holds the sine and cosine of half the angle: 45 degrees gives half =
            // 0.3927 and the rotation (0, 0.3827, 0, 0.9239).
            const float half = angle * 0.5f * 3.14159265f / 180.0f;
            go->QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, sinf(half), 0.0f, cosf(half)));
            // Taken while the transform holds only a rotation. Surface reads the columns as unit
            // face normals and assumes a cube at the origin, so a cube moved or scaled afterwards
            // no longer matches it.
            m_CubeToWorld = go->QueryComponent<Transform>()->GetLocalToWorldMatrix();
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
        }

        Light* AddLight(int type, const Vector3f& position, const Vector3f& forward, const ColorRGBAf& color,
                        float range = 10.0f)
        {
            GameObject* go = CreateGameObjectWithComponents("Light", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            lightingtest::Aim(*go, position, forward);
            Light* light = static_cast<Light*>(AddComponentUnchecked(*go, ::TypeOf<Light>()));
            SharedLightData& d = light->EditLightData();
            d.m_Type = type;
            d.m_Color = color;
            d.m_Range = range;
            // Called after the last edit through d. Tests read the light's source colour only
            // after this.
            light->ApplySettings();
            return light;
        }

        // Where the view ray of pixel (x, y) enters the cube, with the face's normal; false
        // for the background.
        bool Surface(int x, int y, Vector3f& point, Vector3f& normal) const
        {
            // The camera shows 16 pixels a unit with the origin at pixel 32, and the half samples
            // the pixel's centre: x = 40 gives 8.5 / 16 = 0.53125.
            const float wx = ((float)x + 0.5f - 32.0f) / 16.0f, wy = ((float)y + 0.5f - 32.0f) / 16.0f;
            // The view ray runs along +z, so it enters the cube at the farthest of the planes that
            // face the camera. Starting at minus infinity lets the first such plane win.
            float entry = -INFINITY;
            for (int a = 0; a < 3; ++a)
                for (float sign : {-1.0f, 1.0f})
                {
                    // Column a of the rotation is the cube's axis a in the world. With half size
                    // 1, the face lies on the plane Dot(n, p) = 1.
                    const Vector3f n(m_CubeToWorld.Get(0, a) * sign, m_CubeToWorld.Get(1, a) * sign,
                                     m_CubeToWorld.Get(2, a) * sign);
                    // A plane parallel to the ray has no crossing, and dividing by n.z would blow
                    // up. The ray is on one side of it for its whole length.
                    if (fabsf(n.z) < 1e-6f)
                    {
                        if (n.x * wx + n.y * wy > 1.0f)
                            return false;  // beside a face parallel to the view
                        continue;
                    }
                    // Dot(n, p) = 1 solved for z. For the cube turned 45 degrees and wx = 0.53125,
                    // the two front faces give -0.883 and -1.945; the larger is the entry, on the
                    // right face.
                    const float z = (1.0f - n.x * wx - n.y * wy) / n.z;
                    if (n.z < 0.0f && z > entry)
                    {
                        entry = z;
                        normal = n;
                    }
                }
            point = Vector3f(wx, wy, entry);
            // Inside every face's half-space.
            for (int a = 0; a < 3; ++a)
                for (float sign : {-1.0f, 1.0f})
                {
                    const Vector3f n(m_CubeToWorld.Get(0, a) * sign, m_CubeToWorld.Get(1, a) * sign,
                                     m_CubeToWorld.Get(2, a) * sign);
                    // A ray that misses the cube still gets an entry point, but one outside some
                    // other face. The entry point of a hit lies on its face, where the product is
                    // 1, so the tolerance absorbs rounding.
                    if (Dot(n, point) > 1.0f + 1e-4f)
                        return false;
                }
            return true;
        }

        // Reads the probe the render settings hold at the time of the call, so it follows the
        // ambient settings last applied.
        Vector3f Ambient(const Vector3f& n) const { return lightingtest::EvaluateAmbient(m_Settings->GetAmbientProbeInUse(), n); }

        static Vector3f Rgb(const ColorRGBAf& c) { return Vector3f(c.r, c.g, c.b); }
        // The light's colour as the passes get it (its source record's).
        static Vector3f SourceColor(const Light& light)
        {
            const Vector4f& c = light.GetLightData()->m_LightSourceData.color;
            return Vector3f(c.x, c.y, c.z);
        }

        Shader* m_Shader = nullptr;
        // Belongs to the cube added last; each AddCube overwrites it.
        Matrix4x4f m_CubeToWorld;
    };
}

TEST_F(LightingGLES, ADirectionalMainLightAmbientLightAndFogOnTwoFacesOfACube)
{
    m_Settings->SetFog(kFogLinear, ColorRGBAf(0.3f, 0.3f, 0.5f, 1.0f), 0.01f, 5.0f, 25.0f);
    // SetUp applied the settings before the fog was set, so they are applied again.
    m_Settings->Apply();
    AddCube(45.0f);
    // The direction to the light is about (0.3, 0.4, -0.866). Its cosine is about 0.82 on the
    // right face and 0.40 on the left one.
    const Vector3f forward = Vector3f(-0.3f, -0.4f, 0.866f);
    Light* sun = AddLight(kLightDirectional, Vector3f(0, 5, 0), forward, ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f));
    Camera* camera = MakeViewCamera();
    const pixel_test::Image image = Frame({camera});
    const Vector3f toLight = forward * (-1.0f / sqrtf(Dot(forward, forward)));
    int checked = 0;
    for (int x : {4, 12, 18, 24, 28, 36, 40, 46, 52, 60})
        for (int y : {8, 20, 32, 44})
        {
            Vector3f p, n;
            if (!Surface(x, y, p, n))
            {
                // Fog is mixed in by the cube's own shader, so the background keeps the black
                // clear colour.
                EXPECT_TRUE(TexelIs(image, x, y, Vector3f(0, 0, 0))) << "background";
                continue;
            }
            if (fabsf(p.x) < 0.1f)
                continue;  // the edge between the faces
            const Vector3f lit = Ambient(n) + SourceColor(*sun) * fmaxf(0.0f, Dot(n, toLight));
            // The shader measures fog by the straight distance from the camera, not by depth along
            // the view.
            const float d = sqrtf(Dot(p - kEye, p - kEye));
            // Full light up to 5 units, full fog from 25: a distance of 10 gives 15 / 20 = 0.75.
            const float f = fminf(fmaxf((25.0f - d) / 20.0f, 0.0f), 1.0f);
            const Vector3f fog(0.3f, 0.3f, 0.5f);
            // The lit colour goes into the mix unclamped, as in the shader; TexelIs clamps only
            // the result.
            EXPECT_TRUE(TexelIs(image, x, y, fog + (lit - fog) * f));
            ++checked;
        }
    // Keeps the loop from passing on background alone. Eight of the ten columns and three of the
    // four rows meet the cube, 24 samples in all.
    EXPECT_GE(checked, 12) << "both faces seen";
    // The faces differ: the light falls more on the right one.
    EXPECT_GT((int)image.At(48, 32)[0], (int)image.At(16, 32)[0]);
}

// With no pixel lights allowed, the four point lights are expected in the base pass's vertex light
// term, which the test shader evaluates per fragment. The sum therefore matches at every texel
// without interpolation error.
TEST_F(LightingGLES, FourVertexLightsAddUpInTheBasePass)
{
    AddCube(0.0f);
    const Vector3f positions[4] = {Vector3f(-1.5f, 1.0f, -2.0f), Vector3f(1.5f, 1.0f, -2.0f),
                                   Vector3f(-1.5f, -1.0f, -2.0f), Vector3f(1.5f, -1.0f, -2.0f)};
    const ColorRGBAf colors[4] = {ColorRGBAf(0.9f, 0.1f, 0.1f, 1), ColorRGBAf(0.1f, 0.9f, 0.1f, 1),
                                  ColorRGBAf(0.1f, 0.1f, 0.9f, 1), ColorRGBAf(0.5f, 0.5f, 0.5f, 1)};
    std::vector<Light*> lights;
    for (int i = 0; i < 4; ++i)
        lights.push_back(AddLight(kLightPoint, positions[i], Vector3f(0, 0, 1), colors[i], 4.0f));
    Camera* camera = MakeViewCamera();
    const pixel_test::Image image = Frame({camera});
    for (int x : {18, 24, 32, 40, 46})
        for (int y : {18, 24, 32, 40, 46})
        {
            Vector3f p, n;
            ASSERT_TRUE(Surface(x, y, p, n));
            Vector3f lit = Ambient(n);
            for (int i = 0; i < 4; ++i)
            {
                const Vector3f to = positions[i] - p;
                const float lengthSq = Dot(to, to);
                const float ndotl = fmaxf(0.0f, Dot(n, to) / sqrtf(lengthSq));
                // The factor 25 / 16 is 25 over the range squared, for range 4. At pixel (32, 32)
                // the second light has lengthSq 4.096 and cosine 0.494, so it adds 0.494 / 7.4 =
                // 0.067 of its colour. This falloff does not reach zero at the range.
                lit = lit + SourceColor(*lights[(size_t)i]) * (ndotl / (1.0f + lengthSq * 25.0f / 16.0f));
            }
            EXPECT_TRUE(TexelIs(image, x, y, lit));
        }
}

TEST_F(LightingGLES, APointPixelLightsAddPassIsScissoredToItsRectangle)
{
    // Lets the point light have an additive pass of its own instead of a place among the vertex
    // lights.
    SetPixelLights(4);
    AddCube(0.0f);
    // A quarter unit in front of the face at z = -1, so the range of 0.75 covers a circle of
    // radius 0.707 there, smaller than the rectangle.
    const Vector3f at(0.5f, 0.25f, -1.25f);
    Light* point = AddLight(kLightPoint, at, Vector3f(0, 0, 1), ColorRGBAf(0.4f, 0.8f, 0.2f, 1.0f), 0.75f);
    Camera* camera = MakeViewCamera();
    const pixel_test::Image image = Frame({camera});
    const Vector3f light = SourceColor(*point);
    // The rectangle is the light's range box: x 0.5 +- 0.75, y 0.25 +- 0.75 in the view,
    // pixels [28, 52) x [24, 48).
    struct Case
    {
        int x, y;
        bool inRectangle;
    };
    const Case cases[] = {{40, 36, true},  {44, 40, true},  {36, 32, true},  // within the range
                          {47, 47, true},  {29, 25, true},                   // corners: beyond the range
                          {20, 36, false}, {40, 20, false}, {18, 18, false}};
    for (const Case& c : cases)
    {
        Vector3f p, n;
        ASSERT_TRUE(Surface(c.x, c.y, p, n));
        Vector3f expected = Ambient(n);
        if (c.inRectangle)
        {
            // The additive pass blends one to one over the base pass, so its term is simply added.
            // It keeps a quarter of the light's colour even where the attenuation is 0, which
            // makes the rectangle's corners visible. At (40, 36) the normalized squared distance
            // is 0.115 and the factor about 0.44.
            expected = expected + lightingtest::AddPassTerm(p, at, 0.75f, light);
        }
        EXPECT_TRUE(TexelIs(image, c.x, c.y, expected)) << c.x << ", " << c.y;
    }
}

// Objects drawn one after another keep their own harmonics: the second of two cubes after
// the first one's additive pass still gets the ambient light.
TEST_F(LightingGLES, TheAmbientLightReachesEveryObjectAfterAnotherOnesAddPass)
{
    SetPixelLights(4);
    AddCube(0.0f);
    // With range 0.6 the light's box spans x from -1.1 to 0.1, ending near pixel 34; the first
    // cube reaches pixel 48.
    const Vector3f at(-0.5f, 0.0f, -1.5f);
    AddLight(kLightPoint, at, Vector3f(0, 0, 1), ColorRGBAf(0.4f, 0.8f, 0.2f, 1.0f), 0.6f);
    // A second cube to the right, out of the light's reach.
    AddCube(0.0f);
    // AddCube pushes its game object last, so back() is the second cube as long as nothing else is
    // added in between.
    GameObject* second = dynamic_cast<GameObject*>(Object::IDToPointer(m_GameObjects.back()));
    ASSERT_NE(second, nullptr);
    second->QueryComponent<Transform>()->SetPosition(Vector3f(1.5f, 0.0f, 0.0f));
    // The cube now covers x from 1.25 to 1.75, pixels 52 to 60. The shader normalizes the scaled
    // normal, so the ambient term is unaffected.
    second->QueryComponent<Transform>()->SetLocalScale(Vector3f(0.25f, 0.25f, 0.25f));
    Camera* camera = MakeViewCamera();
    const pixel_test::Image image = Frame({camera});
    // Both sampled texels lie on faces turned straight to the camera. The normal is given directly
    // because Surface knows nothing of the second cube's move and scale.
    const Vector3f ambient = Ambient(Vector3f(0, 0, -1));
    EXPECT_TRUE(TexelIs(image, 56, 32, ambient)) << "the second cube";
    EXPECT_TRUE(TexelIs(image, 40, 32, ambient)) << "the first cube beyond the light's rectangle";
}

}  // namespace lighting_gles_tests
