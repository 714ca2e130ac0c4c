// The UI base behaviours: what a component reports to the hub, the screens' dispatch
// order per channel, the input-focus filter and the text-parts readers.
#include "Game/Common/Tests/Support/UiFixtures.h"

#include "Game/Common/UiItem.h"

using namespace game_test;
using game::TextPartsRecord;
using game::UiEventBehaviour;
using game::UiEventHub;
using game::UiHandlerBase;
using ui_fixtures::Calls;
using ui_fixtures::RecordingHub;
using ui_fixtures::RecordingScreen;
using Strings = std::vector<std::string>;

// RecordingHub is created through New and RecordingScreen through AddScript, so both are
// registered with the runtime here, at global scope.
QUORAX_REGISTER(ui_fixtures::RecordingHub, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ui_fixtures::RecordingScreen, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    class UiBehavioursTest : public GameTest
    {
    protected:
        // The call log, the current hub and the focus are shared by the tests of this fixture, so
        // each test starts with an empty log, a hub of its own and no focus.
        void SetUp() override
        {
            GameTest::SetUp();
            Calls().clear();
            UiEventHub::Current = New<RecordingHub>();
            UiHandlerBase::ClearFocus();
        }
        // The statics are let go before the base class tears down, so that they keep no reference
        // to an object this test made.
        void TearDown() override
        {
            UiEventHub::Current = nullptr;
            UiHandlerBase::ClearFocus();
            GameTest::TearDown();
        }
    };

    TEST_F(UiBehavioursTest, WakeUpAndStartAreReportedOnceEachAndNotWithoutAHub)
    {
        Ref<UiEventBehaviour> component = AddScript<UiEventBehaviour>("Button");
        EXPECT_EQ(component->index, -1);
        // The stale text shows that Awake and Start together reset keyText to empty; a component
        // that left it alone would fail the check below.
        component->keyText = QUORAX_STR("stale");
        component->Awake();
        component->Start();
        EXPECT_EQ(Calls(), (Strings{ "Awake", "Start" }));
        EXPECT_EQ(quorax_test::Utf8(component->keyText), "");

        // With no current hub the same calls must neither fail nor add to the log, so the expected
        // list stays at the two entries made earlier.
        UiEventHub::Current = nullptr;
        component->Awake();
        component->Start();
        component->OnChannel1(QUORAX_STR("x"));
        component->OnChannel5(1.0f);
        EXPECT_EQ(Calls(), (Strings{ "Awake", "Start" }));
    }

    TEST_F(UiBehavioursTest, EachForwarderReachesItsOwnHubOperation)
    {
        // Null arguments are enough, since for channels 2 to 7 the log holds just the channel's
        // number; only channel 1 also records its text. A forwarder wired to a neighbour's
        // operation would show up as a wrong digit.
        Ref<UiEventBehaviour> component = AddScript<UiEventBehaviour>("Button");
        component->OnChannel1(QUORAX_STR("p"));
        component->OnChannel2(nullptr);
        component->OnChannel3(nullptr);
        component->OnChannel4(nullptr);
        component->OnChannel5(0.5f);
        component->OnChannel6(0.5f);
        component->OnChannel7(nullptr);
        EXPECT_EQ(Calls(), (Strings{ "Hub1:p", "Hub2", "Hub3", "Hub4", "Hub5", "Hub6", "Hub7" }));
    }

    TEST_F(UiBehavioursTest, TheDispatchersCallTheirHooksInTheirFixedOrder)
    {
        Ref<RecordingScreen> screen = AddScript<RecordingScreen>("Screen");
        Ref<UiEventBehaviour> sender = AddScript<UiEventBehaviour>("Button");
        screen->OnChannel1(sender, QUORAX_STR("t"));
        // Channel 1 has four hooks and runs C before A; channels 2 to 7 have three and run B, A,
        // C. Screens that rely on one hook having run before another depend on this order.
        EXPECT_EQ(Calls(), (Strings{ "1B:t", "1C:t", "1A:t", "1D:t" }));
        Calls().clear();
        screen->OnChannel2(sender, nullptr);
        screen->OnChannel3(sender, nullptr);
        screen->OnChannel4(sender, nullptr);
        screen->OnChannel5(sender, 1.0f);
        screen->OnChannel6(sender, 1.0f);
        screen->OnChannel7(sender, nullptr);
        EXPECT_EQ(Calls(), (Strings{ "2B", "2A", "2C", "3B", "3A", "3C", "4B", "4A", "4C", "5B", "5A", "5C", "6B", "6A", "6C", "7B", "7A", "7C" }));
    }

    TEST_F(UiBehavioursTest, TheFocusFilterBlocksOnlyOnBlockAll)
    {
        // Setting a focus records the target's name but leaves input open. IsInputOpen turns false
        // after BlockAll, and ClearFocus opens it again.
        Ref<MorvaEngine::GameObject> target = Engine().CreateGameObject("Target");
        EXPECT_TRUE(UiHandlerBase::IsInputOpen());
        UiHandlerBase::SetFocus(target);
        ASSERT_TRUE(UiHandlerBase::focusNames.Get() != nullptr);
        EXPECT_EQ(quorax_test::Utf8(UiHandlerBase::focusNames->at(0)), "Target");
        EXPECT_TRUE(UiHandlerBase::IsInputOpen());
        UiHandlerBase::BlockAll();
        EXPECT_FALSE(UiHandlerBase::IsInputOpen());
        UiHandlerBase::ClearFocus();
        EXPECT_TRUE(UiHandlerBase::IsInputOpen());

        // The first SetFocus fills the name list, so the null at the end proves that the second
        // call, made with the destroyed target, emptied it and did not just leave it unset.
        UiHandlerBase::SetFocus(target);
        Engine().Destroy(target);
        UiHandlerBase::SetFocus(target);
        EXPECT_EQ(UiHandlerBase::focusNames.Get(), nullptr);
    }

    TEST_F(UiBehavioursTest, TextPartsReadersNeverIndexPastTheEnd)
    {
        struct Case
        {
            // An empty list here goes with isNull, which leaves the record's array null.
            std::vector<const char*> parts;
            bool isNull;
            const char *part0, *part1;
            bool part3, part4;
        };
        // Part 3 and part 4 are read at indexes 3 and 4. A missing one counts as a match, "1"
        // matches and "0" does not. With a, b, c, 0 the result is false for part 3, but true for
        // part 4, because index 4 does not exist.
        const Case cases[] = {
            { {}, true, "", "", true, true },
            { { "a" }, false, "a", "", true, true },
            { { "a", "b", "c" }, false, "a", "b", true, true },
            { { "a", "b", "c", "1" }, false, "a", "b", true, true },
            { { "a", "b", "c", "0" }, false, "a", "b", false, true },
            { { "a", "b", "c", "1", "0" }, false, "a", "b", true, false },
            { { "a", "b", "c", "0", "1" }, false, "a", "b", false, true },
        };
        for (const Case& c : cases)
        {
            Ref<TextPartsRecord> record = New<TextPartsRecord>();
            if (!c.isNull)
            {
                record->parts = Array<Ref<System::String>>::New((int32_t)c.parts.size());
                for (size_t i = 0; i < c.parts.size(); ++i)
                    record->parts->at((int32_t)i) = quorax_test::Str(c.parts[i]);
            }
            EXPECT_EQ(quorax_test::Utf8(record->GetPart0()), c.part0) << c.parts.size();
            EXPECT_EQ(quorax_test::Utf8(record->GetPart1()), c.part1) << c.parts.size();
            EXPECT_EQ(record->Part3Matches(), c.part3) << c.parts.size();
            EXPECT_EQ(record->Part4Matches(), c.part4) << c.parts.size();
        }
    }

    TEST_F(UiBehavioursTest, TheSlotArrayHasItsCapacityAndCursors)
    {
        Ref<game::SlotArrayBehaviour> slots = AddScript<game::SlotArrayBehaviour>("Slots");
        // These are the values straight after AddScript; the test calls neither Awake nor Start.
        EXPECT_EQ(slots->slots->get_Length(), 48);
        EXPECT_EQ(slots->cursor, 0);
        EXPECT_EQ(slots->secondCursor, -1);
    }
}
