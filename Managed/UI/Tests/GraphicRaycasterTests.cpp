// The graphic raycaster over one canvas: overlay and camera canvases, the viewport edges,
// reversed graphics, the depth order and the caller's running index, undrawn graphics, and
// the physics blockers through the raycast method cache.

#include "Managed/Api/Physics/Physics2D.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/ModuleFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/Core/GraphicRegistry.h"
#include "Managed/UI/Tests/EventSystemTestSupport.h"
#include "Managed/UI/Utility/ReflectionMethodsCache.h"

using namespace ui_test;
using MorvaEngine::Canvas;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Quaternion;
using MorvaEngine::Vector3;
using MorvaEngine::UI::GraphicRaycaster;
using MorvaEngine::UI::GraphicRegistry;
using MorvaEngine::UI::ReflectionMethodsCache;
using fake_engine::Recorder;

namespace
{
    // The blockers the fake casts report.
    float s_Hit3D = -1.0f;  // no 3D hit below 0
    float s_Fraction2D = -1.0f;
    QuoraxGCHandle s_Collider2D = kQuoraxGCHandleNone;
    bool Fake3D(MorvaEngine::Ray, MorvaEngine::RaycastHit& hit, float, int32_t)
    {
        if (s_Hit3D < 0.0f)
            return false;
        hit.m_Distance = s_Hit3D;
        return true;
    }
    MorvaEngine::RaycastHit2D Fake2D(MorvaEngine::Vector2, MorvaEngine::Vector2, float, int32_t)
    {
        MorvaEngine::RaycastHit2D hit{};
        if (s_Fraction2D >= 0.0f)
        {
            hit.m_Fraction = s_Fraction2D;
            hit.m_Collider = Ref<MorvaEngine::Collider2D>::FromObject(QuoraxGCHandleGetTarget(s_Collider2D));
        }
        return hit;
    }

    constexpr int32_t kCamera = 1;
    using ResultList = MorvaEngine::EventSystems::BaseRaycaster::ResultList;

    class GraphicRaycasterTest : public EventSystemTest
    {
    protected:
        void SetUp() override
        {
            EventSystemTest::SetUp();
            Engine().transformClass = ClassOf<RectTransform>();
            // Transforms' rotations and positions: identity and the origin unless a test sets them.
            fake_engine::SpatialFakes::Get().Install();
            // Every graphic's rectangle covers the screen. (Through the shared fakes: a resolved
            // internal-call slot keeps its first function, so a suite's own would not be seen.)
            Recorder().SetResult("MorvaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(MorvaEngine.RectTransform,"
                                 "MorvaEngine.Vector2&,MorvaEngine.Camera)",
                                 true);
            Engine().screenWidth = 200;
            Engine().screenHeight = 100;
            canvasObject = Engine().CreateGameObject("Canvas");
            canvas = Cast<Canvas>(Engine().AddComponent(canvasObject, ClassOf<Canvas>()));
            raycaster = Cast<GraphicRaycaster>(AddScript(canvasObject, ClassOf<GraphicRaycaster>()));
            cache = ReflectionMethodsCache::get_Singleton();
            saved3D = cache->raycast3D;
            saved2D = cache->raycast2D;
        }
        void TearDown() override
        {
            cache->raycast3D = saved3D;
            cache->raycast2D = saved2D;
            s_Hit3D = s_Fraction2D = -1.0f;
            if (s_Collider2D != kQuoraxGCHandleNone)
                QuoraxGCHandleFree(s_Collider2D);
            s_Collider2D = kQuoraxGCHandleNone;
            Engine().transformClass = nullptr;
            EventSystemTest::TearDown();
        }
        Ref<TestGraphic> AddGraphic(const char* name, int32_t depth)
        {
            Ref<GameObject> go = Engine().CreateGameObject(name, canvasObject);
            Ref<Component> renderer = Engine().AddComponent(go, ClassOf<CanvasRenderer>());
            fake_engine::SetCanvasAbsoluteDepth(renderer.GetObject(), depth);
            Ref<TestGraphic> graphic = Cast<TestGraphic>(AddScript(go, ClassOf<TestGraphic>()));
            GraphicRegistry::RegisterGraphicForCanvas(canvas, graphic);
            return graphic;
        }
        Ref<ResultList> CastAt(float x, float y, int32_t already = 0)
        {
            Ref<ResultList> results = New<ResultList>();
            for (int32_t i = 0; i < already; ++i)
                results->Add(RaycastResult{});
            Ref<PointerEventData> data = New<PointerEventData>(nullptr);
            data->set_position(MorvaEngine::Vector2(x, y));
            try
            {
                raycaster->Raycast(data, results);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                ADD_FAILURE() << Utf8(w.Exception()->ToString());
            }
            return results;
        }
        // A camera canvas seen by a camera at the origin looking down z, clip range 100.
        void ThroughCamera()
        {
            Recorder().SetResult("MorvaEngine.Canvas::get_renderMode()", kCamera);
            Ref<Camera> camera = CameraAt(0.0f);
            fake_engine::ForwarderState::CameraState& state = fake_engine::AddSceneCamera(camera.GetObject());
            state.nearClip = 0.0f;
            state.farClip = 100.0f;
            Recorder().SetObjectResult("MorvaEngine.Canvas::get_worldCamera()", camera.GetObject());
        }

        Ref<GameObject> canvasObject;
        Ref<Canvas> canvas;
        Ref<GraphicRaycaster> raycaster;
        Ref<ReflectionMethodsCache> cache;
        Ref<ReflectionMethodsCache::Raycast3DCallback> saved3D;
        Ref<ReflectionMethodsCache::Raycast2DCallback> saved2D;
    };
}

TEST_F(GraphicRaycasterTest, AnOverlayCanvasHitsDeepestFirstAtDistanceZero)
{
    Recorder().SetResult("MorvaEngine.Canvas::get_sortingOrder()", 4);
    AddGraphic("Back", 3);
    AddGraphic("Front", 5);
    AddGraphic("Undrawn", -1);
    Ref<ResultList> results = CastAt(100.0f, 50.0f, 2);
    ASSERT_EQ(results->get_Count(), 4);
    EXPECT_EQ(Utf8(results->get_Item(2).get_gameObject()->get_name()), "Front");
    EXPECT_EQ(Utf8(results->get_Item(3).get_gameObject()->get_name()), "Back");
    EXPECT_EQ(results->get_Item(2).index, 2.0f);  // counting on from the caller's list
    EXPECT_EQ(results->get_Item(3).index, 3.0f);
    EXPECT_EQ(results->get_Item(2).distance, 0.0f);
    EXPECT_EQ(results->get_Item(2).sortingOrder, 4);
    EXPECT_EQ(results->get_Item(2).module.Get(), raycaster.Get());
    EXPECT_EQ(raycaster->get_sortOrderPriority(), 4);
    EXPECT_TRUE(raycaster->get_eventCamera().Get() == nullptr);
}

TEST_F(GraphicRaycasterTest, TheViewportEdgesAreInsideAndJustBeyondIsOut)
{
    AddGraphic("Panel", 1);
    struct Case
    {
        float x, y;
        bool hit;
    };
    for (const Case& c : { Case{ 0.0f, 0.0f, true }, Case{ 200.0f, 100.0f, true }, Case{ 200.5f, 50.0f, false }, Case{ 50.0f, -0.5f, false },
                           Case{ 50.0f, 100.5f, false } })
        EXPECT_EQ(CastAt(c.x, c.y)->get_Count(), c.hit ? 1 : 0) << c.x << ", " << c.y;
}

TEST_F(GraphicRaycasterTest, AReversedGraphicIsDroppedOnlyWhileReversedGraphicsAreIgnored)
{
    Ref<TestGraphic> turned = AddGraphic("Turned", 1);
    turned->get_transform()->set_localRotation(Quaternion(0.0f, 1.0f, 0.0f, 0.0f));  // 180° about y
    EXPECT_EQ(CastAt(50.0f, 50.0f)->get_Count(), 0);
    raycaster->set_ignoreReversedGraphics(false);
    EXPECT_EQ(CastAt(50.0f, 50.0f)->get_Count(), 1);
}

TEST_F(GraphicRaycasterTest, ACameraCanvasWithoutALiveCameraActsAsAnOverlay)
{
    Recorder().SetResult("MorvaEngine.Canvas::get_renderMode()", kCamera);
    Recorder().SetObjectResult("MorvaEngine.Canvas::get_worldCamera()", nullptr);
    Recorder().SetResult("MorvaEngine.Canvas::get_targetDisplay()", 0);
    AddGraphic("Panel", 1);
    EXPECT_TRUE(raycaster->get_eventCamera().Get() == nullptr);
    Ref<ResultList> results = CastAt(50.0f, 50.0f);
    ASSERT_EQ(results->get_Count(), 1);
    EXPECT_EQ(results->get_Item(0).distance, 0.0f);
    EXPECT_EQ(results->get_Item(0).screenPosition.x, 50.0f);
}

TEST_F(GraphicRaycasterTest, TheTwoDimensionalBlockerDecidesWithAll)
{
    ThroughCamera();  // the fake camera's viewport point is twice the screen point
    Ref<TestGraphic> panel = AddGraphic("Panel", 1);
    panel->get_transform()->set_position(Vector3(0.25f, 0.25f, 10.0f));
    Ref<Component> collider = Engine().AddComponent(Engine().CreateGameObject("Wall"), ClassOf<MorvaEngine::Collider2D>());
    s_Collider2D = QuoraxGCHandleNew(collider.GetObject(), false);
    s_Hit3D = 3.0f;
    s_Fraction2D = 0.2f;  // 20 of the clip range of 100
    cache->raycast3D = ReflectionMethodsCache::Raycast3DCallback::Bind<&Fake3D>();
    cache->raycast2D = ReflectionMethodsCache::Raycast2DCallback::Bind<&Fake2D>();

    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::All);
    Ref<ResultList> results = CastAt(0.25f, 0.25f);
    ASSERT_EQ(results->get_Count(), 1);
    EXPECT_FLOAT_EQ(results->get_Item(0).distance, 10.0f);
    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::ThreeD);
    EXPECT_EQ(CastAt(0.25f, 0.25f)->get_Count(), 0);  // the 3D blocker at 3 is in front
    // Without the physics casts there is nothing to block.
    cache->raycast3D = nullptr;
    cache->raycast2D = nullptr;
    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::All);
    EXPECT_EQ(CastAt(0.25f, 0.25f)->get_Count(), 1);
}

TEST_F(GraphicRaycasterTest, TheMethodCacheIsOneInstanceAndMissesAnAbsentModule)
{
    EXPECT_EQ(ReflectionMethodsCache::get_Singleton().Get(), cache.Get());
    EXPECT_TRUE(saved3D.Get() != nullptr);
    EXPECT_TRUE(saved2D.Get() != nullptr);
    EXPECT_TRUE(cache->raycast3DAll.Get() != nullptr);
    EXPECT_TRUE(cache->getRayIntersectionAll.Get() != nullptr);
    Ref<ReflectionMethodsCache> without2D = New<ReflectionMethodsCache>(TypeOf<MorvaEngine::Physics>(), nullptr);
    EXPECT_TRUE(without2D->raycast3D.Get() != nullptr);
    EXPECT_TRUE(without2D->raycast3DAll.Get() != nullptr);
    EXPECT_TRUE(without2D->raycast2D.Get() == nullptr);
    EXPECT_TRUE(without2D->getRayIntersectionAll.Get() == nullptr);
    EXPECT_EQ(api_test::EarlierNamesOf(api_test::FieldOf(TypeOf<GraphicRaycaster>(), "m_IgnoreReversedGraphics")),
              (std::vector<std::string>{ "ignoreReversedGraphics" }));
}
