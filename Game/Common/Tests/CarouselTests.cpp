// The paged carousel over a real scroll view (a 100-unit view over 300 units of content, so
// the normalized position moves the content by 200 units) and its page indicator: page
// spacing, the start delay, the idle ping-pong, re-spacing on a new page and the dots and
// buttons following the page count.
#include "Game/Tests/GameTestSupport.h"

#include <utility>
#include <vector>

#include "Game/Common/Carousel.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/ScrollRect.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace carousel_tests
{
    using namespace game_test;
    using MorvaEngine::Rect;
    using MorvaEngine::RectTransform;

    constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kDestroyNow = "MorvaEngine.Object::DestroyImmediate(MorvaEngine.Object,System.Boolean)";

    class CarouselTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Engine().transformClass = ClassOf<RectTransform>();
            fake_engine::SpatialFakes::Get().pointsFollowLocalPosition = true;
            Changes().clear();
        }
        void TearDown() override
        {
            Engine().transformClass = nullptr;
            Engine().time = 0.0f;
            Engine().deltaTime = 0.0f;
            GameTest::TearDown();
        }
        static std::vector<std::pair<int32_t, int32_t>>& Changes()
        {
            static std::vector<std::pair<int32_t, int32_t>> s_Changes;
            return s_Changes;
        }
        static void SetRect(Ref<MorvaEngine::Component> t, Rect r) { fake_engine::SpatialFakes::Get().SetRect(t, r); }

        // A carousel at position 0 with pages active children (the carousel started at time 0).
        Ref<game::Carousel> Make(int32_t pages)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Carousel");
            SetRect(go->get_transform(), Rect(-50, -50, 100, 100));
            content = Engine().CreateGameObject("Content", go);
            SetRect(content->get_transform(), Rect(-150, -50, 300, 100));
            for (int32_t i = 0; i < pages; ++i)
                Engine().CreateGameObject("Page", content);
            scroll = AddScriptTo<MorvaEngine::UI::ScrollRect>(go);
            scroll->set_content(Cast<RectTransform>(content->get_transform()));
            scroll->set_horizontalNormalizedPosition(0.0f);
            Ref<game::Carousel> carousel = AddScriptTo<game::Carousel>(go);
            Engine().time = 0.0f;
            carousel->Start();
            carousel->PageChanged = System::Action<int32_t, int32_t>::Create([](int32_t count, int32_t page) { Changes().push_back({ count, page }); });
            return carousel;
        }
        // Frames of dt seconds until seconds have passed.
        static void Run(Ref<game::Carousel> carousel, float seconds, float dt = 0.05f)
        {
            Engine().deltaTime = dt;
            for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt)
            {
                Engine().time += dt;
                carousel->Update();
            }
        }
        float Position() { return scroll->get_horizontalNormalizedPosition(); }
        static FakeEngine& Engine() { return FakeEngine::Get(); }

        Ref<MorvaEngine::GameObject> content;
        Ref<MorvaEngine::UI::ScrollRect> scroll;
    };

    TEST_F(CarouselTest, PagesAreSpacedEvenlyOnceTheStartDelayHasPassed)
    {
        struct Case
        {
            int32_t pages;
            std::vector<float> positions;
        };
        const Case cases[] = { { 3, { 0.0f, 0.5f, 1.0f } }, { 1, { 0.0f } }, { 5, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f } } };
        for (const Case& c : cases)
        {
            Ref<game::Carousel> carousel = Make(c.pages);
            scroll->set_horizontalNormalizedPosition(0.3f);
            Run(carousel, 0.05f);  // within the start delay: nothing is read or moved
            EXPECT_EQ(carousel->Pages->get_Count(), 0);
            EXPECT_NEAR(Position(), 0.3f, 1e-4f);
            Run(carousel, 0.1f);
            ASSERT_EQ(carousel->Pages->get_Count(), (int32_t)c.positions.size());
            for (int32_t i = 0; i < carousel->Pages->get_Count(); ++i)
                EXPECT_FLOAT_EQ(carousel->Pages->get_Item(i), c.positions[i]) << c.pages << " pages, page " << i;
        }
        // The snap went to the page nearest 0.3: page 1 of 3, page 0 of 1, page 1 of 5.
        ASSERT_EQ(Changes().size(), 3u);
        EXPECT_EQ(Changes()[0], std::make_pair(3, 1));
        EXPECT_EQ(Changes()[1], std::make_pair(1, 0));
        EXPECT_EQ(Changes()[2], std::make_pair(5, 1));
    }

    TEST_F(CarouselTest, IdleAtTheLastPageItPingPongsBackAndForth)
    {
        Ref<game::Carousel> carousel = Make(3);
        Run(carousel, 0.2f);
        carousel->GoTo(2);
        while (carousel->State != game::Carousel::kIdle)
            Run(carousel, 0.05f);
        EXPECT_NEAR(Position(), 1.0f, 0.001f);
        Changes().clear();
        Run(carousel, 4.9f);  // still within the idle time: stays put
        EXPECT_NEAR(Position(), 1.0f, 0.001f);
        EXPECT_TRUE(Changes().empty());
        // From the fifth idle second on: back to page 1, reported every frame on the way, then
        // on to page 0, and forward again from there.
        const int32_t expected[] = { 1, 0, 1, 2 };
        for (int32_t page : expected)
        {
            Changes().clear();
            float waited = 0.0f;
            while (Changes().empty() || carousel->IdleTime > 0.0f)
            {
                Run(carousel, 0.05f);
                waited += 0.05f;
                ASSERT_LT(waited, 20.0f) << "no step to page " << page;
            }
            EXPECT_NEAR(Position(), carousel->Pages->get_Item(page), 0.001f);
            for (const std::pair<int32_t, int32_t>& change : Changes())
                EXPECT_EQ(change, std::make_pair(3, page));
        }
        EXPECT_EQ(carousel->Direction, 1);
    }

    TEST_F(CarouselTest, OnePageNeverAdvancesByItself)
    {
        Ref<game::Carousel> carousel = Make(1);
        Run(carousel, 10.0f);
        EXPECT_NEAR(Position(), 0.0f, 0.001f);
        ASSERT_EQ(Changes().size(), 1u);  // the first snap only
        EXPECT_EQ(carousel->State, game::Carousel::kIdle);
    }

    TEST_F(CarouselTest, ANewPageRespacesAndSnapsToTheNearest)
    {
        Ref<game::Carousel> carousel = Make(3);
        Run(carousel, 0.2f);
        carousel->GoTo(2);
        Run(carousel, 3.0f);
        Changes().clear();
        Engine().CreateGameObject("Page", content);
        Run(carousel, 0.05f);
        ASSERT_EQ(carousel->Pages->get_Count(), 4);
        const float spaced[] = { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f };
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(carousel->Pages->get_Item(i), spaced[i]);
        EXPECT_EQ(carousel->CurrentPage, 3);
        ASSERT_EQ(Changes().size(), 1u);
        EXPECT_EQ(Changes()[0], std::make_pair(4, 3));
        // An inactive page does not count: back to three.
        content->get_transform()->GetChild(0)->get_gameObject()->SetActive(false);
        Run(carousel, 0.05f);
        EXPECT_EQ(carousel->Pages->get_Count(), 3);
    }

    TEST_F(CarouselTest, ADragEndSnapsToTheNearestPage)
    {
        Ref<game::Carousel> carousel = Make(3);
        Run(carousel, 0.2f);
        carousel->OnBeginDrag(nullptr);
        EXPECT_EQ(carousel->State, game::Carousel::kDragging);
        scroll->set_horizontalNormalizedPosition(0.7f);
        Run(carousel, 6.0f);  // no idle advance while dragging
        EXPECT_NEAR(Position(), 0.7f, 1e-4f);
        carousel->OnEndDrag(nullptr);
        EXPECT_EQ(carousel->CurrentPage, 1);
        Run(carousel, 3.0f);
        EXPECT_NEAR(Position(), 0.5f, 0.001f);
    }

    // [SECTION] The indicator
    class PageIndicatorTest : public CarouselTest
    {
    protected:
        // The clones the next count dots and buttons get, made ahead as the engine would make them.
        void QueueClones(int32_t count)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<MorvaEngine::UI::Toggle> dot = AddScript<MorvaEngine::UI::Toggle>("Dot");
                dot->get_gameObject()->SetActive(false);
                fake_engine::Recorder().QueueObjectResult(kClone, dot.GetObject());
                fake_engine::Recorder().QueueObjectResult(kClone, AddScript<MorvaEngine::UI::Button>("Button").GetObject());
            }
        }
        Ref<game::PageIndicator> MakeIndicator(Ref<game::Carousel> carousel)
        {
            Ref<game::PageIndicator> indicator = AddScript<game::PageIndicator>("Indicator");
            indicator->Carousel = carousel;
            indicator->DotParent = Engine().CreateGameObject("Dots")->get_transform();
            indicator->DotTemplate = AddScript<MorvaEngine::UI::Toggle>("DotTemplate");
            indicator->ButtonParent = Engine().CreateGameObject("Buttons");
            indicator->ButtonTemplate = AddScript<MorvaEngine::UI::Button>("ButtonTemplate");
            indicator->Start();
            return indicator;
        }
    };

    TEST_F(PageIndicatorTest, DotsAndButtonsFollowThePageCount)
    {
        Ref<game::Carousel> carousel = Make(5);
        Ref<game::PageIndicator> indicator = MakeIndicator(carousel);
        QueueClones(5);
        Run(carousel, 0.2f);  // the first snap reports (5, 0) to the indicator
        ASSERT_EQ(indicator->Dots->get_Count(), 5);
        ASSERT_EQ(indicator->Buttons->get_Count(), 5);
        for (int32_t i = 0; i < 5; ++i)
        {
            Ref<MorvaEngine::UI::Toggle> dot = indicator->Dots->get_Item(i);
            EXPECT_TRUE(dot->get_gameObject()->get_activeSelf());
            EXPECT_EQ(dot->get_transform()->get_parent().Get(), indicator->DotParent.Get());
            EXPECT_EQ(indicator->Buttons->get_Item(i)->get_transform()->get_parent().Get(), indicator->ButtonParent->get_transform().Get());
        }
        EXPECT_TRUE(indicator->Dots->get_Item(0)->get_isOn());
        Ref<MorvaEngine::UI::Button> kept[3];
        for (int32_t i = 0; i < 3; ++i)
            kept[i] = indicator->Buttons->get_Item(i);

        // A button goes to its page.
        indicator->Buttons->get_Item(3)->get_onClick()->Invoke();
        EXPECT_EQ(carousel->CurrentPage, 3);
        EXPECT_TRUE(indicator->Dots->get_Item(3)->get_isOn());

        // Down to three pages: the last two dots and their buttons are destroyed at once.
        fake_engine::Recorder().Reset();
        indicator->OnPageChanged(3, 1);
        EXPECT_EQ(indicator->Dots->get_Count(), 3);
        ASSERT_EQ(indicator->Buttons->get_Count(), 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(indicator->Buttons->get_Item(i).Get(), kept[i].Get());
        EXPECT_EQ(fake_engine::Recorder().Count(kDestroyNow), 4u);
        EXPECT_TRUE(indicator->Dots->get_Item(1)->get_isOn());
        // No page: the counts only.
        indicator->OnPageChanged(3, -1);
        EXPECT_EQ(indicator->Dots->get_Count(), 3);
    }
}
