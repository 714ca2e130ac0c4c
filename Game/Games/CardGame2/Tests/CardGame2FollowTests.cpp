// Card table game 2 followed through one hand, headless: the records of Tests/Fixtures/
// cardgame2-follow.txt (one Base64 record per line; '#' lines say what the next record is)
// go in through HandleQueuedMessage, the bonus walk runs on the tick, and after each line the
// table's active flags, slot positions, label texts and badge counters are checked.
// MORVA_WRITE_FIXTURES=1 rewrites the fixture from the builder below.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Games/CardGame2/CardText.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/SeatViewGroup.h"
#include "Platform/ClassLibrary/Convert.h"

namespace card_game2_follow_tests
{
using namespace card_game2_scene;
using game::cardgame2::CardGame2ActionRecord;
using game::cardgame2::CardGame2CallRecord;
using game::cardgame2::CardGame2FullStateRecord;
using game::cardgame2::CardGame2StateRecord;

namespace
{
    constexpr const char* kFollowFile = "cardgame2-follow.txt";
    constexpr int32_t kMyUserId = 101;  // seat 1
    constexpr int32_t kHand = 39;

    std::string FollowPath() { return std::string(CARDGAME2_FIXTURE_DIR) + "/" + kFollowFile; }

    template<class R>
    std::string Line(const R& record)
    {
        return Utf8(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
    }

    void SetCardText(CardGame2StateRecord& s, int32_t seat, const char* text)
    {
        for (int32_t i = 0; text[i] != 0; ++i)
            s.seatPlayTexts->at((seat - 1) * 48 + i) = (uint8_t)text[i];
    }

    void SetPlay(game::cardgame2::CardGame2PlayRecord& play, int32_t seat, int32_t count, int32_t rank, const char* text)
    {
        play.seat = seat;
        play.cardCount = count;
        play.countByte = (uint8_t)count;
        play.rank = rank;
        for (int32_t i = 0; text[i] != 0; ++i)
            play.cardText->at(i) = (uint8_t)text[i];
    }

    // The deal: 39 cards a seat (code = table index + 1), seat 1 with a column of nine 9s for
    // its bonus, four bottom cards of rank 5.
    CardGame2FullStateRecord FreshDeal()
    {
        CardGame2FullStateRecord full{};
        CardGame2FullStateRecord::Init(full);
        CardGame2StateRecord& s = full.state;
        s.phase = 1;
        s.turnSeat = 1;
        s.referencePlayerId = kMyUserId;
        s.bonusCounts->at(0) = 1;
        s.scoreRows->at(0) = 9;
        for (int32_t seat = 0; seat < 4; ++seat)
            s.cardsLeft->at(seat) = kHand;
        Ref<Array<game::cardgame2::CardGame2CardEntry>> cards = full.cardTable.entries;
        for (int32_t seat = 1; seat <= 4; ++seat)
            for (int32_t k = 0; k < kHand; ++k)
            {
                game::cardgame2::CardGame2CardEntry& card = cards->at((seat - 1) * kHand + k);
                card.cardCode = (seat - 1) * kHand + k + 1;
                card.rank = (uint8_t)(seat == 1 && k < 7 ? 9 : 3 + (k + seat) % 13);
                card.ownerSeat = (uint8_t)seat;
            }
        for (int32_t k = 0; k < 4; ++k)
        {
            game::cardgame2::CardGame2CardEntry& card = cards->at(4 * kHand + k);
            card.cardCode = 4 * kHand + k + 1;
            card.rank = 5;
            card.location = game::cardgame2::CardGame2Rules::kBottomCard;
        }
        return full;
    }

    CardGame2StateRecord PlayState(uint8_t phase)
    {
        CardGame2StateRecord s{};
        CardGame2StateRecord::Init(s);
        s.phase = phase;
        s.turnSeat = 3;
        s.referencePlayerId = kMyUserId;
        for (int32_t seat = 0; seat < 4; ++seat)
            s.cardsLeft->at(seat) = kHand;
        s.cardsLeft->at(1) = kHand - 2;
        SetPlay(s.currentPlay, 2, 2, 4, "40_41");
        SetPlay(s.lastPlay, 2, 2, 4, "40_41");
        SetCardText(s, 2, "40_41");
        return s;
    }

    CardGame2StateRecord EndState()
    {
        CardGame2StateRecord s = PlayState(3);
        s.options.roundEnded = true;
        s.seatResult->at(0) = 1;
        s.seatResult->at(2) = 1;
        return s;
    }

    std::string ActionLine(int32_t seat, int32_t action, int32_t value)
    {
        return Line(CardGame2ActionRecord{ (uint8_t)seat, (uint8_t)action, (uint8_t)value });
    }

    std::string FollowText()
    {
        std::ostringstream out;
        out << "# card table game 2 followed from seat 1 (user 101): one Base64 record per line\n";
        out << "# 1: full state, a fresh deal in phase 1 (39 cards each, mine), seat 1 with one bonus group\n" << Line(FreshDeal()) << "\n";
        out << "# 2: state, phase 2: seat 2 played two cards, seat 3 to play\n" << Line(PlayState(2)) << "\n";
        out << "# 3: call of seat 4, kind 1, value 3\n" << Line(CardGame2CallRecord{ 0, 1, 4, 3, false, false, false }) << "\n";
        out << "# 4: action 2 of seat 3 (asks to play on), value 3\n" << ActionLine(3, 2, 3) << "\n";
        out << "# 5: action 3 of seat 1 (agrees), value 1: seat 1 plays seat 3's hand\n" << ActionLine(1, 3, 1) << "\n";
        out << "# 6: action 4 of seat 2 (agrees), value 1: seat 2 plays seat 4's hand\n" << ActionLine(2, 4, 1) << "\n";
        out << "# 7: action 5 of seat 4, value 1: seat 4 lays its own hand open\n" << ActionLine(4, 5, 1) << "\n";
        out << "# 8: action 6 of seat 2: the hands go back\n" << ActionLine(2, 6, 1) << "\n";
        out << "# 9: state, phase 3: the game is over, my side (seats 1 and 3) won\n" << Line(EndState()) << "\n";
        out << "# 10: state, phase 0: the next round\n" << Line(PlayState(0)) << "\n";
        return out.str();
    }

    std::vector<std::string> RecordLines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                lines.push_back(line);
        return lines;
    }

    class CardGame2FollowTest : public CardGame2Scene
    {
    protected:
        void SetUp() override
        {
            CardGame2Scene::SetUp();
            view->SetUp();
            view->BindRules();
            AddSeatViews();
            counting->openHandMarks = Array<ObjectRef>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                counting->openHandMarks->at(i) = Hidden("OpenMark");
            counting->playButton = Shown("Play");
            counting->passButton = Shown("Pass");
            counting->panelC = Shown("PanelC");
            counting->panelD = Shown("PanelD");
            counting->ComputeNeighbourSeats();
        }
        void Feed(const std::string& line)
        {
            counting->HandleQueuedMessage(New<game::ReceivedMessage>(nullptr, Str(line.c_str())));
        }
        static int32_t ActiveSlots(const CardGame2Rules::HandCards& row)
        {
            int32_t n = 0;
            for (int32_t i = 0; i < row->get_Length(); ++i)
                n += row->at(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
            return n;
        }
        game::SeatState& SeatAt(int32_t position) { return counting->get_SeatStates()->at(position - 1); }
        bool PlayedSlot(int32_t row, int32_t column)
        {
            return counting->playedCardGrid->at(row * counting->playedColumns + column)->get_gameObject()->get_activeSelf();
        }
    };

    TEST_F(CardGame2FollowTest, TheFixtureIsWhatTheBuilderWrites)
    {
        const std::string generated = FollowText();
        if (const char* write = std::getenv("MORVA_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1")
            std::ofstream(FollowPath(), std::ios::binary) << generated;
        std::ifstream in(FollowPath(), std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), generated) << kFollowFile << " is out of date";
        EXPECT_EQ(RecordLines(generated).size(), 10u);
    }

    TEST_F(CardGame2FollowTest, AHandFollowedRecordByRecord)
    {
        std::ifstream in(FollowPath(), std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        const std::vector<std::string> lines = RecordLines(kept.str());
        ASSERT_EQ(lines.size(), 10u);

        // 1: the fresh deal lays out my hand (13 ranks: the first column at 569 - 50 x 7) and
        // my bonus group; the phase waits for the bonus walk.
        Feed(lines[0]);
        EXPECT_EQ(counting->state.phase, 1);
        EXPECT_EQ(ActiveSlots(counting->myHandCards), kHand);
        EXPECT_FLOAT_EQ(counting->myHandCards->at(0)->get_transform()->get_localPosition().x, 219.0f);
        EXPECT_EQ(counting->bonusShowState, 2);
        EXPECT_EQ(ActiveSlots(counting->bonusCardsPos1), 9);
        EXPECT_NE(Utf8(counting->bonusTexts->at(0)), "");
        EXPECT_EQ(counting->teamButtonCheck, CardGame2Rules::kTeamCheckDue);
        // The bonus walk: my seat's row, then the play phase with my turn.
        int32_t ticks = 0;
        while (counting->state.phase == 1 && ticks < 10)
        {
            counting->CardGame2Rules::Tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, 5);
        EXPECT_EQ(counting->state.phase, 2);
        EXPECT_TRUE(Active(counting->playButton));
        EXPECT_EQ(api->players->get_Item(0)->Countdown, 24);

        // 2: seat 2's pair lies centred in its row (position 2); my partner's turn.
        Feed(lines[1]);
        EXPECT_TRUE(PlayedSlot(1, 5));
        EXPECT_TRUE(PlayedSlot(1, 6));
        EXPECT_FALSE(PlayedSlot(1, 4));
        EXPECT_FALSE(Active(counting->playButton));
        EXPECT_EQ(Utf8(counting->seatTexts->at(1)), "40_41");
        EXPECT_EQ(ActiveSlots(counting->partnerHandCards), 0);  // closed

        // 3: the call shows at seat 4 (position 4) for two ticks.
        Feed(lines[2]);
        EXPECT_EQ(counting->state.call.seat, 4);
        EXPECT_EQ(BadgeText(counting->seatBadges->at(3)), Utf8(counting->GetCallText(1, 3, 0)));
        EXPECT_EQ(SeatAt(4).waitTicks, 2);
        EXPECT_TRUE(counting->seatTimers->at(3)->get_activeSelf());

        // 4: my partner asks to play on: its countdown, my settle countdown, my answers.
        Feed(lines[3]);
        EXPECT_EQ(counting->state.seatMarksB->at(2), 3);
        EXPECT_EQ(SeatAt(3).badgeTicks, 15);
        EXPECT_EQ(SeatAt(1).settleTicks, 15);
        EXPECT_EQ(BadgeText(counting->badgePanel), std::string(game::cardgame2::texts::kSettlePrefix) + "15s");
        EXPECT_EQ(BadgeText(counting->seatBadges->at(2)), Utf8(counting->GetActionStatus(2, 3, 0)));

        // 5: I agree: I play my partner's hand; the marks and both countdowns end.
        Feed(lines[4]);
        EXPECT_EQ(counting->state.handControl->at(0), CardGame2Rules::kPartnerControl);
        EXPECT_EQ(counting->state.handControl->at(2), CardGame2Rules::kControlledHand);
        EXPECT_EQ(counting->state.seatMarksB->at(2), 0);
        EXPECT_EQ(counting->state.seatMarksC->at(0), 1);
        EXPECT_EQ(SeatAt(1).settleTicks, 0);
        EXPECT_EQ(SeatAt(3).badgeTicks, 0);
        EXPECT_FALSE(Active(counting->badgePanel));
        EXPECT_EQ(ActiveSlots(counting->partnerHandCards), kHand);  // my partner's hand is mine to play

        // 6: the other side does the same.
        Feed(lines[5]);
        EXPECT_EQ(counting->state.handControl->at(1), CardGame2Rules::kPartnerControl);
        EXPECT_EQ(counting->state.handControl->at(3), CardGame2Rules::kControlledHand);
        EXPECT_EQ(BadgeText(counting->seatBadges->at(1)), Utf8(counting->GetActionStatus(4, 1, 0)));

        // 7: seat 4 (position 4, before mine) lays its hand open.
        Feed(lines[6]);
        EXPECT_EQ(counting->state.handShown->at(3), 1);
        EXPECT_TRUE(counting->openHandMarks->at(3)->get_activeSelf());
        EXPECT_EQ(ActiveSlots(counting->prevSeatHandCards), kHand);
        EXPECT_EQ(view->seatGroup->Views->at(3)->state, CardGame2Rules::kNormalLayout);

        // 8: the hands go back to their seats.
        Feed(lines[7]);
        EXPECT_EQ(counting->state.handControl->at(1), 0);
        EXPECT_EQ(counting->state.handControl->at(3), 0);

        // 9: the game is over: the state is taken, the hands are put away and my side's clip plays.
        s_Lines.clear();
        Feed(lines[8]);
        EXPECT_EQ(counting->state.phase, 3);
        EXPECT_EQ(counting->state.handControl->at(0), 0);  // the server's state holds
        EXPECT_EQ(ActiveSlots(counting->myHandCards), 0);
        EXPECT_EQ(ActiveSlots(counting->prevSeatHandCards), 0);
        EXPECT_EQ(Clips().back(), game::cardgame2::texts::kWonClip);

        // 10: the next round starts: a fresh state and every seat panel compact.
        Feed(lines[9]);
        EXPECT_EQ(counting->state.phase, 0);
        EXPECT_EQ(counting->state.cardsLeft->at(0), 0);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(view->seatGroup->Views->at(i)->state, CardGame2Rules::kCompactLayout) << i;
    }
}
}
