// Event dispatch: which components handle an event, the order, failing handlers, the walk up
// the hierarchy, the data check, and a warm dispatch allocating nothing.
#include "Managed/UI/Tests/UiTestSupport.h"

using namespace ui_test;
using fake_engine::LogSink;

// Mixes handlers with components that must be left out, so the recorded numbers show both the
// filter and the order of the components.
TEST_F(UiTest, ExecuteCallsEveryQualifyingComponentInOrder)
{
    Ref<GameObject> go = Engine().CreateGameObject("Button");
    AddBehaviour(go, 1);
    Engine().AddComponent(go, ClassOf<OtherBehaviour>());
    Ref<HandlerBehaviour> disabled = AddBehaviour(go, 2);
    disabled->set_enabled(false);
    // A plain component has no enabled flag to test, so it qualifies as long as its object is
    // active.
    AddPlain(go, 3);
    AddBehaviour(go, 4);
    EXPECT_TRUE(ExecuteEvents::Execute<ITestHandler>(go, New<BaseEventData>(nullptr), CallOnTest()));
    EXPECT_EQ(Calls(), (std::vector<int32_t>{ 1, 3, 4 }));  // the disabled behaviour skipped, the plain component called
    EXPECT_TRUE(ExecuteEvents::CanHandleEvent<ITestHandler>(go));
    EXPECT_EQ(Calls().size(), 3u);  // asking calls nobody
}

// Four kinds of target must all answer false without calling anyone: inactive, without a handler,
// destroyed, and null.
TEST_F(UiTest, NothingIsCalledOnAnInactiveMissingOrHandlerlessObject)
{
    Ref<GameObject> inactive = Engine().CreateGameObject("Hidden");
    AddBehaviour(inactive, 1);
    // The plain component shows that the object's own state counts too: there is no enabled flag
    // on it that could explain the silence.
    AddPlain(inactive, 2);
    inactive->SetActive(false);
    Ref<GameObject> none = Engine().CreateGameObject("None");
    Engine().AddComponent(none, ClassOf<OtherBehaviour>());
    Ref<GameObject> destroyed = Engine().CreateGameObject("Gone");
    AddPlain(destroyed, 3);
    Engine().Destroy(destroyed);
    for (Ref<GameObject> target : { inactive, none, destroyed, Ref<GameObject>() })
    {
        EXPECT_FALSE(ExecuteEvents::Execute<ITestHandler>(target, New<BaseEventData>(nullptr), CallOnTest()));
        EXPECT_FALSE(ExecuteEvents::CanHandleEvent<ITestHandler>(target));
    }
    EXPECT_TRUE(Calls().empty());
}

// One handler's exception must not reach the caller or keep the remaining components from being
// called.
TEST_F(UiTest, AFailingHandlerIsLoggedAndTheNextStillRuns)
{
    Ref<GameObject> go = Engine().CreateGameObject("Button");
    AddBehaviour(go, 1, true);
    AddBehaviour(go, 2);
    LogSink sink;
    // The result says that a handler was found, not that it succeeded.
    EXPECT_TRUE(ExecuteEvents::Execute<ITestHandler>(go, New<BaseEventData>(nullptr), CallOnTest()));
    EXPECT_EQ(Calls(), (std::vector<int32_t>{ 1, 2 }));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].mode, kLogModeScriptingException);
    EXPECT_NE(sink.entries[0].message.find("handler failed"), std::string::npos) << sink.entries[0].message;
}

// Compares the two upward walks: ExecuteHierarchy calls the handlers it finds, while
// GetEventHandler only reports the object.
TEST_F(UiTest, TheHierarchyIsWalkedUpToTheFirstObjectWithAHandler)
{
    Ref<GameObject> top = Engine().CreateGameObject("Top");
    Ref<GameObject> middle = Engine().CreateGameObject("Middle", top);
    Ref<GameObject> leaf = Engine().CreateGameObject("Leaf", middle);
    AddBehaviour(top, 1);
    AddBehaviour(middle, 2, true);  // its failure still counts as handled
    LogSink sink;
    // Leaf has no handler, so the walk goes on to Middle and ends there. Top also has one but is
    // not called, even though Middle's handler failed.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<ITestHandler>(leaf, New<BaseEventData>(nullptr), CallOnTest()).Get(), middle.Get());
    EXPECT_EQ(Calls(), (std::vector<int32_t>{ 2 }));
    EXPECT_EQ(sink.entries.size(), 1u);
    // The finder starts at the root itself and calls nothing.
    Calls().clear();
    EXPECT_EQ(ExecuteEvents::GetEventHandler<ITestHandler>(leaf).Get(), middle.Get());
    EXPECT_EQ(ExecuteEvents::GetEventHandler<ITestHandler>(top).Get(), top.Get());
    EXPECT_TRUE(Calls().empty());
    Ref<GameObject> lone = Engine().CreateGameObject("Lone");
    // With no handler on the way up, both walks answer null, and the finder accepts a null start
    // as well.
    EXPECT_TRUE(ExecuteEvents::ExecuteHierarchy<ITestHandler>(lone, New<BaseEventData>(nullptr), CallOnTest()).Get() == nullptr);
    EXPECT_TRUE(ExecuteEvents::GetEventHandler<ITestHandler>(lone).Get() == nullptr);
    EXPECT_TRUE(ExecuteEvents::GetEventHandler<ITestHandler>(nullptr).Get() == nullptr);

    Ref<ExecuteEvents::TransformList> chain = New<ExecuteEvents::TransformList>();
    chain->Add(top->get_transform());  // cleared first
    ExecuteEvents::GetEventChain(leaf, chain);
    // The chain runs from the leaf to the root: Leaf at 0, Middle at 1, Top at 2. The stale entry
    // would have made it four.
    ASSERT_EQ(chain->get_Count(), 3);
    EXPECT_EQ(chain->get_Item(0).Get(), leaf->get_transform().Get());
    EXPECT_EQ(chain->get_Item(2).Get(), top->get_transform().Get());
}

// Covers the argument checks: a null result list, and event data that is right, of the wrong
// class, or null.
TEST_F(UiTest, EventListsAndEventData)
{
    Ref<GameObject> go = Engine().CreateGameObject("Button");
    AddPlain(go, 1);
    const std::string missing = RaisedMessage<System::ArgumentNullException>([&] { ExecuteEvents::GetEventList<ITestHandler>(go, nullptr); });
    EXPECT_NE(missing.find("results"), std::string::npos) << missing;
    Ref<TestEventData> typed = New<TestEventData>();
    // Valid data comes back as the same object under the requested type; nothing new is made.
    EXPECT_EQ(ExecuteEvents::ValidateEventData<TestEventData>(typed).Get(), typed.Get());
    const std::string wrong = RaisedMessage<System::ArgumentException>([] { ExecuteEvents::ValidateEventData<TestEventData>(New<BaseEventData>(nullptr)); });
    // The message names both the type that was passed and the one that was expected.
    EXPECT_NE(wrong.find("BaseEventData"), std::string::npos) << wrong;
    EXPECT_NE(wrong.find("TestEventData"), std::string::npos) << wrong;
    // Null data raises a different exception from data of the wrong type, so callers can tell the
    // two apart.
    Raised<System::NullReferenceException>([] { ExecuteEvents::ValidateEventData<TestEventData>(nullptr); });
}

// Dispatch must not feed the garbage collector once it has run a few times, so the test compares
// the allocated byte count before and after a long loop.
TEST_F(UiTest, AWarmDispatchAllocatesNothing)
{
    Ref<GameObject> parent = Engine().CreateGameObject("Panel");
    Ref<GameObject> go = Engine().CreateGameObject("Button", parent);
    for (int32_t i = 0; i < 4; ++i)
        AddBehaviour(go, i);
    AddPlain(go, 9);
    // The data and the function are made once, outside the loop, so that the test's own objects do
    // not count.
    Ref<BaseEventData> data = New<BaseEventData>(nullptr);
    Ref<TestFunction> function = CallOnTest();
    // Lets one-time allocations, such as buffers growing to their working size, happen before the
    // measurement.
    for (int32_t i = 0; i < 10; ++i)
    {
        ExecuteEvents::Execute<ITestHandler>(go, data, function);
        ExecuteEvents::ExecuteHierarchy<ITestHandler>(go, data, function);
    }
    // Each round calls five handlers twice, so 1000 rounds record 10000 calls. Reserving ahead
    // keeps the record itself from growing inside the measured loop.
    Calls().reserve(Calls().size() + 20000);
    const uint64_t before = QuoraxGCGetAllocatedBytes();
    for (int32_t i = 0; i < 1000; ++i)
    {
        ExecuteEvents::Execute<ITestHandler>(go, data, function);
        ExecuteEvents::ExecuteHierarchy<ITestHandler>(go, data, function);
    }
    // Exact equality: even one small allocation in 2000 dispatches fails the test.
    EXPECT_EQ(QuoraxGCGetAllocatedBytes(), before);
}

// [SECTION] The kinds' own functions
#include "Managed/UI/Tests/EventSystemTestSupport.h"

// The event functions check the type of their data. A mismatch is logged and the handler is not
// run, yet Execute still reports the object as handling the event.
TEST_F(EventSystemTest, TheMoveFunctionWantsAxisData)
{
    Ref<GameObject> go = Engine().CreateGameObject("Chip");
    Engine().AddComponent(go, ClassOf<HoverProbe>());
    LogSink sink;
    EXPECT_TRUE(ExecuteEvents::Execute<IMoveHandler>(go, New<PointerEventData>(nullptr), ExecuteEvents::get_moveHandler()));
    // The probe does handle moves, as the second call shows, so the empty trace is due to the data
    // check.
    EXPECT_TRUE(EventTrace().empty());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].message.find("Invalid type: MorvaEngine.EventSystems.PointerEventData passed to event expecting MorvaEngine.EventSystems.AxisEventData"),
              std::string::npos)
        << sink.entries[0].message;
    EXPECT_TRUE(ExecuteEvents::Execute<IMoveHandler>(go, New<MorvaEngine::EventSystems::AxisEventData>(nullptr), ExecuteEvents::get_moveHandler()));
    // Pointer kinds take pointer data; the others take any data.
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerEnterHandler>(go, New<PointerEventData>(nullptr), ExecuteEvents::get_pointerEnterHandler()));
    // Plain data for a pointer event fails the same check, so no exit appears in the trace and a
    // second message is logged.
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerExitHandler>(go, New<BaseEventData>(nullptr), ExecuteEvents::get_pointerExitHandler()));
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "move:Chip", "enter:Chip" }));
    // One message comes from the move with pointer data and one from the exit with plain data. The
    // two correct calls log nothing.
    EXPECT_EQ(sink.entries.size(), 2u);
    // Made once.
    EXPECT_EQ(ExecuteEvents::get_moveHandler().Get(), ExecuteEvents::get_moveHandler().Get());
}
