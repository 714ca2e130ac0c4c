// The scroll view: where its content sits against the view, drags with each movement type, the
// wheel, inertia and the elastic spring back over frames of the host's clock, the scroll bars
// it feeds and hides, and the view that makes room for a needed bar.
#include <cmath>

#include "Managed/UI/Tests/ControlTestSupport.h"
#include "Managed/UI/Widgets/ScrollRect.h"
#include "Managed/UI/Widgets/Scrollbar.h"

namespace scroll_rect_tests
{

using namespace ui_test;
using MorvaEngine::Rect;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::UI::CanvasUpdate;
using MorvaEngine::UI::Scrollbar;
using MorvaEngine::UI::ScrollRect;

namespace
{
    // A 200 x 200 scroll view at (400, 300) with a viewport of its size and a 200 x 400 content
    // whose top meets the view's top (view space: the view -100..100, the content -300..100).
    class ScrollRectTest : public ControlTest
    {
    protected:
        void SetUp() override
        {
            ControlTest::SetUp();
            fake_engine::Recorder().SetResult("MorvaEngine.Application::get_isPlaying()", true);
            own = NewRect("Scroll View", Rect(-100, -100, 200, 200), Vector2(400, 300));
            viewport = NewRect("Viewport", Rect(-100, -100, 200, 200), Vector2(400, 300), own);
            content = NewRect("Content", Rect(-100, -200, 200, 400), Vector2(400, 200), viewport);
            MovesWithItsPosition(content);
            scroll = Cast<ScrollRect>(AddScript(own->get_gameObject(), ClassOf<ScrollRect>()));
            scroll->set_content(content);
            scroll->set_viewport(viewport);
            scroll->set_horizontal(false);
            scroll->get_onValueChanged()->AddListener(
                MorvaEngine::Events::MorvaAction<Vector2>::Create([](Vector2 value) { Positions().push_back(value); }));
            SendEngineMessage(scroll, "Awake");
            SendEngineMessage(scroll, "OnEnable");
            Positions().clear();
        }
        void TearDown() override
        {
            Engine().unscaledDeltaTime = 0.0f;
            ControlTest::TearDown();
        }
        static std::vector<Vector2>& Positions()
        {
            static std::vector<Vector2> s_Positions;
            return s_Positions;
        }
        void LateFrame(float dt)
        {
            Engine().unscaledDeltaTime = dt;
            SendEngineMessage(scroll, "LateUpdate");
        }
        // A drag from the view's centre by (dx, dy), not released.
        void DragBy(float dx, float dy)
        {
            scroll->OnInitializePotentialDrag(Pointer(Vector2(400, 300)));
            scroll->OnBeginDrag(Pointer(Vector2(400, 300)));
            scroll->OnDrag(Pointer(Vector2(400 + dx, 300 + dy)));
        }
        float Y() { return content->get_anchoredPosition().y; }
        Ref<RectTransform> own, viewport, content;
        Ref<ScrollRect> scroll;
    };

    TEST_F(ScrollRectTest, TheNormalizedPositionReadsTheContentAgainstTheView)
    {
        EXPECT_FLOAT_EQ(scroll->get_verticalNormalizedPosition(), 1.0f);  // the top
        content->set_anchoredPosition(Vector2(0, 100));
        EXPECT_FLOAT_EQ(scroll->get_verticalNormalizedPosition(), 0.5f);

        // Content smaller than the view is taken as the view's size: 0 or 1, never a division by 0.
        SetRect(content, Rect(-50, -50, 100, 100));
        content->set_anchoredPosition(Vector2(0, 0));
        SetOrigin(content, Vector2(400, 300));
        EXPECT_EQ(scroll->get_horizontalNormalizedPosition(), 0.0f);
        EXPECT_EQ(scroll->get_verticalNormalizedPosition(), 0.0f);
        content->set_anchoredPosition(Vector2(-10, -10));
        EXPECT_EQ(scroll->get_horizontalNormalizedPosition(), 1.0f);
        EXPECT_EQ(scroll->get_verticalNormalizedPosition(), 1.0f);

        // Without a viewport the own rect is the view.
        Ref<ScrollRect> bare = Cast<ScrollRect>(AddScript(NewRect("Bare", Rect(-100, -50, 200, 100), Vector2(400, 300))->get_gameObject(),
                                                          ClassOf<ScrollRect>()));
        bare->set_content(content);
        SetRect(content, Rect(-100, -100, 200, 200));
        content->set_anchoredPosition(Vector2(0, 50));
        EXPECT_FLOAT_EQ(bare->get_verticalNormalizedPosition(), 0.0f);  // the content's top at the view's top
    }

    TEST_F(ScrollRectTest, SettingTheNormalizedPositionMovesTheContentUnlessTheMoveIsTiny)
    {
        scroll->set_velocity(Vector2(0, 30));
        scroll->set_verticalNormalizedPosition(0.5f);
        EXPECT_FLOAT_EQ(content->get_localPosition().y, 100.0f);
        EXPECT_EQ(scroll->get_velocity(), Vector2(0, 0));
        scroll->set_verticalNormalizedPosition(0.50004f);  // 0.008 units
        EXPECT_FLOAT_EQ(content->get_localPosition().y, 100.0f);
    }

    TEST_F(ScrollRectTest, ClampedContentCannotBeDraggedPastAnEdge)
    {
        scroll->set_movementType(ScrollRect::MovementType::Clamped);
        DragBy(0, -50);  // down, past the top
        EXPECT_EQ(Y(), 0.0f);
        scroll->OnDrag(Pointer(Vector2(400, 350)));
        EXPECT_EQ(Y(), 50.0f);
        scroll->OnDrag(Pointer(Vector2(400, 700)));  // past the bottom
        EXPECT_EQ(Y(), 200.0f);
        scroll->OnDrag(Pointer(Vector2(700, 700)));  // horizontal scrolling is off
        EXPECT_EQ(content->get_anchoredPosition().x, 0.0f);
        scroll->OnDrag(Pointer(Vector2(400, 500), PointerEventData::InputButton::Right));
        EXPECT_EQ(Y(), 200.0f);
    }

    TEST_F(ScrollRectTest, ElasticContentFollowsTheRubberBandAndSpringsBack)
    {
        DragBy(0, -50);
        // (1 - 1 / (50 * 0.55 / 200 + 1)) * 200 past the edge.
        const float rubber = (1.0f - 1.0f / (50.0f * 0.55f / 200.0f + 1.0f)) * 200.0f;
        EXPECT_NEAR(Y(), -rubber, 1e-4f);
        scroll->OnEndDrag(Pointer(Vector2(400, 250)));
        LateFrame(0.02f);
        EXPECT_LT(Y(), -5.0f);  // on its way
        for (int i = 0; i < 14; ++i)
            LateFrame(0.02f);
        EXPECT_NEAR(Y(), 0.0f, 0.5f);  // back within about three elasticities
        EXPECT_FALSE(Positions().empty());
    }

    TEST_F(ScrollRectTest, InertiaDeceleratesAndASlowSpeedStops)
    {
        content->set_anchoredPosition(Vector2(0, 100));  // the middle: no edge in reach
        LateFrame(0.0f);
        scroll->set_velocity(Vector2(0, 100));
        LateFrame(1.0f);
        EXPECT_NEAR(scroll->get_velocity().y, 13.5f, 1e-4f);  // 13.5 % after one second
        EXPECT_NEAR(Y(), 113.5f, 1e-4f);
        scroll->set_velocity(Vector2(0, 0.9f));
        LateFrame(0.02f);
        EXPECT_EQ(scroll->get_velocity(), Vector2(0, 0));
        EXPECT_NEAR(Y(), 113.5f, 1e-4f);

        // Without inertia a released content stops at once.
        scroll->set_inertia(false);
        scroll->set_velocity(Vector2(0, 50));
        LateFrame(0.02f);
        EXPECT_EQ(scroll->get_velocity(), Vector2(0, 0));
    }

    TEST_F(ScrollRectTest, ADragOverAFrameOfNoDurationStaysFinite)
    {
        content->set_anchoredPosition(Vector2(0, 100));
        LateFrame(0.02f);
        DragBy(0, 30);
        LateFrame(0.0f);
        EXPECT_TRUE(std::isfinite(scroll->get_velocity().y));
        scroll->OnDrag(Pointer(Vector2(400, 340)));
        LateFrame(0.02f);  // 10 units in 0.02 s, a fifth of the way from 0 to 500
        EXPECT_NEAR(scroll->get_velocity().y, 100.0f, 1e-3f);
        scroll->OnEndDrag(Pointer(Vector2(400, 330)));
        LateFrame(0.02f);
        EXPECT_TRUE(std::isfinite(Y()));
        EXPECT_TRUE(std::isfinite(scroll->get_velocity().y));
    }

    TEST_F(ScrollRectTest, TheWheelScrollsAlongTheOnlyAllowedAxis)
    {
        Ref<PointerEventData> wheel = Pointer(Vector2(400, 300));
        wheel->set_scrollDelta(Vector2(5, 1));  // mostly sideways: taken as vertical
        scroll->OnScroll(wheel);
        EXPECT_EQ(content->get_anchoredPosition(), Vector2(0, 5));
        wheel->set_scrollDelta(Vector2(0, -4));  // wheel down moves the content up
        scroll->set_scrollSensitivity(2.0f);
        scroll->OnScroll(wheel);
        EXPECT_EQ(content->get_anchoredPosition(), Vector2(0, 13));

        // Clamped: the wheel stops at the edge too.
        scroll->set_movementType(ScrollRect::MovementType::Clamped);
        wheel->set_scrollDelta(Vector2(0, -500));
        scroll->OnScroll(wheel);
        EXPECT_EQ(Y(), 200.0f);
    }

    TEST_F(ScrollRectTest, WithoutContentNothingHappens)
    {
        scroll->set_content(nullptr);
        EXPECT_FALSE(scroll->IsActive());
        scroll->OnBeginDrag(Pointer(Vector2(400, 300)));
        scroll->OnDrag(Pointer(Vector2(400, 350)));
        Ref<PointerEventData> wheel = Pointer(Vector2(400, 300));
        wheel->set_scrollDelta(Vector2(0, 3));
        scroll->OnScroll(wheel);
        scroll->set_velocity(Vector2(0, 100));
        LateFrame(0.5f);
        EXPECT_TRUE(Positions().empty());
        EXPECT_EQ(content->get_anchoredPosition(), Vector2(0, 0));
    }

    TEST_F(ScrollRectTest, TheLayoutStepsAndTheLayoutElementAnswers)
    {
        EXPECT_EQ(scroll->get_minWidth(), -1.0f);
        EXPECT_EQ(scroll->get_preferredHeight(), -1.0f);
        EXPECT_EQ(scroll->get_flexibleWidth(), -1.0f);
        EXPECT_EQ(scroll->get_layoutPriority(), -1);
        Ref<RectTransform> barRect = NewRect("Scrollbar Vertical", Rect(-10, -100, 20, 200), Vector2(490, 300), own);
        Ref<Scrollbar> bar = Control<Scrollbar>(barRect);
        scroll->set_verticalScrollbar(bar);
        scroll->Rebuild(CanvasUpdate::Prelayout);
        scroll->Rebuild(CanvasUpdate::PostLayout);  // the bar shows where the content is
        EXPECT_FLOAT_EQ(bar->get_size(), 0.5f);
        EXPECT_FLOAT_EQ(bar->get_value(), 1.0f);
    }

    // [SECTION] The bars: a vertical bar on the scroll view, 20 wide.
    class ScrollRectBarTest : public ScrollRectTest
    {
    protected:
        void SetUp() override
        {
            ScrollRectTest::SetUp();
            Place(viewport, Vector2(0, 0), Vector2(1, 1), Vector2(0, 0));
            barRect = NewRect("Scrollbar Vertical", Rect(-10, -100, 20, 200), Vector2(490, 300), own);
            bar = Control<Scrollbar>(barRect);
            bar->set_direction(Scrollbar::Direction::BottomToTop);
            scroll->set_verticalScrollbar(bar);
        }
        Ref<RectTransform> barRect;
        Ref<Scrollbar> bar;
    };

    TEST_F(ScrollRectBarTest, TheBarMovesTheContentAndItsCallbackBackMovesNothing)
    {
        bar->set_value(0.5f);
        EXPECT_FLOAT_EQ(content->get_localPosition().y, 100.0f);
        EXPECT_FLOAT_EQ(scroll->get_verticalNormalizedPosition(), 0.5f);
        LateFrame(0.02f);  // the bounds moved: the bar is told the position, which calls back
        EXPECT_FLOAT_EQ(content->get_localPosition().y, 100.0f);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.5f);
        ASSERT_EQ(Positions().size(), 1u);
        EXPECT_FLOAT_EQ(Positions()[0].y, 0.5f);

        // A replaced bar no longer moves the content.
        scroll->set_verticalScrollbar(nullptr);
        bar->set_value(0.0f);
        EXPECT_FLOAT_EQ(content->get_localPosition().y, 100.0f);
    }

    TEST_F(ScrollRectBarTest, AutoHideAndExpandViewportGivesTheBarRoomOnlyWhenNeeded)
    {
        scroll->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        scroll->set_verticalScrollbarSpacing(5.0f);
        SetRect(content, Rect(-100, -50, 200, 100));  // fits
        SetOrigin(content, Vector2(400, 350));
        scroll->Rebuild(CanvasUpdate::Prelayout);
        scroll->SetLayoutHorizontal();
        scroll->SetLayoutVertical();
        LateFrame(0.02f);
        EXPECT_EQ(viewport->get_sizeDelta(), Vector2(0, 0));
        EXPECT_EQ(viewport->get_rect().get_width(), 200.0f);
        EXPECT_FALSE(bar->get_gameObject()->get_activeSelf());

        // The content grows past the view: the view gives up the bar's width and spacing.
        SetRect(content, Rect(-100, -200, 200, 400));
        SetOrigin(content, Vector2(400, 200));
        scroll->SetLayoutHorizontal();
        scroll->SetLayoutVertical();
        LateFrame(0.02f);
        EXPECT_EQ(viewport->get_sizeDelta(), Vector2(-25, 0));
        EXPECT_TRUE(bar->get_gameObject()->get_activeSelf());

        // Permanent: shown exactly while the axis is enabled.
        scroll->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::Permanent);
        scroll->set_vertical(false);
        LateFrame(0.02f);
        EXPECT_FALSE(bar->get_gameObject()->get_activeSelf());
    }
}

namespace
{
    // [SECTION] Through the standalone module: a scripted mouse over a raycaster that hits the
    // scroll view drags it and turns its wheel.
    class ScrollRectModuleTest : public ScrollRectTest
    {
    protected:
        void SetUp() override
        {
            ScrollRectTest::SetUp();
            UseScriptedMouse(own->get_gameObject(), Rect(300, 200, 200, 200));
        }
    };

    TEST_F(ScrollRectModuleTest, TheMouseDragsTheContentAndTheWheelScrollsIt)
    {
        MouseFrame(1.0f, Vector2(400, 300), true, true, false);
        MouseFrame(1.1f, Vector2(400, 350), false, true, false);  // the drag begins here
        MouseFrame(1.2f, Vector2(400, 380), false, true, false);
        EXPECT_EQ(Y(), 30.0f);
        MouseFrame(1.3f, Vector2(400, 380), false, false, true);
        MouseFrame(1.4f, Vector2(400, 380), false, false, false);
        EXPECT_EQ(Y(), 30.0f);

        Script().scrollDelta = Vector2(0, -2);
        MouseFrame(1.5f, Vector2(400, 300), false, false, false);
        EXPECT_EQ(Y(), 32.0f);
    }
}

}  // namespace scroll_rect_tests
