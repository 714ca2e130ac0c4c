// The slider: its value kept in range and rounded, the fill and handle it places, presses and
// drags through its handlers, moves along its axis, and what an animation makes it announce.
#include "Managed/UI/Tests/ControlTestSupport.h"

#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Slider.h"

namespace slider_tests
{

using namespace ui_test;
using MorvaEngine::Rect;
using MorvaEngine::Vector2;
using MorvaEngine::EventSystems::MoveDirection;
using MorvaEngine::UI::Image;
using MorvaEngine::UI::Navigation;
using MorvaEngine::UI::Slider;

namespace
{
    // A 200 x 20 slider at (100, 100) on the canvas: a fill area and a handle slide area of its
    // size, each with its child.
    class SliderTest : public ControlTest
    {
    protected:
        void SetUp() override
        {
            ControlTest::SetUp();
            Ref<RectTransform> own = NewRect("Slider", Rect(0, 0, 200, 20), Vector2(100, 100));
            fillArea = NewRect("Fill Area", Rect(0, 0, 200, 20), Vector2(100, 100), own);
            fill = NewRect("Fill", Rect(0, 0, 200, 20), Vector2(100, 100), fillArea);
            slideArea = NewRect("Handle Slide Area", Rect(0, 0, 200, 20), Vector2(100, 100), own);
            handle = NewRect("Handle", Rect(-5, -10, 10, 20), Vector2(100, 110), slideArea);
            slider = Control<Slider>(own);
            slider->get_onValueChanged()->AddListener(
                MorvaEngine::Events::MorvaAction<float>::Create([](float value) { Values().push_back(value); }));
            Values().clear();
        }
        void Wire()
        {
            slider->set_fillRect(fill);
            slider->set_handleRect(handle);
        }
        static std::vector<float>& Values()
        {
            static std::vector<float> s_Values;
            return s_Values;
        }
        Ref<Slider> slider;
        Ref<RectTransform> fillArea, fill, slideArea, handle;
    };

    TEST_F(SliderTest, TheValueStaysInRangeAndWholeNumbersRoundHalvesToEven)
    {
        EXPECT_EQ(slider->get_maxValue(), 1.0f);
        slider->set_minValue(-10);
        slider->set_maxValue(10);
        slider->set_wholeNumbers(true);
        EXPECT_EQ(slider->get_stepSize(), 1.0f);
        for (auto [set, read] : { std::pair{ 2.5f, 2.0f }, std::pair{ 3.5f, 4.0f }, std::pair{ -2.5f, -2.0f }, std::pair{ 12.0f, 10.0f } })
        {
            slider->set_value(set);
            EXPECT_EQ(slider->get_value(), read) << set;
        }
        slider->set_wholeNumbers(false);
        EXPECT_FLOAT_EQ(slider->get_stepSize(), 2.0f);  // a tenth of the range

        // Equal ends: the normalized value is 0 whatever the value.
        slider->set_minValue(3);
        slider->set_maxValue(3.0000002f);
        EXPECT_EQ(slider->get_normalizedValue(), 0.0f);

        // Raising the minimum above the value takes it along and tells once.
        slider->set_minValue(0);
        slider->set_maxValue(1);
        slider->set_value(0.3f);
        Values().clear();
        slider->set_minValue(0.5f);
        EXPECT_EQ(slider->get_value(), 0.5f);
        EXPECT_EQ(Values(), (std::vector<float>{ 0.5f }));
    }

    TEST_F(SliderTest, EnablingClampsAStoredValueSilently)
    {
        using System::Reflection::BindingFlags;
        Ref<System::Reflection::FieldInfo> stored =
            TypeOf<Slider>()->GetField(Str("m_Value"), BindingFlags::Instance | BindingFlags::NonPublic);
        SendEngineMessage(slider, "OnDisable");
        stored->SetValue(slider, Box(7.0f));
        SendEngineMessage(slider, "OnEnable");
        EXPECT_EQ(slider->get_value(), 1.0f);
        EXPECT_TRUE(Values().empty());
    }

    TEST_F(SliderTest, TheFillAndHandleFollowTheValueAlongTheDirection)
    {
        Wire();
        slider->set_value(0.25f);
        EXPECT_TRUE(AnchorsWritten(fill).min == Vector2(0, 0) && AnchorsWritten(fill).max == Vector2(0.25f, 1));
        EXPECT_TRUE(AnchorsWritten(handle).min == Vector2(0.25f, 0) && AnchorsWritten(handle).max == Vector2(0.25f, 1));
        slider->set_direction(Slider::Direction::TopToBottom);
        EXPECT_TRUE(AnchorsWritten(fill).min == Vector2(0, 0.75f) && AnchorsWritten(fill).max == Vector2(1, 1));
        EXPECT_TRUE(AnchorsWritten(handle).min == Vector2(0, 0.75f) && AnchorsWritten(handle).max == Vector2(1, 0.75f));

        // A filled image on the fill shows the value by its fill amount.
        slider->set_direction(Slider::Direction::LeftToRight);
        Engine().AddComponent(fill->get_gameObject(), ClassOf<MorvaEngine::CanvasRenderer>());
        Ref<Image> image = Cast<Image>(AddScript(fill->get_gameObject(), ClassOf<Image>()));
        image->set_type(Image::Type::Filled);
        slider->set_fillRect(nullptr);
        slider->set_fillRect(fill);
        ForgetWrittenAnchors();
        slider->set_value(0.75f);
        EXPECT_FLOAT_EQ(image->get_fillAmount(), 0.75f);
        EXPECT_TRUE(AnchorsWritten(fill).min == Vector2(0, 0) && AnchorsWritten(fill).max == Vector2(1, 1));
    }

    TEST_F(SliderTest, APressOnTheHandleKeepsTheGrabAndElsewhereJumps)
    {
        Wire();
        slider->set_value(0.25f);
        SetOrigin(handle, Vector2(150, 110));  // where the value's anchors put it
        Values().clear();

        // On the handle, 3 units right of its centre: nothing moves; the drag keeps the 3.
        PointerOver(true);
        slider->OnPointerDown(Pointer(Vector2(153, 110)));
        EXPECT_EQ(slider->get_value(), 0.25f);
        slider->OnDrag(Pointer(Vector2(203, 110)));
        EXPECT_FLOAT_EQ(slider->get_value(), 0.5f);

        // Beside it: the value jumps under the pointer.
        PointerOver(false);
        slider->OnPointerDown(Pointer(Vector2(250, 110)));
        EXPECT_FLOAT_EQ(slider->get_value(), 0.75f);
        slider->OnDrag(Pointer(Vector2(500, 110)));  // clamped to the end
        EXPECT_EQ(slider->get_value(), 1.0f);
        EXPECT_EQ(Values().size(), 3u);

        // RightToLeft reads from the far end.
        slider->set_direction(Slider::Direction::RightToLeft);
        slider->OnDrag(Pointer(Vector2(150, 110)));
        EXPECT_FLOAT_EQ(slider->get_value(), 0.75f);
    }

    TEST_F(SliderTest, ARightButtonPressNeitherSelectsNorDrags)
    {
        Wire();
        slider->OnPointerDown(Pointer(Vector2(250, 110), PointerEventData::InputButton::Right));
        slider->OnDrag(Pointer(Vector2(250, 110), PointerEventData::InputButton::Right));
        EXPECT_EQ(slider->get_value(), 0.0f);
        EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), nullptr);
        slider->OnPointerDown(Pointer(Vector2(250, 110)));
        EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), slider->get_gameObject().Get());

        // A drag over a click rect of no width is ignored; without fill or handle nothing moves.
        SetRect(slideArea, Rect(0, 0, 0, 20));
        slider->OnDrag(Pointer(Vector2(150, 110)));
        EXPECT_FLOAT_EQ(slider->get_value(), 0.75f);
        slider->set_handleRect(nullptr);
        slider->set_fillRect(nullptr);
        slider->OnDrag(Pointer(Vector2(150, 110)));
        EXPECT_FLOAT_EQ(slider->get_value(), 0.75f);
    }

    TEST_F(SliderTest, MovesAlongTheAxisStepTheValue)
    {
        slider->set_value(0.5f);
        slider->set_direction(Slider::Direction::RightToLeft);
        slider->OnMove(Move(MoveDirection::Left));  // reversed: left raises
        EXPECT_FLOAT_EQ(slider->get_value(), 0.6f);
        slider->OnMove(Move(MoveDirection::Right));
        slider->OnMove(Move(MoveDirection::Right));
        EXPECT_FLOAT_EQ(slider->get_value(), 0.4f);
        slider->OnMove(Move(MoveDirection::Up));  // across the axis: navigation, no value
        EXPECT_FLOAT_EQ(slider->get_value(), 0.4f);
        EXPECT_EQ(slider->FindSelectableOnLeft().Get(), nullptr);

        slider->set_direction(Slider::Direction::BottomToTop);
        slider->OnMove(Move(MoveDirection::Up));
        EXPECT_FLOAT_EQ(slider->get_value(), 0.5f);
        slider->OnMove(Move(MoveDirection::Down));
        EXPECT_FLOAT_EQ(slider->get_value(), 0.4f);

        // Not interactable: moves only navigate.
        slider->set_interactable(false);
        slider->OnMove(Move(MoveDirection::Up));
        EXPECT_FLOAT_EQ(slider->get_value(), 0.4f);
    }

    TEST_F(SliderTest, AnAnimationAnnouncesOnlyAChangedShownValue)
    {
        Wire();
        slider->set_value(0.5f);
        Values().clear();
        SendEngineMessage(slider, "OnDidApplyAnimationProperties");  // the fill shows 0.5 already
        EXPECT_TRUE(Values().empty());
        // An animation moved the fill's end: the value it shows differs from the value.
        fill->set_anchorMax(Vector2(0.8f, 1));
        SendEngineMessage(slider, "OnDidApplyAnimationProperties");
        EXPECT_EQ(Values(), (std::vector<float>{ 0.5f }));
        EXPECT_TRUE(AnchorsWritten(fill).max == Vector2(0.5f, 1));  // put back by the visuals
    }

    TEST_F(SliderTest, InitializingADragSwitchesTheThresholdOff)
    {
        Ref<PointerEventData> data = Pointer(Vector2(0, 0));
        data->set_useDragThreshold(true);
        slider->OnInitializePotentialDrag(data);
        EXPECT_FALSE(data->get_useDragThreshold());
    }
}

namespace
{
    // [SECTION] Through the standalone module: a scripted mouse over a raycaster that hits the
    // slider presses beside the handle and drags it.
    class SliderModuleTest : public SliderTest
    {
    protected:
        void SetUp() override
        {
            SliderTest::SetUp();
            UseScriptedMouse(slider->get_gameObject(), Rect(0, 90, 400, 40));
        }
    };

    TEST_F(SliderModuleTest, TheMousePressesAndDragsTheValue)
    {
        Wire();
        MouseFrame(1.0f, Vector2(150, 110), true, true, false);  // a quarter along, beside the handle
        EXPECT_FLOAT_EQ(slider->get_value(), 0.25f);
        EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), slider->get_gameObject().Get());
        MouseFrame(1.1f, Vector2(200, 110), false, true, false);  // no drag threshold: it follows at once
        EXPECT_FLOAT_EQ(slider->get_value(), 0.5f);
        MouseFrame(1.2f, Vector2(250, 110), false, false, true);
        MouseFrame(1.3f, Vector2(300, 110), false, false, false);  // released: no more
        EXPECT_FLOAT_EQ(slider->get_value(), 0.5f);
        EXPECT_EQ(Values(), (std::vector<float>{ 0.25f, 0.5f }));
    }
}

}  // namespace slider_tests
