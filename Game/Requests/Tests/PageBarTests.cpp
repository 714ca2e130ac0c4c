// The page-number bar: its four layouts, the selected page, the row's centring, and the page
// changes that reach the owner's callback.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Requests/PageBar.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"

namespace page_bar_tests
{

namespace page_bar_test
{
    // A button that tells whether it took the selection.
    class ProbeButton final : public MorvaEngine::UI::Button
    {
        QUORAX_CLASS(ProbeButton, "", "ProbeButton", MorvaEngine::UI::Button)

    public:
        ProbeButton() {}
        bool Selected() { return hasSelection; }
    };
}

QUORAX_REGISTER(page_bar_test::ProbeButton, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

using namespace game_test;
using game::PageBar;
using page_bar_test::ProbeButton;

namespace
{
    using fake_engine::Recorder;
    // Prepare queues every clone under this one call, arrows, pages and ellipses alike, so the
    // order of queuing is all that tells them apart.
    constexpr const char* kInstantiate =
        "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";
    // Answers the bar's search for a page button's number child. Only page slots queue a result
    // for it, since an ellipsis has no number.
    constexpr const char* kFind = "MorvaEngine.Transform::Find(System.String)";
    constexpr const char* kEllipsis = "...";
    constexpr float kSpacing = 10.0f;

    // The clones one ShowPage makes, in the order it makes them.
    struct Clones
    {
        // The vectors below run in parallel: index k is the same slot in all three, and an
        // ellipsis has a transform but null in the other two.
        Ref<ProbeButton> previous, next;
        std::vector<Ref<MorvaEngine::Transform>> slots;  // slot k's transform
        std::vector<Ref<ProbeButton>> buttons;           // null for an ellipsis
        std::vector<Ref<MorvaEngine::UI::Text>> numbers;
    };

    class PageBarTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first, because the fakes and scripts below are built on the
            // engine it prepares.
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            // A button takes the selection through the current event system.
            MorvaEngine::EventSystems::EventSystem::set_current(AddScript<MorvaEngine::EventSystems::EventSystem>("EventSystem"));
            // The list is static and outlives a test, so pages reported in an earlier one have to
            // go before the bar is built.
            s_Pages.clear();
            container = Engine().CreateGameObject("Row");
            // An x of 3 shows that centring replaces the row's x instead of adding to it, and a y
            // of 7 shows that the height is left alone. ExpectLayout checks both.
            container->get_transform()->set_localPosition(MorvaEngine::Vector3{ 3.0f, 7.0f, 0.0f });
            // Index 0 is the previous arrow and index 1 the next, the same order in which Prepare
            // queues their clones.
            Ref<Array<PageBar::ButtonRef>> arrows = Array<PageBar::ButtonRef>::New(2);
            arrows->at(0) = AddScript<ProbeButton>("PreviousPrefab");
            arrows->at(1) = AddScript<ProbeButton>("NextPrefab");
            bar = New<PageBar>();
            bar->Setup(container, arrows, AddScript<ProbeButton>("PagePrefab"), Engine().CreateGameObject("EllipsisPrefab"), 7,
                       PageBar::PageCallback::Create([](int32_t page) { s_Pages.push_back(page); }), kSpacing);
        }

        void TearDown() override
        {
            // The current event system is static state, so it is released before the fakes and the
            // fixture that hold its object are torn down.
            MorvaEngine::EventSystems::EventSystem::set_current(nullptr);
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }

        Ref<ProbeButton> NewButton(const char* name) { return AddScript<ProbeButton>(name); }

        // Queues what the next ShowPage clones for the given slots (page numbers or kEllipsis).
        Clones Prepare(const std::vector<std::string>& slots)
        {
            Clones c;
            c.previous = NewButton("Previous");
            c.next = NewButton("Next");
            // Results are handed out in queue order, so this has to follow the order in which
            // ShowPage clones: previous, next, then the slots from left to right. A swap would
            // give a slot the wrong object and break the position checks.
            Recorder().QueueObjectResult(kInstantiate, c.previous.GetObject());
            Recorder().QueueObjectResult(kInstantiate, c.next.GetObject());
            for (const std::string& slot : slots)
            {
                // The std::string on the left makes this a comparison of characters, not of
                // pointers, so the copy of kEllipsis in the list matches.
                if (slot == kEllipsis)
                {
                    Ref<MorvaEngine::GameObject> dots = Engine().CreateGameObject("Ellipsis");
                    Recorder().QueueObjectResult(kInstantiate, dots.GetObject());
                    c.slots.push_back(dots->get_transform());
                    // The nulls keep buttons and numbers aligned with slots, and ExpectLayout
                    // takes them as the sign of an ellipsis.
                    c.buttons.push_back(nullptr);
                    c.numbers.push_back(nullptr);
                    continue;
                }
                Ref<ProbeButton> button = NewButton(("Page " + slot).c_str());
                Ref<MorvaEngine::UI::Text> number = AddScript<MorvaEngine::UI::Text>(PageBar::kNumberChild);
                // Passing false keeps the child's local position, rotation and scale instead of
                // its place in the world.
                number->get_transform()->SetParent(button->get_transform(), false);
                Recorder().QueueObjectResult(kInstantiate, button.GetObject());
                // One Find result for each page button, queued in slot order, so that the bar
                // writes each number into the text belonging to that button.
                Recorder().QueueObjectResult(kFind, number->get_transform().GetObject());
                c.slots.push_back(button->get_transform());
                c.buttons.push_back(button);
                c.numbers.push_back(number);
            }
            return c;
        }

        // Each slot at spacing * k with its number, only the shown page selected.
        void ExpectLayout(const Clones& c, const std::vector<std::string>& slots, int32_t shown, float nextX, float rowX)
        {
            for (size_t k = 0; k < slots.size(); ++k)
            {
                // Slot 3 is expected at 30. Exact float comparison works here because these small
                // multiples of 10, and the halves used for the row, are represented exactly.
                EXPECT_EQ(c.slots[k]->get_localPosition().x, kSpacing * (float)k) << "slot " << k;
                if (c.buttons[k].Get() == nullptr)
                    continue;
                EXPECT_EQ(Utf8(c.numbers[k]->get_text()), slots[k]) << "slot " << k;
                // Compares both ways: the shown page has to be selected, and a selected button
                // with another number fails too.
                EXPECT_EQ(c.buttons[k]->Selected(), slots[k] == std::to_string(shown)) << "slot " << k;
            }
            EXPECT_EQ(c.next->get_transform()->get_localPosition().x, nextX);
            // The previous arrow stands one spacing left of slot 0 whatever the layout, while the
            // next arrow moves with the number of slots.
            EXPECT_EQ(c.previous->get_transform()->get_localPosition().x, -kSpacing);
            const MorvaEngine::Vector3 row = container->get_transform()->get_localPosition();
            EXPECT_EQ(row.x, rowX);
            EXPECT_EQ(row.y, 7.0f);
            EXPECT_EQ(bar->get_CurrentPage(), shown);
        }

        // Both ends are included, so Pages(8, 12) gives five strings; a last below first gives
        // none.
        static std::vector<std::string> Pages(int32_t first, int32_t last)
        {
            std::vector<std::string> out;
            for (int32_t p = first; p <= last; ++p)
                out.push_back(std::to_string(p));
            return out;
        }
        static std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
        {
            std::vector<std::string> out;
            for (const auto& part : parts)
                out.insert(out.end(), part.begin(), part.end());
            return out;
        }

        Ref<PageBar> bar;
        Ref<MorvaEngine::GameObject> container;
        // Static because the callback's lambda captures nothing and can only reach static storage.
        static inline std::vector<int32_t> s_Pages;
    };

    TEST_F(PageBarTest, Layouts)
    {
        const std::vector<std::string> dots{ kEllipsis };
        struct
        {
            int32_t count, shown;
            std::vector<std::string> slots;
            // For n slots the next arrow stands at n and the row at -(n - 1) / 2. Pages 1 to 6, an
            // ellipsis and page 20 make eight slots, hence 8 and -3.5.
            float nextSlots, rowSlots;  // in spacings
        } cases[] = {
            { 5, 2, Pages(1, 5), 5.0f, -2.0f },
            { 20, 2, Join({ Pages(1, 6), dots, { "20" } }), 8.0f, -3.5f },
            { 20, 10, Join({ { "1" }, dots, Pages(8, 12), dots, { "20" } }), 9.0f, -4.0f },
            { 20, 18, Join({ { "1" }, dots, Pages(15, 20) }), 8.0f, -3.5f },
            { 20, 4, Join({ { "1" }, dots, Pages(2, 6), dots, { "20" } }), 9.0f, -4.0f },
            { 7, 7, Pages(1, 7), 7.0f, -3.0f },
        };
        // One bar serves all the cases, so each ShowPage after the first also has to replace the
        // row left by the case before it.
        for (const auto& c : cases)
        {
            SCOPED_TRACE("n = " + std::to_string(c.count) + ", c = " + std::to_string(c.shown));
            // With 20 pages, pages 10 and 4 both get two ellipses around the shown page and two
            // neighbours on either side: 8 to 12 and 2 to 6. Pages 2 and 18 lie near an end and
            // get a single ellipsis.
            bar->set_PageCount(c.count);
            Clones clones = Prepare(c.slots);
            bar->ShowPage(c.shown);
            ExpectLayout(clones, c.slots, c.shown, kSpacing * c.nextSlots, kSpacing * c.rowSlots);
        }
        EXPECT_TRUE(s_Pages.empty());  // showing a page reports nothing
    }

    TEST_F(PageBarTest, ACountOfZeroShowsOnePage)
    {
        bar->set_PageCount(0);
        Clones clones = Prepare({ "1" });
        bar->ShowPage(1);
        // The count of 0 reads back as 1. The single slot stands at 0, the next arrow at 10, and
        // the row needs no shift.
        EXPECT_EQ(bar->get_PageCount(), 1);
        ExpectLayout(clones, { "1" }, 1, kSpacing, 0.0f);
    }

    TEST_F(PageBarTest, ClicksChangeThePageThroughTheCallback)
    {
        bar->set_PageCount(5);
        Clones first = Prepare(Pages(1, 5));
        bar->ShowPage(1);
        // The current page and the previous arrow on page 1 do nothing.
        first.buttons[0]->get_onClick()->Invoke();
        first.previous->get_onClick()->Invoke();
        EXPECT_TRUE(s_Pages.empty());

        // The clones are queued before the click, because the click itself makes the bar build its
        // new row.
        Clones second = Prepare(Pages(1, 5));
        first.buttons[3]->get_onClick()->Invoke();
        EXPECT_EQ(s_Pages, (std::vector<int32_t>{ 4 }));
        ExpectLayout(second, Pages(1, 5), 4, 5.0f * kSpacing, -2.0f * kSpacing);
        // Seven is the first row's five pages and two arrows.
        EXPECT_GE(Recorder().Count("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)"), 7u);  // the first row went

        Clones third = Prepare(Pages(1, 5));
        second.next->get_onClick()->Invoke();
        EXPECT_EQ(s_Pages, (std::vector<int32_t>{ 4, 5 }));
        ExpectLayout(third, Pages(1, 5), 5, 5.0f * kSpacing, -2.0f * kSpacing);
        third.next->get_onClick()->Invoke();  // the last page: nothing
        bar->SelectPage(5);
        EXPECT_EQ(s_Pages, (std::vector<int32_t>{ 4, 5 }));
        // From page 5 this would lead to -4. The move is ignored, not clamped: clamping to page 1
        // would have added a 1 to the reported pages.
        bar->Move(-9);
        EXPECT_EQ(s_Pages, (std::vector<int32_t>{ 4, 5 }));
    }

    TEST_F(PageBarTest, WithoutACallbackTheBarStaysAndLogs)
    {
        bar->onPageChanged = nullptr;
        bar->set_PageCount(5);
        // The returned clones are not needed; the call only queues the objects that ShowPage will
        // ask for.
        Prepare(Pages(1, 5));
        bar->ShowPage(2);
        GameLogCapture log;
        bar->Next();
        // Page 3 exists, so it is the missing callback alone that keeps the bar on page 2.
        EXPECT_EQ(bar->get_CurrentPage(), 2);
        EXPECT_TRUE(log.Contains(PageBar::kNoCallback));
    }
}

}  // namespace page_bar_tests
