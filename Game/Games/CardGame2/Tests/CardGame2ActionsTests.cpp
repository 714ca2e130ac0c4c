// Card table game 2's seat actions, calls and flag records, their status texts and clips,
// quick voice phrases, bonus bubbles, leaving, and the decision stops.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Fixture.h"

#include "Managed/UI/Widgets/Text.h"
#include "Game/Session/SeatViewGroup.h"

namespace card_game2_actions_tests
{
    using namespace card_game2_fixture;
    using game::cardgame2::CardGame2View;
    namespace texts = game::cardgame2::texts;

    // Calls the rules object directly and reads what it leaves behind: byte records in
    // rules->sent, clip and warning lines in s_Lines, log text, countdown fields and active flags
    // on objects. Lines and log entries pile up from call to call, so a test that runs several
    // cases clears them first, or an earlier case's clip would be counted again. Arrays such as
    // handShown and bonusTexts are indexed by seat minus one, while panels, timers and seat states
    // go by position, counted from my own seat.
    class CardGame2ActionsTest : public CardGame2Fixture
    {
    protected:
        // Builds the expected clip name from its parts. Voice 2 and number 4 give head, game key,
        // "_2", the middle part, "4" and the common ending.
        std::string Clip(const char* head, int32_t voice, const char* middle, int32_t n)
        {
            return std::string(head) + texts::kGameKey + "_" + std::to_string(voice) + middle + std::to_string(n) + texts::kClipC;
        }
    };

    TEST_F(CardGame2ActionsTest, TheSendersPutOutTheirRecords)
    {
        rules->SendAction(3, 5, 2);
        rules->SendAction(259, 1, 3);  // low bytes as they stand
        rules->SendFlag();
        // SendCall takes no arguments: it sends state.call as it stands, so the fields have to be
        // filled in first.
        rules->state.call.tag = 2;
        rules->state.call.kind = 1;
        rules->state.call.seat = 4;
        rules->state.call.value = 6;
        rules->state.call.isSix = true;
        rules->SendCall();
        // An assert, not an expect, since the lines below index all four records.
        ASSERT_EQ(rules->sent.size(), 4u);
        EXPECT_EQ(rules->sent[0], std::vector<uint8_t>({ 3, 5, 2 }));
        // 259 is 256 + 3, so its low byte goes out as 3; the sender does not refuse the larger
        // number.
        EXPECT_EQ(rules->sent[1], std::vector<uint8_t>({ 3, 1, 3 }));
        // The flag record is a four-byte integer 1, lowest byte first.
        EXPECT_EQ(rules->sent[2], std::vector<uint8_t>({ 1, 0, 0, 0 }));
        // Seven fields of four bytes each make 28. The seat is therefore at 8, the value at 12 and
        // isSix at 16; a bool also takes four bytes, so the next flag, left false, starts at 20.
        ASSERT_EQ(rules->sent[3].size(), 28u);
        EXPECT_EQ(rules->sent[3][0], 2);
        EXPECT_EQ(rules->sent[3][8], 4);
        EXPECT_EQ(rules->sent[3][12], 6);
        EXPECT_EQ(rules->sent[3][16], 1);
        EXPECT_EQ(rules->sent[3][20], 0);
    }

    TEST_F(CardGame2ActionsTest, ActionStatusTextsAndTheirClips)
    {
        struct Case
        {
            int32_t action, value;
            bool open;
            const char* text;
            int32_t clip;  // 0: none
        };
        // For action 3 the open hand changes the result: value 1 keeps its text but moves from
        // clip 2 to 5, and value 2 changes both text and clip. Action 4 gives those open-hand
        // results even with the hand closed. Actions 5 and 6 have a text but no clip, and an
        // unknown pair gives neither.
        const Case cases[] = {
            { 1, 3, false, texts::kStatusTexts[0], 1 }, { 2, 3, false, texts::kStatusTexts[1], 4 }, { 1, 2, false, "", 0 },
            { 3, 1, false, texts::kStatusTexts[2], 2 }, { 3, 2, false, texts::kStatusTexts[3], 3 }, { 3, 1, true, texts::kStatusTexts[2], 5 },
            { 3, 2, true, texts::kStatusTexts[4], 6 },  { 4, 1, false, texts::kStatusTexts[2], 5 }, { 4, 2, false, texts::kStatusTexts[4], 6 },
            { 3, 7, false, "", 0 },                     { 5, 1, false, texts::kStatusTexts[5], 0 }, { 5, 9, false, texts::kStatusTexts[6], 0 },
            { 6, 0, false, texts::kStatusTexts[7], 0 }, { 7, 1, false, "", 0 },
        };
        for (const Case& c : cases)
        {
            // The captured lines would otherwise still hold the previous case's clip.
            s_Lines.clear();
            rules->state.handShown->at(2) = c.open ? 1 : 0;  // my partner's hand (seat 3)
            EXPECT_EQ(Utf8(rules->GetActionStatus(c.action, c.value, 2)), c.text) << c.action << "/" << c.value;
            const std::vector<std::string> clips = Clips();
            if (c.clip == 0)
                EXPECT_TRUE(clips.empty()) << c.action << "/" << c.value;
            else
                EXPECT_EQ(clips, std::vector<std::string>({ Clip(texts::kClipA, 2, texts::kClipB, c.clip) })) << c.action << "/" << c.value;
        }
    }

    TEST_F(CardGame2ActionsTest, CallTextsComeFromTheirTablesAndAValueOutsideIsRefused)
    {
        // Call values count from 1 and the tables from 0, so value 16 reads entry 15 while the
        // clip keeps the 16.
        EXPECT_EQ(Utf8(rules->GetCallText(1, 16, 3)), texts::kFirstNames[15]);
        EXPECT_EQ(Clips(), std::vector<std::string>({ Clip(texts::kClipA, 3, texts::kClipD, 16) }));
        s_Lines.clear();
        EXPECT_EQ(Utf8(rules->GetCallText(2, 18, 1)), texts::kSecondNames[17]);
        EXPECT_EQ(Clips(), std::vector<std::string>({ Clip(texts::kClipA, 1, texts::kClipE, 18) }));
        // These sit just outside the tables: 17 is one past the first table's 16 values, 0 and 19
        // lie on either side of the second table's 1 to 18.
        for (const auto& [kind, value] : { std::pair{ 1, 17 }, std::pair{ 2, 0 }, std::pair{ 2, 19 } })
        {
            s_Lines.clear();
            EXPECT_EQ(Utf8(rules->GetCallText(kind, value, 1)), "") << kind << "/" << value;
            EXPECT_TRUE(Clips().empty()) << kind << "/" << value;
            // A refused value leaves exactly one warning line, besides the empty text.
            EXPECT_EQ(LinesWith(texts::kBadCallValue), 1);
        }
    }

    TEST_F(CardGame2ActionsTest, AQuickPhrasePlaysItsClipOnlyFromTwoNumbers)
    {
        rules->OnTableText(Str("2_14"), 2);
        EXPECT_EQ(Clips(), std::vector<std::string>({ std::string(texts::kClipF) + texts::kGameKey + "_2" + texts::kClipG + "14" + texts::kClipC }));
        // In turn: the second part is no number, the second part is missing, the first part is no
        // number, and nothing at all. The parts end up in a clip name, so each of these has to be
        // refused before one is built.
        for (const char* text : { "2_x", "2", "../a_3", "" })
        {
            s_Lines.clear();
            rules->OnTableText(Str(text), 2);
            EXPECT_TRUE(Clips().empty()) << text;
            EXPECT_EQ(LinesWith(texts::kBadPhrase), 1) << text;
        }
    }

    TEST_F(CardGame2ActionsTest, ABonusBubbleShowsTheSeatsTextAndHidesOnTheSecondToggle)
    {
        Ref<CardGame2View> view = AddScript<CardGame2View>("View");
        view->bonusPanels = Array<ObjectRef>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            view->bonusPanels->at(i) = Hidden("Bubble");
            Ref<MorvaEngine::UI::Text> label = AddScript<MorvaEngine::UI::Text>("Label");
            // The label has to be a child of its panel, because the text is looked up among the
            // panel's children.
            Engine().SetParent(label->get_gameObject(), view->bonusPanels->at(i));
        }
        rules->SetView(view);
        SetMySeat(2);
        rules->bonusTexts->at(3) = Str("7x4 ");  // seat 4: position 3 from seat 2
        for (int32_t i = 0; i < 4; ++i)
            rules->seatFlashTicks->at(i) = -1;
        // The argument is a position index from 0, while bonusTexts goes by seat. Index 0 is seat
        // 2 here, whose text was not set, so neither the panel nor its counter moves.
        rules->ToggleSeatBubble(0);  // seat 2 has no bonus text
        EXPECT_FALSE(view->bonusPanels->at(0)->get_activeSelf());
        EXPECT_EQ(rules->seatFlashTicks->at(0), -1);
        rules->ToggleSeatBubble(2);
        EXPECT_TRUE(view->bonusPanels->at(2)->get_activeSelf());
        // Showing the bubble starts its counter at 3; -1 means that none is running.
        EXPECT_EQ(rules->seatFlashTicks->at(2), 3);
        EXPECT_EQ(Utf8(view->bonusPanels->at(2)->GetComponentInChildren<MorvaEngine::UI::Text>(true)->get_text()), "7x4 ");
        // The second toggle hides the bubble at once, without waiting for the counter to run down.
        rules->ToggleSeatBubble(2);
        EXPECT_FALSE(view->bonusPanels->at(2)->get_activeSelf());
        EXPECT_EQ(rules->seatFlashTicks->at(2), -1);
    }

    TEST_F(CardGame2ActionsTest, LeavingPassesThePlayersStateCode)
    {
        api->players->get_Item(3)->State = 4;  // someone plays: the leave itself is refused by the base
        // Each pair is my player's state and the exit code expected for it: state 4 gives code 2,
        // state 3 gives code 1.
        for (const auto& [state, code] : { std::pair{ 4, 2 }, std::pair{ 3, 1 } })
        {
            log.Clear();
            api->players->get_Item(0)->State = state;
            // Cleared so that the 101 below can only come from RequestLeave filling the id in
            // again.
            rules->myPlayerId = -1;
            rules->RequestLeave();
            EXPECT_EQ(rules->myPlayerId, 101);
            EXPECT_TRUE(log.Contains("Exit code " + std::to_string(code))) << state;
        }
        log.Clear();
        rules->state.phase = 2;
        rules->OnLeavePressed();
        EXPECT_FALSE(log.Contains("Exit code"));  // in a round: only the prompt
        rules->state.phase = 0;
        rules->OnLeavePressed();
        EXPECT_TRUE(log.Contains("Exit code"));
    }

    TEST_F(CardGame2ActionsTest, StoppingTheDecisionResetsEveryCountdown)
    {
        rules->teamButtonA = Badge("TeamA");
        // Three different start values, none of them a reset value, so a counter that was left
        // alone shows up below.
        for (int32_t i = 0; i < 4; ++i)
        {
            rules->get_SeatStates()->at(i).badgeTicks = 5;
            rules->get_SeatStates()->at(i).settleTicks = 6;
            rules->get_SeatStates()->at(i).waitTicks = 7;
        }
        rules->StopDecision();
        for (int32_t i = 0; i < 4; ++i)
        {
            // The idle values differ: badge and settle countdowns stop at -1, the wait countdown
            // at 0.
            EXPECT_EQ(rules->get_SeatStates()->at(i).badgeTicks, -1);
            EXPECT_EQ(rules->get_SeatStates()->at(i).settleTicks, -1);
            EXPECT_EQ(rules->get_SeatStates()->at(i).waitTicks, 0);
        }
        EXPECT_FALSE(rules->teamButtonA->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(log.Contains(texts::kDecisionStopped));
    }

    TEST_F(CardGame2ActionsTest, HidingTheDecisionControlsEndsAutoPlay)
    {
        Ref<CardGame2View> view = AddScript<CardGame2View>("View");
        view->autoPlayOverlay = Engine().CreateGameObject("Auto");
        view->teamButtonCObject = Engine().CreateGameObject("TeamC");
        rules->SetView(view);
        rules->playButton = Badge("Play");
        rules->panelB = Badge("PanelB");
        rules->autoPlaying = true;
        // The controls are split between two owners: the play button and panel B hang on the
        // rules, the overlay and the third team button on the view. Both have to be set before
        // this call.
        rules->HideDecisionButtons();
        EXPECT_FALSE(rules->playButton->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(rules->panelB->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(view->autoPlayOverlay->get_activeSelf());
        EXPECT_FALSE(view->teamButtonCObject->get_activeSelf());
        EXPECT_FALSE(rules->autoPlaying);
        EXPECT_TRUE(rules->emptyHandHandled);
        // Hiding the controls does not block my own badge: its timer, at position index 0, can
        // still be shown afterwards.
        rules->ShowOwnBadge();
        EXPECT_TRUE(rules->seatTimers->at(0)->get_activeSelf());
    }
}
