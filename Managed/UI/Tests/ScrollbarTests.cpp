// The scroll bar's value: clamped, quantised by its steps, the handle placed by its anchors
// inside its parent, the change event with the value read back.
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/UI/Widgets/Scrollbar.h"

using namespace ui_test;
using MorvaEngine::Vector2;
using MorvaEngine::UI::Scrollbar;

namespace
{
    class ScrollbarTest : public FoundationTest
    {
    protected:
        void SetUp() override
        {
            FoundationTest::SetUp();
            Ref<GameObject> barGo = Engine().CreateGameObject("Bar");
            Engine().AddComponent(barGo, ClassOf<RectTransform>());
            bar = Cast<Scrollbar>(AddScript(barGo, ClassOf<Scrollbar>()));
            bar->get_onValueChanged()->AddListener(
                MorvaEngine::Events::MorvaAction<float>::Create([](float value) { Values().push_back(value); }));
            Values().clear();
        }
        // A handle under a new container with a rect transform.
        Ref<RectTransform> NewHandle()
        {
            Ref<GameObject> area = Engine().CreateGameObject("Sliding Area");
            Engine().AddComponent(area, ClassOf<RectTransform>());
            Ref<GameObject> handle = Engine().CreateGameObject("Handle", area);
            return Cast<RectTransform>(Engine().AddComponent(handle, ClassOf<RectTransform>()));
        }
        static std::vector<float>& Values()
        {
            static std::vector<float> s_Values;
            return s_Values;
        }
        static WrittenAnchors Of(Ref<RectTransform> handle) { return AnchorsWritten(handle); }
        Ref<Scrollbar> bar;
    };
}

TEST_F(ScrollbarTest, SetValueClampsAndFiresOnlyForAChange)
{
    bar->set_value(1.5f);
    EXPECT_EQ(bar->get_value(), 1.0f);
    bar->set_value(2.0f);  // clamps to what it holds
    bar->set_value(-0.25f);
    bar->set_value(0.0f);
    EXPECT_EQ(Values(), (std::vector<float>{ 1.0f, 0.0f }));

    // Steps: the value reads quantised (halves to even); the event carries what reads back.
    bar->set_numberOfSteps(5);
    EXPECT_EQ(bar->get_stepSize(), 0.25f);
    bar->set_value(0.625f);
    EXPECT_EQ(bar->get_value(), 0.5f);
    bar->set_value(0.875f);
    EXPECT_EQ(bar->get_value(), 1.0f);
    bar->set_value(0.5f);  // the stored 0.875 differs from the new reading 0.5
    EXPECT_EQ(Values(), (std::vector<float>{ 1.0f, 0.0f, 0.5f, 1.0f, 0.5f }));
    bar->set_numberOfSteps(1);
    EXPECT_EQ(bar->get_stepSize(), 0.1f);
}

TEST_F(ScrollbarTest, TheHandleIsPlacedByItsAnchorsAlongTheDirection)
{
    Ref<RectTransform> handle = NewHandle();
    bar->set_handleRect(handle);
    bar->set_size(0.25f);
    struct Case
    {
        Scrollbar::Direction direction;
        Vector2 min, max;
    };
    // value 0.5: movement 0.5 * (1 - 0.25) = 0.375.
    const Case cases[] = {
        { Scrollbar::Direction::LeftToRight, Vector2(0.375f, 0.0f), Vector2(0.625f, 1.0f) },
        { Scrollbar::Direction::RightToLeft, Vector2(0.375f, 0.0f), Vector2(0.625f, 1.0f) },
        { Scrollbar::Direction::BottomToTop, Vector2(0.0f, 0.375f), Vector2(1.0f, 0.625f) },
        { Scrollbar::Direction::TopToBottom, Vector2(0.0f, 0.375f), Vector2(1.0f, 0.625f) },
    };
    for (const Case& c : cases)
    {
        bar->set_direction(c.direction);
        bar->set_value(0.5f);
        EXPECT_TRUE(Of(handle).min == c.min && Of(handle).max == c.max) << (int)c.direction;
    }
    bar->set_direction(Scrollbar::Direction::TopToBottom);
    bar->set_value(0.0f);  // reversed: the start is at the far end
    EXPECT_TRUE(Of(handle).min == Vector2(0.0f, 0.75f) && Of(handle).max == Vector2(1.0f, 1.0f));
    bar->set_value(1.0f);
    EXPECT_TRUE(Of(handle).min == Vector2(0.0f, 0.0f) && Of(handle).max == Vector2(1.0f, 0.25f));
}

TEST_F(ScrollbarTest, WithoutAContainerNothingIsPlacedButTheEventStillFires)
{
    Ref<GameObject> loose = Engine().CreateGameObject("Loose");
    Ref<RectTransform> handle = Cast<RectTransform>(Engine().AddComponent(loose, ClassOf<RectTransform>()));
    bar->set_handleRect(handle);
    bar->set_value(0.75f);
    EXPECT_FALSE(AnyAnchorWritten(handle));
    EXPECT_EQ(Values(), (std::vector<float>{ 0.75f }));

    // Enabling re-reads the value silently and places a handle that has a container.
    Ref<RectTransform> placed = NewHandle();
    bar->set_handleRect(placed);
    ForgetWrittenAnchors();
    SendEngineMessage(bar, "OnEnable");
    EXPECT_TRUE(Of(placed).min == Vector2(0.6f, 0.0f)) << Of(placed).min.x;  // 0.75 * (1 - 0.2)
    EXPECT_EQ(Values().size(), 1u);
    SendEngineMessage(bar, "OnDisable");
}

// [SECTION] Handlers: a 200 x 20 bar at (200, 100) on an overlay canvas, its sliding area of the
// same size and a 40 x 20 handle in it (size 0.2, so the free travel is 160).
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/UI/Tests/ControlTestSupport.h"
#include "Platform/ClassLibrary/Iterator.h"

using MorvaEngine::Rect;
using MorvaEngine::EventSystems::MoveDirection;
using MorvaEngine::UI::Navigation;

namespace
{
    class ScrollbarHandlerTest : public ControlTest
    {
    protected:
        void SetUp() override
        {
            ControlTest::SetUp();
            CoroutineDriver::Install();
            own = NewRect("Scrollbar", Rect(-100, -10, 200, 20), Vector2(200, 100));
            area = NewRect("Sliding Area", Rect(-100, -10, 200, 20), Vector2(200, 100), own);
            handle = NewRect("Handle", Rect(-20, -10, 40, 20), Vector2(120, 100), area);  // where value 0 puts it
            bar = Control<Scrollbar>(own);
            bar->set_handleRect(handle);
            bar->get_onValueChanged()->AddListener(MorvaEngine::Events::MorvaAction<float>::Create([](float value) { Values().push_back(value); }));
            Values().clear();
        }
        void TearDown() override
        {
            CoroutineDriver::StopAll();
            ControlTest::TearDown();
        }
        static std::vector<float>& Values()
        {
            static std::vector<float> s_Values;
            return s_Values;
        }
        Ref<Scrollbar> bar;
        Ref<RectTransform> own, area, handle;
    };

    TEST_F(ScrollbarHandlerTest, TheAnchorsSpanTheSizeAtEitherEndAndTheOtherAxisWhole)
    {
        bar->set_value(0.0f);
        EXPECT_TRUE(AnchorsWritten(handle).min == Vector2(0, 0) && AnchorsWritten(handle).max == Vector2(0.2f, 1));
        bar->set_direction(Scrollbar::Direction::RightToLeft);
        EXPECT_TRUE(AnchorsWritten(handle).min == Vector2(0.8f, 0) && AnchorsWritten(handle).max == Vector2(1, 1));
    }

    TEST_F(ScrollbarHandlerTest, AGrabOnTheHandleKeepsItsOffsetAndAPressBesideItCentresIt)
    {
        // 5 units right of the handle's centre: the drag keeps the 5.
        PointerOver(true);
        bar->OnBeginDrag(Pointer(Vector2(125, 100)));
        bar->OnDrag(Pointer(Vector2(125, 100)));
        EXPECT_EQ(bar->get_value(), 0.0f);
        bar->OnDrag(Pointer(Vector2(205, 100)));  // 80 of 160
        EXPECT_FLOAT_EQ(bar->get_value(), 0.5f);

        // Beside it the centre jumps under the pointer: at 280 the handle spans 260..300.
        PointerOver(false);
        bar->OnBeginDrag(Pointer(Vector2(280, 100)));
        bar->OnDrag(Pointer(Vector2(280, 100)));
        EXPECT_FLOAT_EQ(bar->get_value(), 1.0f);
        bar->set_direction(Scrollbar::Direction::RightToLeft);
        bar->OnDrag(Pointer(Vector2(160, 100)));
        EXPECT_FLOAT_EQ(bar->get_value(), 0.75f);
        EXPECT_EQ(Values().size(), 3u);

        // Other buttons, no travel or no container: nothing moves.
        bar->OnDrag(Pointer(Vector2(280, 100), PointerEventData::InputButton::Right));
        bar->set_size(1.0f);
        bar->OnDrag(Pointer(Vector2(280, 100)));
        EXPECT_FLOAT_EQ(bar->get_value(), 0.75f);
        bar->set_size(0.2f);
        bar->set_handleRect(nullptr);
        ForgetWrittenAnchors();
        bar->OnBeginDrag(Pointer(Vector2(280, 100)));
        bar->OnDrag(Pointer(Vector2(280, 100)));
        EXPECT_FLOAT_EQ(bar->get_value(), 0.75f);
        EXPECT_FALSE(AnyAnchorWritten(handle));
    }

    TEST_F(ScrollbarHandlerTest, HoldingInTheTrackStepsASizeAFrameUntilUpOrADrag)
    {
        // Right of the handle: the first step at once, one more each frame.
        bar->OnPointerDown(Pointer(Vector2(300, 100)));
        EXPECT_FLOAT_EQ(bar->get_value(), 0.2f);
        EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), bar->get_gameObject().Get());
        CoroutineDriver::Frame(0.016f);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.4f);
        PointerOver(true);  // the handle reached the pointer
        CoroutineDriver::Frame(0.016f);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.4f);
        PointerOver(false);
        CoroutineDriver::Frame(0.016f);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.6f);
        bar->OnPointerUp(Pointer(Vector2(300, 100)));
        CoroutineDriver::Frame(0.016f);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.6f);
        EXPECT_EQ(CoroutineDriver::Running(), 0);

        // Left of the handle it steps down; a drag's start ends the repeat.
        bar->OnPointerDown(Pointer(Vector2(20, 100)));
        EXPECT_FLOAT_EQ(bar->get_value(), 0.4f);
        bar->OnBeginDrag(Pointer(Vector2(20, 100)));
        CoroutineDriver::Frame(0.016f);
        EXPECT_EQ(CoroutineDriver::Running(), 0);
        EXPECT_EQ(Values().size(), 4u);

        // A right press starts nothing.
        bar->OnPointerDown(Pointer(Vector2(300, 100), PointerEventData::InputButton::Right));
        EXPECT_EQ(CoroutineDriver::Running(), 0);
    }

    Ref<System::Collections::IEnumerator>& Started()
    {
        static Ref<System::Collections::IEnumerator> s_Started;
        return s_Started;
    }
    QuoraxObject* KeepRoutine(QuoraxObject*, QuoraxObject* routine)
    {
        Started() = Ref<System::Collections::IEnumerator>::FromObject(routine);
        return nullptr;
    }

    TEST_F(ScrollbarHandlerTest, TheRepeatWaitsForTheFrameEndAndCannotBeReset)
    {
        fake_engine::CoroutineHooks::SetStart(&KeepRoutine);
        bar->OnPointerDown(Pointer(Vector2(300, 100)));
        Ref<System::Collections::IEnumerator> routine = Started();
        Started() = nullptr;
        ASSERT_TRUE(routine.Get() != nullptr);
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_TRUE(As<MorvaEngine::WaitForEndOfFrame>(routine->get_Current()).Get() != nullptr);
        Raised<System::NotSupportedException>([&] { routine->Reset(); });
        Cast<System::IDisposable>(routine)->Dispose();
        EXPECT_FALSE(routine->MoveNext());
        EXPECT_FLOAT_EQ(bar->get_value(), 0.2f);
        CoroutineDriver::Install();
    }

    TEST_F(ScrollbarHandlerTest, MovesChangeTheValueOrNavigateByTheMode)
    {
        Ref<RectTransform> leftRect = NewRect("Left", Rect(-10, -10, 20, 20), Vector2(50, 100));
        Ref<Scrollbar> left = Control<Scrollbar>(leftRect);
        bar->set_value(0.0f);
        Values().clear();

        // Automatic on a horizontal bar: left and right are value changes, also at the ends.
        bar->OnMove(Move(MoveDirection::Left));
        EXPECT_EQ(bar->get_value(), 0.0f);
        EXPECT_EQ(bar->FindSelectableOnLeft().Get(), nullptr);
        bar->OnMove(Move(MoveDirection::Right));
        EXPECT_FLOAT_EQ(bar->get_value(), 0.1f);
        bar->set_value(1.0f);
        bar->OnMove(Move(MoveDirection::Right));
        EXPECT_EQ(bar->get_value(), 1.0f);
        bar->set_direction(Scrollbar::Direction::RightToLeft);
        bar->OnMove(Move(MoveDirection::Right));  // reversed: right lowers
        EXPECT_FLOAT_EQ(bar->get_value(), 0.9f);
        bar->set_direction(Scrollbar::Direction::LeftToRight);

        // Explicit: a left target takes the move; without one the value changes.
        Navigation nav = bar->get_navigation();
        nav.set_mode(Navigation::Mode::Explicit);
        nav.set_selectOnLeft(left);
        bar->set_navigation(nav);
        m_System->SetSelectedGameObject(bar->get_gameObject());
        bar->OnMove(Move(MoveDirection::Left));
        EXPECT_FLOAT_EQ(bar->get_value(), 0.9f);
        EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), left->get_gameObject().Get());
        nav.set_selectOnLeft(nullptr);
        bar->set_navigation(nav);
        bar->OnMove(Move(MoveDirection::Left));
        EXPECT_FLOAT_EQ(bar->get_value(), 0.8f);

        // Up and down on a horizontal bar always go to the base: no value change.
        nav.set_mode(Navigation::Mode::Automatic);
        bar->set_navigation(nav);
        bar->OnMove(Move(MoveDirection::Up));
        bar->OnMove(Move(MoveDirection::Down));
        EXPECT_FLOAT_EQ(bar->get_value(), 0.8f);
    }

    TEST_F(ScrollbarHandlerTest, SetDirectionFlipsTheLayoutOnlyWhenAsked)
    {
        Place(handle, Vector2(0.0f, 0.0f), Vector2(0.2f, 1.0f), Vector2(4, 6));
        bar->SetDirection(Scrollbar::Direction::BottomToTop, false);
        EXPECT_EQ(handle->get_sizeDelta(), Vector2(4, 6));
        EXPECT_EQ(bar->get_direction(), Scrollbar::Direction::BottomToTop);
        bar->SetDirection(Scrollbar::Direction::LeftToRight, false);
        bar->SetDirection(Scrollbar::Direction::TopToBottom, true);  // across the axes: children swap x and y
        EXPECT_EQ(handle->get_sizeDelta(), Vector2(6, 4));

        Ref<PointerEventData> data = Pointer(Vector2(0, 0));
        data->set_useDragThreshold(true);
        bar->OnInitializePotentialDrag(data);
        EXPECT_FALSE(data->get_useDragThreshold());
    }
}
