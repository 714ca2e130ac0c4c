// The pointer helpers on a UI scene (rect transforms, no camera: screen points land on the
// rect's plane): the draggable follows the pointer and stays put where the plane cannot be
// hit, comes to the front and goes back, with its callbacks; the screen draggable stops at
// the edge; the relay is never added twice and relays seven events in order; the input field
// extension appends through validation and selects all.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/Panels/PointerHelpers.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Action.h"

namespace pointer_helpers_tests
{
    using namespace game_test;
    using game::DraggableItem;
    using game::PointerEventRelay;
    using game::ScreenDraggable;
    using MorvaEngine::Quaternion;
    using MorvaEngine::RectTransform;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;
    using PointerEventData = MorvaEngine::EventSystems::PointerEventData;

    // Exercises the dragging, relay and input field components by calling their handlers directly
    // with hand-made pointer events. The fixture builds a canvas with three children, and each
    // test attaches a component to one of them or makes its own object. Positions are read back
    // from the transform, while changes of drawing order are read from the call recorder through
    // the signatures below. Callbacks report into a shared list, so one comparison checks both
    // which of them ran and in what order. An answer the recorder is to give must be set before
    // Start, which reads it.
    constexpr const char* kToFront = "MorvaEngine.Transform::SetAsLastSibling()";
    constexpr const char* kToPlace = "MorvaEngine.Transform::SetSiblingIndex(System.Int32)";
    constexpr const char* kGetPlace = "MorvaEngine.Transform::GetSiblingIndex()";

    // Filled by the callbacks in the order they run. It sits at namespace scope so the lambdas can
    // write to it without capturing, and SetUp clears it so that entries do not pass from one test
    // to the next.
    std::vector<std::string> g_Seen;
    Vector3 g_StartPosition;

    class PointerHelpersTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Has to come before the objects are created, since it decides the class of transform
            // they get; the draggables work on rect transforms.
            Engine().transformClass = ClassOf<RectTransform>();
            // These are the limits the screen draggable is held to: a pointer at x = 900 ends at
            // 800, one at y = 700 at 600.
            Engine().screenWidth = 800;
            Engine().screenHeight = 600;
            g_Seen.clear();
            parent = Engine().CreateGameObject("Canvas");
            // Creation order is child order: A is child 0, B is 1 and C is 2. Child() and the "C"
            // in the relay's expected output depend on it.
            for (const char* name : { "A", "B", "C" })
                Engine().CreateGameObject(name, parent);
        }
        void TearDown() override
        {
            // Undoes the override made in SetUp, and the canvas is let go before the base fixture
            // is torn down.
            Engine().transformClass = nullptr;
            parent = nullptr;
            GameTest::TearDown();
        }
        Ref<PointerEventData> At(float x, float y)
        {
            // Only the position is filled in, so a handler that starts to use other event data
            // needs it set here as well.
            Ref<PointerEventData> e = New<PointerEventData>(nullptr);
            e->set_position(Vector2(x, y));
            return e;
        }
        Ref<MorvaEngine::Transform> Child(int i) { return parent->get_transform()->GetChild(i); }

        Ref<MorvaEngine::GameObject> parent;
    };

    TEST_F(PointerHelpersTest, ADraggableFollowsComesToTheFrontAndGoesBack)
    {
        Ref<DraggableItem> item = AddScriptTo<DraggableItem>(Child(0)->get_gameObject());
        item->get_transform()->set_position(Vector3(5.0f, 6.0f, 0.0f));
        item->onDragStart = System::Action<Vector3>::Create([](Vector3 p) { g_StartPosition = p; g_Seen.push_back("start"); });
        item->onDragEnd = System::Action<Ref<RectTransform>>::Create([](Ref<RectTransform> r) {
            g_Seen.push_back("end " + std::to_string((int)r->get_position().x));
        });
        // A is really child 0. Answering 1 makes the index recognisable: the 1 stored by Start and
        // the 1 passed back at the end of the drag can come only from this call.
        fake_engine::Recorder().SetResult(kGetPlace, 1);
        item->Start();
        EXPECT_EQ(item->siblingIndex, 1);
        item->OnBeginDrag(At(100.0f, 50.0f));
        // The callback gets the position from before the move, 5, although the same call then puts
        // the item under the pointer at 100.
        EXPECT_FLOAT_EQ(g_StartPosition.x, 5.0f);
        EXPECT_FLOAT_EQ(item->get_transform()->get_position().x, 100.0f);
        EXPECT_EQ(fake_engine::Recorder().Count(kToFront), 1u);
        item->OnDrag(At(120.0f, 60.0f));
        EXPECT_FLOAT_EQ(item->get_transform()->get_position().y, 60.0f);
        item->OnEndDrag(At(130.0f, 70.0f));
        // The release point is applied before onDragEnd runs: the callback reads 130 from the
        // transform, not the 120 of the last OnDrag.
        EXPECT_EQ(g_Seen, (std::vector<std::string>{ "start", "end 130" }));
        EXPECT_EQ(fake_engine::Recorder().Last(kToPlace)->args, "<RectTransform>, 1");

        // Without callbacks it drags all the same.
        item->onDragStart = nullptr;
        item->onDragEnd = nullptr;
        item->OnBeginDrag(At(1.0f, 2.0f));
        // Beginning and ending with both callbacks null must not raise, and the release still
        // moves the item, to x = 3.
        item->OnEndDrag(At(3.0f, 4.0f));
        EXPECT_FLOAT_EQ(item->get_transform()->get_position().x, 3.0f);
    }

    TEST_F(PointerHelpersTest, ADraggableWhosePlaneCannotBeHitStaysWhereItWas)
    {
        Ref<DraggableItem> item = AddScriptTo<DraggableItem>(Child(1)->get_gameObject());
        item->get_transform()->set_position(Vector3(5.0f, 6.0f, 7.0f));
        // Turned edge-on to the view: the pointer's ray runs along the plane.
        item->get_transform()->set_rotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
        item->Start();
        item->OnBeginDrag(At(100.0f, 50.0f));
        item->OnDrag(At(200.0f, 50.0f));
        // All three coordinates are compared, and none starts at zero, so a failed hit that wrote
        // a zero or half-filled point would show.
        const Vector3 p = item->get_transform()->get_position();
        EXPECT_FLOAT_EQ(p.x, 5.0f);
        EXPECT_FLOAT_EQ(p.y, 6.0f);
        EXPECT_FLOAT_EQ(p.z, 7.0f);
    }

    TEST_F(PointerHelpersTest, AScreenDraggableStopsAtTheScreenEdge)
    {
        Ref<ScreenDraggable> item = AddScriptTo<ScreenDraggable>(Child(0)->get_gameObject());
        // The item is child 0, so the 2 handed back at the end of the drag must be the index read
        // in Start.
        fake_engine::Recorder().SetResult(kGetPlace, 2);
        item->Start();
        ASSERT_TRUE(item->rect.Get() != nullptr);
        // An end without a drag does nothing.
        item->OnEndDrag(At(10.0f, 10.0f));
        // The ignored release was at x = 10; had it been applied, the item would no longer be at
        // 0.
        EXPECT_FLOAT_EQ(item->get_transform()->get_position().x, 0.0f);
        // There is no begin event here: the first OnDrag starts the drag, sets the flag and brings
        // the item to the front. Repeating it must not bring it forward again. The point is off
        // the screen both ways, so 900 becomes 800 and -40 becomes 0.
        item->OnDrag(At(900.0f, -40.0f));
        EXPECT_TRUE(item->dragging);
        item->OnDrag(At(900.0f, -40.0f));
        EXPECT_EQ(fake_engine::Recorder().Count(kToFront), 1u);  // once a drag
        EXPECT_FLOAT_EQ(item->get_transform()->get_position().x, 800.0f);
        EXPECT_FLOAT_EQ(item->get_transform()->get_position().y, 0.0f);
        // The release point is limited like any drag point: -5 becomes 0 and 700 becomes 600.
        item->OnEndDrag(At(-5.0f, 700.0f));
        EXPECT_FALSE(item->dragging);
        EXPECT_FLOAT_EQ(item->get_transform()->get_position().x, 0.0f);
        EXPECT_FLOAT_EQ(item->get_transform()->get_position().y, 600.0f);
        EXPECT_EQ(fake_engine::Recorder().Last(kToPlace)->args, "<RectTransform>, 2");
    }

    TEST_F(PointerHelpersTest, TheRelayIsNeverAddedTwiceAndRelaysSevenEvents)
    {
        // Needed while Get itself adds the relay, as opposed to the test helpers adding it;
        // switched off again once the lookups are done.
        Engine().addScriptsAsEngine = true;
        Ref<MorvaEngine::GameObject> go = Child(2)->get_gameObject();
        Ref<PointerEventRelay> relay = PointerEventRelay::Get(go);
        ASSERT_TRUE(relay.Get() != nullptr);
        EXPECT_EQ(PointerEventRelay::Get(go).Get(), relay.Get());
        // Comparing the two pointers would miss a second component added but not returned, so the
        // components on the object are counted too.
        EXPECT_EQ(go->GetComponents<PointerEventRelay>()->get_Length(), 1);
        Engine().addScriptsAsEngine = false;

        // The slot order is the order of the handler calls below: down, up, click, enter, exit,
        // select, update selected. Moving a slot or a call changes the expected digits.
        Ref<game::GameObjectCallback>* slots[] = { &relay->onEvent1, &relay->onEvent2, &relay->onEvent3, &relay->onEvent4,
                                                   &relay->onEvent5, &relay->onEvent6, &relay->onEvent7 };
        for (int i = 0; i < 7; ++i)
            *slots[i] = game::GameObjectCallback::Create([i](Ref<MorvaEngine::GameObject> o) {
                g_Seen.push_back(std::to_string(i + 1) + Utf8(o->get_name()));
            });
        Ref<PointerEventData> e = At(0.0f, 0.0f);
        // Through the handler interfaces, as the event system calls them.
        Ref<MorvaEngine::EventSystems::IPointerDownHandler>(relay)->OnPointerDown(e);
        Ref<MorvaEngine::EventSystems::IPointerUpHandler>(relay)->OnPointerUp(e);
        Ref<MorvaEngine::EventSystems::IPointerClickHandler>(relay)->OnPointerClick(e);
        Ref<MorvaEngine::EventSystems::IPointerEnterHandler>(relay)->OnPointerEnter(e);
        Ref<MorvaEngine::EventSystems::IPointerExitHandler>(relay)->OnPointerExit(e);
        Ref<MorvaEngine::EventSystems::ISelectHandler>(relay)->OnSelect(e);
        Ref<MorvaEngine::EventSystems::IUpdateSelectedHandler>(relay)->OnUpdateSelected(e);
        EXPECT_EQ(g_Seen, (std::vector<std::string>{ "1C", "2C", "3C", "4C", "5C", "6C", "7C" }));
        // Unset callbacks are skipped.
        relay->onEvent1 = nullptr;
        relay->OnPointerDown(e);
        // The list still holds the seven earlier entries, so a size of 7 means this call added
        // none.
        EXPECT_EQ(g_Seen.size(), 7u);
    }

    TEST_F(PointerHelpersTest, TheInputFieldAppendsThroughItsValidationAndSelectsAll)
    {
        Ref<game::InputFieldEx> field = AddScript<game::InputFieldEx>("Field");
        field->set_characterValidation(MorvaEngine::UI::InputField::CharacterValidation::Integer);
        field->set_text(QUORAX_STR("12"));
        // Puts the caret behind both digits, so that the accepted 3 gives "123".
        field->set_caretIndex(2);
        // Integer validation refuses the letter and leaves the text as it was, without an error;
        // the digit after it passes.
        field->AppendChar(u'x');
        EXPECT_EQ(Utf8(field->get_text()), "12");
        field->AppendChar(u'3');
        EXPECT_EQ(Utf8(field->get_text()), "123");
        field->SelectAllText();
        const int32_t anchor = field->get_selectionAnchorPosition(), focus = field->get_selectionFocusPosition();
        // A selection may run in either direction, so the ends are compared as smallest and
        // largest: 0 and 3 cover the whole of "123".
        EXPECT_EQ(std::min(anchor, focus), 0);
        EXPECT_EQ(std::max(anchor, focus), 3);
    }
}
