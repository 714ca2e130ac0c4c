// Reflection probe rendering on the recording device: the probe camera, the render textures
// and their size limits, the pool shared by equal settings, the planar view, and where a
// finished update goes.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/RenderTexture.h"

namespace reflection_probe_rendering_tests
{

namespace
{
    class ReflectionProbeRenderingTest : public lightingtest::LightingFixture
    {
    protected:
        // Both capabilities are switched on before anything is created, since the tests need cube
        // and mipmapped render textures. The buffer manager started here is cleaned up again in
        // TearDown.
        void SetUp() override
        {
            LightingFixture::SetUp();
            GetGraphicsCaps().hasRenderToCubemap = true;
            GetGraphicsCaps().hasMipmappedRenderTextures = true;
            InitializeRenderBufferManager();
            CreateGlobalShaderState();
        }
        void TearDown() override
        {
            // The active render texture is reset before any object goes, so that none of the
            // textures destroyed below is still bound as active.
            RenderTexture::SetActive(nullptr);
            DestroyGameObjects();
            // The camera is looked up by its ID because it may already have been destroyed, in
            // which case there is nothing left to do. It needs this separate step because it
            // belongs to the manager and not to the fixture's own objects.
            if (Object* camera = Object::IDToPointer(CameraID()))
                DestroyObjectImmediate(&static_cast<Camera*>(camera)->GetGameObject());
            // After the probes: a probe that goes frees its entry, whose textures would
            // otherwise wait for a later test's purge, on that test's device.
            Manager().PurgeFreeRenderData(true);
            CleanupRenderBufferManager();
            LightingFixture::TearDown();
        }

        // Like any realtime probe that is configured in code, it is kept inactive until every
        // setting is in place. Refreshing on request means that a test decides when something is
        // rendered.
        ReflectionProbe* MakeProbe(const char* name, int type = ReflectionProbe::kTypeCube)
        {
            GameObject* go = MakeObjectAt(name, Vector3f(0, 0, 0));
            go->SetActive(false);
            ReflectionProbe* probe = static_cast<ReflectionProbe*>(AddComponentUnchecked(*go, ::TypeOf<ReflectionProbe>()));
            probe->SetMode(ReflectionProbe::kModeRealtime);
            probe->SetRefreshMode(ReflectionProbe::kRefreshOnRequest);
            probe->SetType(type);
            // Lies between the limits of 16 and 2048, so a test that does not change it gets
            // textures of exactly this size and no warning.
            probe->SetResolution(32);
            go->SetActive(true);
            return probe;
        }

        // Builds a square target. Dimension 2 is a plain 2D texture and 4 is a cube. The ID is
        // noted in m_Loose, so the tests that call this do not delete the texture themselves.
        RenderTexture* MakeTarget(int size, int dimension)
        {
            RenderTexture* texture = static_cast<RenderTexture*>(
                Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
            texture->Reset();
            texture->SetWidth(size);
            texture->SetHeight(size);
            texture->SetDimension(dimension);
            m_Loose.push_back(texture->GetInstanceID());
            return texture;
        }

        // The untyped argument has to point to an int that lives as long as the camera may still
        // render with this callback attached.
        static void CountRender(Camera&, void* count) { ++*static_cast<int*>(count); }
        static constexpr int kCameraRenderEvent = 20;

        InstanceID CameraID() { return m_CameraID; }
        // Notes the ID on every call, because the manager makes a new camera when the old one has
        // gone, and TearDown has to find the latest.
        Camera& ProbeCamera()
        {
            Camera& camera = Manager().GetProbeCamera();
            m_CameraID = camera.GetInstanceID();
            return camera;
        }

        static ReflectionProbeManager& Manager() { return *GetReflectionProbeManagerPtr(); }

        InstanceID m_CameraID = 0;
    };

    const char* const kMaxWarning =
        "The maximum cubemap resolution is 2048. The reflection probe 'P' will use this resolution instead when baking "
        "the cubemap.";
    const char* const kMinWarning =
        "The minimum cubemap resolution is 16. The reflection probe 'P' will use this resolution instead when baking "
        "the cubemap.";
}

TEST_F(ReflectionProbeRenderingTest, TheProbeCameraIsHiddenDisabledAndMadeAgainWhenGone)
{
    Camera& camera = ProbeCamera();
    EXPECT_STREQ(camera.GetGameObject().GetName(), "Reflection Probes Camera");
    EXPECT_EQ(camera.GetGameObject().GetHideFlags(), 61);
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_TRUE(camera.GetGameObject().IsActiveInHierarchy());
    EXPECT_EQ(&Manager().GetProbeCamera(), &camera);
    // From here on the first reference is dangling, so the new camera is checked by its name and
    // not compared with the old address.
    DestroyObjectImmediate(&camera.GetGameObject());
    Camera& again = ProbeCamera();
    EXPECT_STREQ(again.GetGameObject().GetName(), "Reflection Probes Camera");
}

TEST_F(ReflectionProbeRenderingTest, TextureSizesAreHeldToTheCubemapLimitsWithAWarningEachTime)
{
    // 4096 is brought down to 2048, while 8 and 15 are raised to 16. The limits themselves, 16 and
    // 2048, are accepted unchanged and without a warning, which pins both comparisons as strict.
    const struct
    {
        int resolution, size;
        const char* warning;
    } cases[] = {{4096, 2048, kMaxWarning}, {8, 16, kMinWarning}, {15, 16, kMinWarning}, {16, 16, nullptr},
                 {2048, 2048, nullptr}};
    for (const auto& c : cases)
    {
        ReflectionProbe* probe = MakeProbe("P");
        probe->SetResolution(c.resolution);
        threads_test::LogCapture log;
        // Two textures are made under one log capture, so an out-of-range size must warn twice. A
        // warning given once per probe would leave the count at 1.
        for (int time = 0; time < 2; ++time)
        {
            RenderTexture* texture = CreateProbeRenderTexture(*probe, false);
            EXPECT_EQ(texture->GetWidth(), c.size) << c.resolution;
            EXPECT_EQ(texture->GetHeight(), c.size);
            EXPECT_EQ(texture->GetDimension(), 4) << "a cube";
            EXPECT_EQ(texture->GetHideFlags(), 61);
            EXPECT_STREQ(texture->GetName(), "P");
            // The texture belongs to the caller of CreateProbeRenderTexture, so it is deleted here
            // on each pass.
            DeleteObjectInternal(texture);
        }
        // Adding up both kinds also catches a warning of the wrong kind. For 4096 the total must
        // be 2, and the check after it shows that the maximum warning is among them.
        EXPECT_EQ(cameratest::CountMessages(log, kMaxWarning) + cameratest::CountMessages(log, kMinWarning),
                  c.warning != nullptr ? 2 : 0)
            << c.resolution;
        if (c.warning != nullptr)
            EXPECT_TRUE(log.Contains(c.warning));
        DestroyGameObjects();
    }
}

TEST_F(ReflectionProbeRenderingTest, ATargetGivesTheSizeAndMipmapsOnlyWhenItHasThem)
{
    ReflectionProbe* probe = MakeProbe("P", ReflectionProbe::kTypePlanar);
    // The target is 64 wide while the probe's own resolution is 32, so the expected width of 64
    // can only come from the target.
    RenderTexture* target = MakeTarget(64, 2);
    probe->SetTargetTexture(PPtr<RenderTexture>(target));
    RenderTexture* texture = CreateProbeRenderTexture(*probe, true);
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetDimension(), 2) << "planar probes render 2D";
    EXPECT_FALSE(texture->HasMipMap());
    DeleteObjectInternal(texture);
    // The target's mipmap setting is read when a texture is created, so a second texture is made
    // to see the change.
    target->SetMipMap(true);
    texture = CreateProbeRenderTexture(*probe, true);
    EXPECT_TRUE(texture->HasMipMap());
    DeleteObjectInternal(texture);
}

TEST_F(ReflectionProbeRenderingTest, EqualSettingsSharePoolEntriesOverTime)
{
    ReflectionProbe* a = MakeProbe("A");
    ReflectionProbe* b = MakeProbe("B");
    ReflectionProbe* hdrOff = MakeProbe("C");
    hdrOff->SetHDR(false);
    ReflectionProbe* larger = MakeProbe("D");
    larger->SetResolution(64);
    // The two probes differ in name alone, and the name is not part of the key. HDR and resolution
    // are, as the next two checks show.
    EXPECT_EQ(GetProbeRenderDataKey(*a), GetProbeRenderDataKey(*b));
    EXPECT_NE(GetProbeRenderDataKey(*a), GetProbeRenderDataKey(*hdrOff));
    EXPECT_NE(GetProbeRenderDataKey(*a), GetProbeRenderDataKey(*larger));

    // An entry is held from here until the update is finished. Asking again for the same probe
    // returns the held entry, while a second probe with an equal key gets one of its own.
    ReflectionProbeRenderData& first = Manager().AcquireRenderData(*a);
    EXPECT_EQ(&Manager().AcquireRenderData(*a), &first) << "a probe keeps its entry while it updates";
    ReflectionProbeRenderData& second = Manager().AcquireRenderData(*b);
    EXPECT_NE(&second, &first) << "not at the same time";
    Manager().FinishProbeUpdate(*a);
    EXPECT_TRUE(first.free);
    EXPECT_EQ(a->GetRenderData(), nullptr);
    // Now both entries are free. B used the second one before but is given the first, so the pool
    // is searched from its start and a probe does not get its earlier entry back by preference.
    Manager().FinishProbeUpdate(*b);
    ReflectionProbeRenderData& reused = Manager().AcquireRenderData(*b);
    EXPECT_EQ(&reused, &first) << "the first free entry of equal settings";
    EXPECT_EQ(Manager().GetRenderDataPool().size(), 2u);
    // Both probes A and B have the same key, and the second entry is free at this point. It still
    // does not fit a probe without HDR, so the pool grows from 2 to 3.
    Manager().AcquireRenderData(*hdrOff);
    EXPECT_EQ(Manager().GetRenderDataPool().size(), 3u) << "other settings, a new entry though one is free";
}

TEST_F(ReflectionProbeRenderingTest, APlanarProbeLooksBackAtItsObjectOrthographically)
{
    ReflectionProbe* probe = MakeProbe("P", ReflectionProbe::kTypePlanar);
    Transform& transform = *probe->GetGameObject().QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1, 2, 3));
    transform.SetLocalScale(Vector3f(4, 2, 1));
    Quaternionf turn;
    // Turns the object's forward axis onto world x. The offset of 0.3 then shows in x alone: 1 +
    // 0.3 = 1.3, with y and z staying at 2 and 3.
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), turn));
    transform.SetRotation(turn);
    Manager().RenderProbeFaces(*probe, kAllProbeFaces);

    // The camera keeps the view of the last render, so its settings can be read after
    // RenderProbeFaces has returned.
    Camera& camera = ProbeCamera();
    EXPECT_TRUE(camera.GetOrthographic());
    EXPECT_FLOAT_EQ(camera.GetOrthographicSize(), 2.0f);
    // The object is scaled to 4 by 2, which gives an aspect of 4 / 2 = 2.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    Transform& cameraTransform = *camera.GetGameObject().QueryComponent<Transform>();
    const Vector3f position = cameraTransform.GetPosition();
    EXPECT_NEAR(position.x, 1.3f, 1e-5f) << "0.3 in front along the object's forward axis";
    EXPECT_NEAR(position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(position.z, 3.0f, 1e-5f);
    const Vector3f forward = cameraTransform.TransformDirection(Vector3f(0, 0, 1));
    const Vector3f up = cameraTransform.TransformDirection(Vector3f(0, 1, 0));
    EXPECT_NEAR(forward.x, -1.0f, 1e-5f) << "looking back";
    // The camera is also upside down relative to the object, so both its forward and its up axis
    // point the opposite way.
    EXPECT_NEAR(up.y, -1.0f, 1e-5f);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr) << "the target is let go after the render";
}

TEST_F(ReflectionProbeRenderingTest, ACubeProbeRendersFromItsPositionWithItsSettings)
{
    ReflectionProbe* probe = MakeProbe("P");
    probe->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(5, 0, -2));
    // The offset would move the box centre to (15, 10, 8). It is large enough that rendering from
    // there by mistake could not pass the position check below.
    probe->SetBoxOffset(Vector3f(10, 10, 10));
    probe->SetNearClip(0.5f);
    probe->SetFarClip(50.0f);
    probe->SetClearFlags(2);
    probe->SetCullingMask(0x0Fu);
    probe->SetUseOcclusionCulling(false);
    probe->SetBackgroundColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.0f));
    // Fetched before the first render so that the counter can be attached. The manager reuses this
    // same camera for the faces.
    Camera& camera = ProbeCamera();
    int renders = 0;
    camera.AddRenderEventCallback(&CountRender, &renders, kCameraRenderEvent);
    Manager().RenderProbeFaces(*probe, kAllProbeFaces);
    EXPECT_EQ(renders, 6) << "every face";
    // Bits 1 and 8 select two faces, so the counter goes from 6 to 8.
    Manager().RenderProbeFaces(*probe, 1 | 8);
    EXPECT_EQ(renders, 8) << "the faces of the mask";
    EXPECT_EQ(camera.GetGameObject().QueryComponent<Transform>()->GetPosition(), Vector3f(5, 0, -2))
        << "the position, not the box centre";
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.5f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 50.0f);
    EXPECT_EQ(camera.GetClearFlags(), 2u);
    EXPECT_EQ(camera.GetCullingMask(), 0x0Fu);
    EXPECT_FALSE(camera.GetOcclusionCulling());
    // 0.25 * 255 is 63.75, which rounds to 64, so the camera holds 64 / 255, about 0.251, and not
    // exactly 0.25.
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().g, 64.0f / 255.0f) << "through 8 bits";
    // The probe's background colour has an alpha of 0, but the camera clears with full alpha.
    EXPECT_EQ(camera.GetBackgroundColor().a, 1.0f);
    EXPECT_EQ(GetReflectionProbeRenderDepth(), 0) << "lowered after the render";
    // Rendering faces alone does not end an update, so the probe still holds its pool entry here.
    ASSERT_NE(probe->GetRenderData(), nullptr);
}

TEST_F(ReflectionProbeRenderingTest, AFinishedUpdateGoesToTheTargetOrTheProbesOwnTexture)
{
    ReflectionProbe* probe = MakeProbe("P");
    // No target is set yet, so finishing has to leave the result in a texture of the probe's own,
    // with the probe's resolution of 32.
    Manager().RenderProbeFaces(*probe, kAllProbeFaces);
    Manager().FinishProbeUpdate(*probe);
    RenderTexture* own = probe->GetRealtimeTexture();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(probe->IsRealtimeTextureValid());
    EXPECT_FALSE(probe->IsRefreshPending());
    EXPECT_EQ(probe->GetCurrentTexture(), own->GetInstanceID());
    EXPECT_EQ(own->GetWidth(), 32);

    // Taken while the texture still exists. The second update ends with it destroyed, after which
    // the pointer could not be used to ask for the ID.
    const InstanceID ownID = own->GetInstanceID();
    // A cube of the same size as the probe, so the target differs from the probe's own texture in
    // who holds it and not in its format.
    RenderTexture* target = MakeTarget(32, 4);
    probe->SetTargetTexture(PPtr<RenderTexture>(target));
    Manager().RenderProbeFaces(*probe, kAllProbeFaces);
    Manager().FinishProbeUpdate(*probe);
    EXPECT_EQ(Object::IDToPointer(ownID), nullptr) << "the target took over";
    EXPECT_EQ(probe->GetRealtimeTexture(), nullptr);
    EXPECT_EQ(probe->GetCurrentTexture(), target->GetInstanceID());
}

TEST_F(ReflectionProbeRenderingTest, ReleasingTheTextureMidUpdateFreesTheRenderData)
{
    ReflectionProbe* probe = MakeProbe("P");
    ReflectionProbeRenderData& data = Manager().AcquireRenderData(*probe);
    probe->ReleaseRealtimeTexture();
    // The entry is released but stays in the pool, which is why the reference can still be read
    // after the probe has let go of it.
    EXPECT_TRUE(data.free);
    EXPECT_EQ(probe->GetRenderData(), nullptr);
}

}  // namespace reflection_probe_rendering_tests
