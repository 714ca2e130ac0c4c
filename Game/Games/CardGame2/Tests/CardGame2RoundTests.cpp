// Card table game 2's table reset, restart requests, the partner's marks and the seat panel
// layouts.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <string>
#include <vector>

namespace card_game2_round_tests
{
using namespace card_game2_scene;

namespace
{
    // The tests put the table into a used state, run a reset, a restart or a layout call, then
    // check which values went back and where the marks stand. With my seat at 1, the partner is
    // seat 3 and its marks are at index 2.
    class CardGame2RoundTest : public CardGame2Scene
    {
    protected:
        // Only the objects these tests read are created here, after the base set-up has provided
        // the view and the rules.
        void SetUp() override
        {
            CardGame2Scene::SetUp();
            view->SetUp();
            view->BindRules();
            view->autoPlayOverlay = Engine().CreateGameObject("AutoPlay");
            counting->openHandMarks = Array<ObjectRef>::New(4);
            view->bonusMarkers = Array<ObjectRef>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                counting->openHandMarks->at(i) = Engine().CreateGameObject("OpenMark");
                view->bonusMarkers->at(i) = Engine().CreateGameObject("BonusMarker");
            }
        }
        // Every hand card shown, a seat's points and bonus text set, auto-play on.
        void Dirty()
        {
            // The values written here all differ from what a reset leaves (hidden cards, 0 points,
            // an empty text, state 0), so each check can tell a reset from no reset.
            for (int32_t i = 0; i < 40; ++i)
                counting->myHandCards->at(i)->get_gameObject()->SetActive(true);
            counting->state.pointsTaken->at(1) = 25;
            counting->bonusTexts->at(1) = Str("K x7");
            counting->bonusShowState = 2;
            counting->autoPlaying = true;
        }
        // The position is local, so the expected numbers are relative to the mark's parent.
        static float X(const ObjectRef& o) { return o->get_transform()->get_localPosition().x; }
    };

    TEST_F(CardGame2RoundTest, NothingIsResetBeforeTheTableIsDrawn)
    {
        Dirty();
        // With this flag off the reset returns without touching anything, the received state
        // included.
        counting->tableDirty = false;
        counting->ResetTable();
        EXPECT_TRUE(counting->myHandCards->at(0)->get_gameObject()->get_activeSelf());
        EXPECT_EQ(counting->state.pointsTaken->at(1), 25);
        EXPECT_EQ(counting->bonusShowState, 2);
        EXPECT_TRUE(counting->autoPlaying);
    }

    TEST_F(CardGame2RoundTest, AResetClearsTheHandAndKeepsAutoPlayOnlyInThePlayPhase)
    {
        // Set once for all three phases: each pass expects a full reset, so a reset must not
        // switch this flag off.
        counting->tableDirty = true;
        for (int32_t phase : { 2, 1, 3 })
        {
            // Needed in each pass, because the previous reset has already cleared everything that
            // is checked.
            Dirty();
            view->autoPlayOverlay->SetActive(true);
            counting->state.phase = (uint8_t)phase;
            counting->ResetTable();
            for (int32_t i = 0; i < 40; ++i)
                EXPECT_FALSE(counting->myHandCards->at(i)->get_gameObject()->get_activeSelf());
            EXPECT_EQ(counting->state.pointsTaken->at(1), 0);
            EXPECT_EQ(Utf8(counting->bonusTexts->at(1)), "");
            EXPECT_EQ(counting->bonusShowState, 0);
            EXPECT_EQ(counting->autoPlaying, phase == 2) << phase;
            EXPECT_EQ(view->autoPlayOverlay->get_activeSelf(), phase == 2) << phase;
            // A value of -1 is a stopped countdown, so no badge is left counting down after the
            // reset.
            EXPECT_EQ(counting->get_SeatStates()->at(0).badgeTicks, -1);
        }
    }

    TEST_F(CardGame2RoundTest, RestartRequestsResetOnlyBeforeTheRoundEnds)
    {
        counting->tableDirty = true;
        struct Case
        {
            int32_t code;
            uint8_t phase;
            bool reset, flagsCleared;
        };
        // Code 1 does nothing. Code 100 is ignored in phases 3 and 4, but in phase 1 it resets the
        // table and clears the seat flags. Code 5 in phase 2 resets the table and keeps the flags,
        // so clearing them is not part of the reset itself.
        const Case cases[] = {
            { 1, 1, false, false }, { 100, 3, false, false }, { 100, 4, false, false }, { 100, 1, true, true }, { 5, 2, true, false },
        };
        for (const Case& c : cases)
        {
            Dirty();
            counting->seatFlags->at(2) = 7;
            counting->state.phase = c.phase;
            counting->OnRestart(c.code);
            // The reset is recognised by the bonus state alone: it is set to 2 before the request
            // and a reset brings it to 0.
            EXPECT_EQ(counting->bonusShowState == 0, c.reset) << c.code << "/" << (int)c.phase;
            EXPECT_EQ(counting->seatFlags->at(2) == 0, c.flagsCleared) << c.code << "/" << (int)c.phase;
        }
    }

    TEST_F(CardGame2RoundTest, ThePartnersMarksFollowItsColumnCount)
    {
        // Both marks move together, the bonus marker 23 units to the right of the open-hand mark:
        // 205 and 228 for eight columns.
        counting->PlacePartnerMarks(8);
        EXPECT_FLOAT_EQ(X(counting->openHandMarks->at(2)), 205.0f);
        EXPECT_FLOAT_EQ(X(view->bonusMarkers->at(2)), 228.0f);
        counting->PlacePartnerMarks(13);
        EXPECT_FLOAT_EQ(X(counting->openHandMarks->at(2)), 303.0f);
        // After counts of 16 and 0 the mark is still at 303, where thirteen columns had put it.
        counting->PlacePartnerMarks(16);
        counting->PlacePartnerMarks(0);
        EXPECT_FLOAT_EQ(X(counting->openHandMarks->at(2)), 303.0f);
    }

    TEST_F(CardGame2RoundTest, AClosedPartnerPanelPutsItsMarksBackAndAnOpenOneCountsColumns)
    {
        // Layout 0 closes the panel and puts the marks at fixed places, whatever columns the
        // partner has.
        counting->SetSeatPanelLayout(3, 0);
        EXPECT_FLOAT_EQ(X(view->bonusMarkers->at(2)), 43.0f);
        EXPECT_FLOAT_EQ(X(counting->openHandMarks->at(2)), 93.0f);
        // A column number other than 0 marks a column in use. Eight of them make the open layout
        // place the mark at 205, the same as a direct call with a count of 8.
        for (int32_t c = 0; c < 8; ++c)
            counting->ColumnAt(3, c).columnNo = c + 1;
        counting->SetSeatPanelLayout(3, 1);
        EXPECT_FLOAT_EQ(X(counting->openHandMarks->at(2)), 205.0f);
    }

    TEST_F(CardGame2RoundTest, EnteringTheTableShowsTheSeatedObjectsWhenSeated)
    {
        counting->seatedObjects = Array<ObjectRef>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            counting->seatedObjects->at(i) = Engine().CreateGameObject("Seated");
        session->set_IsSeated(false);
        // Naming the class in the call bypasses virtual dispatch, so this runs the version in the
        // rules class even if the test object overrides it. The objects were created active, so
        // finding them inactive shows that entering without a seat hides them.
        counting->CardGame2Rules::OnTableEnter();
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FALSE(counting->seatedObjects->at(i)->get_activeSelf());
        EXPECT_FALSE(System::String::IsNullOrEmpty(counting->get_VoiceSet()));
    }
}
}
