// The canvas update pass, seen through one call trace of recording elements: stage order and
// depth order, refused and accepted registrations from inside the pass, destroyed and null
// entries, failing rebuilds, unregistration during the pass, the clippers, and a warm frame
// allocating nothing.
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/UI/Core/RectMask2D.h"

namespace canvas_update_registry_tests
{

using namespace ui_test;
using fake_engine::LogSink;
using MorvaEngine::UI::CanvasUpdateRegistry;
using MorvaEngine::UI::ClipperRegistry;
using Strings = std::vector<std::string>;

namespace
{
    Ref<ICanvasElement> E(Ref<TraceElement> e) { return Ref<ICanvasElement>(e); }
    Ref<ICanvasElement> E(Ref<ComponentElement> e) { return Ref<ICanvasElement>(e); }

    // The registry's queue under name, as the pass sees it.
    Ref<CanvasUpdateRegistry::ElementSet> Queue(const char* name)
    {
        return Cast<CanvasUpdateRegistry::ElementSet>(
            api_test::GetField(Ref<System::Object>(CanvasUpdateRegistry::get_instance()), TypeOf<CanvasUpdateRegistry>(), name));
    }
}

TEST_F(FoundationTest, LayoutStagesRunOutermostWithParentsFirst)
{
    Ref<GameObject> parentGo = Engine().CreateGameObject("Parent");
    Ref<GameObject> childGo = Engine().CreateGameObject("Child", parentGo);
    Ref<TraceElement> child = Element(u'B', childGo);
    Ref<TraceElement> parent = Element(u'A', parentGo);
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(E(child)));
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(E(parent)));
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(E(child)));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(parent));
    Frame();
    EXPECT_EQ(Trace(), (Strings{ "A0", "B0", "A1", "B1", "A2", "B2", "A:L", "B:L" }));
    Trace().clear();
    Frame();
    EXPECT_TRUE(Trace().empty()) << "the queue was emptied";
}

// Depths counted once per sort: elements sharing a transform, siblings and a deep chain come
// out by depth with ties in queue order, and a reparenting between frames is seen.
TEST_F(FoundationTest, LayoutOrderFollowsDepthsAcrossSharedTransformsAndReparenting)
{
    Ref<GameObject> root = Engine().CreateGameObject("R");
    Ref<GameObject> a = Engine().CreateGameObject("A", root);
    Ref<GameObject> b = Engine().CreateGameObject("B", root);
    Ref<GameObject> c = Engine().CreateGameObject("C", a);
    Ref<GameObject> d = Engine().CreateGameObject("D", c);
    Ref<TraceElement> onD = Element(u'D', d);
    Ref<TraceElement> onC = Element(u'C', c);
    Ref<TraceElement> onR = Element(u'R', root);
    Ref<TraceElement> onB = Element(u'B', b);
    Ref<TraceElement> onA = Element(u'A', a);
    Ref<TraceElement> alsoD = Element(u'E', d);
    Ref<TraceElement> unplaced = Element(u'N');  // no transform: depth 0
    auto queueAll = [&] {
        for (const Ref<TraceElement>& e : { onD, onC, onR, onB, onA, alsoD, unplaced })
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(e));
    };
    auto firstStage = [&] {
        std::string order;
        for (const std::string& call : Trace())
            if (call.size() == 2 && call[1] == '0')
                order += call[0];
        return order;
    };
    queueAll();
    Frame();
    EXPECT_EQ(firstStage(), "RNBACDE");
    Trace().clear();

    Engine().SetParent(d, root);  // D and E now one level down, beside A and B
    queueAll();
    Frame();
    EXPECT_EQ(firstStage(), "RNDBAEC");
}

TEST_F(FoundationTest, RegistrationsFromInsideThePass)
{
    Ref<TraceElement> late = Element(u'B');
    {
        // From the graphic pass: refused with the error, and not queued for the next frame.
        Ref<TraceElement> a = Element(u'A');
        a->actionStage = (int32_t)CanvasUpdate::PreRender;
        a->action = RebuildAction::RegisterForGraphic;
        a->actionTarget = E(late);
        a->actionResult = true;
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(a));
        LogSink sink;
        Frame();
        EXPECT_FALSE(a->actionResult);
        EXPECT_EQ(Trace(), (Strings{ "A3", "A4", "A:G" }));
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].message.find("Trying to add TraceElement for graphic rebuild while already inside a graphic "
                                               "rebuild loop. This is not supported."),
                  0u)
            << sink.entries[0].message;
        Trace().clear();
        Frame();
        EXPECT_TRUE(Trace().empty());
    }
    {
        // From the layout pass: rebuilt in this frame's graphic pass.
        Ref<TraceElement> a = Element(u'A');
        a->actionStage = (int32_t)CanvasUpdate::Layout;
        a->action = RebuildAction::RegisterForGraphic;
        a->actionTarget = E(late);
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(a));
        Trace().clear();
        Frame();
        EXPECT_TRUE(a->actionResult);
        EXPECT_EQ(Trace(), (Strings{ "A0", "A1", "A2", "A:L", "B3", "B4", "B:G" }));
    }
    {
        // Added to the layout queue during the layout pass: rebuilt from the current stage on.
        Ref<TraceElement> a = Element(u'A');
        a->actionStage = (int32_t)CanvasUpdate::Layout;
        a->action = RebuildAction::RegisterForLayout;
        a->actionTarget = E(late);
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(a));
        Trace().clear();
        Frame();
        EXPECT_TRUE(a->actionResult);
        EXPECT_EQ(Trace(), (Strings{ "A0", "A1", "B1", "A2", "B2", "A:L", "B:L" }));
    }
}

TEST_F(FoundationTest, DestroyedAndNullEntriesAreNotRebuilt)
{
    Ref<GameObject> root = Engine().CreateGameObject("Root");
    Ref<GameObject> deep = Engine().CreateGameObject("Deep", root);
    Ref<ComponentElement> gone = Cast<ComponentElement>(Engine().AddComponent(deep, ClassOf<ComponentElement>()));
    gone->letter = u'D';
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(gone));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(gone));
    Engine().Destroy(gone);
    Frame();
    EXPECT_EQ(Trace(), (Strings{ "D:L", "D:G" }));

    // Destroyed during the pass by an element rebuilt before it.
    Ref<ComponentElement> doomed = Cast<ComponentElement>(Engine().AddComponent(deep, ClassOf<ComponentElement>()));
    doomed->letter = u'D';
    Ref<TraceElement> a = Element(u'A', root);
    a->actionStage = (int32_t)CanvasUpdate::Prelayout;
    a->action = RebuildAction::DestroyTarget;
    a->actionTarget = E(doomed);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(doomed));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(a));
    Trace().clear();
    Frame();
    EXPECT_EQ(Trace(), (Strings{ "A0", "A1", "A2", "A:L", "D:L" }));

    // An element reporting itself destroyed leaves before the pass, with its completion call;
    // a null entry leaves without any.
    Ref<TraceElement> stale = Element(u'S');
    stale->destroyed = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(stale));
    Ref<TraceElement> b = Element(u'B');
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(b));
    Ref<System::Collections::Generic::List<Ref<ICanvasElement>>> list = Cast<System::Collections::Generic::List<Ref<ICanvasElement>>>(
        api_test::GetField(Ref<System::Object>(Queue("m_GraphicRebuildQueue")), TypeOf<CanvasUpdateRegistry::ElementSet>(), "m_List"));
    list->Add(nullptr);
    Trace().clear();
    Frame();
    EXPECT_EQ(Trace(), (Strings{ "S:G", "B3", "B4", "B:G" }));
    EXPECT_EQ(Queue("m_GraphicRebuildQueue")->get_Count(), 0);
}

// Two element classes alternating in one queue: each entry is judged by its own class (the
// engine one by its native object), whatever class came before it.
TEST_F(FoundationTest, AlternatingElementClassesAreEachJudgedByTheirOwn)
{
    Ref<GameObject> root = Engine().CreateGameObject("Root");
    auto component = [&](char16_t letter) {
        Ref<ComponentElement> c = Cast<ComponentElement>(Engine().AddComponent(root, ClassOf<ComponentElement>()));
        c->letter = letter;
        return c;
    };
    Ref<TraceElement> a = Element(u'A');
    Ref<ComponentElement> c = component(u'C');
    Ref<TraceElement> b = Element(u'B');
    Ref<ComponentElement> d = component(u'D');
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(a));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(c));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(b));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(d));
    Engine().Destroy(d);
    Frame();
    EXPECT_EQ(Trace(), (Strings{ "A3", "C3", "B3", "A4", "C4", "B4", "A:G", "C:G", "B:G", "D:G" }));
}

TEST_F(FoundationTest, AFailingRebuildIsLoggedWithItsTransformAndThePassGoesOn)
{
    Ref<GameObject> parentGo = Engine().CreateGameObject("Parent");
    Ref<GameObject> childGo = Engine().CreateGameObject("Child", parentGo);
    Ref<TraceElement> a = Element(u'A', parentGo);
    a->actionStage = (int32_t)CanvasUpdate::Prelayout;
    a->action = RebuildAction::Throw;
    Ref<TraceElement> b = Element(u'B', childGo);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(a));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(b));
    LogSink sink;
    Frame();
    EXPECT_EQ(Trace(), (Strings{ "A0", "B0", "A1", "B1", "A2", "B2", "A:L", "B:L" }));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].mode, kLogModeScriptingException);
    EXPECT_NE(sink.entries[0].message.find("rebuild failed"), std::string::npos) << sink.entries[0].message;
    EXPECT_EQ(sink.entries[0].instanceID, Engine().NativeOf(Ref<MorvaEngine::Object>(parentGo->get_transform()))->instanceID);
}

TEST_F(FoundationTest, UnregisteringDuringTheLayoutPassLeavesTheLayoutSide)
{
    Ref<GameObject> root = Engine().CreateGameObject("Root");
    Ref<GameObject> childGo = Engine().CreateGameObject("Child", root);
    Ref<TraceElement> b = Element(u'B', childGo);
    Ref<TraceElement> a = Element(u'A', root);
    a->actionStage = (int32_t)CanvasUpdate::Layout;
    a->action = RebuildAction::Unregister;
    a->actionTarget = E(b);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(a));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(b));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(b));
    LogSink sink;
    Frame();
    EXPECT_EQ(Trace(), (Strings{ "A0", "B0", "A1", "B:G", "B1", "A2", "B2", "A:L", "B:L" }));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].message.find("Trying to remove TraceElement from a rebuild list while inside a rebuild loop. This is "
                                           "not supported."),
              0u)
        << sink.entries[0].message;

    // Outside the pass both sides are handled.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(b));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(b));
    Trace().clear();
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(E(b));
    EXPECT_EQ(Trace(), (Strings{ "B:L", "B:G" }));
    Frame();
    EXPECT_EQ(Trace().size(), 2u);
    Raised<System::NullReferenceException>([] { CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(nullptr); });
}

TEST_F(FoundationTest, EachFlagIsUpOnlyDuringItsPass)
{
    Ref<TraceElement> a = Element(u'A');
    a->action = RebuildAction::RecordFlags;
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(E(a));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(E(a));
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
    Frame();
    const std::string layout = "layout=1 graphics=0", graphics = "layout=0 graphics=1";
    EXPECT_EQ(Trace(), (Strings{ "A0", layout, "A1", layout, "A2", layout, "A:L", "A3", graphics, "A4", graphics, "A:G" }));
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
}

TEST_F(FoundationTest, AnEmptyFrameStillClipsAndEndsIdle)
{
    CanvasUpdateRegistry::get_instance();  // the pass is subscribed from the registry's first use on
    Ref<TraceClipper> clipper = New<TraceClipper>();
    ClipperRegistry::Register(Ref<IClipper>(clipper));
    Frame();
    EXPECT_EQ(Trace(), (Strings{ "K" }));
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
    EXPECT_EQ(Queue("m_LayoutRebuildQueue")->get_Count(), 0);
    EXPECT_EQ(Queue("m_GraphicRebuildQueue")->get_Count(), 0);
    ClipperRegistry::Unregister(Ref<IClipper>(clipper));
}

TEST_F(FoundationTest, WarmFramesReRegisteringElementsAllocateNothing)
{
    Ref<GameObject> root = Engine().CreateGameObject("Root");
    Ref<GameObject> childGo = Engine().CreateGameObject("Child", root);
    Ref<Array<Ref<ICanvasElement>>> elements = Array<Ref<ICanvasElement>>::New(10);
    for (int32_t i = 0; i < 10; ++i)
        elements->at(i) = E(Element((char16_t)(u'a' + i), i % 2 == 0 ? root : childGo));
    auto frame = [&] {
        for (int32_t i = 0; i < 10; ++i)
        {
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(elements->at(i));
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(elements->at(i));
        }
        Frame();
        Trace().clear();
    };
    for (int32_t i = 0; i < 10; ++i)
        frame();
    const uint64_t before = QuoraxGCGetAllocatedBytes();
    for (int32_t i = 0; i < 1000; ++i)
        frame();
    EXPECT_EQ(QuoraxGCGetAllocatedBytes(), before);
}

}  // namespace canvas_update_registry_tests
