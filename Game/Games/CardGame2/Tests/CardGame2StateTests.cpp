// Card table game 2's turn timer, play and pass buttons, round result, bottom-card reveal and
// the auto-play switch with the records it sends.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <string>
#include <vector>

namespace card_game2_state_tests
{
using namespace card_game2_scene;

namespace
{
    // The tests set up the rules object (counting), call its methods and check what came out: the
    // active flags of buttons and panels, the players' Countdown values, or the byte records
    // gathered in counting->sent. The view owns some of the objects that the rules show and hide,
    // so it is bound to the rules before a test starts. State carries over from step to step
    // inside a test, so the order of the calls matters: a repeated switch-on or switch-off is
    // judged against the call before it.
    class CardGame2StateTest : public CardGame2Scene
    {
    protected:
        void SetUp() override
        {
            CardGame2Scene::SetUp();
            view->SetUp();
            view->BindRules();
            // The overlay starts inactive, so finding it active later is the work of AutoPlayOn.
            view->autoPlayOverlay = Engine().CreateGameObject("AutoPlay");
            view->autoPlayOverlay->SetActive(false);
            counting->playButton = Shown("Play");
            counting->passButton = Shown("Pass");
            counting->partnerPlayButton = Shown("PartnerPlay");
            counting->partnerPassButton = Shown("PartnerPass");
        }
        // Writes the high half of each byte first and groups the bytes by four, so that one 32-bit
        // field reads as one word: the bytes 0A 00 00 00 01 give "0A000000 01". The space goes
        // before bytes 4, 8 and so on, which leaves none at either end.
        static std::string Hex(const std::vector<uint8_t>& bytes)
        {
            static const char* digits = "0123456789ABCDEF";
            std::string out;
            for (size_t i = 0; i < bytes.size(); ++i)
            {
                if (i > 0 && i % 4 == 0)
                    out += ' ';
                out += digits[bytes[i] >> 4];
                out += digits[bytes[i] & 15];
            }
            return out;
        }
    };

    // Positions count from my own seat as 1. From seat 2, position 3 is two seats further on, seat
    // 4, which is index 3 among the players. The others keep -1.
    TEST_F(CardGame2StateTest, TheTurnTimerRunsAtTheTurnSeatOnly)
    {
        SetMySeat(2);
        counting->SetTurnTimer(3);  // my partner, server seat index 3
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(api->players->get_Item(i)->Countdown, i == 3 ? 24 : -1) << i;
        // Position 0 is outside the range: the call leaves the running 24 as it was and adds one
        // line with the bad-position text.
        counting->SetTurnTimer(0);
        EXPECT_EQ(api->players->get_Item(3)->Countdown, 24);
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kBadTurnPosition), 1);
    }

    // Card k comes up on call k + 3, so the first is seen on call 3 and the fourth on call 6. The
    // points badge follows on call 7, and calls 8 and 9 change nothing on screen.
    TEST_F(CardGame2StateTest, TheBottomRevealShowsFourFacesThenThePointsThenStops)
    {
        view->deckCountBadge->SetActive(false);
        counting->bottomPoints = 25;
        for (int32_t k = 0; k < 4; ++k)
            counting->bottomFaces->at(k) = 10 + k;
        counting->bottomRevealStep = 0;
        for (int32_t call = 1; call <= 9; ++call)
        {
            counting->RevealBottomStep();
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_EQ(view->deckCards->at(k)->get_gameObject()->get_activeSelf(), call >= k + 3) << call << "/" << k;
            EXPECT_EQ(view->deckCountBadge->get_activeSelf(), call >= 7) << call;
        }
        // The step has left the upward count and rests on a negative value.
        EXPECT_EQ(counting->bottomRevealStep, -9);
    }

    TEST_F(CardGame2StateTest, AutoPlaySendsOnlyInThePlayPhaseAndNotSeated)
    {
        SetMySeat(3);
        session->set_IsSeated(false);
        counting->state.phase = 1;
        counting->AutoPlayOn();
        EXPECT_TRUE(counting->sent.empty());
        EXPECT_FALSE(counting->autoPlaying);
        counting->state.phase = 2;
        counting->AutoPlayOn();
        ASSERT_EQ(counting->sent.size(), 1u);
        // Four little-endian 32-bit fields: 10 and 1, then my seat 3 and phase 2.
        EXPECT_EQ(Hex(counting->sent[0]), "0A000000 01000000 03000000 02000000");
        EXPECT_TRUE(view->autoPlayOverlay->get_activeSelf());
        // Auto-play is already on, so a repeated call must not send a second record.
        counting->AutoPlayOn();
        EXPECT_EQ(counting->sent.size(), 1u);
        counting->state.turnSeat = 3;
        // Pass is hidden by hand, so the check below can tell that switching off on my turn leaves
        // the play button up without bringing pass back.
        counting->passButton->get_gameObject()->SetActive(false);
        counting->AutoPlayOff();
        ASSERT_EQ(counting->sent.size(), 2u);
        // The switch-off record carries zeros in both auto-play fields but still names the seat
        // and phase.
        auto off = Decode<game::cardgame2::CardGame2AutoPlayRecord>(counting->sent[1]);
        EXPECT_EQ(off.autoValue, 0);
        EXPECT_EQ(off.autoOn, 0);
        EXPECT_EQ(off.seat, 3);
        EXPECT_EQ(off.phase, 2);
        EXPECT_FALSE(view->autoPlayOverlay->get_activeSelf());
        EXPECT_TRUE(Active(counting->playButton));
        EXPECT_FALSE(Active(counting->passButton));
        counting->AutoPlayOff();
        EXPECT_EQ(counting->sent.size(), 2u);
    }

    TEST_F(CardGame2StateTest, WhenMyPartnerPlaysMyHandAutoPlayTellsNobody)
    {
        session->set_IsSeated(false);
        counting->state.phase = 2;
        // This value is the only thing that separates the case from the sending one above: the
        // flag is still set here, but no record goes out.
        counting->state.handControl->at(0) = 2;
        counting->AutoPlayOn();
        EXPECT_TRUE(counting->autoPlaying);
        EXPECT_TRUE(counting->sent.empty());
    }

    // Position 1 works my own buttons and position 3 my partner's. With no cards in the last play
    // there is nothing to pass on, so only play is offered; with two cards both are.
    TEST_F(CardGame2StateTest, ActionButtonsFollowTheTurnPositionAndControl)
    {
        counting->state.lastPlay.cardCount = 0;
        counting->UpdateActionButtons(1);
        EXPECT_TRUE(Active(counting->playButton));
        EXPECT_FALSE(Active(counting->passButton));
        EXPECT_FALSE(Active(counting->partnerPlayButton));
        counting->state.handControl->at(0) = 1;
        counting->state.lastPlay.cardCount = 2;
        counting->UpdateActionButtons(3);
        EXPECT_TRUE(Active(counting->partnerPlayButton));
        EXPECT_TRUE(Active(counting->partnerPassButton));
        // Auto-play outranks the rest: the last play still has two cards, yet both of my buttons
        // go down.
        counting->autoPlaying = true;
        counting->UpdateActionButtons(1);
        EXPECT_FALSE(Active(counting->playButton));
        EXPECT_FALSE(Active(counting->passButton));
    }

    TEST_F(CardGame2StateTest, TheResultStartsTheCountdown)
    {
        counting->resultObject = Engine().CreateGameObject("Result");
        counting->resultObject->SetActive(false);
        counting->ShowResult(true);
        EXPECT_TRUE(counting->resultObject->get_activeSelf());
        // This is the flag that Tick counts on before it starts the next round, so showing the
        // result is what sets the next round going.
        EXPECT_TRUE(counting->countdownRunning);
        counting->ShowResult(false);
        EXPECT_FALSE(counting->resultObject->get_activeSelf());
    }

    // One call to UpdateTeamButtonA settles all three team buttons and the panels, not just button
    // A.
    TEST_F(CardGame2StateTest, TheHandOpeningButtonsFollowTheOpenHandsAndControl)
    {
        // The rules get the view's own objects, so both sides switch the same buttons and panels.
        counting->teamButtonA = view->teamButtonA;
        counting->teamButtonB = view->teamButtonB;
        counting->teamButtonC = view->teamButtonC;
        counting->panelC = view->panelC;
        counting->panelD = view->panelD;
        counting->badgePanel = Shown("Badges");
        // The first five values are the input; a, b, c and panels are the active flags expected
        // after the call.
        struct Case
        {
            int32_t mineLeft, partnerLeft, mineShown, mineControl, partnerMarkB;
            bool a, b, c, panels;
        };
        const Case cases[] = {
            { 10, 10, 0, 0, 0, true, true, true, true },     // closed hands, partner holding: A shown, the rest untouched
            { 10, 0, 0, 0, 0, false, true, true, true },     // partner out: B offered
            { 10, 5, 1, 0, 0, false, true, true, false },    // laid open, nobody asked: B shown, panels hidden
            { 10, 5, 1, 0, 1, false, false, true, true },    // laid open, asked: panels shown
            { 10, 5, 1, 2, 0, false, false, true, true },    // my partner plays my hand: take-back button C
            { 0, 5, 1, 2, 0, false, false, false, true },
        };
        for (const Case& c : cases)
        {
            // Everything is switched on before each case. A false expectation therefore proves
            // that the call hid the object, while a true one covers both shown and left alone.
            for (const auto& o : { counting->teamButtonA, counting->teamButtonB, counting->teamButtonC, counting->panelC, counting->panelD, counting->badgePanel })
                o->get_gameObject()->SetActive(true);
            // Index 0 is my own seat and index 2 my partner's. In the last case my hand is empty,
            // so button C goes down even though my partner has control.
            counting->state.cardsLeft->at(0) = c.mineLeft;
            counting->state.cardsLeft->at(2) = c.partnerLeft;
            counting->state.handShown->at(0) = (uint8_t)c.mineShown;
            counting->state.handControl->at(0) = (uint8_t)c.mineControl;
            counting->state.seatMarksB->at(2) = (uint8_t)c.partnerMarkB;
            counting->UpdateTeamButtonA();
            const std::string at = std::to_string(c.mineLeft) + "/" + std::to_string(c.partnerLeft) + "/" + std::to_string(c.mineControl);
            EXPECT_EQ(Active(counting->teamButtonA), c.a) << at;
            EXPECT_EQ(Active(counting->teamButtonB), c.b) << at;
            EXPECT_EQ(Active(counting->teamButtonC), c.c) << at;
            EXPECT_EQ(Active(counting->panelC), c.panels) << at;
        }
    }
}
}
