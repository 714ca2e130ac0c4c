// Lens flares and halos on the recording device: the flare records and their per-camera
// fade under a fake physics query, the texture layouts and the sprite geometry, the halo
// records, their fade and cone geometry, the one draw of all visible halos, and the stored
// forms of Flare, LensFlare and Halo in every read kind.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <mutex>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halos.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Camera/Tests/ShadedCameraFixture.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace flares_and_halos_tests
{

namespace
{
    // Hits everything, or nothing, and counts the rays it was asked (from job workers too).
    class FakeRaycast : public IRaycast
    {
    public:
        void CollideParticles(const ParticleCollisionGroup*, int, dynamic_array<ParticleCollisionResult>&, uint32_t, bool, int,
                              int, bool) override
        {
        }
        void TestParticlesInColliders(ParticleTriggerGroup*, int, Collider* const*, int) override {}
        void RaycastAll(const Ray&, uint32_t, int, dynamic_array<RaycastHit>&, float) override {}
        bool Raycast(const Ray& ray, uint32_t layerMask, int, RaycastHit& hit, float maxDistance) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++rays;
            lastRay = ray;
            lastDistance = maxDistance;
            lastMask = layerMask;
            hit = RaycastHit{};
            return blocked;
        }
        GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
        GameObject* GetColliderGameObject(const RaycastHit&) override { return nullptr; }

        std::mutex mutex;
        bool blocked = false;
        std::atomic<int> rays{0};
        Ray lastRay;
        float lastDistance = 0.0f;
        uint32_t lastMask = 0;
    };

    class FlareHaloTest : public cameratest::ShadedCameraFixture
    {
    protected:
        void SetUp() override
        {
            ShadedCameraFixture::SetUp();
            m_SavedRaycast = GetIRaycast();
            SetIRaycast(nullptr);
        }
        void TearDown() override
        {
            DestroyGameObjects();
            SetIRaycast(m_SavedRaycast);
            ShadedCameraFixture::TearDown();
        }

        // A frame of 1/8 s.
        void Step() { m_Time.Step(); }

        // A camera at the origin looking along +z, current for the render manager.
        Camera* MakeCurrentCamera(bool flareLayer = true)
        {
            Camera* camera = MakeCamera();
            camera->SetFov(60.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            if (flareLayer)
                AddComponentUnchecked(camera->GetGameObject(), ::TypeOf<FlareLayer>());
            GetRenderManager().SetCurrentCamera(camera);
            return camera;
        }

        // The lens-flare shader setting's shader and a flare asset of `elements` copies of the
        // reset element over a new 8 x 8 texture (none: no texture).
        void ProvideFlareShader()
        {
            m_Settings->GetBuiltinShaderSettingsForEditing(kBuiltinShaderLensFlare).m_Shader =
                PPtr<Shader>(MakeShader("Test/Flare", 1));
        }
        Flare* MakeFlareAsset(size_t elements, bool textured = true)
        {
            Flare* asset = Own(MORVA_NEW(Flare, kMemRenderer)(kMemRenderer, kCreateObjectDefault));
            asset->Reset();
            asset->GetElements().resize(elements, asset->GetElements()[0]);
            if (textured)
            {
                Texture2D* texture = Own(MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault));
                texture->InitTexture(8, 8, 4, 0, 1, 1, 0);
                asset->SetTexture(texture);
            }
            return asset;
        }

        LensFlare* MakeLensFlare(const Vector3f& position, float fadeSpeed = 2.0f)
        {
            GameObject* go = MakeObjectAt("Flare", position);
            LensFlare* flare = static_cast<LensFlare*>(AddComponentUnchecked(*go, ::TypeOf<LensFlare>()));
            flare->SetFadeSpeed(fadeSpeed);
            return flare;
        }

        Halo* MakeHalo(const Vector3f& position, float size, ColorRGBA32 color = ColorRGBA32(200, 100, 50, 255))
        {
            GameObject* go = MakeObjectAt("Halo", position);
            Halo* halo = static_cast<Halo*>(AddComponentUnchecked(*go, ::TypeOf<Halo>()));
            halo->SetSize(size);
            halo->SetColor(color);
            return halo;
        }

        IRaycast* m_SavedRaycast = nullptr;
        cameratest::ScopedTestTime m_Time;
        FakeRaycast m_Raycast;
        cameratest::ScopedGameManager<GraphicsSettings> m_Settings{kGraphicsSettingsSlot};
    };
}

// [SECTION] Flare records and fades
TEST_F(FlareHaloTest, AnOccludedFlareFadesOutOverTwoOverSpeedAndBackInOverOneOverSpeed)
{
    Camera* camera = MakeCurrentCamera();
    LensFlare* flare = MakeLensFlare(Vector3f(0, 0, 10), 2.0f);
    flare->SetIgnoreLayers(0x4);
    SetIRaycast(&m_Raycast);
    FlareManager& flares = FlareManager::Get();
    const int handle = flare->GetHandle();
    ASSERT_GE(handle, 0);
    EXPECT_EQ(flares.GetBrightness(*camera, handle), 0.0f);

    // Fade in: 1/8 s frames at speed 2 reach 1 after four frames (1 / 2 s).
    std::vector<float> in;
    for (int i = 0; i < 4; ++i)
    {
        Step();
        flares.Update();
        in.push_back(flares.GetBrightness(*camera, handle));
    }
    EXPECT_EQ(in, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(m_Raycast.lastMask, ~0x4u) << "ignored layers never hide the flare";
    EXPECT_FLOAT_EQ(m_Raycast.lastDistance, 10.0f);
    EXPECT_FLOAT_EQ(m_Raycast.lastRay.GetDirection().z, 1.0f);

    // Hit: half the rate, eight frames (2 / 2 s) down to 0.
    m_Raycast.blocked = true;
    int frames = 0;
    while (flares.GetBrightness(*camera, handle) > 0.0f && frames < 20)
    {
        Step();
        flares.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 8);
}

TEST_F(FlareHaloTest, OnlyAFlareStrictlyInsideTheViewportIsACandidate)
{
    Camera* camera = MakeCurrentCamera();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    camera->SetAspect(1.0f);
    struct Case
    {
        Vector3f position;
        bool visible;
    };
    const Case cases[] = {{{0, 0, 5}, true},   {{-1, 0, 5}, false}, {{1, 0, 5}, false}, {{0, -1, 5}, false},
                          {{0, 1, 5}, false},  {{0.5f, -0.5f, 5}, true}, {{0, 0, 200}, false}};
    std::vector<LensFlare*> made;
    for (const Case& c : cases)
        made.push_back(MakeLensFlare(c.position));
    Step();
    FlareManager::Get().Update();
    for (size_t i = 0; i < made.size(); ++i)
    {
        const Vector3f v = camera->WorldToViewportPoint(cases[i].position);
        EXPECT_EQ(FlareManager::Get().GetBrightness(*camera, made[i]->GetHandle()) > 0.0f, cases[i].visible)
            << "viewport " << v.x << ", " << v.y << ", " << v.z;
    }
}

TEST_F(FlareHaloTest, ADeletedRecordIsTakenAgainWithBrightnessZeroForEveryCamera)
{
    Camera* first = MakeCurrentCamera();
    Camera* second = MakeCurrentCamera();
    LensFlare* a = MakeLensFlare(Vector3f(0, 0, 10));
    LensFlare* b = MakeLensFlare(Vector3f(0, 0.5f, 10));
    FlareManager& flares = FlareManager::Get();
    for (Camera* camera : {first, second})
    {
        GetRenderManager().SetCurrentCamera(camera);
        Step();
        flares.Update();
    }
    const int handle = a->GetHandle();
    ASSERT_GT(flares.GetBrightness(*first, handle), 0.0f);
    ASSERT_GT(flares.GetBrightness(*second, handle), 0.0f);

    a->SetEnabled(false);
    EXPECT_EQ(a->GetHandle(), -1);
    EXPECT_EQ(flares.GetRecord(handle)->used, 0);
    LensFlare* c = MakeLensFlare(Vector3f(0, 0, 20));
    EXPECT_EQ(c->GetHandle(), handle);
    EXPECT_EQ(flares.GetBrightness(*first, handle), 0.0f);
    EXPECT_EQ(flares.GetBrightness(*second, handle), 0.0f);
    EXPECT_GT(flares.GetBrightness(*first, b->GetHandle()), 0.0f) << "the other record keeps its fade";
    EXPECT_EQ(flares.GetRecord(handle)->position.z, 20.0f);
}

TEST_F(FlareHaloTest, TheVisibilityRecordsRunInJobsOfAtMostTen)
{
    // On the job workers, for this test only.
    const bool ownJobs = GetJobQueue() == nullptr;
    if (ownJobs)
        InitializeJobSystem();
    Camera* camera = MakeCurrentCamera();
    SetIRaycast(&m_Raycast);
    std::vector<LensFlare*> made;
    for (int i = 0; i < 25; ++i)
        made.push_back(MakeLensFlare(Vector3f(0.01f * (float)i, 0, 10)));
    made[3]->SetEnabled(false);  // a free record is not visited
    Step();
    FlareManager::Get().Update();
    EXPECT_EQ(FlareManager::Get().GetLastVisibilityJobCount(), 3);
    EXPECT_EQ(m_Raycast.rays.load(), 24);
    for (LensFlare* flare : made)
    {
        if (flare->GetHandle() != -1)
        {
            EXPECT_GT(FlareManager::Get().GetBrightness(*camera, flare->GetHandle()), 0.0f);
        }
    }
    if (ownJobs)
        ShutdownJobSystem();
}

TEST_F(FlareHaloTest, ALayerlessCameraAndAFlareLayerLeavingKeepNoList)
{
    Camera* camera = MakeCurrentCamera(false);
    EXPECT_FALSE(FlareManager::Get().HasCamera(*camera));
    FlareLayer* layer = static_cast<FlareLayer*>(AddComponentUnchecked(camera->GetGameObject(), ::TypeOf<FlareLayer>()));
    EXPECT_TRUE(FlareManager::Get().HasCamera(*camera));
    layer->SetEnabled(false);
    EXPECT_FALSE(FlareManager::Get().HasCamera(*camera));
}

// [SECTION] Built-in shader settings
TEST_F(FlareHaloTest, TheBuiltinSettingMakesItsMaterialOnceAndRefusesAShaderWithTooFewPasses)
{
    Shader* one = MakeShader("Test/One", 1);
    Shader* other = MakeShader("Test/Other", 1);
    BuiltinShaderSettings setting;
    Material* material = nullptr;
    setting.CreateMaterialIfNeeded(material, 1);
    EXPECT_EQ(material, nullptr) << "no shader";

    setting.m_Shader = PPtr<Shader>(one);
    setting.CreateMaterialIfNeeded(material, 1);
    ASSERT_NE(material, nullptr);
    Own(material);
    EXPECT_EQ(material->GetShader(), one);
    EXPECT_EQ(material->GetHideFlags(), 61);
    Material* made = material;
    setting.m_Shader = PPtr<Shader>(other);
    setting.CreateMaterialIfNeeded(material, 1);
    EXPECT_EQ(material, made);
    EXPECT_EQ(material->GetShader(), other);

    static InstanceID s_Context = 0;
    SetStackTraceLogType(0, 1);
    SetScriptStackTraceProvider([](const core::string&, core::string&, core::string&, int, core::string&, int*, int,
                                   int instanceID) { s_Context = instanceID; });
    threads_test::LogCapture log;
    setting.CreateMaterialIfNeeded(material, 2);
    SetScriptStackTraceProvider(nullptr);
    SetStackTraceLogType(0, 0);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"This custom render path shader needs to have at least 2 passes."});
    EXPECT_EQ(s_Context, other->GetInstanceID());
    EXPECT_EQ(material->GetShader(), other) << "left as it was";
}

// [SECTION] Texture layouts
TEST(FlareImageRect, EveryLayoutPlacesItsImagesAndShrinksThemByHalfATexel)
{
    const Vector2f half(0.01f, 0.02f);
    struct Case
    {
        int layout;
        uint32_t image;
        Vector4f rect;  // u0, v0, u1, v1 before shrinking
        bool keepLeftTop;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 1, 0.5f}, false},          {0, 1, {0, 0.5f, 0.5f, 0.75f}, false},
        {0, 4, {0.5f, 0.75f, 1, 1}, false},      {1, 0, {0, 0, 1, 0.5f}, true},
        {1, 1, {0, 0.5f, 0.5f, 0.75f}, true},    {1, 2, {0, 0.75f, 0.5f, 1}, true},
        {1, 3, {0.5f, 0.5f, 0.75f, 0.625f}, false}, {1, 10, {0.75f, 0.875f, 1, 1}, false},
        {2, 0, {0, 0, 1, 1}, false},             {3, 3, {0.5f, 0.5f, 1, 1}, false},
        {5, 6, {0.5f, 0.25f, 0.75f, 0.5f}, false}, {-3, 0, {0, 0, 1, 1}, false},
    };
    for (const Case& c : cases)
    {
        const Vector4f r = GetFlareImageRect(c.layout, c.image, half);
        const std::string label = std::to_string(c.layout) + "/" + std::to_string(c.image);
        EXPECT_FLOAT_EQ(r.x, c.rect.x + (c.keepLeftTop ? 0.0f : half.x)) << label;
        EXPECT_FLOAT_EQ(r.y, c.rect.y + (c.keepLeftTop ? 0.0f : half.y)) << label;
        EXPECT_FLOAT_EQ(r.z, c.rect.z - half.x) << label;
        EXPECT_FLOAT_EQ(r.w, c.rect.w - half.y) << label;
    }
}

// [SECTION] Flare geometry
namespace
{
    FlareGeometryInput GeometryInput(const FlareElement* elements, int count)
    {
        FlareGeometryInput in;
        memset(&in, 0, sizeof(in));
        in.worldToCamera = Matrix4x4f::identity;
        in.cameraToWorld = Matrix4x4f::identity;
        in.cameraUp = Vector3f(0, 1, 0);
        in.color = ColorRGBAf(1, 0.5f, 0.25f, 1);
        in.brightness = 1.0f;
        in.twiceNear = 0.6f;
        in.elements = elements;
        in.elementCount = count;
        in.layout = 2;
        return in;
    }

    FlareElement Element(float position, float size, bool rotate)
    {
        FlareElement e;
        e.m_Position = position;
        e.m_Size = size;
        e.m_Color = ColorRGBAf(1, 1, 1, 1);
        e.m_Rotate = rotate;
        return e;
    }
}

TEST(FlareGeometry, AFlareAtTheCentreTurnsItsRotatedSpritesAlongX)
{
    const FlareElement elements[2] = {Element(0.0f, 10.0f, true), Element(0.5f, 10.0f, false)};
    FlareGeometryInput in = GeometryInput(elements, 2);
    in.position = Vector3f(0, 0, -10);
    in.firstVertex = 8;
    FlareVertex v[8];
    uint16_t indices[12];
    BuildFlareGeometry(in, v, indices);
    const float h = -10.0f * 10.0f * 0.01f;  // view depth x size x 1 %
    // Rotated: p = 1.4 h (1, 0).
    EXPECT_FLOAT_EQ(v[0].position.x, -1.4f * h);
    EXPECT_FLOAT_EQ(v[0].position.y, 0.0f);
    EXPECT_FLOAT_EQ(v[1].position.y, -1.4f * h);
    EXPECT_FLOAT_EQ(v[0].position.z, -10.0f);
    // Not rotated: p = (h, h).
    EXPECT_FLOAT_EQ(v[6].position.x, h);
    EXPECT_FLOAT_EQ(v[6].position.y, h);
    EXPECT_EQ((std::vector<uint16_t>(indices, indices + 12)),
              (std::vector<uint16_t>{8, 9, 10, 8, 10, 11, 12, 13, 14, 12, 14, 15}));
}

TEST(FlareGeometry, ADirectionalFlareSitsAtTwiceTheNearDistanceWhateverTheFarPlane)
{
    const FlareElement element = Element(0.0f, 1.0f, false);
    FlareGeometryInput in = GeometryInput(&element, 1);
    in.directional = true;
    in.position = Vector3f(0, 0, 1);  // the light's forward direction, pointing at the camera
    // A camera looking along world +z: camera space flips z.
    in.worldToCamera.Get(2, 2) = -1.0f;
    FlareVertex v[4];
    uint16_t indices[6];
    BuildFlareGeometry(in, v, indices);
    for (const FlareVertex& vertex : v)
        EXPECT_FLOAT_EQ(vertex.position.z, 0.6f);
    in.position = Vector3f(0, 0, -1);
    BuildFlareGeometry(in, v, indices);
    EXPECT_FLOAT_EQ(v[0].position.z, -0.6f) << "in front of the camera: towards the light";
}

TEST(FlareGeometry, TheColourFollowsTheLightColourFadeAndGammaRules)
{
    FlareElement elements[3] = {Element(0, 1, false), Element(0, 1, false), Element(0, 1, false)};
    elements[0].m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    elements[1].m_UseLightColor = true;
    elements[2].m_UseLightColor = true;
    elements[2].m_Fade = true;
    FlareGeometryInput in = GeometryInput(elements, 3);
    in.position = Vector3f(0, 0, -10);
    in.brightness = 0.25f;
    FlareVertex v[12];
    uint16_t indices[18];
    BuildFlareGeometry(in, v, indices);
    const float g = LinearToGamma(0.25f);
    EXPECT_EQ(v[0].color, ColorRGBA32::FromFloatColor(ColorRGBAf(0.5f * g, 0.5f * g, 0.5f * g, g)));
    EXPECT_EQ(v[4].color, ColorRGBA32::FromFloatColor(ColorRGBAf(1, 0.5f, 0.25f, 1)));
    EXPECT_EQ(v[8].color, ColorRGBA32::FromFloatColor(ColorRGBAf(g, 0.5f * g, 0.25f * g, g)));
}

// [SECTION] Flare rendering
TEST_F(FlareHaloTest, VisibleFlaresSharingATextureAreOneDrawAndAFlareWithoutATextureIsSkipped)
{
    ProvideFlareShader();
    Camera* camera = MakeCurrentCamera();
    Flare* asset = MakeFlareAsset(2);
    Flare* bare = MakeFlareAsset(1, false);
    Flare* other = MakeFlareAsset(1);
    for (float x : {0.0f, 1.0f})
        MakeLensFlare(Vector3f(x, 0, 10))->SetFlare(asset);
    MakeLensFlare(Vector3f(0, 1, 10))->SetFlare(bare);
    MakeLensFlare(Vector3f(1, 1, 10))->SetFlare(other);

    FlareManager& flares = FlareManager::Get();
    Step();
    m_ProgramDevice.TakeLog();
    flares.RenderFlares(camera->GetWorldToCameraMatrix());
    EXPECT_EQ(flares.GetLastDrawnFlareCount(), 3);
    ASSERT_NE(flares.GetMaterial(), nullptr);
    Own(flares.GetMaterial());
    // Two flares of two elements on one texture (16 vertices, 24 indices), then the one-element
    // flare of the other texture from index 24 (byte 48), each range over the chunk's 20 vertices.
    EXPECT_EQ(TakeDrawRanges(), (std::vector<std::string>{"(0 0 24 0 0 20 1 0)", "(0 48 6 0 0 20 1 0)"}));
    const TexturePropertyValue* bound =
        GetGlobalShaderState()->properties.FindTextureValue(PropertyNameToIndex("_FlareTexture"));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->textureID, other->GetTexture()->GetTextureID()) << "the last run's texture";
}

TEST_F(FlareHaloTest, FlaresPastSixteenBitIndicesAreLeftOut)
{
    ProvideFlareShader();
    Camera* camera = MakeCurrentCamera();
    Flare* big = MakeFlareAsset(16383);  // 65532 vertices
    Flare* small = MakeFlareAsset(2);
    MakeLensFlare(Vector3f(0, 0, 10))->SetFlare(big);
    MakeLensFlare(Vector3f(0, 0.5f, 10))->SetFlare(small);
    Step();
    FlareManager::Get().RenderFlares(camera->GetWorldToCameraMatrix());
    EXPECT_EQ(FlareManager::Get().GetLastDrawnFlareCount(), 1);
    Own(FlareManager::Get().GetMaterial());
}

// [SECTION] Halo records
TEST_F(FlareHaloTest, HaloHandlesFollowTheLastRecordAndDeletionKeepsTheOrder)
{
    HaloManager* halos = GetHaloManagerPtr();
    ASSERT_NE(halos, nullptr);
    const int base = halos->GetRecords().empty() ? 0 : halos->GetRecords().back().handle;
    Halo* a = MakeHalo(Vector3f(0, 0, 1), 1);
    Halo* b = MakeHalo(Vector3f(0, 0, 2), 1);
    Halo* c = MakeHalo(Vector3f(0, 0, 3), 1);
    EXPECT_EQ(a->GetHandle(), base + 1);
    EXPECT_EQ(c->GetHandle(), base + 3);
    c->SetEnabled(false);
    EXPECT_EQ(c->GetHandle(), 0);
    EXPECT_EQ(MakeHalo(Vector3f(0, 0, 4), 1)->GetHandle(), base + 3) << "the highest handle again";
    a->SetEnabled(false);
    const dynamic_array<HaloRecord>& records = halos->GetRecords();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[records.size() - 2].handle, b->GetHandle());
    EXPECT_EQ(records.back().position.z, 4.0f);
    b->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(5, 6, 7));
    EXPECT_EQ(records[records.size() - 2].position, Vector3f(5, 6, 7)) << "a moved halo sends its state";
}

// [SECTION] Halo geometry
TEST(HaloGeometry, TheColourFadesBetweenOneAndTwoSizesInFrontOfTheCamera)
{
    struct Case
    {
        float depth;
        uint32_t e;  // the scale in 256ths
    };
    const Case cases[] = {{1.5f, 129}, {2.0f, 256}, {3.0f, 256}, {1.0f, 1}};
    for (const Case& c : cases)
    {
        HaloRecord halo{Vector3f(0, 0, 0), Vector3f(0, 0, -c.depth), ColorRGBA32(200, 100, 50, 255), 1.0f, 1, 1};
        FlareVertex v[HaloManager::kVerticesPerHalo];
        BuildHaloGeometry(halo, false, Vector3f(0, 0, 0), false, v);
        const ColorRGBA32 expected = c.e == 256 ? halo.color
                                                : ColorRGBA32((uint8_t)((200 * c.e) >> 8), (uint8_t)((100 * c.e) >> 8),
                                                              (uint8_t)((50 * c.e) >> 8), (uint8_t)((255 * c.e) >> 8));
        EXPECT_EQ(v[0].color, expected) << c.depth;
        EXPECT_EQ(v[20].color, expected) << c.depth;
    }
}

TEST(HaloGeometry, TheConeIsAFanOfEightAroundTheApexTowardsTheCamera)
{
    HaloRecord halo{Vector3f(0, 0, 0), Vector3f(1, 2, -10), ColorRGBA32(255, 255, 255, 255), 2.0f, 1, 1};
    FlareVertex v[HaloManager::kVerticesPerHalo];
    BuildHaloGeometry(halo, false, Vector3f(0, 0, 0), false, v);
    const Vector3f apex(1, 2, -10 + 0.333f * 2);
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
        EXPECT_EQ(v[i].position, apex) << i;
    const Vector2f rimUV[9] = {{0, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0.5f}};
    for (int k = 0; k < 9; ++k)
    {
        const FlareVertex& rim = v[2 + 2 * k];
        EXPECT_EQ(rim.uv, rimUV[k]) << k;
        EXPECT_EQ(rim.position, Vector3f(1 + 2 * (rimUV[k].x * 2 - 1), 2 + 2 * (rimUV[k].y * 2 - 1), -10)) << k;
    }
}

// [SECTION] Halo rendering
TEST_F(FlareHaloTest, SixtyFiveHalosMakeTwoJobsAndOneDrawWhileCulledOnesStillMove)
{
    m_Settings->GetBuiltinShaderSettingsForEditing(kBuiltinShaderLightHalo).m_Shader =
        PPtr<Shader>(MakeShader("Test/Halo", 1));
    Camera* camera = MakeCurrentCamera(false);
    camera->SetCullingMask(~(1u << 5));
    for (int i = 0; i < 65; ++i)
        MakeHalo(Vector3f(0.1f * (float)i, 0, 10), 1.0f);
    Halo* culled = MakeHalo(Vector3f(0, 0, 20), 1.0f);
    culled->GetGameObject().SetLayer(5);
    culled->SetSize(1.0f);  // sends the new layer
    for (float size : {0.0f, -1.0f})
        MakeHalo(Vector3f(0, 0, 10), size);  // in front, but a size of 0 or below never draws
    MakeHalo(Vector3f(0, 0, 0.5f), 1.0f);  // closer than its size

    HaloManager* halos = GetHaloManagerPtr();
    CullResults results;
    m_ProgramDevice.TakeLog();
    halos->RenderHalos(*GetGlobalShaderState(), results, camera->GetWorldToCameraMatrix());
    EXPECT_EQ(halos->GetLastDrawnHaloCount(), 65);
    EXPECT_EQ(halos->GetLastJobCount(), 2);
    const std::vector<std::string> draws = TakeDrawRanges();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], "(1 0 0 0 0 1365 1 0)");
    for (const HaloRecord& record : halos->GetRecords())
    {
        if (record.handle == culled->GetHandle())
        {
            EXPECT_FLOAT_EQ(record.cameraPosition.z, -20.0f) << "moved into camera space all the same";
        }
    }
    ASSERT_NE(halos->GetRecords().size(), 0u);

    // With a replacement shader nothing is drawn.
    results.replacementShader = m_Settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader.Get();
    halos->RenderHalos(*GetGlobalShaderState(), results, camera->GetWorldToCameraMatrix());
    EXPECT_EQ(halos->GetLastDrawnHaloCount(), 0);
    EXPECT_TRUE(TakeDrawRanges().empty());
    results.replacementShader = nullptr;
}

// [SECTION] Stored forms
namespace
{
    // Written, then read back in each read kind into a fresh object; the bytes written again
    // match.
    template<class T, class Check>
    void RoundTrip(T& object, T* (*make)(), Check check)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(object, bytes);
        dynamic_array<uint8_t> swapped = bytes;
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
        for (int kind = 0; kind < 3; ++kind)
        {
            T* copy = make();
            cameratest::ReadInKind(*copy, kind, tree, bytes, swapped);
            check(*copy, kind);
            dynamic_array<uint8_t> again(kMemDefault);
            WriteObjectToMemory(*copy, again);
            EXPECT_TRUE(again.size() == bytes.size() && memcmp(again.data(), bytes.data(), bytes.size()) == 0) << kind;
            DeleteObjectInternal(copy);
        }
    }

    template<class T>
    T* MakeLoose()
    {
        T* object = MORVA_NEW(T, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault);
        object->AssignNewInstanceID();
        return object;
    }
}

TEST_F(FlareHaloTest, TheStoredFormsNameTheirFieldsInOrderAndRoundTripInEveryReadKind)
{
    Flare* flare = Own(MakeLoose<Flare>());
    flare->Reset();
    FlareElement second = flare->GetElements()[0];
    second.m_ImageIndex = 3;
    second.m_Position = -0.5f;
    second.m_Rotate = true;
    flare->GetElements().push_back(second);
    flare->SetTextureLayout(4);
    flare->SetUseFog(false);
    const std::vector<std::pair<std::string, std::string>> flareFields = cameratest::StoredFields(*flare);
    EXPECT_EQ(flareFields, (std::vector<std::pair<std::string, std::string>>{{"m_Name", "string"},
                                                                            {"m_FlareTexture", "PPtr<Texture>"},
                                                                            {"m_TextureLayout", "int"},
                                                                            {"m_Elements", "vector"},
                                                                            {"m_UseFog", "bool"}}));
    RoundTrip<Flare>(*flare, &MakeLoose<Flare>, [](Flare& copy, int kind) {
        ASSERT_EQ(copy.GetElements().size(), 2u) << kind;
        EXPECT_EQ(copy.GetElements()[1].m_ImageIndex, 3u) << kind;
        EXPECT_EQ(copy.GetElements()[1].m_Position, -0.5f) << kind;
        EXPECT_TRUE(copy.GetElements()[1].m_Rotate) << kind;
        EXPECT_EQ(copy.GetTextureLayout(), 4) << kind;
        EXPECT_FALSE(copy.GetUseFog()) << kind;
    });

    GameObject* go = MakeObjectAt("Stored", Vector3f(0, 0, 0));
    LensFlare* lens = static_cast<LensFlare*>(AddComponentUnchecked(*go, ::TypeOf<LensFlare>()));
    lens->SetFlare(flare);
    lens->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    lens->SetIgnoreLayers(0x80000001u);
    lens->SetDirectional(true);
    std::vector<std::pair<std::string, std::string>> lensFields = cameratest::StoredFields(*lens);
    const std::vector<std::pair<std::string, std::string>> lensTail = {
        {"m_Flare", "PPtr<Flare>"},      {"m_Color", "ColorRGBA"},        {"m_Brightness", "float"},
        {"m_FadeSpeed", "float"},        {"m_IgnoreLayers", "BitField"}, {"m_Directional", "bool"}};
    ASSERT_GE(lensFields.size(), lensTail.size());
    EXPECT_EQ(decltype(lensFields)(lensFields.end() - lensTail.size(), lensFields.end()), lensTail);
    RoundTrip<LensFlare>(*lens, &MakeLoose<LensFlare>, [flare](LensFlare& copy, int kind) {
        EXPECT_EQ(copy.GetFlare(), flare) << kind;
        EXPECT_EQ(copy.GetIgnoreLayers(), 0x80000001u) << kind;
        EXPECT_TRUE(copy.GetDirectional()) << kind;
        EXPECT_EQ(copy.GetColor().b, 0.75f) << kind;
    });

    Halo* halo = MakeHalo(Vector3f(0, 0, 0), 2.5f, ColorRGBA32(1, 2, 3, 4));
    std::vector<std::pair<std::string, std::string>> haloFields = cameratest::StoredFields(*halo);
    ASSERT_GE(haloFields.size(), 2u);
    EXPECT_EQ(haloFields[haloFields.size() - 2], (std::pair<std::string, std::string>{"m_Color", "ColorRGBA"}));
    EXPECT_EQ(haloFields.back(), (std::pair<std::string, std::string>{"m_Size", "float"}));
    RoundTrip<Halo>(*halo, &MakeLoose<Halo>, [](Halo& copy, int kind) {
        EXPECT_EQ(copy.GetColor(), ColorRGBA32(1, 2, 3, 4)) << kind;
        EXPECT_EQ(copy.GetSize(), 2.5f) << kind;
    });
    // The colour's bytes lie in r, g, b, a order.
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*halo, bytes);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ((std::vector<uint8_t>(bytes.end() - 8, bytes.end() - 4)), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(FlareHaloTest, ResetsGiveTheDefaults)
{
    Flare* flare = Own(MakeLoose<Flare>());
    flare->Reset();
    ASSERT_EQ(flare->GetElements().size(), 1u);
    const FlareElement& e = flare->GetElements()[0];
    EXPECT_EQ(e.m_Size, 0.5f);
    EXPECT_EQ(e.m_Color.a, 0.0f);
    EXPECT_TRUE(e.m_UseLightColor && e.m_Zoom && e.m_Fade && !e.m_Rotate);
    EXPECT_TRUE(flare->GetUseFog());

    GameObject* go = MakeObjectAt("Defaults", Vector3f(0, 0, 0));
    LensFlare* lens = static_cast<LensFlare*>(AddComponentUnchecked(*go, ::TypeOf<LensFlare>()));
    lens->Reset();
    EXPECT_EQ(lens->GetIgnoreLayers(), 6u);
    EXPECT_EQ(lens->GetBrightness(), 1.0f);
    EXPECT_EQ(lens->GetFadeSpeed(), 3.0f);
    Halo* halo = static_cast<Halo*>(AddComponentUnchecked(*go, ::TypeOf<Halo>()));
    halo->Reset();
    EXPECT_EQ(halo->GetColor(), ColorRGBA32(128, 128, 128, 255));
    EXPECT_EQ(halo->GetSize(), 5.0f);
}

}  // namespace flares_and_halos_tests
