// The clickable UI item: the debounce, guide mode, the numbered clicks, the top-panel test,
// the standalone hook and Activate's guard, against a recording hub and screen.
#include "Game/Common/Tests/Support/UiFixtures.h"

#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace ui_item_tests
{

using namespace game_test;
using game::LevelLog;
using game::PanelBase;
using game::PanelRecord;
using game::PanelRegistry;
using game::UiEventHub;
using game::UiItem;
using MorvaEngine::GameObject;
using ui_fixtures::Calls;
using ui_fixtures::RecordingHub;
using ui_fixtures::RecordingScreen;
using Strings = std::vector<std::string>;

namespace
{
    // What a screen logs for one click with null text. It holds no hub entry, so comparing the
    // whole log with it also proves that the hub stayed silent.
    const Strings kClickHooks = { "1B:null", "1C:null", "1A:null", "1D:null" };

    // Kept at namespace scope because the sink below captures nothing; SetUp empties it for each
    // test.
    std::vector<std::string> s_Logged;  // level 2 only

    class UiItemTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Calls().clear();
            s_Logged.clear();
            // The hub, the panel depth and the log sink are statics that UiItem works with, so
            // they are set before a test makes its first item.
            UiEventHub::Current = New<RecordingHub>();
            PanelRegistry::Depth = 0;
            LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                if (level == 2)
                    s_Logged.push_back(quorax_test::Utf8(text));
            });
            // The panel gets a screen but no record. Tests about depth, payload or binding add a
            // record themselves.
            panel = AddScriptTo<PanelBase>(Engine().CreateGameObject("Panel"));
            screen = AddScriptTo<RecordingScreen>(Engine().CreateGameObject("Screen"));
            panel->Screen = screen;
        }
        // These statics would otherwise hold objects of this test after the base teardown, and a
        // leftover guide key or filter would change how the next test's clicks behave.
        void TearDown() override
        {
            UiEventHub::Current = nullptr;
            UiItem::guideModeKey = nullptr;
            UiItem::guideWatcher = nullptr;
            UiItem::activateFilter = nullptr;
            LevelLog::sink = nullptr;
            panel = nullptr;
            screen = nullptr;
            GameTest::TearDown();
        }
        // An item named name under the panel, woken up.
        Ref<UiItem> Item(const char* name)
        {
            // The parent matters: an item finds its panel among its parents. Awake is called by
            // hand, and with a hub present it puts an "Awake" entry into the log, which tests that
            // compare the whole log have to expect or clear.
            Ref<UiItem> item = AddScriptTo<UiItem>(Engine().CreateGameObject(name, panel->get_gameObject()));
            item->Awake();
            return item;
        }
        static int Count(const std::string& call)
        {
            int n = 0;
            // Only entries equal to the whole text count, so "1B:null" does not match a click that
            // carried another text.
            for (const std::string& c : Calls())
                n += c == call;
            return n;
        }
        static inline Ref<PanelBase> panel;
        static inline Ref<RecordingScreen> screen;
    };

    TEST_F(UiItemTest, ClicksCloserThanTheIntervalToTheLastAcceptedOneAreDropped)
    {
        Ref<UiItem> item = Item("Button");
        Engine().unscaledTime = 10.0f;
        // The third click comes only 300 ms after the second, but 600 ms after the first. It gets
        // through because the dropped click did not restart the interval.
        const std::pair<float, bool> clicks[] = { { 0.0f, true }, { 0.3f, false }, { 0.3f, true } };  // at 0, 300, 600 ms
        for (const auto& [after, accepted] : clicks)
        {
            Engine().unscaledTime += after;
            const int before = Count("1B:null");
            // An empty but non-null text makes this count as a user's click; null would mark it as
            // programmatic and skip the debounce.
            item->OnChannel1(QUORAX_STR(""));
            EXPECT_EQ(Count("1B:null") - before, accepted ? 1 : 0) << after;
        }
    }

    // Taps are as far apart as the frames that brought them: a play's fixed 1/30 s frames can
    // run faster than the wall clock (a second tap on a button 15 frames after the first, with
    // 372 ms of wall time between them, was dropped as a double tap), and the wall clock may
    // jump while the frames do not.
    TEST_F(UiItemTest, TheIntervalIsMeasuredOnTheFramesClockNotTheWallClock)
    {
        // Frame times are computed in double and narrowed to float only when set, so the rounding
        // is that of the engine's clock and not of the sum.
        constexpr double kFrame = 1.0 / 30.0;
        struct Case
        {
            const char* what;
            int firstFrame, frames;  // the second click that many frames after the first
            double wallSeconds;      // the wall clock between the two clicks
            bool accepted;
        };
        // The rows pin the interval between 467 ms, which is dropped, and 500 ms, which is
        // accepted. In the first one the clicks fall at about 0.167 s and 0.667 s, half a second
        // apart on the frames' clock, though the wall clock moves by 0.372 s. Frame 108000 is at
        // 3600 s, where neighbouring floats are about 0.00024 s apart, so the interval must still
        // hold on a coarser clock.
        const Case cases[] = {
            { "15 frames (500 ms), a fast wall clock", 5, 15, 0.372, true },
            { "15 frames late in a long run", 108000, 15, 0.2, true },
            { "14 frames (467 ms), a slow wall clock", 5, 14, 2.0, false },
            { "9 frames (300 ms), the wall clock stepped an hour on", 5, 9, 3600.0, false },
        };
        for (const Case& c : cases)
        {
            TestClock clock;
            // A new item for each case has no accepted click behind it, so the first click must
            // get through whatever time the previous case ended on.
            Ref<UiItem> item = Item("Button");
            Engine().unscaledTime = (float)(c.firstFrame * kFrame);
            item->OnChannel1(QUORAX_STR(""));
            ASSERT_EQ(Count("1B:null"), 1) << c.what;
            clock.Advance(c.wallSeconds);
            Engine().unscaledTime = (float)((c.firstFrame + c.frames) * kFrame);
            item->OnChannel1(QUORAX_STR(""));
            EXPECT_EQ(Count("1B:null"), c.accepted ? 2 : 1) << c.what;
            // Each case expects a count of 1 after its first click, so the entries of the last one
            // are removed.
            Calls().clear();
        }
    }

    TEST_F(UiItemTest, ProgrammaticClicksAndAZeroIntervalAreNeverDropped)
    {
        TestClock clock;
        Ref<UiItem> item = Item("Button");
        // The frames' clock is not moved in this test, so both pairs of clicks are zero seconds
        // apart. Null text skips the debounce in the first pair; in the second the texts are real
        // and the zero interval lets them through, which brings the count from 2 to 4.
        item->OnChannel1(nullptr);
        item->OnChannel1(nullptr);
        EXPECT_EQ(Count("1B:null"), 2);
        item->minClickInterval = 0.0f;
        item->OnChannel1(QUORAX_STR("a"));
        item->OnChannel1(QUORAX_STR("a"));
        EXPECT_EQ(Count("1B:null"), 4);
    }

    TEST_F(UiItemTest, AClickWithoutAPanelOnlyReachesTheHub)
    {
        // This object has no parent and so no panel. The click still reaches the hub, and the list
        // ends there because there is no screen to pass it to.
        Ref<UiItem> item = AddScriptTo<UiItem>(Engine().CreateGameObject("Loose"));
        item->Awake();
        item->OnChannel1(nullptr);
        EXPECT_EQ(Calls(), (Strings{ "Awake", "Hub1:null" }));
    }

    TEST_F(UiItemTest, WithoutAHubAClickStillReachesTheScreen)
    {
        // The hub is removed before the item wakes up, so Awake is not logged either and the log
        // holds the screen's hooks alone.
        UiEventHub::Current = nullptr;
        Ref<UiItem> item = Item("Button");
        item->OnChannel1(nullptr);
        EXPECT_EQ(Calls(), kClickHooks);
    }

    TEST_F(UiItemTest, GuideModeLetsOnlyTheGuidedItemThroughAndTellsTheWatcher)
    {
        // Static, because the watcher's lambda captures nothing; it is cleared by hand, as it
        // would keep its entries if the test ran again in the same process.
        static Strings watched;
        watched.clear();
        UiItem::guideModeKey = QUORAX_STR("step1");
        UiItem::guideWatcher = game::GuideWatcher::Create([](Ref<UiItem>, bool after) {
            watched.push_back(after ? "after" : "before");
            // With false returned from both calls the guided click goes on to the screen.
            return false;
        });
        // An item with another key is stopped before the watcher is told, so both the watcher's
        // list and the screen's log stay empty.
        Ref<UiItem> other = Item("Other");
        other->guideKey = QUORAX_STR("step2");
        other->OnChannel1(nullptr);
        EXPECT_TRUE(watched.empty());
        EXPECT_EQ(Count("1B:null"), 0);

        Ref<UiItem> guided = Item("Guided");
        guided->guideKey = QUORAX_STR("step1");
        guided->OnChannel1(nullptr);
        EXPECT_EQ(watched, (Strings{ "before", "after" }));
        EXPECT_EQ(Count("1B:null"), 1);
    }

    TEST_F(UiItemTest, APanelNotOnTopLogsAndStops)
    {
        Ref<UiItem> item = Item("Button");
        panel->Record = New<PanelRecord>(QUORAX_STR("Panel*Panel"));
        // The panel's depth of 1 is below the registry's 2, so it is not the top panel. The index
        // is set because an indexed item would otherwise call the standalone hook, and the missing
        // "Extra4" shows that the click stopped before that step too.
        panel->Record->Depth = 1;
        PanelRegistry::Depth = 2;
        item->index = 3;
        item->OnChannel1(nullptr);
        EXPECT_EQ(Count("1B:null"), 0);
        EXPECT_EQ(Count("Extra4"), 0);
        ASSERT_EQ(s_Logged.size(), 1u);
        EXPECT_NE(s_Logged[0].find("Button"), std::string::npos);
        EXPECT_NE(s_Logged[0].find("Panel"), std::string::npos);
    }

    TEST_F(UiItemTest, AnItemOfAnUnboundSubPanelClicksAsAnItemOfTheBoundPanelAboveIt)
    {
        panel->Record = New<PanelRecord>(QUORAX_STR("Panel*Panel"));
        panel->Record->Depth = 1;
        PanelRegistry::Depth = 1;
        // The inner panel has no record, which is what makes it unbound. Awake takes it as the
        // nearest panel, and the click then moves ownerPanel up to the outer one, whose depth 1
        // equals the registry's and so passes the top test.
        Ref<PanelBase> inner = AddScriptTo<PanelBase>(Engine().CreateGameObject("Inner", panel->get_gameObject()));
        Ref<UiItem> item = AddScriptTo<UiItem>(Engine().CreateGameObject("Button", inner->get_gameObject()));
        item->Awake();
        EXPECT_EQ(item->ownerPanel.Get(), inner.Get());
        item->OnChannel1(nullptr);
        EXPECT_EQ(Count("1B:null"), 1);  // the bound panel's screen heard it
        EXPECT_TRUE(s_Logged.empty());    // not dropped as off the top
        EXPECT_EQ(item->ownerPanel.Get(), panel.Get());
        // Without a bound panel above, the item keeps its own (unbound) panel.
        panel->Record = nullptr;
        Ref<UiItem> alone = AddScriptTo<UiItem>(Engine().CreateGameObject("Alone", inner->get_gameObject()));
        alone->Awake();
        alone->OnChannel1(nullptr);
        EXPECT_EQ(alone->ownerPanel.Get(), inner.Get());
    }

    TEST_F(UiItemTest, OnlyAnIndexedItemCallsTheStandaloneHookOrOpensItsScreen)
    {
        Ref<UiItem> item = Item("Button");
        // The item has no index yet, so the click must not reach the standalone hook. With index 2
        // it does so once.
        item->OnChannel1(nullptr);
        EXPECT_EQ(Count("Extra4"), 0);
        item->index = 2;
        item->OnChannel1(nullptr);
        EXPECT_EQ(Count("Extra4"), 1);
        // Without a screen the indexed click requests a panel, and the name it asks for is the
        // item's own.
        panel->Screen = nullptr;
        item->OnChannel1(nullptr);
        EXPECT_EQ(RequestedPanels(), (Strings{ "Button" }));
    }

    TEST_F(UiItemTest, InAPanelWithOpeningArgumentsNumbersGoToTheHubAndOtherNamesStillClick)
    {
        panel->Record = New<PanelRecord>(QUORAX_STR("Panel*Panel"));
        // A payload of any plain object switches the item to reading its name as a number. "7" is
        // reported to the hub as number 7, "ok" is not reported, and both go on to the screen's
        // click hooks. In neither case does the hub get its usual channel 1 entry.
        panel->Record->Payload = New<System::Object>();
        Ref<UiItem> numbered = Item("7");
        numbered->OnChannel1(nullptr);
        EXPECT_EQ(Calls(), (Strings{ "Awake", "Numbered:7", "1B:null", "1C:null", "1A:null", "1D:null" }));

        Calls().clear();
        Ref<UiItem> ok = Item("ok");
        ok->OnChannel1(nullptr);
        EXPECT_EQ(Calls(), (Strings{ "Awake", "1B:null", "1C:null", "1A:null", "1D:null" }));
    }

    TEST_F(UiItemTest, ABoxAnswerGoesToTheAskingScreensNumberedHook)
    {
        Ref<RecordingScreen> asking = AddScriptTo<RecordingScreen>(Engine().CreateGameObject("Asking"));
        Ref<game::MessageBoxArgs> box = New<game::MessageBoxArgs>();
        // A message box as payload, with a screen as its owner data, sends the answer to the
        // numbered hook alone: the log has no hub number and no click hooks.
        box->ownerData = asking;
        panel->Record = New<PanelRecord>(QUORAX_STR("Panel*Panel"));
        panel->Record->Payload = box;
        Ref<UiItem> item = Item("1");
        item->OnChannel1(nullptr);
        EXPECT_EQ(Calls(), (Strings{ "Awake", "NumberedHook:1" }));
    }

    TEST_F(UiItemTest, ChannelsTwoToSevenReachTheHubThenTheScreen)
    {
        Ref<UiItem> item = Item("Slider");
        // Removes the "Awake" entry, so the list below holds just the two channels, each with the
        // hub ahead of the screen's B, A and C.
        Calls().clear();
        item->OnChannel2(nullptr);
        item->OnChannel5(0.5f);
        EXPECT_EQ(Calls(), (Strings{ "Hub2", "2B", "2A", "2C", "Hub5", "5B", "5A", "5C" }));
    }

    TEST_F(UiItemTest, ActivateReachesTheScreensItemHookAndLogsAFailingFilter)
    {
        Ref<UiItem> item = Item("Button");
        item->Activate();
        EXPECT_EQ(Count("Item"), 1);

        // The filter throws inside Activate. The exception must not reach the caller: its message
        // goes to the log at level 2 and the screen's hook is not called, so the count stays at 1.
        UiItem::activateFilter = game::ActivateFilter::Create([](Ref<UiItem>) -> bool {
            quorax::ThrowInvalidOperation("filter broke");
        });
        item->Activate();
        EXPECT_EQ(Count("Item"), 1);
        ASSERT_EQ(s_Logged.size(), 1u);
        EXPECT_NE(s_Logged[0].find("filter broke"), std::string::npos);
    }
    TEST_F(UiItemTest, NamePartsAndDataAreWhatScreensFillTheItemFrom)
    {
        // Names are split at # and nowhere else, so the underscore in room_number stays. A
        // trailing # yields an empty last part, which is why "key#" has two parts and not one.
        const std::pair<const char*, Strings> names[] = {
            { "seat#2", { "seat", "2" } }, { "room_number", { "room_number" } }, { "a#b#c", { "a", "b", "c" } }, { "key#", { "key", "" } },
        };
        for (const auto& [name, parts] : names)
        {
            Ref<Array<Ref<System::String>>> got = Item(name)->get_NameParts();
            Strings texts;
            for (int32_t i = 0; i < got->get_Length(); ++i)
                texts.push_back(quorax_test::Utf8(got->at(i)));
            EXPECT_EQ(texts, parts) << name;
        }
        // The item's own holder first, else the nearest holder among its parents.
        Ref<GameObject> row = Engine().CreateGameObject("Row", panel->get_gameObject());
        Ref<game::ParamNode> rowNode = AddScriptTo<game::ParamNode>(row);
        rowNode->value = quorax_test::Str("row");
        // This item has no holder of its own, and GetData finds the row's node through the parent
        // without Awake having run.
        Ref<UiItem> inRow = AddScriptTo<UiItem>(Engine().CreateGameObject("cell", row));
        EXPECT_EQ(quorax_test::Utf8(Cast<System::String>(inRow->GetData())), "row");
        // The "Own" object lies outside the row, so it can be found only through valueHolder;
        // getting its value shows that the item's own holder goes before its parents.
        inRow->valueHolder = AddScriptTo<game::ParamNode>(Engine().CreateGameObject("Own"));
        inRow->valueHolder->value = quorax_test::Str("own");
        EXPECT_EQ(quorax_test::Utf8(Cast<System::String>(inRow->GetData())), "own");
        // Neither this item nor the panel above it has a holder, so the result is null and not an
        // error.
        EXPECT_EQ(Item("alone")->GetData().Get(), nullptr);
    }
}

}  // namespace ui_item_tests
