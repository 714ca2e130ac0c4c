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
