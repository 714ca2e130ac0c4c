// The internal calls of MorvaEngine.Camera: properties, conversions, the main camera and the
// render manager's lists, the ray tests against the physics modules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Camera/ScriptBindings/CameraBindings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Startup/IPhysics2D.h"
#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace camera_bindings_tests
{

using namespace scripting_test;
using namespace quorax;
using quorax_test::RaisedMessage;

namespace
{
    // Cameras on a headless 1280 x 720 screen and the recording device.
    class CameraBindingsTest : public ScriptComponentTest
    {
    protected:
        // The capabilities are copied before AllowRenderTexturesForTests changes them, and the
        // screen gets its size before it is published, so the cameras made later see 1280 x 720.
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            m_SavedCaps = GetGraphicsCaps();
            AllowRenderTexturesForTests(GetGraphicsCaps());
            SetGfxDevice(&m_Device);
            m_Screen.UpdateOrientationAndSize(1, 1280, 720);
            SetScreenManager(&m_Screen);
        }
        // The base teardown runs first, while the device and the screen are still published. Both
        // are members of the fixture, so the global pointers to them must be cleared before it is
        // destroyed. The capabilities go back last.
        void TearDown() override
        {
            ScriptComponentTest::TearDown();
            GetRenderManager().SetCurrentCamera(nullptr, nullptr);
            SetScreenManager(nullptr);
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        // The component names form a variable argument list that ends at the nullptr. The returned
        // pointer belongs to the game object, whose instance ID is recorded in m_GameObjects;
        // callers must not delete it.
        Camera* MakeCamera(const char* name, bool enabled = true)
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", "Camera", nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            Camera* camera = gameObject->QueryComponent<Camera>();
            camera->SetEnabled(enabled);
            return camera;
        }

        GraphicsCaps m_SavedCaps;
        RecordingGfxDevice m_Device;
        ScreenManagerHeadless m_Screen;
    };

    TEST_F(CameraBindingsTest, TheMainCameraIsTheEnabledTaggedOne)
    {
        EXPECT_EQ(CameraBindings::get_main(), nullptr);
        Camera* camera = MakeCamera("Main");
        camera->GetGameObject().SetTag(5);
        // Comparing with GetOrCreateManagedWrapper checks that the binding hands out the camera's
        // one wrapper and not a second object for the same camera.
        EXPECT_EQ(CameraBindings::get_main(), GetOrCreateManagedWrapper(camera));
        // The tag stays as it is, so the enabled state alone makes the answer null again.
        camera->SetEnabled(false);
        EXPECT_EQ(CameraBindings::get_main(), nullptr);
    }

    TEST_F(CameraBindingsTest, AllCamerasListTheEnabledOnesAndAShortArrayIsRefused)
    {
        // Counts are taken relative to this, so cameras that already exist do not upset the test.
        const int before = CameraBindings::get_allCamerasCount();
        Camera* back = MakeCamera("Back");
        Camera* front = MakeCamera("Front");
        // Back is made first and keeps its default depth, while Front drops to -1. The expected
        // order is therefore the reverse of creation: with before = 0, Front is in slot 0 and Back
        // in slot 1.
        front->SetDepth(-1);
        MakeCamera("Off", false);
        ASSERT_EQ(CameraBindings::get_allCamerasCount(), before + 2);

        ScriptingArrayPtr all = CameraBindings::get_allCameras();
        ASSERT_EQ(ScriptingArrayLength(all), before + 2);
        // Reads the elements straight from memory: the first reference lies 32 bytes after the
        // start of the array object. A change of the array layout has to be followed here.
        auto* elements = reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(all) + 32);
        EXPECT_EQ(elements[before], GetOrCreateManagedWrapper(front)) << "ascending by depth";
        EXPECT_EQ(elements[before + 1], GetOrCreateManagedWrapper(back));

        // An array of exactly the needed length is accepted; one slot fewer raises the exception.
        // The message is compared character for character.
        Ref<Array<Ref<MorvaEngine::Camera>>> exact = Array<Ref<MorvaEngine::Camera>>::New(before + 2);
        EXPECT_EQ(CameraBindings::GetAllCameras(reinterpret_cast<ScriptingArrayPtr>(exact.GetObject())), before + 2);
        Ref<Array<Ref<MorvaEngine::Camera>>> shorter = Array<Ref<MorvaEngine::Camera>>::New(before + 1);
        EXPECT_EQ(RaisedMessage<System::ArgumentException>(
                      [&] { CameraBindings::GetAllCameras(reinterpret_cast<ScriptingArrayPtr>(shorter.GetObject())); }),
                  "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                  "Camera.allCamerasCount to get the needed size.");
        // The length is checked before the first write, so a refused array keeps its null
        // elements.
        EXPECT_EQ(shorter->at(0).GetObject(), nullptr) << "nothing written";
    }
}

namespace
{
    // Values are set through the binding and read back through it or from the native camera. The
    // clip planes, culling mask, clear flags and target texture are not set here, so those checks
    // pin down what a new camera starts with.
    TEST_F(CameraBindingsTest, PropertiesReachTheCamera)
    {
        Camera* camera = MakeCamera("Props");
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(camera);
        CameraBindings::set_fieldOfView(self, 45.0f);
        EXPECT_EQ(CameraBindings::get_fieldOfView(self), 45.0f);
        EXPECT_EQ(CameraBindings::get_nearClipPlane(self), 0.3f);
        EXPECT_EQ(CameraBindings::get_farClipPlane(self), 1000.0f);
        CameraBindings::set_allowMSAA(self, 0);
        EXPECT_FALSE(camera->GetAllowMSAA());
        CameraBindings::set_depth(self, 3.0f);
        EXPECT_EQ(CameraBindings::get_depth(self), 3.0f);
        // The mask comes back as a signed integer, so all 32 layer bits set reads as -1.
        EXPECT_EQ(CameraBindings::get_cullingMask(self), -1);
        EXPECT_EQ(CameraBindings::get_clearFlags(self), 1);
        EXPECT_EQ(CameraBindings::get_targetTexture(self), nullptr);

        Matrix4x4f projection = Matrix4x4f::identity;
        // One element differs from identity, so reading 2 back shows that the matrix was stored
        // and not just defaulted.
        projection[0] = 2.0f;
        CameraBindings::INTERNAL_set_projectionMatrix(self, &projection);
        Matrix4x4f read;
        CameraBindings::INTERNAL_get_projectionMatrix(self, &read);
        EXPECT_EQ(read[0], 2.0f);

        // Starts with arbitrary numbers, so that a getter which leaves its output untouched is
        // noticed.
        Rectf pixels(1, 2, 3, 4);
        CameraBindings::INTERNAL_get_pixelRect(self, &pixels);
        EXPECT_EQ(pixels, camera->GetPixelRect(true));
        // Depth is not scaled by the screen size: z goes in as 7 and must come out as exactly 7.
        const Vector3f viewport(0.25f, 0.5f, 7.0f);
        Vector3f screen;
        CameraBindings::INTERNAL_CALL_ViewportToScreenPoint(self, &viewport, &screen);
        EXPECT_EQ(screen.x, camera->ViewportToScreenPoint(viewport).x);
        EXPECT_EQ(screen.z, 7.0f);
    }
}

namespace
{
    using MorvaCamera = Ref<MorvaEngine::Camera>;

    class CameraListBindingsTest : public CameraBindingsTest
    {
    protected:
        // The base teardown runs while the target texture still exists, so a camera is not left
        // pointing at a deleted texture during it. m_Target stays null in a test that makes no
        // off-screen camera.
        void TearDown() override
        {
            CameraBindingsTest::TearDown();
            if (m_Target != nullptr)
                DeleteObjectInternal(m_Target);
        }
        // A camera rendering into a texture: the render manager's off-screen list.
        Camera* MakeOffscreenCamera(const char* name)
        {
            Camera* camera = MakeCamera(name);
            // The texture is created, reset and awakened in this order before a camera gets it.
            // m_Target holds a single texture, so call this at most once per test; a second call
            // would overwrite the pointer that TearDown deletes.
            m_Target = static_cast<RenderTexture*>(
                Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Target->Reset();
            m_Target->AwakeAfterLoad(0);
            // Setting the target through the binding is what places the camera in the off-screen
            // list; the test below confirms it by that list's size.
            CameraBindings::set_targetTexture(GetOrCreateManagedWrapper(camera), GetOrCreateManagedWrapper(m_Target));
            return camera;
        }
        // Unwraps the references into raw pointers that can be compared directly with the
        // wrappers.
        static std::vector<ScriptingObjectPtr> Elements(const Ref<Array<MorvaCamera>>& array)
        {
            std::vector<ScriptingObjectPtr> out;
            for (int32_t i = 0; i < array->get_Length(); ++i)
                out.push_back(Obj(array->at(i)));
            return out;
        }
        static ScriptingArrayPtr Arr(const Ref<Array<MorvaCamera>>& array)
        {
            return reinterpret_cast<ScriptingArrayPtr>(array.GetObject());
        }

        RenderTexture* m_Target = nullptr;
    };

    // The off-screen camera is made first on purpose, so creation order cannot produce the
    // expected result. With before = 0, the four slots end as Main, Mirror, marker, marker.
    TEST_F(CameraListBindingsTest, AllCamerasAreTheOnScreenListThenTheOffScreenOne)
    {
        const int before = CameraBindings::get_allCamerasCount();
        Camera* offscreen = MakeOffscreenCamera("Mirror");
        Camera* onscreen = MakeCamera("Main");
        ASSERT_EQ(CameraBindings::get_allCamerasCount(), before + 2);
        ASSERT_EQ(GetRenderManager().GetOffscreenCameras().size(), 1u);

        // Two slots more than needed, holding a marker that must stay.
        Ref<Array<MorvaCamera>> cameras = Array<MorvaCamera>::New(before + 4);
        const MorvaCamera marker = MorvaCamera::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(onscreen)));
        for (int32_t i = 0; i < cameras->get_Length(); ++i)
            cameras->at(i) = marker;
        // The return value is the number of cameras written, not the array's length: 2 for four
        // slots when before is 0.
        EXPECT_EQ(CameraBindings::GetAllCameras(Arr(cameras)), before + 2);
        const std::vector<ScriptingObjectPtr> got = Elements(cameras);
        EXPECT_EQ(got[before], GetOrCreateManagedWrapper(onscreen));
        EXPECT_EQ(got[before + 1], GetOrCreateManagedWrapper(offscreen));
        EXPECT_EQ(got[before + 2], Obj(marker));
        EXPECT_EQ(got[before + 3], Obj(marker));

        // A null array raises an exception and is not treated as an empty one. "(null)" is the
        // text RaisedMessage gives for this exception.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { CameraBindings::GetAllCameras(nullptr); }), "(null)");
    }

    TEST_F(CameraBindingsTest, SettingTheDepthKeepsTheListSorted)
    {
        Camera* first = MakeCamera("First");
        Camera* second = MakeCamera("Second");
        first->SetDepth(0);
        second->SetDepth(1);
        // First moves from depth 0 to 5 and so passes Second at 1. The list must be reordered by
        // the setter itself, as nothing is rendered or refreshed before it is read.
        CameraBindings::set_depth(GetOrCreateManagedWrapper(first), 5.0f);
        const dynamic_array<InstanceID>& list = GetRenderManager().GetOnscreenCameras();
        // Lower than the depths in use, so the first camera passes the comparison. EXPECT_LE also
        // lets cameras of equal depth stand next to each other.
        float previous = -1e30f;
        int seen = 0;
        for (InstanceID id : list)
        {
            // The list stores instance IDs, so each one is resolved to a camera, and a stale ID
            // would stop the test here.
            const Camera* camera = static_cast<const Camera*>(Object::IDToPointer(id));
            ASSERT_NE(camera, nullptr);
            EXPECT_LE(previous, camera->GetDepth());
            previous = camera->GetDepth();
            // Counts the two cameras of this test, so that a list which is sorted but has lost one
            // of them fails.
            seen += camera == first || camera == second;
        }
        EXPECT_EQ(seen, 2);
        EXPECT_EQ(Object::IDToPointer(list[list.size() - 1]), first);
    }

    TEST_F(CameraBindingsTest, ViewportAndScreenPointsRoundTrip)
    {
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(MakeCamera("Conversions"));
        // The last point lies outside the 0 to 1 range, so neither conversion may clamp. For a
        // camera filling 1280 x 720, (0.25, 0.75) becomes (320, 540) and then returns. Scaling may
        // cost x and y a rounding error; z is passed through and must match exactly.
        for (const Vector3f& viewport : {Vector3f(0.25f, 0.75f, 3.0f), Vector3f(0, 0, 1), Vector3f(1.5f, -0.5f, 10.0f)})
        {
            Vector3f screen, back;
            CameraBindings::INTERNAL_CALL_ViewportToScreenPoint(self, &viewport, &screen);
            CameraBindings::INTERNAL_CALL_ScreenToViewportPoint(self, &screen, &back);
            EXPECT_NEAR(back.x, viewport.x, 1e-5f);
            EXPECT_NEAR(back.y, viewport.y, 1e-5f);
            EXPECT_EQ(back.z, viewport.z);
        }
    }

    TEST_F(CameraBindingsTest, ARayThroughTheScreenStartsAtTheNearPlane)
    {
        Camera* camera = MakeCamera("Rays");
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(camera);
        const Rectf pixels = camera->GetPixelRect(true);
        // The centre is measured from the pixel rect's own origin, so it stays right for a camera
        // that does not start at 0, 0. For a rect of 1280 x 720 at the origin it is (640, 360).
        const Vector3f centre(pixels.x + pixels.width * 0.5f, pixels.y + pixels.height * 0.5f, 0.0f);
        CameraRay ray;
        CameraBindings::INTERNAL_CALL_ScreenPointToRay(self, &centre, &ray);
        EXPECT_NEAR(ray.origin.z, camera->GetNear(), 1e-4f) << "a camera at the origin looks along +z";
        EXPECT_NEAR(ray.direction.z, 1.0f, 1e-4f);

        const Vector3f corner(pixels.x, pixels.y, 0.0f);
        CameraBindings::INTERNAL_CALL_ScreenPointToRay(self, &corner, &ray);
        // The corner ray is slanted, yet its origin has the same z as the central one: rays start
        // on the near plane, not at a fixed distance from the camera. The left edge gives a
        // direction with negative x.
        EXPECT_NEAR(ray.origin.z, camera->GetNear(), 1e-4f);
        EXPECT_LT(ray.direction.x, 0.0f);
    }
}

namespace
{
    TEST_F(CameraBindingsTest, RenderDrawsTheCameraAloneEvenWhenDisabled)
    {
        // Remembers whether the global shader state was missing before this test, so that the end
        // destroys it only if the test brought it into being.
        const bool ownGlobal = GetGlobalShaderState() == nullptr;
        CreateGlobalShaderState();
        // Made disabled, so the clear counted below can only come from the explicit Render call on
        // this camera.
        Camera* camera = MakeCamera("Rendered", false);
        camera->SetClearFlags(2);
        // Emptied right before Render, so calls recorded during setup are not counted. A single
        // Clear then stands for a single camera drawn.
        m_Device.ClearLog();
        CameraBindings::Render(GetOrCreateManagedWrapper(camera));
        EXPECT_EQ(m_Device.CountCalls("Clear"), 1);
        // The standalone state lasts only for the duration of Render and must be off again
        // afterwards.
        EXPECT_FALSE(camera->IsRenderingStandalone());
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr) << "the previous current camera comes back";
        if (ownGlobal)
            DestroyGlobalShaderState();
    }
}

namespace
{
    // Both physics query interfaces: they record what they were asked, hit when told to, and
    // give the hit's game object only for a hit they wrote themselves.
    class FakePhysicsQueries : public IRaycast, public IPhysics2D
    {
    public:
        // Doubles as a mark: the queries write it into the hit, and the game object lookups answer
        // only when they find it there. A caller that passes a different or unfilled hit gets
        // null.
        static constexpr float kHitDistance = 12.5f;

        void CollideParticles(const ParticleCollisionGroup*, int, dynamic_array<ParticleCollisionResult>&, uint32_t, bool, int,
                              int, bool) override
        {
        }
        void TestParticlesInColliders(ParticleTriggerGroup*, int, Collider* const*, int) override {}
        void RaycastAll(const Ray&, uint32_t, int, dynamic_array<RaycastHit>&, float) override {}
        // The hit is filled in even when the answer is false. On a miss the lookup would therefore
        // still return a game object, so the binding has to go by the returned bool.
        bool Raycast(const Ray& ray, uint32_t layerMask, int triggerInteraction, RaycastHit& hit, float maxDistance) override
        {
            Record(ray, maxDistance, layerMask);
            triggerInteractions.push_back(triggerInteraction);
            hit.distance = kHitDistance;
            return hits;
        }
        GameObject* GetHitGameObject(const RaycastHit& hit) override { return hit.distance == kHitDistance ? answer : nullptr; }
        GameObject* GetColliderGameObject(const RaycastHit& hit) override { return GetHitGameObject(hit); }

        // The 2D counterpart has no trigger interaction argument, so triggerInteractions stays
        // empty for it.
        bool GetRayIntersectionFirst(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) override
        {
            Record(ray, distance, layerMask);
            hit.distance = kHitDistance;
            return hits;
        }
        GameObject* GetHitGameObject(const RaycastHit2D& hit) override { return hit.distance == kHitDistance ? answer : nullptr; }
        // The rest of the 2D interface is not the camera's.
        void Simulate() override {}
        void UpdateInterpolation() override {}
        ScriptingObject* CreateCollision2D(const Collision2DRecord&) override { return nullptr; }
        void IntersectParticles(const ParticleQueryBlock2D*, int, int, dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>&,
                                uint32_t, int) override {}
        int GetCollidersFromInstanceIDs(const int32_t*, Collider2D**, int) override { return 0; }
        void TestParticleTriggers(ParticleQueryBlock2D*, int, Collider2D* const*, int) override {}
        Vector2f GetRigidbodyVelocity(const Rigidbody2D&) override { return Vector2f(0.0f, 0.0f); }
        bool IsRigidbodyKinematic(const Rigidbody2D&) override { return false; }

        // Set by the tests: hits is what the queries return, answer is what the lookups give for a
        // marked hit. By default a query hits but yields no game object.
        bool hits = true;
        GameObject* answer = nullptr;
        // What the queries were asked. The ray, distance and mask are those of the last call,
        // while calls and triggerInteractions build up over the whole test.
        int calls = 0;
        Ray ray;
        float distance = 0.0f;
        uint32_t mask = 0;
        std::vector<int> triggerInteractions;

    private:
        // Shared by the 2D and 3D queries, so a parameterised test reads the same fields whichever
        // interface is in use.
        void Record(const Ray& r, float d, uint32_t m)
        {
            ++calls;
            ray = r;
            distance = d;
            mask = m;
        }
    };

    using RaycastCall = ScriptingObjectPtr (*)(ScriptingObjectPtr, const CameraRay*, float, int32_t);
    // One binding under test. Both have the same signature, so a single function pointer type
    // covers them; is2D picks the interface that has to be published.
    struct RaycastKind
    {
        const char* name;
        RaycastCall call;
        bool is2D;
    };

    // Each test below runs once for the 3D binding and once for the 2D one, with the same
    // expectations unless it asks for is2D.
    class CameraRaycastBindingsTest : public CameraBindingsTest, public ::testing::WithParamInterface<RaycastKind>
    {
    protected:
        void SetUp() override
        {
            CameraBindingsTest::SetUp();
            m_Camera = MakeCamera("Picking");
            m_Self = GetOrCreateManagedWrapper(m_Camera);
            Install(true);
        }
        // The fake is a member of the fixture, so it is withdrawn from the global interface before
        // the base teardown and before its own destruction.
        void TearDown() override
        {
            Install(false);
            CameraBindingsTest::TearDown();
        }
        // Publishes the fake as the interface under test, or none.
        void Install(bool present)
        {
            // Only the interface belonging to the parameter is touched. A binding that asked the
            // other one would not reach the fake, and calls would stay 0.
            if (GetParam().is2D)
                SetIPhysics2D(present ? &m_Physics : nullptr);
            else
                SetIRaycast(present ? &m_Physics : nullptr);
        }
        // The default layer mask of -1 has all bits set. The tests expect this argument to have no
        // effect.
        ScriptingObjectPtr Cast(const CameraRay& ray, float distance, int32_t layerMask = -1)
        {
            return GetParam().call(m_Self, &ray, distance, layerMask);
        }

        FakePhysicsQueries m_Physics;
        Camera* m_Camera = nullptr;
        ScriptingObjectPtr m_Self = nullptr;
    };

    // The direction has length 4 on purpose: the tests can then tell a normalised ray, (0, 0, 1),
    // from one passed through unchanged.
    const CameraRay kForward{Vector3f(1, 2, 3), Vector3f(0, 0, 4)};

    TEST_P(CameraRaycastBindingsTest, AHitAnswersItsGameObjectWithAUnitRayAndTheCamerasLayers)
    {
        GameObject* target = CreateGameObjectWithHideFlags("Target", true, 0, "Transform", nullptr);
        m_GameObjects.push_back(target->GetInstanceID());
        m_Physics.answer = target;
        // Traced through: 0x0000F0F7 AND 0x000FF00F is 0x0000F007, and removing bit 2 (value 4)
        // leaves 0x0000F003. Each mask has bits the other lacks, so using just one of them gives a
        // different result.
        m_Camera->SetCullingMask(0x0000F0F7u);
        m_Camera->SetEventMask(0x000FF00Fu);

        // The layer argument 4 is exactly the bit that gets removed; if it were combined with the
        // mask, the query would be asked for no layers at all.
        EXPECT_EQ(Cast(kForward, 100.0f, 4), GetOrCreateManagedWrapper(target));
        ASSERT_EQ(m_Physics.calls, 1);
        EXPECT_EQ(m_Physics.mask, 0x0000F003u) << "culling AND event mask, layer 2 removed, the argument unused";
        EXPECT_EQ(m_Physics.distance, 100.0f);
        EXPECT_EQ(m_Physics.ray.GetOrigin(), kForward.origin);
        EXPECT_EQ(m_Physics.ray.GetDirection(), Vector3f(0, 0, 1));
        if (!GetParam().is2D)
        {
            // Exactly one entry, holding 0: one query was made, with that trigger interaction.
            EXPECT_EQ(m_Physics.triggerInteractions, std::vector<int>{0});
        }
    }

    TEST_P(CameraRaycastBindingsTest, LayerTwoIsNeverAskedForWhateverTheMasks)
    {
        // With all bits set in both masks, the one missing bit must come from the binding itself:
        // 0xFFFFFFFF without 4 is 0xFFFFFFFB, which is ~4u.
        m_Camera->SetCullingMask(~0u);
        m_Camera->SetEventMask(~0u);
        Cast(kForward, 10.0f);
        ASSERT_EQ(m_Physics.calls, 1);
        EXPECT_EQ(m_Physics.mask, ~4u);
    }

    TEST_P(CameraRaycastBindingsTest, AMissOrAHitWithoutAGameObjectIsNull)
    {
        GameObject* target = CreateGameObjectWithHideFlags("Target", true, 0, "Transform", nullptr);
        m_GameObjects.push_back(target->GetInstanceID());
        // The target is set for the miss as well, so null there follows from the query's false and
        // not from a lookup that found nothing.
        m_Physics.answer = target;
        m_Physics.hits = false;
        EXPECT_EQ(Cast(kForward, 10.0f), nullptr) << "a miss";
        m_Physics.hits = true;
        m_Physics.answer = nullptr;
        EXPECT_EQ(Cast(kForward, 10.0f), nullptr) << "a hit the module gives no game object for";
        // Both casts reached the module, so neither null came from an early exit.
        EXPECT_EQ(m_Physics.calls, 2);
    }

    TEST_P(CameraRaycastBindingsTest, ShortDistancesAndDirectionsAskNothing)
    {
        struct Case
        {
            const char* what;
            CameraRay ray;
            float distance;
        };
        // Each case falls short in either distance or direction while its other value would do, so
        // a failure points at a single check.
        const Case cases[] = {
            {"distance 0", kForward, 0.0f},
            {"distance below float epsilon", kForward, 1.0e-7f},
            {"negative distance", kForward, -5.0f},
            {"zero direction", {Vector3f(1, 2, 3), Vector3f(0, 0, 0)}, 10.0f},
            {"direction of length 1e-5", {Vector3f(1, 2, 3), Vector3f(1e-5f, 0, 0)}, 10.0f},
        };
        GameObject* target = CreateGameObjectWithHideFlags("Target", true, 0, "Transform", nullptr);
        m_GameObjects.push_back(target->GetInstanceID());
        // The fake would answer with a hit on this target. Null together with a call count of 0
        // shows that the binding returned before asking the module.
        m_Physics.answer = target;
        for (const Case& c : cases)
            EXPECT_EQ(Cast(c.ray, c.distance), nullptr) << c.what;
        EXPECT_EQ(m_Physics.calls, 0);

        // The accepted side of both limits. For distance, 1.0e-7 is refused and 1.1920929e-7 is
        // cast. For direction, a length of 1e-5 is refused and 2e-5 is cast, and is still scaled
        // up to a full unit vector.
        EXPECT_NE(Cast(kForward, 1.1920929e-7f), nullptr) << "float epsilon itself is cast";
        EXPECT_NE(Cast({Vector3f(1, 2, 3), Vector3f(2e-5f, 0, 0)}, 10.0f), nullptr) << "a short but longer direction";
        EXPECT_EQ(m_Physics.ray.GetDirection(), Vector3f(1, 0, 0));
    }

    TEST_P(CameraRaycastBindingsTest, WithoutThePhysicsModuleTheAnswerIsNull)
    {
        // Undoes the installation made in SetUp, leaving the interface pointer null. TearDown
        // clears it once more, which changes nothing.
        Install(false);
        EXPECT_EQ(Cast(kForward, 10.0f), nullptr);
        EXPECT_EQ(m_Physics.calls, 0);
    }

    // The last argument turns each kind's name into the suffix of the test name. GoogleTest needs
    // these to be unique and made of letters, digits or underscores, so keep to that when adding a
    // kind.
    INSTANTIATE_TEST_SUITE_P(Camera, CameraRaycastBindingsTest,
                             ::testing::Values(RaycastKind{"RaycastTry", &CameraBindings::INTERNAL_CALL_RaycastTry, false},
                                               RaycastKind{"RaycastTry2D", &CameraBindings::INTERNAL_CALL_RaycastTry2D, true}),
                             [](const ::testing::TestParamInfo<RaycastKind>& info) { return std::string(info.param.name); });
}

}  // namespace camera_bindings_tests
