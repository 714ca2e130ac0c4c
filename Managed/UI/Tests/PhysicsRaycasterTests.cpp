// The physics raycasters over fake casts in the raycast method cache: the cast distance from
// the camera's clip range, the mask, the 3D order and running index, the 2D renderer sorting
// and camera distance, the event camera and its depth, and no results without a camera or
// without physics.

#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Physics/Physics2D.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/EventSystems/Physics2DRaycaster.h"
#include "Managed/UI/Tests/EventSystemTestSupport.h"
#include "Managed/UI/Utility/ReflectionMethodsCache.h"

namespace physics_raycaster_tests
{

using namespace ui_test;
using MorvaEngine::Collider;
using MorvaEngine::Collider2D;
using MorvaEngine::Ray;
using MorvaEngine::RaycastHit;
using MorvaEngine::RaycastHit2D;
using MorvaEngine::SpriteRenderer;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::EventSystems::Physics2DRaycaster;
using MorvaEngine::EventSystems::PhysicsRaycaster;
using MorvaEngine::UI::ReflectionMethodsCache;
using fake_engine::Recorder;

namespace
{
    using ResultList = MorvaEngine::EventSystems::BaseRaycaster::ResultList;

    // What the fake casts received, and the hits they answer (static storage: a root).
    struct CastCall
    {
        // Counts on from cast to cast, while the other fields hold the latest cast's values.
        int32_t calls;
        Ray ray;
        float distance;
        int32_t mask;
    };
    // Both fakes write to this one record, so a test that casts in 3D and 2D has to check the
    // first before it runs the second.
    CastCall s_Cast;
    Ref<Array<RaycastHit>> s_Hits3D;
    Ref<Array<RaycastHit2D>> s_Hits2D;

    // Stands in for the 3D cast: it notes the arguments and hands back the test's own array, not a
    // copy, whatever the ray, distance or mask.
    Ref<Array<RaycastHit>> FakeRaycastAll(Ray ray, float distance, int32_t mask)
    {
        s_Cast = CastCall{ s_Cast.calls + 1, ray, distance, mask };
        return s_Hits3D;
    }
    Ref<Array<RaycastHit2D>> FakeIntersectionAll(Ray ray, float distance, int32_t mask)
    {
        s_Cast = CastCall{ s_Cast.calls + 1, ray, distance, mask };
        return s_Hits2D;
    }

    // Swaps the two casts held by the shared method cache for fakes and gives each test a camera
    // whose clip range, mask and ray it can set. Tests fill the hit arrays, run a raycaster
    // through CastAt, then check the result list and the recorded cast.
    class PhysicsRaycasterTest : public EventSystemTest
    {
    protected:
        void SetUp() override
        {
            EventSystemTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            // The record is static and outlives a test. Without this reset the exact call counts
            // that tests expect would include earlier casts.
            s_Cast = CastCall{};
            // Empty arrays, not null, so a cast finds no hits until a test supplies some.
            s_Hits3D = Array<RaycastHit>::New(0);
            s_Hits2D = Array<RaycastHit2D>::New(0);
            cache = ReflectionMethodsCache::get_Singleton();
            // The cache is a singleton that outlives the test, so its callbacks are saved before
            // the fakes take their place.
            savedAll = cache->raycast3DAll;
            savedIntersection = cache->getRayIntersectionAll;
            cache->raycast3DAll = ReflectionMethodsCache::RaycastAllCallback::Bind<&FakeRaycastAll>();
            cache->getRayIntersectionAll = ReflectionMethodsCache::GetRayIntersectionAllCallback::Bind<&FakeIntersectionAll>();
            // The depth has a fraction so that its conversion to a whole number can be seen.
            camera = CameraAt(2.7f);
            // Points at the fake engine's state for this camera; what a test writes there is what
            // the raycaster reads through the camera.
            state = &fake_engine::AddSceneCamera(camera.GetObject());
        }
        void TearDown() override
        {
            // Also undoes the test that sets both callbacks to null; left as they are, fakes or
            // nulls would reach whichever test uses the cache next.
            cache->raycast3DAll = savedAll;
            cache->getRayIntersectionAll = savedIntersection;
            // The static references would otherwise keep the arrays and their colliders alive
            // after the test.
            s_Hits3D = nullptr;
            s_Hits2D = nullptr;
            EventSystemTest::TearDown();
        }
        // The raycaster goes on the camera's own object, which is where it looks for its event
        // camera first.
        template<class T>
        Ref<T> AddOnCamera()
        {
            return Cast<T>(AddScript(camera->get_gameObject(), ClassOf<T>()));
        }
        // Runs one raycast at the given pointer position. The list starts with as many blank
        // results as already says, so that tests can see new ones appended and numbered after
        // them.
        Ref<ResultList> CastAt(Ref<PhysicsRaycaster> raycaster, float x, float y, int32_t already = 0)
        {
            Ref<ResultList> results = New<ResultList>();
            for (int32_t i = 0; i < already; ++i)
                results->Add(RaycastResult{});
            Ref<PointerEventData> data = New<PointerEventData>(nullptr);
            data->set_position(Vector2(x, y));
            try
            {
                raycaster->Raycast(data, results);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                // A managed exception becomes a test failure with its text, and the list is still
                // returned with whatever was added before the throw.
                ADD_FAILURE() << Utf8(w.Exception()->ToString());
            }
            return results;
        }
        // A collider on a new object of that name.
        template<class C>
        Ref<C> ColliderOn(const char* name)
        {
            return Cast<C>(Engine().AddComponent(Engine().CreateGameObject(name), ClassOf<C>()));
        }
        static std::string NameOf(const RaycastResult& r) { return Utf8(r.get_gameObject()->get_name()); }

        Ref<Camera> camera;
        fake_engine::ForwarderState::CameraState* state = nullptr;
        Ref<ReflectionMethodsCache> cache;
        Ref<ReflectionMethodsCache::RaycastAllCallback> savedAll;
        Ref<ReflectionMethodsCache::GetRayIntersectionAllCallback> savedIntersection;
    };
}

TEST_F(PhysicsRaycasterTest, TheCastReachesTheClipRangeAlongTheViewAxis)
{
    Ref<PhysicsRaycaster> raycaster = AddOnCamera<PhysicsRaycaster>();
    state->nearClip = 0.5f;
    state->farClip = 100.5f;
    struct Case
    {
        Vector3 direction;
        float distance;
    };
    // The distance is the clip range, 100.5 - 0.5 = 100, divided by the size of the direction's z:
    // 100 / 0.8 = 125 and 100 / 0.25 = 400, whichever way z points. A ray across the view axis
    // never reaches the far plane, hence infinity.
    for (const Case& c : { Case{ Vector3(0, 0, 1), 100.0f }, Case{ Vector3(0.6f, 0, -0.8f), 125.0f }, Case{ Vector3(0, 0, 0.25f), 400.0f },
                           Case{ Vector3(1, 0, 0), INFINITY }, Case{ Vector3(1, 0, 1e-44f), INFINITY },
                           Case{ Vector3(1, 0, 1e-7f), 1e9f } })  // approximately 0 means within a few smallest floats
    {
        state->rayDirection[0] = c.direction.x;
        state->rayDirection[1] = c.direction.y;
        state->rayDirection[2] = c.direction.z;
        CastAt(raycaster, 30.0f, 40.0f);
        // The comparison allows for the rounding that dividing by 0.8f or 1e-7f brings, and
        // infinity still equals infinity.
        EXPECT_FLOAT_EQ(s_Cast.distance, c.distance) << c.direction.x << ", " << c.direction.z;
    }
    EXPECT_EQ(s_Cast.calls, 6);
    // The ray is the camera's through the pointer on the screen plane.
    EXPECT_EQ(s_Cast.ray.m_Origin, Vector3(30.0f, 40.0f, 0.0f));
}

TEST_F(PhysicsRaycasterTest, TheMaskIsWhatTheCameraRendersAndTheEventMaskAllows)
{
    Ref<PhysicsRaycaster> raycaster = AddOnCamera<PhysicsRaycaster>();
    // An event mask that was not set lets through whatever the camera renders, so the final mask
    // below is the culling mask itself.
    EXPECT_EQ(raycaster->get_eventMask(), PhysicsRaycaster::kNoEventMaskSet);
    state->cullingMask = 0b0110;
    EXPECT_EQ(raycaster->get_finalEventMask(), 0b0110);
    raycaster->set_eventMask(0b0011);
    // 0110 and 0011 share one bit, 0010.
    EXPECT_EQ(raycaster->get_finalEventMask(), 0b0010);
    CastAt(raycaster, 1.0f, 1.0f);
    EXPECT_EQ(s_Cast.mask, 0b0010);
    Ref<Physics2DRaycaster> raycaster2D = AddOnCamera<Physics2DRaycaster>();
    raycaster2D->set_eventMask(0b1100);
    CastAt(raycaster2D, 1.0f, 1.0f);
    // The 2D raycaster has an event mask of its own: 0110 and 1100 leave 0100, and the 3D
    // raycaster's 0011 plays no part.
    EXPECT_EQ(s_Cast.mask, 0b0100);
}

TEST_F(PhysicsRaycasterTest, ThreeDimensionalHitsComeNearestFirstCountingOnFromTheList)
{
    Ref<PhysicsRaycaster> raycaster = AddOnCamera<PhysicsRaycaster>();
    const char* names[] = { "Five", "Two", "Nine" };
    const float distances[] = { 5.0f, 2.0f, 9.0f };
    s_Hits3D = Array<RaycastHit>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        RaycastHit& hit = s_Hits3D->at(i);
        hit.m_Distance = distances[i];
        // The point's z repeats the distance and the normal's y is the place in the unsorted
        // array, so a result that mixes fields of two hits is caught below.
        hit.m_Point = Vector3(0.0f, 0.0f, distances[i]);
        hit.m_Normal = Vector3(0.0f, (float)i, -1.0f);
        hit.m_Collider = ColliderOn<Collider>(names[i]);
    }
    Ref<ResultList> results = CastAt(raycaster, 12.0f, 34.0f, 2);
    ASSERT_EQ(results->get_Count(), 5);
    const char* expected[] = { "Two", "Five", "Nine" };
    for (int32_t i = 0; i < 3; ++i)
    {
        const RaycastResult r = results->get_Item(2 + i);
        EXPECT_EQ(NameOf(r), expected[i]);
        // The index is the length of the list at the time of adding: two blank entries come first,
        // so the hits get 2, 3 and 4 in sorted order.
        EXPECT_EQ(r.index, (float)(2 + i));
        EXPECT_EQ(r.distance, r.worldPosition.z);
        EXPECT_EQ(r.module.Get(), raycaster.Get());
        EXPECT_EQ(r.screenPosition, Vector2(12.0f, 34.0f));
        EXPECT_EQ(r.depth, 0);
        EXPECT_EQ(r.sortingLayer, 0);
        EXPECT_EQ(r.sortingOrder, 0);
    }
    // "Two" was at place 1 of the unsorted array, hence the y of 1.
    EXPECT_EQ(results->get_Item(2).worldNormal, Vector3(0.0f, 1.0f, -1.0f));  // the hit's own normal travels with it
}

TEST_F(PhysicsRaycasterTest, TwoDimensionalHitsCarryTheirRenderersSortingAndTheCameraDistance)
{
    Ref<Physics2DRaycaster> raycaster = AddOnCamera<Physics2DRaycaster>();
    camera->get_transform()->set_position(Vector3(0.0f, 0.0f, -10.0f));
    Ref<Collider2D> drawn = ColliderOn<Collider2D>("Drawn");
    Engine().AddComponent(drawn->get_gameObject(), ClassOf<SpriteRenderer>());
    // The fake answers go by method and not by object, so any renderer asked would report 4 and 3.
    // The zeros expected for "Bare" show that it has no renderer to ask.
    Recorder().SetResult("MorvaEngine.Renderer::get_sortingLayerID()", 4);
    Recorder().SetResult("MorvaEngine.Renderer::get_sortingOrder()", 3);
    s_Hits2D = Array<RaycastHit2D>::New(2);
    // The 2D physics order is kept, even when the second is nearer.
    s_Hits2D->at(0).m_Point = Vector2(0.0f, 24.0f);
    s_Hits2D->at(0).m_Normal = Vector2(0.0f, 1.0f);
    s_Hits2D->at(0).m_Collider = drawn;
    // This point lies sqrt(200), about 14.1, from the camera against 26 for the first, so a sort
    // by distance would swap the two.
    s_Hits2D->at(1).m_Point = Vector2(6.0f, 8.0f);
    s_Hits2D->at(1).m_Collider = ColliderOn<Collider2D>("Bare");
    Ref<ResultList> results = CastAt(raycaster, 5.0f, 6.0f, 1);
    ASSERT_EQ(results->get_Count(), 3);
    const RaycastResult first = results->get_Item(1), second = results->get_Item(2);
    EXPECT_EQ(NameOf(first), "Drawn");
    EXPECT_EQ(first.sortingLayer, 4);
    EXPECT_EQ(first.sortingOrder, 3);
    EXPECT_FLOAT_EQ(first.distance, 26.0f);  // from (0, 0, -10) to (0, 24, 0)
    EXPECT_EQ(first.worldPosition, Vector3(0.0f, 24.0f, 0.0f));
    EXPECT_EQ(first.worldNormal, Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(first.index, 1.0f);
    EXPECT_EQ(first.module.Get(), raycaster.Get());
    EXPECT_EQ(first.screenPosition, Vector2(5.0f, 6.0f));
    EXPECT_EQ(NameOf(second), "Bare");
    EXPECT_EQ(second.sortingLayer, 0);
    EXPECT_EQ(second.sortingOrder, 0);
    // Measured in space from the camera at (0, 0, -10) to (6, 8, 0), not within the 2D plane,
    // where it would be 10.
    EXPECT_FLOAT_EQ(second.distance, sqrtf(36.0f + 64.0f + 100.0f));
    EXPECT_EQ(second.index, 2.0f);
}

TEST_F(PhysicsRaycasterTest, WithoutACameraOrWithoutPhysicsThereAreNoResultsAndNothingIsLogged)
{
    // Both fakes have a hit ready, so an empty list below means that no cast was made or used, not
    // that it missed.
    s_Hits3D = Array<RaycastHit>::New(1);
    s_Hits3D->at(0).m_Collider = ColliderOn<Collider>("Box");
    s_Hits2D = Array<RaycastHit2D>::New(1);
    s_Hits2D->at(0).m_Collider = ColliderOn<Collider2D>("Tile");
    Ref<GameObject> bare = Engine().CreateGameObject("No Camera");
    Ref<PhysicsRaycaster> cameraless3D = Cast<PhysicsRaycaster>(AddScript(bare, ClassOf<PhysicsRaycaster>()));
    Ref<PhysicsRaycaster> cameraless2D = Cast<PhysicsRaycaster>(AddScript(bare, ClassOf<Physics2DRaycaster>()));
    // A raycaster without a camera on its object falls back to the main camera, so that has to be
    // absent too.
    Recorder().SetObjectResult("MorvaEngine.Camera::get_main()", nullptr);
    EXPECT_TRUE(cameraless3D->get_eventCamera().Get() == nullptr);
    EXPECT_EQ(cameraless3D->get_depth(), 0xFFFFFF);
    // Without a camera there is no culling mask to apply, and the result has all bits set.
    EXPECT_EQ(cameraless3D->get_finalEventMask(), -1);
    EXPECT_EQ(CastAt(cameraless3D, 1.0f, 1.0f)->get_Count(), 0);
    EXPECT_EQ(CastAt(cameraless2D, 1.0f, 1.0f)->get_Count(), 0);
    EXPECT_EQ(s_Cast.calls, 0);

    // A null callback stands for a missing physics module. The raycasters below do have a camera,
    // so only the absent cast can leave their lists empty.
    cache->raycast3DAll = nullptr;
    cache->getRayIntersectionAll = nullptr;
    EXPECT_EQ(CastAt(AddOnCamera<PhysicsRaycaster>(), 1.0f, 1.0f)->get_Count(), 0);
    EXPECT_EQ(CastAt(AddOnCamera<Physics2DRaycaster>(), 1.0f, 1.0f)->get_Count(), 0);
    EXPECT_TRUE(Engine().logCalls.empty());
}

TEST_F(PhysicsRaycasterTest, TheEventCameraIsTheOwnCameraElseTheMainOne)
{
    Ref<PhysicsRaycaster> own = AddOnCamera<PhysicsRaycaster>();
    EXPECT_EQ(own->get_eventCamera().Get(), camera.Get());
    EXPECT_EQ(own->get_depth(), 2);  // 2.7 truncated

    Ref<Camera> main = CameraAt(-1.5f);
    Recorder().SetObjectResult("MorvaEngine.Camera::get_main()", main.GetObject());
    Ref<PhysicsRaycaster> elsewhere = Cast<PhysicsRaycaster>(AddScript(Engine().CreateGameObject("Elsewhere"), ClassOf<PhysicsRaycaster>()));
    EXPECT_EQ(elsewhere->get_eventCamera().Get(), main.Get());
    // Truncation goes towards zero: -1.5 gives -1, where rounding down would give -2.
    EXPECT_EQ(elsewhere->get_depth(), -1);
    // The main camera is asked anew each time; the own camera is kept.
    Recorder().SetObjectResult("MorvaEngine.Camera::get_main()", nullptr);
    EXPECT_TRUE(elsewhere->get_eventCamera().Get() == nullptr);
    EXPECT_EQ(own->get_eventCamera().Get(), camera.Get());
}

}  // namespace physics_raycaster_tests
