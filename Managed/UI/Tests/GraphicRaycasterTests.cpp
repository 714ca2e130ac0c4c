// The graphic raycaster over one canvas: overlay and camera canvases, the viewport edges,
// reversed graphics, the depth order and the caller's running index, undrawn graphics, and
// the physics blockers through the raycast method cache. Mixed canvases are checked against
// the graphic-by-graphic rules written out plainly, as are changes between casts, facings
// against the full rotation, and casts from inside a filter or ended by one.

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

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
using fake_engine::SpatialFakes;
using MorvaEngine::Rect;
using MorvaEngine::Vector2;

namespace ui_test
{
    // A raycast filter that answers true, after casting the canvas again once (into its own
    // list) or throwing when a test asks it to.
    class CastingFilter final : public ManagedBehaviour
    {
        QUORAX_CLASS(CastingFilter, "", "CastingFilter", ManagedBehaviour, MorvaEngine::ICanvasRaycastFilter)

    public:
        bool IsRaycastLocationValid(Vector2 sp, Ref<MorvaEngine::Camera>)
        {
            if (throws)
                Throw(New<System::InvalidOperationException>(QUORAX_STR("filter failed")));
            if (Ref<GraphicRaycaster> again = castAgain; again.Get() != nullptr)
            {
                castAgain = nullptr;  // once: the inner cast reaches this filter too
                Ref<PointerEventData> data = New<PointerEventData>(nullptr);
                data->set_position(sp);
                inner = New<MorvaEngine::EventSystems::BaseRaycaster::ResultList>();
                again->Raycast(data, inner);
            }
            return true;
        }
        bool throws;
        Ref<GraphicRaycaster> castAgain;
        Ref<MorvaEngine::EventSystems::BaseRaycaster::ResultList> inner;
    };
}

QUORAX_REGISTER_TYPE(ui_test::CastingFilter, "Assembly-CSharp.dll");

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
            SpatialFakes::Get().Reset();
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
        // The graphic's rectangle on the screen (the screen-point test answers from it).
        static void PlaceOnScreen(Ref<TestGraphic> graphic, Rect rect) { SpatialFakes::Get().SetScreenRect(graphic->get_rectTransform(), rect); }
        static std::string NameOf(const RaycastResult& r) { return r.get_gameObject().Get() != nullptr ? Utf8(r.get_gameObject()->get_name()) : ""; }
        // The names in the results' order.
        static std::vector<std::string> Names(Ref<ResultList> results)
        {
            std::vector<std::string> names;
            for (int32_t i = 0; i < results->get_Count(); ++i)
                names.push_back(NameOf(results->get_Item(i)));
            return names;
        }
        // Each result carries its graphic's present depth, deepest first from `sortedFrom` on.
        static void ExpectDepthsOfTheirGraphics(Ref<ResultList> results, int32_t sortedFrom = 0)
        {
            for (int32_t i = 0; i < results->get_Count(); ++i)
            {
                const RaycastResult& r = results->get_Item(i);
                EXPECT_EQ(r.depth, r.get_gameObject()->GetComponent<CanvasRenderer>()->get_absoluteDepth()) << NameOf(r);
                if (i > sortedFrom)
                {
                    EXPECT_GE(results->get_Item(i - 1).depth, r.depth) << NameOf(r);
                }
            }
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

// Graphics that fail one check each, and ties, against the rules written out: a graphic is hit
// when it is a target, its rectangle holds the point, it is drawn and not culled, and it faces
// the screen; the hits come deepest first, equal depths in registry order, each result with
// the caller's running index and the canvas's sorting values.
TEST_F(GraphicRaycasterTest, AMixedCanvasGivesWhatTheRulesGiveGraphicByGraphic)
{
    Recorder().SetResult("MorvaEngine.Canvas::get_sortingOrder()", 6);
    Recorder().SetResult("MorvaEngine.Canvas::get_sortingLayerID()", 11);
    const Vector2 point(100.0f, 50.0f);
    const Rect over(90.0f, 40.0f, 20.0f, 20.0f), beside(0.0f, 0.0f, 10.0f, 10.0f);
    struct Case
    {
        const char* name;
        int32_t depth;
        Rect rect;
        bool culled, target, reversed;
    };
    const Case cases[] = {
        { "Tie1", 4, over, false, true, false },
        { "Beside", 7, beside, false, true, false },
        { "Culled", 9, over, true, true, false },
        { "Undrawn", -1, over, false, true, false },
        { "NoTarget", 6, over, false, false, false },
        { "Tie2", 4, over, false, true, false },
        { "Reversed", 8, over, false, true, true },
        { "Low", 2, over, false, true, false },
        { "Corner", 8, Rect(100.0f, 50.0f, 10.0f, 10.0f), false, true, false },
        { "JustBeyond", 10, Rect(100.5f, 50.0f, 10.0f, 10.0f), false, true, false },
        { "CulledBeside", 12, beside, true, true, false },
        { "Top", 13, over, false, true, false },
    };
    std::vector<const Case*> expected;
    for (const Case& c : cases)
    {
        Ref<TestGraphic> g = AddGraphic(c.name, c.depth);
        PlaceOnScreen(g, c.rect);
        g->get_canvasRenderer()->set_cull(c.culled);
        g->set_raycastTarget(c.target);
        if (c.reversed)
            g->get_transform()->set_localRotation(Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
        const bool inside = point.x >= c.rect.get_x() && point.x <= c.rect.get_x() + c.rect.get_width() && point.y >= c.rect.get_y() &&
                            point.y <= c.rect.get_y() + c.rect.get_height();
        if (c.target && inside && !c.culled && c.depth != -1 && !c.reversed)
            expected.push_back(&c);
    }
    std::stable_sort(expected.begin(), expected.end(), [](const Case* a, const Case* b) { return a->depth > b->depth; });

    Ref<ResultList> results = CastAt(point.x, point.y, 3);
    ASSERT_EQ(results->get_Count(), 3 + (int32_t)expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const RaycastResult& r = results->get_Item(3 + (int32_t)i);
        EXPECT_EQ(NameOf(r), expected[i]->name) << i;
        EXPECT_EQ(r.depth, expected[i]->depth) << i;
        EXPECT_EQ(r.index, (float)(3 + i)) << i;
        EXPECT_EQ(r.sortingOrder, 6) << i;
        EXPECT_EQ(r.sortingLayer, 11) << i;
        EXPECT_EQ(r.module.Get(), raycaster.Get()) << i;
        EXPECT_EQ(r.distance, 0.0f) << i;
        EXPECT_EQ(r.screenPosition.x, point.x) << i;
        EXPECT_EQ(r.screenPosition.y, point.y) << i;
        EXPECT_TRUE(r.worldPosition == Vector3::get_zero() && r.worldNormal == Vector3::get_zero()) << i;
    }
    std::vector<std::string> names = Names(results);
    EXPECT_EQ(std::vector<std::string>(names.begin() + 3, names.end()), (std::vector<std::string>{ "Top", "Corner", "Tie1", "Tie2", "Low" }));
}

// Nothing of one cast is kept for the next: each graphic's rectangle, cull flag, depth, target
// flag and facing, and the canvas's sorting order, are asked again.
TEST_F(GraphicRaycasterTest, EveryChangeBetweenCastsIsSeenByTheNext)
{
    const Rect over(0.0f, 0.0f, 200.0f, 100.0f), beside(150.0f, 80.0f, 10.0f, 10.0f);
    Ref<TestGraphic> a = AddGraphic("A", 1);
    Ref<TestGraphic> b = AddGraphic("B", 2);
    Ref<TestGraphic> c = AddGraphic("C", 3);
    Ref<TestGraphic> d = AddGraphic("D", 4);
    Ref<TestGraphic> e = AddGraphic("E", 5);
    for (const Ref<TestGraphic>& g : { a, b, c, d, e })
        PlaceOnScreen(g, over);
    Recorder().SetResult("MorvaEngine.Canvas::get_sortingOrder()", 1);
    EXPECT_EQ(Names(CastAt(50.0f, 50.0f)), (std::vector<std::string>{ "E", "D", "C", "B", "A" }));

    fake_engine::SetCanvasAbsoluteDepth(a->get_canvasRenderer().GetObject(), 9);  // now the deepest
    b->get_canvasRenderer()->set_cull(true);
    PlaceOnScreen(c, beside);
    d->set_raycastTarget(false);
    e->get_transform()->set_localRotation(Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    Recorder().SetResult("MorvaEngine.Canvas::get_sortingOrder()", 2);
    Ref<ResultList> changed = CastAt(50.0f, 50.0f);
    ASSERT_EQ(Names(changed), (std::vector<std::string>{ "A" }));
    EXPECT_EQ(changed->get_Item(0).depth, 9);
    EXPECT_EQ(changed->get_Item(0).sortingOrder, 2);

    fake_engine::SetCanvasAbsoluteDepth(a->get_canvasRenderer().GetObject(), 1);
    b->get_canvasRenderer()->set_cull(false);
    PlaceOnScreen(c, over);
    d->set_raycastTarget(true);
    e->get_transform()->set_localRotation(Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Names(CastAt(50.0f, 50.0f)), (std::vector<std::string>{ "E", "D", "C", "B", "A" }));
    PlaceOnScreen(c, beside);
    EXPECT_EQ(Names(CastAt(155.0f, 85.0f)), (std::vector<std::string>{ "E", "D", "C", "B", "A" }));
    EXPECT_EQ(Names(CastAt(50.0f, 50.0f)), (std::vector<std::string>{ "E", "D", "B", "A" }));
}

// The facing test keeps a graphic exactly when the full rotation of the forward axis points
// at the screen: near the edge-on turns, for unnormalised, zero, huge and non-number rotations.
TEST_F(GraphicRaycasterTest, AGraphicFacesTheScreenExactlyWhenItsFullRotationSaysSo)
{
    std::vector<Quaternion> rotations = {
        Quaternion(0.0f, 0.0f, 0.0f, 1.0f),  Quaternion(0.0f, 1.0f, 0.0f, 0.0f),   Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
        Quaternion(0.0f, 0.0f, 1.0f, 0.0f),  Quaternion(0.0f, 0.0f, 0.0f, 0.0f),   Quaternion(-0.0f, -0.0f, -0.0f, -0.0f),
        Quaternion(2.0f, 0.0f, 0.0f, 0.5f),  Quaternion(0.3f, -0.2f, 0.9f, 0.1f),  Quaternion(1.0e19f, 0.0f, 0.0f, 1.0e19f),
        Quaternion(3.0e19f, 0.0f, 3.0e19f, 0.0f), Quaternion(1.0e-30f, 1.0e-30f, 0.0f, 1.0e-30f), Quaternion(NAN, 0.0f, 0.0f, 1.0f),
        Quaternion(0.0f, 0.0f, 0.0f, INFINITY), Quaternion(INFINITY, 0.0f, 0.0f, 1.0f),
        Quaternion(0.0f, 0.0f, 3.0e19f, 1.0f),  // the full product's terms overflow into non-numbers
    };
    // Turns about x and y through the edge-on angle, one float step at a time around it.
    for (const float axis : { 0.0f, 1.0f })
        for (float half = 0.78539816f - 8.0e-7f; half <= 0.78539816f + 8.0e-7f; half = nextafterf(half, 1.0f))
        {
            const float s = sinf(half), c = cosf(half);
            rotations.push_back(axis == 0.0f ? Quaternion(s, 0.0f, 0.0f, c) : Quaternion(0.0f, s, 0.0f, c));
            rotations.push_back(axis == 0.0f ? Quaternion(-s, 0.0f, 0.0f, c) : Quaternion(0.0f, s, 0.0f, -c));
        }
    std::vector<std::string> expected;
    int32_t kept = 0;
    for (size_t i = 0; i < rotations.size(); ++i)
    {
        const std::string name = "R" + std::to_string(i);
        Ref<TestGraphic> g = AddGraphic(name.c_str(), (int32_t)(rotations.size() - i));  // registry order is depth order
        g->get_transform()->set_localRotation(rotations[i]);
        const Vector3 facing = Quaternion::op_Multiply(rotations[i], Vector3(0.0f, 0.0f, 1.0f));
        if (Vector3::Dot(Vector3(0.0f, 0.0f, 1.0f), facing) > 0.0f)
        {
            expected.push_back(name);
            ++kept;
        }
    }
    ASSERT_GT(kept, 3);
    ASSERT_LT(kept, (int32_t)rotations.size() - 3);
    EXPECT_EQ(Names(CastAt(50.0f, 50.0f)), expected);
}

// A filter that casts another canvas, and one that throws part way (the cast's sorting
// scratch is shared): each later result still carries its own graphic's depth in depth order,
// and the cast after them finds every hit once.
TEST_F(GraphicRaycasterTest, CastsFromInsideAFilterOrEndedByOneKeepTheirDepthsWithTheirGraphics)
{
    const int32_t depths[] = { 3, 8, 1, 6, 5 };
    for (int32_t i = 0; i < 5; ++i)
        AddGraphic(("G" + std::to_string(i)).c_str(), depths[i]);
    Ref<GameObject> filtered = Engine().CreateGameObject("Filtered", canvasObject);
    fake_engine::SetCanvasAbsoluteDepth(Engine().AddComponent(filtered, ClassOf<CanvasRenderer>()).GetObject(), 4);
    GraphicRegistry::RegisterGraphicForCanvas(canvas, Cast<TestGraphic>(AddScript(filtered, ClassOf<TestGraphic>())));
    Ref<CastingFilter> filter = Cast<CastingFilter>(Engine().AddComponent(filtered, ClassOf<CastingFilter>()));
    for (int32_t i = 5; i < 8; ++i)
        AddGraphic(("G" + std::to_string(i)).c_str(), 10 + i);
    const std::vector<std::string> all{ "G7", "G6", "G5", "G1", "G3", "G4", "Filtered", "G0", "G2" };

    // A second canvas with graphics of its own, cast from inside the first's filter.
    Ref<GameObject> otherObject = Engine().CreateGameObject("Other");
    Ref<Canvas> other = Cast<Canvas>(Engine().AddComponent(otherObject, ClassOf<Canvas>()));
    Ref<GraphicRaycaster> otherRaycaster = Cast<GraphicRaycaster>(AddScript(otherObject, ClassOf<GraphicRaycaster>()));
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<GameObject> go = Engine().CreateGameObject(("H" + std::to_string(i)).c_str(), otherObject);
        fake_engine::SetCanvasAbsoluteDepth(Engine().AddComponent(go, ClassOf<CanvasRenderer>()).GetObject(), 20 + i * 3 % 4);
        GraphicRegistry::RegisterGraphicForCanvas(other, Cast<TestGraphic>(AddScript(go, ClassOf<TestGraphic>())));
    }

    filter->castAgain = otherRaycaster;
    Ref<ResultList> outer = CastAt(50.0f, 50.0f);
    ASSERT_TRUE(filter->inner.Get() != nullptr);
    EXPECT_GT(filter->inner->get_Count(), 0);
    ExpectDepthsOfTheirGraphics(filter->inner);
    EXPECT_GT(outer->get_Count(), 0);
    ExpectDepthsOfTheirGraphics(outer);
    EXPECT_EQ(Names(CastAt(50.0f, 50.0f)), all);

    filter->throws = true;
    Ref<ResultList> failed = New<ResultList>();
    Ref<PointerEventData> data = New<PointerEventData>(nullptr);
    data->set_position(Vector2(50.0f, 50.0f));
    EXPECT_THROW(raycaster->Raycast(data, failed), QuoraxExceptionWrapper);
    filter->throws = false;
    Ref<ResultList> after = CastAt(50.0f, 50.0f);
    ExpectDepthsOfTheirGraphics(after);
    EXPECT_EQ(Names(after), all) << "the failed cast's hits are not found again";

    // The filter casts its own raycaster again: the inner cast's results stay in the outer's
    // list before the outer's own hits, each with its own graphic's depth.
    filter->castAgain = raycaster;
    Ref<ResultList> nested = CastAt(50.0f, 50.0f);
    ASSERT_TRUE(filter->inner.Get() != nullptr);
    EXPECT_EQ(Names(filter->inner), all);
    ExpectDepthsOfTheirGraphics(filter->inner);
    ExpectDepthsOfTheirGraphics(nested, (int32_t)all.size());
    const std::vector<std::string> nestedNames = Names(nested);
    ASSERT_GE(nestedNames.size(), all.size());
    EXPECT_EQ(std::vector<std::string>(nestedNames.begin(), nestedNames.begin() + all.size()), all);
    EXPECT_EQ(Names(CastAt(50.0f, 50.0f)), all);
}

// A graphic without a renderer fails every cast, wherever it lies and whatever its flags, as
// the renderer is the first thing its test asks for.
TEST_F(GraphicRaycasterTest, AGraphicWithoutARendererFailsEveryCast)
{
    PlaceOnScreen(AddGraphic("Drawn", 2), Rect(0.0f, 0.0f, 200.0f, 100.0f));
    Ref<GameObject> go = Engine().CreateGameObject("Bare", canvasObject);
    Ref<TestGraphic> bare = Cast<TestGraphic>(AddScript(go, ClassOf<TestGraphic>()));
    GraphicRegistry::RegisterGraphicForCanvas(canvas, bare);
    Ref<PointerEventData> data = New<PointerEventData>(nullptr);
    data->set_position(Vector2(50.0f, 50.0f));
    struct Case
    {
        Rect rect;
        bool target;
    };
    for (const Case& c : { Case{ Rect(0.0f, 0.0f, 200.0f, 100.0f), true }, Case{ Rect(150.0f, 80.0f, 10.0f, 10.0f), true },
                           Case{ Rect(0.0f, 0.0f, 200.0f, 100.0f), false } })
    {
        PlaceOnScreen(bare, c.rect);
        bare->set_raycastTarget(c.target);
        EXPECT_TRUE(Raised<System::NullReferenceException>([&] { raycaster->Raycast(data, New<ResultList>()); }).Get() != nullptr)
            << c.rect.get_x() << " " << c.target;
    }
}
