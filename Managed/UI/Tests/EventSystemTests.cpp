// The raycast order, the raycaster registry, the event system's module choice, selection and
// focus, and the input module base: move directions, the first hit, hover enter and exit, the
// default input source.
#include "Managed/UI/Tests/EventSystemTestSupport.h"

namespace event_system_tests
{

using namespace ui_test;
using fake_engine::LogSink;
using MorvaEngine::EventSystems::BaseInput;
using MorvaEngine::EventSystems::BaseInputModule;
using MorvaEngine::EventSystems::EventSystem;
using MorvaEngine::EventSystems::MoveDirection;
using MorvaEngine::EventSystems::RaycasterManager;

namespace
{
    using ResultList = EventSystem::ResultList;

    // Two hits, one per raycaster (or both of the first): which comes first.
    struct OrderCase
    {
        // Becomes the tail of the generated test's name, so it must be unique in the table and
        // made of letters and digits only.
        const char* name;
        float leftCameraDepth, rightCameraDepth;  // NAN: no camera
        // For a row with sameRaycaster set, the two right-hand values are never applied.
        int32_t leftSort, rightSort, leftRender, rightRender;
        bool sameRaycaster;
        RaycastResult left, right;  // module and index filled by the raycasters
        // True when the left hit must stand at index 0 after the sort.
        bool leftFirst;
    };

    // Sets only the four keys a table row varies. Everything else stays value-initialised, so the
    // result has no object and no raycaster of its own.
    RaycastResult At(int32_t layer, int32_t order, int32_t depth, float distance)
    {
        RaycastResult r{};
        r.sortingLayer = layer;
        r.sortingOrder = order;
        r.depth = depth;
        r.distance = distance;
        return r;
    }

    // Given to both sides of a row, so that this priority ties and a later key has to decide.
    constexpr int32_t kMin = INT32_MIN;

    // Rows follow the precedence of the keys: camera depth, sort priority, render priority, layer
    // value, sorting order, depth, distance, index. Many rows load the later keys in favour of the
    // loser. In SortOrderPriority the left hit wins by 2 against 1 although its layer value,
    // order, depth and distance are all worse, so a comparer that tried those keys earlier would
    // fail the row.
    const OrderCase kOrderCases[] = {
        // The deeper camera wins whatever the layers; layer 3 has value 5, layer 7 value 2.
        { "CameraDepthFirst", 0.0f, 1.0f, kMin, kMin, kMin, kMin, false, At(3, 9, 9, 1.0f), At(7, 0, 0, 9.0f), false },
        { "CameraDepthFirstReversed", 1.0f, 0.0f, kMin, kMin, kMin, kMin, false, At(7, 0, 0, 9.0f), At(3, 9, 9, 1.0f), true },
        { "SortOrderPriority", NAN, NAN, 2, 1, kMin, kMin, false, At(7, 0, 0, 9.0f), At(3, 9, 9, 1.0f), true },
        { "RenderOrderPriority", NAN, NAN, 1, 1, 0, 4, false, At(3, 9, 9, 1.0f), At(3, 0, 0, 9.0f), false },
        { "EqualCameraDepthsFallThrough", 2.0f, 2.0f, 1, 1, 1, 1, false, At(7, 0, 0, 1.0f), At(3, 0, 0, 9.0f), false },
        { "LayerValueNotId", NAN, NAN, kMin, kMin, kMin, kMin, false, At(7, 9, 9, 1.0f), At(3, 0, 0, 9.0f), false },
        { "SortingOrder", NAN, NAN, kMin, kMin, kMin, kMin, true, At(0, 1, 0, 9.0f), At(0, 2, 0, 1.0f), false },
        { "Depth", NAN, NAN, kMin, kMin, kMin, kMin, true, At(0, 0, 5, 9.0f), At(0, 0, 4, 1.0f), true },
        { "NearerDistance", NAN, NAN, kMin, kMin, kMin, kMin, true, At(0, 0, 0, 9.0f), At(0, 0, 0, 1.0f), false },
        { "NaNDistanceFirst", NAN, NAN, kMin, kMin, kMin, kMin, true, At(0, 0, 0, 1.0f), At(0, 0, 0, NAN), false },
        { "SmallerIndex", NAN, NAN, kMin, kMin, kMin, kMin, true, At(0, 0, 0, 3.0f), At(0, 0, 0, 3.0f), true },
    };

    // Joins the shared fixture with a table row as its parameter. The framework builds a fresh
    // fixture for each row, so raycasters set up for one row are not reused by the next.
    class RaycastOrder : public EventSystemTest, public ::testing::WithParamInterface<OrderCase>
    {
    };
}

// Puts the row's two hits behind real raycasters, lets RaycastAll collect and sort them, then
// checks who came first and what the comparer says about the sorted pair.
TEST_P(RaycastOrder, TheComparerDecides)
{
    const OrderCase& c = GetParam();
    // The smaller id gets the larger value (3 has 5, 7 has 2), so comparing raw ids would reverse
    // the rows that depend on the layer.
    SetLayerValue(3, 5);
    SetLayerValue(7, 2);
    // NAN is unequal even to itself, so the marker for "no camera" can only be found with isnan.
    Ref<TestRaycaster> left = AddRaycaster("Left", isnan(c.leftCameraDepth) ? nullptr : CameraAt(c.leftCameraDepth));
    // With sameRaycaster both names refer to one raycaster, which then holds both hits.
    Ref<TestRaycaster> right = c.sameRaycaster ? left : AddRaycaster("Right", isnan(c.rightCameraDepth) ? nullptr : CameraAt(c.rightCameraDepth));
    left->sortPriority = c.leftSort;
    left->renderPriority = c.leftRender;
    // When right is the same object as left, these writes would overwrite the left priorities just
    // set.
    if (!c.sameRaycaster)
    {
        right->sortPriority = c.rightSort;
        right->renderPriority = c.rightRender;
    }
    // The hits get separate objects, because in SmallerIndex every key of the two rows is equal
    // and only the object tells them apart.
    Ref<GameObject> leftObject = Engine().CreateGameObject("LeftHit");
    Ref<GameObject> rightObject = Engine().CreateGameObject("RightHit");
    // The left hit is added before the right one. In SmallerIndex, where both distances are 3,
    // this order alone gives the left hit the smaller index and so the first place.
    Hit(left, leftObject, c.left.distance, c.left.depth, c.left.sortingLayer, c.left.sortingOrder);
    Hit(right, rightObject, c.right.distance, c.right.depth, c.right.sortingLayer, c.right.sortingOrder);

    Ref<ResultList> results = New<ResultList>();
    Ref<EventSystem> system = AddEventSystem(Engine().CreateGameObject("EventSystem"));
    system->RaycastAll(New<PointerEventData>(system), results);
    ASSERT_EQ(results->get_Count(), 2);
    EXPECT_EQ(results->get_Item(0).get_gameObject().Get(), (c.leftFirst ? leftObject : rightObject).Get());
    // The comparison itself answers -1, 0 or 1 and is antisymmetric.
    const int32_t forward = EventSystem::RaycastComparer(results->get_Item(0), results->get_Item(1));
    // The pair is taken from the sorted list, so the answer is -1 whichever side won. In
    // CameraDepthFirst, item 0 is the right hit with camera depth 1 and item 1 the left hit with
    // depth 0.
    EXPECT_EQ(forward, -1);
    // A full tie would give 0 here, so this also requires that some key separates the two hits in
    // every row, if only the index.
    EXPECT_EQ(EventSystem::RaycastComparer(results->get_Item(1), results->get_Item(0)), 1);
}

// Names each generated test after its row, so a failure report shows which key broke instead of a
// row number.
INSTANTIATE_TEST_SUITE_P(Pairs, RaycastOrder, ::testing::ValuesIn(kOrderCases), [](const auto& info) { return std::string(info.param.name); });

// One raycaster's hits on one layer are ordered without the comparer; every case must come
// out as the list's own sort through the comparer orders the same appended hits.
TEST_F(EventSystemTest, RaycastAllOrdersHitsAsTheComparerDoes)
{
    // Layers 3 and 7 are different ids with the same value, and layer 9 ranks lower. An ordering
    // that groups hits by id and one that groups them by value can differ here, and the comparer's
    // own result is the reference.
    SetLayerValue(3, 5);
    SetLayerValue(7, 5);  // another id of the same value
    SetLayerValue(9, 1);
    struct HitCase
    {
        // The hit's position in the list gives its name and its raycaster, so only the sort keys
        // are stored.
        int32_t layer, order, depth;
        float distance, index;  // index used only with keepIndex
    };
    struct Case
    {
        const char* what;
        // keepIndex makes the raycaster keep the index written into each hit, which is how a case
        // can produce equal or NaN indices.
        bool twoRaycasters, keepIndex;
        std::vector<HitCase> hits;
    };
    // Generated hits with few distinct keys: two sorting orders, five depths and four distances.
    // Full repeats occur: k = 5 and k = 25 both give order 0, depth 0 and distance 3.
    std::vector<HitCase> many;
    for (int32_t k = 0; k < 40; ++k)
        many.push_back(HitCase{ 0, k % 3 == 0 ? 1 : 0, (k * 7) % 5, (float)((k * 3) % 4), 0.0f });
    // The same hits with an index taken from the depth. Hits of equal depth then share an index,
    // so k = 5 and k = 25 stay tied through the last key and their places depend on how the sort
    // treats ties.
    std::vector<HitCase> manyTied = many;
    for (HitCase& entry : manyTied)
        entry.index = (float)(entry.depth % 2);
    // The cases state no expected order by hand. It is computed below from the comparer, so a new
    // case needs only its hits.
    const Case cases[] = {
        { "already deepest first", false, false, { { 0, 0, 5, 0, 0 }, { 0, 0, 4, 0, 0 }, { 0, 0, 3, 0, 0 }, { 0, 0, 1, 0, 0 } } },
        { "shallowest first", false, false, { { 0, 0, 1, 0, 0 }, { 0, 0, 2, 0, 0 }, { 0, 0, 3, 0, 0 }, { 0, 0, 4, 0, 0 } } },
        { "sorting order before depth", false, false, { { 0, 0, 9, 0, 0 }, { 0, 2, 1, 0, 0 }, { 0, 1, 5, 0, 0 }, { 0, 2, 3, 0, 0 } } },
        { "equal depths by distance, NaN first, signed zeros equal",
          false,
          false,
          { { 0, 0, 1, 3.0f, 0 }, { 0, 0, 1, NAN, 0 }, { 0, 0, 1, 0.0f, 0 }, { 0, 0, 1, NAN, 0 }, { 0, 0, 1, -0.0f, 0 }, { 0, 0, 1, 2.0f, 0 } } },
        { "full ties keep their append order", false, true,
          { { 0, 0, 1, 1.0f, 0.0f }, { 0, 0, 1, 1.0f, 0.0f }, { 0, 0, 2, 1.0f, 0.0f }, { 0, 0, 1, 1.0f, 0.0f } } },
        { "NaN indices first, equal to each other", false, true,
          { { 0, 0, 1, 1.0f, 2.0f }, { 0, 0, 1, 1.0f, NAN }, { 0, 0, 1, 1.0f, 0.0f }, { 0, 0, 1, 1.0f, NAN } } },
        { "forty hits with repeated keys", false, false, many },
        { "forty hits with tied indices", false, true, manyTied },
        { "several layers, two of one value", false, false,
          { { 3, 0, 1, 0, 0 }, { 9, 0, 5, 0, 0 }, { 7, 0, 4, 0, 0 }, { 3, 0, 2, 0, 0 }, { 7, 0, 3, 0, 0 } } },
        { "two raycasters", true, false, { { 0, 0, 1, 0, 0 }, { 0, 0, 4, 0, 0 }, { 0, 0, 3, 0, 0 }, { 0, 0, 2, 0, 0 } } },
    };
    // One system and one pointer serve every case, so each case has to take its raycasters out of
    // the registry before the next begins.
    Ref<EventSystem> system = AddEventSystem(Engine().CreateGameObject("EventSystem"));
    Ref<PointerEventData> pointer = New<PointerEventData>(system);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<TestRaycaster> a = AddRaycaster("A");
        // With a single raycaster b is the same object as a, so the code below can address both
        // without a branch.
        Ref<TestRaycaster> b = c.twoRaycasters ? AddRaycaster("B") : a;
        a->keepIndex = b->keepIndex = c.keepIndex;
        for (size_t k = 0; k < c.hits.size(); ++k)
        {
            const HitCase& entry = c.hits[k];
            // Odd positions go to b and even ones to a. In the "two raycasters" case a holds Hit0
            // and Hit2 (depths 1 and 3) and b holds Hit1 and Hit3 (depths 4 and 2), so the correct
            // order has to mix the two.
            Ref<TestRaycaster> owner = k % 2 == 1 ? b : a;
            Hit(owner, Engine().CreateGameObject(("Hit" + std::to_string(k)).c_str()), entry.distance, entry.depth, entry.layer, entry.order);
            // Hit takes no index, so the result just added is read back, given its index and
            // stored again. Without set_Item the change would stay in the local variable.
            RaycastResult hit = owner->hits->get_Item(owner->hits->get_Count() - 1);
            hit.index = entry.index;
            owner->hits->set_Item(owner->hits->get_Count() - 1, hit);
        }
        // Collects the hits by calling the raycasters directly, a before b, which is the order
        // they were enabled in. The append order matters because fully tied hits are compared by
        // place as well.
        Ref<ResultList> expected = New<ResultList>();
        a->Raycast(pointer, expected);
        if (c.twoRaycasters)
            b->Raycast(pointer, expected);
        // The reference order: the list's general sort with the public comparer, whatever shortcut
        // RaycastAll takes for the same hits.
        expected->Sort(System::Comparison<RaycastResult>::Bind<&EventSystem::RaycastComparer>());

        Ref<ResultList> results = New<ResultList>();
        system->RaycastAll(pointer, results);
        // Stops on a mismatch, since the loop reads both lists at the same positions.
        ASSERT_EQ(results->get_Count(), expected->get_Count());
        // Compares the unique object names and not the whole results, because NaN distances and
        // indices never compare equal to themselves.
        for (int32_t i = 0; i < results->get_Count(); ++i)
            EXPECT_EQ(Utf8(results->get_Item(i).get_gameObject()->get_name()), Utf8(expected->get_Item(i).get_gameObject()->get_name())) << "at " << i;

        // Takes the raycaster out of the registry. If it stayed, RaycastAll would add its hits to
        // the next case, while the expected list would not have them.
        SendEngineMessage(a, "OnDisable");
        // With one raycaster b is a, which has already had the message.
        if (c.twoRaycasters)
            SendEngineMessage(b, "OnDisable");
    }
}

// Covers the registry from both ends: a repeated enable adds nothing, disabling removes, and an
// object destroyed without being disabled stays listed but must yield no hits.
TEST_F(EventSystemTest, TheRegistryListsEachEnabledRaycasterOnce)
{
    Ref<TestRaycaster> a = AddRaycaster("A");
    SendEngineMessage(a, "OnEnable");  // enabled twice
    Ref<TestRaycaster> b = AddRaycaster("B");
    Ref<RaycasterManager::RaycasterList> list = RaycasterManager::GetRaycasters();
    ASSERT_EQ(list->get_Count(), 2);
    // The second OnEnable neither duplicated a nor moved it behind b: the list keeps the order of
    // first enabling.
    EXPECT_EQ(list->get_Item(0).Get(), a.Get());
    Hit(a, Engine().CreateGameObject("OnA"), 1.0f, 0);
    Hit(b, Engine().CreateGameObject("OnB"), 2.0f, 0);

    Ref<EventSystem> system = AddEventSystem(Engine().CreateGameObject("EventSystem"));
    Ref<ResultList> results = New<ResultList>();
    // A leftover entry from an earlier call. If RaycastAll kept it, the count below would be 2.
    results->Add(RaycastResult{});  // cleared first
    // No OnDisable is sent, so the registry still holds the raycaster when its object is gone.
    Engine().Destroy(a.Get()->get_gameObject());  // still listed, skipped
    system->RaycastAll(New<PointerEventData>(system), results);
    ASSERT_EQ(results->get_Count(), 1);
    EXPECT_EQ(Utf8(results->get_Item(0).get_gameObject()->get_name()), "OnB");
    // The skipped raycaster adds no hit, so numbering still starts at zero with b's hit.
    EXPECT_EQ(results->get_Item(0).index, 0.0f);

    SendEngineMessage(b, "OnDisable");
    b->set_enabled(false);
    system->RaycastAll(New<PointerEventData>(system), results);
    EXPECT_EQ(results->get_Count(), 0);
    // Pins that RaycastAll skips dead raycasters without removing them: after two calls the
    // destroyed one is still in the list.
    EXPECT_EQ(list->get_Count(), 1);  // only the destroyed one, which nothing disabled
    SendEngineMessage(b, "OnDisable");  // not listed: nothing happens
    EXPECT_EQ(list->get_Count(), 1);
}

// [SECTION] The event system
TEST_F(EventSystemTest, TheEarlierModuleWinsAndProcessesFromTheNextFrame)
{
    Ref<GameObject> host = Engine().CreateGameObject("EventSystem");
    Ref<EventSystem> system = AddEventSystem(host);
    // The number identifies the module in the trace, where A, P and D stand for activated,
    // processed and deactivated. The flag says whether it wants to be active.
    Ref<TestModule> first = AddModule(host, 1, true);
    AddModule(host, 2, true);
    SendEngineMessage(system, "Update");  // frame N
    // Both modules want to run, but only the first is activated, and it is not processed in the
    // frame in which it becomes current.
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "A1" }));
    SendEngineMessage(system, "Update");  // frame N + 1
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "A1", "P1" }));
    EXPECT_EQ(system->get_currentInputModule().Get(), first.Get());

    // The first stops wanting: the second takes over, processing from the frame after.
    EventTrace().clear();
    first->wants = false;
    SendEngineMessage(system, "Update");
    SendEngineMessage(system, "Update");
    // The old module is deactivated before the new one is activated, both within the first Update.
    // No P1 appears, so the outgoing module gets no last turn.
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "D1", "A2", "P2" }));
}

// Neither module asks to be activated, so the system has to fall back on the first one that is
// supported. The unsupported module is added first to show that position alone does not win.
TEST_F(EventSystemTest, WithoutAWillingModuleTheFirstSupportedOneBecomesCurrent)
{
    Ref<GameObject> host = Engine().CreateGameObject("EventSystem");
    Ref<EventSystem> system = AddEventSystem(host);
    Ref<TestModule> unsupported = AddModule(host, 1, false);
    unsupported->unsupported = true;
    Ref<TestModule> supported = AddModule(host, 2, false);
    SendEngineMessage(system, "Update");
    EXPECT_EQ(system->get_currentInputModule().Get(), supported.Get());
    SendEngineMessage(system, "Update");
    // A module chosen by fallback follows the same course as a willing one: activated in one frame
    // and processed from the next.
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "A2", "P2" }));

    // A disabled module leaves the list.
    supported->set_enabled(false);
    SendEngineMessage(supported, "OnDisable");
    EXPECT_FALSE(supported->IsActive());
}

// Follows one selection change through its callbacks, including a handler that tries to change the
// selection again while the first change is still running.
TEST_F(EventSystemTest, SelectionSendsDeselectThenSelectAndRefusesReentry)
{
    Ref<GameObject> host = Engine().CreateGameObject("EventSystem");
    Ref<EventSystem> system = AddEventSystem(host);
    Ref<GameObject> a = Engine().CreateGameObject("A");
    Ref<GameObject> b = Engine().CreateGameObject("B");
    Ref<GameObject> c = Engine().CreateGameObject("C");
    Engine().AddComponent(a, ClassOf<SelectProbe>());
    Ref<SelectProbe> onB = Cast<SelectProbe>(Engine().AddComponent(b, ClassOf<SelectProbe>()));
    Engine().AddComponent(c, ClassOf<SelectProbe>());

    system->SetSelectedGameObject(a);
    system->SetSelectedGameObject(a);  // already selected: nothing
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "select:A" }));

    // From now on B's probe tries to select C from inside its own select callback, that is, in the
    // middle of the outer SetSelectedGameObject call.
    onB->reselect = c;
    LogSink sink;
    system->SetSelectedGameObject(b);
    // The nested request leaves no trace: C gets no select event and B no deselect event.
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "select:A", "deselect:A", "select:B" }));
    EXPECT_EQ(system->get_currentSelectedGameObject().Get(), b.Get());  // the outer change completed
    // The refusal is reported once in the log and does not raise, which is why the outer call
    // could finish.
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].message.find("Attempting to select C"), std::string::npos) << sink.entries[0].message;
    // The guard must be released after the change, or the deselection below would be refused as
    // well.
    EXPECT_FALSE(system->get_alreadySelecting());

    system->SetSelectedGameObject(nullptr);
    EXPECT_EQ(EventTrace().back(), "deselect:B");
    EXPECT_TRUE(system->get_lastSelectedGameObject().Get() == nullptr);
}

// Being current depends on the enable and disable messages, and Update has an effect only for the
// current system.
TEST_F(EventSystemTest, OnlyTheFirstEnabledSystemIsCurrent)
{
    Ref<EventSystem> first = AddEventSystem(Engine().CreateGameObject("First"));
    Ref<GameObject> otherHost = Engine().CreateGameObject("Second");
    Ref<EventSystem> second = AddEventSystem(otherHost);
    // This module is willing, so if Second's Update did run, A2 would show in the trace. That
    // gives the empty trace below its meaning.
    Ref<TestModule> module = AddModule(otherHost, 2, true);
    EXPECT_EQ(EventSystem::get_current().Get(), first.Get());
    SendEngineMessage(second, "Update");  // not current: does nothing
    EXPECT_TRUE(EventTrace().empty());

    SendEngineMessage(first, "OnDisable");
    // Nobody takes over by itself: Second has to receive OnEnable again before it becomes current.
    EXPECT_TRUE(EventSystem::get_current().Get() == nullptr);
    SendEngineMessage(second, "OnEnable");
    EXPECT_EQ(EventSystem::get_current().Get(), second.Get());
    SendEngineMessage(second, "Update");
    EXPECT_EQ(second->get_currentInputModule().Get(), module.Get());
    // Disabling deactivates the current module.
    SendEngineMessage(second, "OnDisable");
    // A2 comes from the single Update above and D2 from the disabling. There is no P2, because no
    // further frame ran.
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "A2", "D2" }));
    EXPECT_TRUE(second->get_currentInputModule().Get() == nullptr);
}

TEST_F(EventSystemTest, PointerOverFocusAndSettings)
{
    Ref<EventSystem> system = AddEventSystem(Engine().CreateGameObject("EventSystem"));
    // No module was added to this system, and both forms of the question must then answer false
    // instead of failing.
    EXPECT_FALSE(system->IsPointerOverGameObject());
    EXPECT_FALSE(system->IsPointerOverGameObject(3));
    EXPECT_FALSE(system->get_isPaused());
    // The argument list for the reflected call: one boxed bool saying whether the application has
    // focus. It is used twice with a different value.
    Ref<Array<Ref<System::Object>>> no = Array<Ref<System::Object>>::New(1);
    no->at(0) = Box(false);
    // The focus message is a non-public instance method, so the test looks it up by name with the
    // matching flags and calls it through reflection.
    Ref<System::Reflection::MethodInfo> focus =
        TypeOf<EventSystem>()->GetMethod(Str("OnApplicationFocus"), System::Reflection::BindingFlags::Instance | System::Reflection::BindingFlags::NonPublic);
    ASSERT_TRUE(focus.Get() != nullptr);
    focus->Invoke(system, no);
    EXPECT_TRUE(system->get_isPaused());
    no->at(0) = Box(true);
    focus->Invoke(system, no);
    EXPECT_FALSE(system->get_isPaused());
    EXPECT_EQ(system->get_pixelDragThreshold(), 5);
    EXPECT_TRUE(system->get_sendNavigationEvents());
    // Two calls return the same object, so event data taken from here is shared between its users.
    EXPECT_EQ(system->get_baseEventDataCache().Get(), system->get_baseEventDataCache().Get());
    EXPECT_NE(Utf8(system->ToString()).find("No module"), std::string::npos);
    // Scenes saved under the former name keep their first selection.
    EXPECT_EQ(api_test::EarlierNamesOf(api_test::FieldOf(TypeOf<EventSystem>(), "m_FirstSelected")), (std::vector<std::string>{ "m_Selected" }));
}

// [SECTION] The input module base
TEST_F(EventSystemTest, MoveDirectionsAndTheFirstHit)
{
    struct Case
    {
        float x, y;
        MoveDirection expected;
    };
    // The first two cases have the same largest axis, 0.5, but lengths of about 0.58 and 0.71. One
    // gives None and the other a direction, so the dead zone applies to the length of the vector
    // and its default lies between the two. Equal axes go to the vertical direction, and otherwise
    // the larger axis and its sign decide.
    for (const Case& c : { Case{ 0.3f, 0.5f, MoveDirection::None }, Case{ 0.5f, 0.5f, MoveDirection::Up }, Case{ -0.7f, 0.2f, MoveDirection::Left },
                           Case{ 0.9f, -0.1f, MoveDirection::Right }, Case{ 0.1f, -0.9f, MoveDirection::Down } })
        EXPECT_EQ(BaseInputModule::DetermineMoveDirection(c.x, c.y), c.expected) << c.x << ", " << c.y;
    // The vector that gave None above passes once the dead zone is lowered to 0.5, because its
    // length is about 0.58.
    EXPECT_EQ(BaseInputModule::DetermineMoveDirection(0.3f, 0.5f, 0.5f), MoveDirection::Up);

    Ref<BaseInputModule::ResultList> hits = New<BaseInputModule::ResultList>();
    // An empty list gives an invalid result, not an error.
    EXPECT_FALSE(BaseInputModule::FindFirstRaycast(hits).get_isValid());
    Ref<GameObject> gone = Engine().CreateGameObject("Gone");
    Ref<GameObject> live = Engine().CreateGameObject("Live");
    RaycastResult first{}, second{};
    first.set_gameObject(gone);
    second.set_gameObject(live);
    // The depth serves as a mark, showing below which of the two hits was returned.
    second.depth = 7;
    hits->Add(first);
    hits->Add(second);
    // Destroyed only after the hit was listed, so the list still has two entries and the search
    // must pass over the first.
    Engine().Destroy(gone);
    EXPECT_EQ(BaseInputModule::FindFirstRaycast(hits).depth, 7);
}

// Walks one pointer through Root > Panel > A and B, checking that events go only to the objects
// whose hover state changes and that the hovered list keeps step.
TEST_F(EventSystemTest, HoverFollowsThePointerAlongTheHierarchy)
{
    Ref<GameObject> host = Engine().CreateGameObject("EventSystem");
    Ref<EventSystem> system = AddEventSystem(host);
    Ref<TestModule> module = AddModule(host, 1, true);
    Ref<GameObject> root = Engine().CreateGameObject("Root");
    Ref<GameObject> panel = Engine().CreateGameObject("Panel", root);
    Ref<GameObject> a = Engine().CreateGameObject("A", panel);
    Ref<GameObject> b = Engine().CreateGameObject("B", panel);
    for (Ref<GameObject> go : { root, panel, a, b })
        Engine().AddComponent(go, ClassOf<HoverProbe>());
    Ref<PointerEventData> data = New<PointerEventData>(system);

    // Entering from nowhere notifies the target first and then each parent up to the root.
    module->HandlePointerExitAndEnter(data, a);
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "enter:A", "enter:Panel", "enter:Root" }));
    EXPECT_EQ(data->get_hovered()->get_Count(), 3);
    EventTrace().clear();
    module->HandlePointerExitAndEnter(data, a);  // still over A
    EXPECT_TRUE(EventTrace().empty());

    // A and B share Panel, so the exits stop below it and the enters start below it. Panel and
    // Root stay hovered and hear nothing.
    module->HandlePointerExitAndEnter(data, b);
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "exit:A", "enter:B" }));
    EXPECT_TRUE(data->get_hovered()->Contains(panel));
    EXPECT_FALSE(data->get_hovered()->Contains(a));
    EXPECT_EQ(data->get_pointerEnter().Get(), b.Get());

    EventTrace().clear();
    module->HandlePointerExitAndEnter(data, nullptr);
    // The exits follow the hovered list, not the hierarchy. The list was A, Panel, Root; moving to
    // B removed A and appended B, leaving Panel, Root, B, and that is the order seen here.
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "exit:Panel", "exit:Root", "exit:B" }));
    EXPECT_EQ(data->get_hovered()->get_Count(), 0);
    EXPECT_TRUE(data->get_pointerEnter().Get() == nullptr);
    // Objects in separate hierarchies have no common root, and the answer is null.
    EXPECT_EQ(BaseInputModule::FindCommonRoot(a, Engine().CreateGameObject("Elsewhere")).Get(), nullptr);
    // The nearest shared ancestor is returned, so Panel and not Root.
    EXPECT_EQ(BaseInputModule::FindCommonRoot(a, b).Get(), panel.Get());
}

// Checks two objects the module keeps between calls, the axis data and the input source, and that
// an override takes precedence over the latter.
TEST_F(EventSystemTest, AxisDataIsReusedAndTheDefaultInputIsAPlainBaseInput)
{
    Ref<GameObject> host = Engine().CreateGameObject("EventSystem");
    AddEventSystem(host);
    Ref<TestModule> module = AddModule(host, 1, true);
    Ref<MorvaEngine::EventSystems::AxisEventData> axis = module->GetAxisEventData(-0.7f, 0.2f, 0.6f);
    // Marks the data as used, so the next request has to reset it before it can be sent again.
    axis->Use();
    // The same object is filled anew for each request. Whoever kept the earlier reference now sees
    // the new direction, as the checks below do through axis.
    EXPECT_EQ(module->GetAxisEventData(0.0f, 1.0f, 0.6f).Get(), axis.Get());
    EXPECT_FALSE(axis->get_used());
    EXPECT_EQ(axis->get_moveDir(), MoveDirection::Up);

    // A subclass of BaseInput is not the default source: a plain one is added.
    Ref<Component> scripted = Engine().AddComponent(host, ClassOf<ScriptedInput>());
    Ref<BaseInput> input = module->get_input();
    ASSERT_TRUE(input.Get() != nullptr);
    EXPECT_NE(input.Get(), scripted.Get());
    EXPECT_EQ(input.GetObject()->QuoraxGetClass(), ClassOf<BaseInput>());
    // The plain source is added once and then kept. A second request adds no further component.
    EXPECT_EQ(module->get_input().Get(), input.Get());
    module->set_inputOverride(Cast<BaseInput>(scripted));
    // The override wins even though a default source has already been created.
    EXPECT_EQ(module->get_input().Get(), scripted.Get());
}

}  // namespace event_system_tests
