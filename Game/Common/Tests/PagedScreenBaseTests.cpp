// The paged screen base: page switching by ShowPage (the last page left alone), the hub
// subscription taken once and dropped, events forwarded to the pages until one handles them,
// the hub's five events, and the parts collected and registered per page.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/PagedScreenBase.h"
#include "Game/Common/UiItem.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/QuoraxException.h"

namespace paged_screen_base_tests
{
    using namespace game_test;

    namespace paged_screen_test
    {
        // A page that records what reached it and handles events while handles is set.
        class Page final : public game::ScreenPage
        {
            QUORAX_CLASS(Page, "", "PagedScreenTestPage", game::ScreenPage)

        public:
            // No field has an initializer, yet the tests count from zero and expect handles to
            // begin false, so the object's memory has to arrive zeroed.
            Page() {}
            bool HandleEvent(Ref<System::Object>) override
            {
                // Counts being reached, whatever the answer; asked therefore also grows on pages
                // that decline the event.
                ++asked;
                return handles;
            }
            bool HandleEvent2(Ref<System::Object>, Ref<System::Object> b) override
            {
                ++asked2;
                // The payload is kept as the object it arrived as, so a test can cast it to text
                // or unbox it to a float.
                last = b;
                return handles;
            }
            void ShowPage(Ref<System::Object> argument) override { shown = argument; }
            void Init() override { ++inits; }

            bool handles;
            int32_t asked, asked2, inits;
            Ref<System::Object> last, shown;
        };

        // Replaces the base's hooks with counters, a flag and a log, so a test can see when the
        // base calls them and steer what KeepOnTopTest answers.
        class Screen final : public game::PagedScreenBase
        {
            QUORAX_CLASS(Screen, "", "PagedScreenTestScreen", game::PagedScreenBase)

        public:
            Screen() {}
            bool OnHandled(Ref<System::Object>, Ref<System::Object>) override
            {
                ++handled;
                return true;
            }
            bool KeepOnTopTest(Ref<System::Object>) override { return onTop; }
            bool RegisterPart(Ref<game::UiItem> part) override
            {
                // Appends the name and a space, which makes the order and any repeated
                // registration visible in one string, such as "A B C ".
                registered += quorax_test::Utf8(part->get_gameObject()->get_name()) + " ";
                return true;
            }

            int32_t handled;
            bool onTop;
            std::string registered;

        protected:
            void Finalize() override
            {
                // The std::string is a native member of a managed object, so it is handed to
                // EndMembers here, before the base finalizer runs.
                game_test::EndMembers(registered);
                game::PagedScreenBase::Finalize();
            }
        };
    }

    QUORAX_REGISTER(paged_screen_test::Page, "PagedScreenBaseTests.dll")
    {
        QUORAX_CONSTRUCTOR();
    }
    QUORAX_REGISTER(paged_screen_test::Screen, "PagedScreenBaseTests.dll")
    {
        QUORAX_CONSTRUCTOR();
    }

    using paged_screen_test::Page;
    using paged_screen_test::Screen;

    class PagedScreenTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The hub is static and outlives a test; clearing it lets the subscription test begin
            // with no hub.
            game::UiEventHub::Current = nullptr;
            screen = AddScript<Screen>("Screen");
            screen->Root = Engine().CreateGameObject("Root");
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(("Page" + std::to_string(i)).c_str(), screen->Root);
                pages[i] = AddScriptTo<Page>(go);
                // The screen's list holds the game objects, while pages[i] holds the Page script
                // on the same object; both use the same index.
                screen->Pages->Add(go);
            }
            item = AddScript<game::UiItem>("Item");
        }
        void TearDown() override
        {
            // OpenOverlays, the engine's transformClass and the current hub are shared state, put
            // back here so that one test's values do not reach the next.
            game::PagedScreenBase::OpenOverlays = 0;
            Engine().transformClass = nullptr;
            game::UiEventHub::Current = nullptr;
            GameTest::TearDown();
        }
        bool Active(int32_t page) { return pages[page]->get_gameObject()->get_activeSelf(); }

        Ref<Screen> screen;
        Ref<Page> pages[3];
        Ref<game::UiItem> item;
    };

    TEST_F(PagedScreenTest, ShowPageSwitchesEveryPageButTheLast)
    {
        struct Case
        {
            // Runs the switch with the last page off and then on. One state alone could not tell a
            // page left alone from one that is set to that state.
            bool lastActive;
        };
        for (const Case c : { Case{ false }, Case{ true } })
        {
            // Each pass sets the starting state again, since the pass before left page 1 active
            // and current.
            pages[0]->get_gameObject()->SetActive(true);
            pages[1]->get_gameObject()->SetActive(false);
            pages[2]->get_gameObject()->SetActive(c.lastActive);
            screen->CurrentPage = 0;
            screen->ShowPage(1, Str("arg"));
            EXPECT_FALSE(Active(0));
            EXPECT_TRUE(Active(1));
            EXPECT_EQ(Active(2), c.lastActive);
            EXPECT_EQ(Utf8(Cast<System::String>(pages[1]->shown)), "arg");
            // The old CurrentPage, 0, moves to PreviousPage when page 1 becomes current.
            EXPECT_EQ(screen->PreviousPage, 0);
            EXPECT_EQ(screen->CurrentPage, 1);
        }
        // SelectPage switches the last page too.
        screen->SelectPage(0, nullptr);
        // The second pass left page 2 active, so finding it off here shows that SelectPage changed
        // it.
        EXPECT_FALSE(Active(2));
        EXPECT_EQ(screen->PreviousPage, 1);
        // Show and Hide move the root.
        screen->Hide();
        EXPECT_FALSE(screen->IsShown());
        screen->Show(nullptr);
        EXPECT_TRUE(screen->IsShown());
    }

    TEST_F(PagedScreenTest, TheHubSubscriptionIsTakenOnceAndForwardsToThePages)
    {
        screen->Subscribe();  // no hub yet: nothing to take
        EXPECT_FALSE(screen->Subscribed);
        Ref<game::GameEventHub> hub = game::GameEventHub::GetOrInstall();
        screen->Subscribe();
        // A second subscription would deliver each event twice, and asked would be 2 instead of 1
        // after the first click.
        screen->Subscribe();
        EXPECT_TRUE(screen->Subscribed);
        // Nobody handles it: each page asked once, no follow-up.
        hub->OnChannel1(item, Str("click"));
        for (const Ref<Page>& page : pages)
            EXPECT_EQ(page->asked, 1);
        EXPECT_EQ(screen->handled, 0);
        // Page 1 handles it: page 2 is not asked and the follow-up runs once.
        pages[1]->handles = true;
        hub->OnChannel2(item, Str("select"));
        hub->OnChannel3(item, Str("submit"));
        // Page 0 declines and is asked by the click, the select and the submit: 1 + 2 = 3. Page 2
        // stays at 1, because page 1 stops the last two events before it.
        EXPECT_EQ(pages[0]->asked, 3);
        EXPECT_EQ(pages[1]->asked, 3);
        EXPECT_EQ(pages[2]->asked, 1);
        EXPECT_EQ(screen->handled, 2);
        // The data and value events take the two-argument way.
        hub->OnChannel4(item, Str("data"));
        EXPECT_EQ(Utf8(Cast<System::String>(pages[1]->last)), "data");
        hub->OnChannel5(item, 0.25f);
        // The hub takes a plain float, but the page receives an object, so the value is unboxed
        // before comparing.
        EXPECT_EQ(Unbox<float>(pages[1]->last), 0.25f);
        EXPECT_EQ(pages[1]->asked2, 2);
        EXPECT_EQ(pages[2]->asked2, 0);
        // Two follow-ups from the one-argument events plus two from the data and value events make
        // 4.
        EXPECT_EQ(screen->handled, 4);
        // A select that is no text is an invalid cast; a sender that is no item is ignored.
        EXPECT_TRUE(Raises<System::InvalidCastException>([&] { hub->OnChannel2(item, Box(3)); }));
        hub->OnChannel1(nullptr, Str("click"));
        // Still 3 after both calls above: the failed cast and the missing sender each end before a
        // page is asked.
        EXPECT_EQ(pages[0]->asked, 3);
        // Once removed, nothing arrives.
        screen->Unsubscribe();
        hub->OnChannel1(item, Str("click"));
        hub->OnChannel5(item, 1.0f);
        EXPECT_EQ(pages[0]->asked, 3);
        // The 2 comes from the data and value events before Unsubscribe; the later value event
        // adds nothing.
        EXPECT_EQ(pages[0]->asked2, 2);
    }

    TEST_F(PagedScreenTest, PartsAreCollectedPerPageAndRegistered)
    {
        AddScriptTo<game::UiItem>(Engine().CreateGameObject("A", pages[0]->get_gameObject()));
        Ref<game::UiItem> hidden = AddScriptTo<game::UiItem>(Engine().CreateGameObject("B", pages[0]->get_gameObject()));
        hidden->get_gameObject()->SetActive(false);
        AddScriptTo<game::UiItem>(Engine().CreateGameObject("C", pages[2]->get_gameObject()));
        screen->CollectParts();
        // The inactive part B is collected along with A.
        EXPECT_EQ(pages[0]->Parts->get_Length(), 2);
        // A page without parts gets an empty array, not null, so its length can be read.
        EXPECT_EQ(pages[1]->Parts->get_Length(), 0);
        EXPECT_TRUE(screen->RegisterParts());
        // Parts are registered page by page and in child order within a page, the inactive B
        // included.
        EXPECT_EQ(screen->registered, "A B C ");
        for (const Ref<Page>& page : pages)
            EXPECT_EQ(page->inits, 1);
        // Under one object: the active parts only; none answers false.
        screen->registered.clear();
        EXPECT_TRUE(screen->RegisterComponentsUnder(pages[0]->get_gameObject()));
        EXPECT_EQ(screen->registered, "A ");
        // Page 1 has no parts beneath it, which is the case that answers false.
        EXPECT_FALSE(screen->RegisterComponentsUnder(pages[1]->get_gameObject()));
    }

    TEST_F(PagedScreenTest, KeepingOnTopMovesTheScreenLastWhileNoOverlayIsOpen)
    {
        constexpr const char* kLast = "MorvaEngine.Transform::SetAsLastSibling()";
        fake_engine::ScriptRunner::Install();
        // Set before the UiScreen object is created, so that its transform is a RectTransform, the
        // kind that gets moved.
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        Ref<Screen> ui = AddScript<Screen>("UiScreen");
        ui->StartKeepOnTop();
        fake_engine::ScriptRunner::Frame(0.15f);
        EXPECT_EQ(fake_engine::Recorder().Count(kLast), 0u);  // the test answers false
        ui->onTop = true;
        fake_engine::ScriptRunner::Frame(0.15f);
        EXPECT_EQ(fake_engine::Recorder().Count(kLast), 1u);
        game::PagedScreenBase::OpenOverlays = 1;
        // onTop is still true here, so the open overlay alone holds the move back and the count
        // stays at 1.
        fake_engine::ScriptRunner::Frame(0.15f);
        EXPECT_EQ(fake_engine::Recorder().Count(kLast), 1u);
        game::PagedScreenBase::OpenOverlays = 0;
        fake_engine::ScriptRunner::Frame(0.15f);
        // The count goes from 1 to 2 without another StartKeepOnTop: the check kept running while
        // the overlay was open.
        EXPECT_EQ(fake_engine::Recorder().Count(kLast), 2u);
        // A screen whose transform is no rect transform stays where it is.
        Engine().transformClass = nullptr;
        fake_engine::Recorder().Reset();
        screen->onTop = true;
        screen->StartKeepOnTop();
        fake_engine::ScriptRunner::Frame(0.15f);
        // The UI screen is still running with onTop set and adds one move; a move by the other
        // screen would make the count 2.
        EXPECT_EQ(fake_engine::Recorder().Count(kLast), 1u);  // the UI screen's only
    }
}
