// Card table game 2's bound items: what each bind key shows from the rules' state and the
// player records, the phase guard of the round keys, the team pairs by my seat, the signed
// score row, the result line, and items without a key or with an unknown one.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <string>
#include <vector>

#include "Managed/UI/Widgets/Text.h"

namespace card_game2_view_binds_tests
{
using namespace card_game2_scene;
using game::cardgame2::SeatResult;
namespace texts = game::cardgame2::texts;

namespace
{
    // Checks the text that bound items get from the rules' state and the player records. A test
    // sets the state, binds a fresh item through Bound or Shown, and reads the label back; the
    // text is written during the bind, so the state has to be in place first. The view also keeps
    // the position and text of the last bind in boundPos and boundText, which some tests read
    // right after it.
    enum Key
    {
        // The values are indexes into texts::kBindKeys, so they must follow the order of that
        // table and cannot be renumbered freely. 7, 8 and 17 have no name here.
        kSpare = 3, kName = 4, kCoins = 5, kSeatSum = 6, kSaved = 9, kTeamPair = 10, kResult = 11, kBonus = 12, kPoints = 13, kCounterB = 14,
        kTeamPair2 = 15, kScoreRow = 16, kResultLine = 18, kBonusScore = 19
    };

    class CardGame2ViewBindsTest : public CardGame2Scene
    {
    protected:
        // An item of that key with a text label, its first argument a0 when given.
        Ref<game::UiItem> Bound(int32_t key, int32_t a0 = -1)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Bound");
            AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            item->actionName = Str(texts::kBindKeys[key]);
            // 0 is a real argument, so only a negative a0 leaves the item without parameters.
            if (a0 >= 0)
            {
                item->parameters = Array<Ref<System::String>>::New(1);
                item->parameters->at(0) = Str(std::to_string(a0).c_str());
            }
            view->BindItem(item);
            return item;
        }
        // Makes a new item on every call, so the result reflects the state at that moment and not
        // a label from an earlier bind.
        std::string Shown(int32_t key, int32_t a0 = -1)
        {
            Ref<game::UiItem> item = Bound(key, a0);
            return Utf8(item->GetComponent<MorvaEngine::UI::Text>()->get_text());
        }
        void Seated(bool seated) { session->IsSeated = seated; }
    };

    TEST_F(CardGame2ViewBindsTest, TheRoundKeysShowNothingBeforeTheRoundStarts)
    {
        counting->state.phase = 0;
        // The bonus walk already points at a seat, so the score row is empty because of the phase
        // and not for want of a row.
        counting->bonusScrollSeat = 1;
        for (const int32_t key : { kBonus, kPoints, kCounterB, kTeamPair2, kScoreRow })
            EXPECT_EQ(Shown(key, 1), "") << key;
        counting->state.phase = 2;
        counting->state.counterB = 8;
        EXPECT_EQ(Shown(kCounterB), "8");
    }

    // Partners sit on seats of the same parity. Seats 1 and 3 read the pair as 7 then 3, seats 2
    // and 4 as 3 then 7.
    TEST_F(CardGame2ViewBindsTest, TheTeamPairReadsOwnSideFirst)
    {
        counting->state.options.pairA->at(0) = 7;
        counting->state.options.pairA->at(1) = 3;
        const std::string first = std::string("7") + texts::kPairSeparator + "3";
        const std::string second = std::string("3") + texts::kPairSeparator + "7";
        for (int32_t seat = 1; seat <= 4; ++seat)
        {
            SetMySeat(seat);
            // The rules keep my seat in a cache; without this reset the new seat might not be
            // picked up.
            counting->mySeatCache = -1;
            EXPECT_EQ(Shown(kTeamPair), seat % 2 == 1 ? first : second) << seat;
            EXPECT_EQ(Utf8(view->boundText), seat % 2 == 1 ? first : second);
        }
        counting->state.phase = 2;
        counting->state.options.pairB->at(0) = 11;
        counting->state.options.pairB->at(1) = 22;
        SetMySeat(2);
        counting->mySeatCache = -1;
        // Argument 0 asks for my own side: from seat 2 that is entry 1 of pairB, from seat 3 entry
        // 0.
        EXPECT_EQ(Shown(kTeamPair2, 0), "22");
        SetMySeat(3);
        counting->mySeatCache = -1;
        EXPECT_EQ(Shown(kTeamPair2, 0), "11");
    }

    // Zero has no sign, a negative number brings its own minus, and a positive one gets the plus
    // text in front. For a player who is not seated, 3 with a base counter of 4 is shown as 12.
    TEST_F(CardGame2ViewBindsTest, TheScoreRowIsSignedAndScaledForAWatcher)
    {
        SetMySeat(1);
        counting->state.phase = 2;
        counting->bonusScrollSeat = 2;
        struct Case
        {
            int32_t b;
            bool seated;
            int32_t base;
            const char* shown;
        };
        const std::string plus3 = std::string(texts::kPlusSign) + "3";
        for (const Case c : { Case{ 0, true, 1, "0" }, Case{ -5, true, 1, "-5" }, Case{ 3, true, 1, nullptr }, Case{ 3, false, 4, nullptr } })
        {
            Seated(c.seated);
            counting->baseCounter = c.base;
            // Rows and seats count from 1 while the flat table counts from 0, so row 2 and seat 2
            // give 1 * 4 + 1, entry 5.
            counting->state.scoreRows->at(4 + 1) = c.b;  // row 2, seat 2 (view position 2)
            const std::string expected = c.shown != nullptr ? c.shown : std::string(texts::kPlusSign) + std::to_string(c.b * (c.seated ? 1 : c.base));
            EXPECT_EQ(Shown(kScoreRow, 2), expected) << c.b;
            EXPECT_EQ(view->boundPos, 1);
        }
        // With no seat on show there is no row to read, and the label stays empty.
        counting->bonusScrollSeat = 0;
        EXPECT_EQ(Shown(kScoreRow, 2), "");
    }

    TEST_F(CardGame2ViewBindsTest, TheResultLineNamesOnlyTheRowsThatAreThere)
    {
        struct Case
        {
            int32_t b, c, a;
            std::string shown;
        };
        // Row B is always written. Row A decides the opening text, kResultTextA when it is there
        // and kResultTextD when it is not, and its own number comes last. A zero in row C or row A
        // leaves that part out.
        const Case cases[] = {
            { 2, 0, 0, std::string(texts::kResultTextD) + "2" },
            { 2, 5, 0, std::string(texts::kResultTextD) + "2" + texts::kResultTextB + "5" },
            { 2, 0, 9, std::string(texts::kResultTextA) + "2" + texts::kResultTextC + "9" },
            { 2, 5, 9, std::string(texts::kResultTextA) + "2" + texts::kResultTextB + "5" + texts::kResultTextC + "9" },
        };
        for (const Case& c : cases)
        {
            Ref<SeatResult> r = New<SeatResult>();
            r->scoreRowB = c.b;
            r->scoreRowC = c.c;
            r->scoreRowA = c.a;
            counting->seatResults->at(1) = r;
            EXPECT_EQ(Shown(kResultLine, 1), c.shown);
        }
        // A seat without a result gives an empty line.
        counting->seatResults->at(2) = nullptr;
        EXPECT_EQ(Shown(kResultLine, 2), "");
    }

    TEST_F(CardGame2ViewBindsTest, CoinsAreTheSeatTotalWhenSeatedAndThePlayersCoinsOtherwise)
    {
        SetMySeat(1);
        counting->seatTotals->at(1) = 40;
        Seated(true);
        EXPECT_EQ(Shown(kCoins, 1), "40");
        Seated(false);
        // Too large for 32 bits, so the amount has to stay 64 bits wide all the way to the text.
        api->players->get_Item(1)->Coins = 5000000000LL;
        EXPECT_EQ(Shown(kCoins, 1), "5000000000");
        // A missing player empties both the coins and the name, while the other players still show
        // theirs.
        api->players->set_Item(1, nullptr);
        EXPECT_EQ(Shown(kCoins, 1), "");
        EXPECT_EQ(Shown(kName, 1), "");
        api->players->get_Item(2)->Nickname = Str("bea");
        EXPECT_EQ(Shown(kName, 2), "bea");
    }

    TEST_F(CardGame2ViewBindsTest, CountersSumsAndResultsByPosition)
    {
        SetMySeat(2);
        counting->state.phase = 2;
        // A counter of 0 is shown as a digit and not as an empty label.
        counting->spareCounter = 0;
        EXPECT_EQ(Shown(kSpare), "0");
        counting->savedCounter = 6;
        EXPECT_EQ(Shown(kSaved), "6");
        counting->seatSums->at(3) = -2;
        EXPECT_EQ(Shown(kSeatSum, 3), "-2");
        counting->bonusScores->at(0) = 9;
        EXPECT_EQ(Shown(kBonusScore, 0), "9");
        // View position 2 is seat 3 from seat 2.
        counting->state.seatResult->at(2) = -1;
        // The label does not repeat the raw record: a stored -1 reads as -6.
        EXPECT_EQ(Shown(kResult, 2), "-6");
        EXPECT_EQ(view->boundPos, 2);
        counting->state.bonusCounts->at(2) = 4;
        EXPECT_EQ(Shown(kBonus, 2), std::string(texts::kBonusPrefix) + "4");
        counting->state.pointsTaken->at(2) = 85;
        EXPECT_EQ(Shown(kPoints, 2), "85");
    }

    TEST_F(CardGame2ViewBindsTest, AnItemWithoutAKnownKeyIsLeftAlone)
    {
        for (const char* key : { "", "no_such_key" })
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Bound");
            // The label is filled before the bind, so an item that was blanked instead of left
            // alone would be noticed.
            AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject())->set_text(Str("kept"));
            item->actionName = Str(key);
            view->BindItem(item);
            EXPECT_EQ(Utf8(item->GetComponent<MorvaEngine::UI::Text>()->get_text()), "kept");
        }
    }
}
}
