// The AI card rules' playing phase, fed play records: the card counter, passes, the hand
// layout, the played rows' clearing, the turn mark, raised cards and the hand-type sounds.
#include "Game/Games/CardAiGame/Tests/AiCardTableRig.h"

namespace ai_card_play_tests
{
    using namespace ai_card_rig;
    using quorax_test::Utf8;

    class AiCardPlayTest : public AiCardTableTest
    {
    protected:
        void SetUp() override
        {
            AiCardTableTest::SetUp();
            Bind();
        }
        // A play record: seat plays the packed list, turnSeat acts next; 17 cards each.
        AiCardRecord Play(int32_t seat, const char* cards, int32_t turnSeat, int32_t handType = 1)
        {
            AiCardRecord r = Record(3);
            Deal(r, Hands(17, 17, 17));
            r.header.play.seat = (uint8_t)seat;
            r.header.play.cards = Packed(cards);
            r.header.play.handType = handType;
            r.header.turnSeat = (uint8_t)turnSeat;
            r.header.landlordSeat = 1;
            return r;
        }
        void ShowRows()
        {
            for (const Components& row : { rules->playedRowSelf, rules->playedRowNext, rules->playedRowPrev })
                for (int32_t i = 0; i < row->get_Length(); ++i)
                    row->at(i)->get_gameObject()->SetActive(true);
        }
        Components HandComponents()
        {
            Components items = Array<ComponentRef>::New(rules->handItems->get_Length());
            for (int32_t i = 0; i < items->get_Length(); ++i)
                items->at(i) = rules->handItems->at(i);
            return items;
        }
        float XOf(int32_t item) { return rules->handItems->at(item)->get_transform()->get_localPosition().x; }
    };

    TEST_F(AiCardPlayTest, PlayedCardsLeaveTheCounterAndAPassLabelsItsSeat)
    {
        rules->ResetState();
        Feed(Play(2, "54", 3));
        EXPECT_EQ(0, rules->cardCounter->at(14));
        EXPECT_EQ(1, rules->cardCounter->at(13));
        Feed(Play(3, "14,27", 1, 2));
        EXPECT_EQ(2, rules->cardCounter->at(0));
        EXPECT_EQ(1, CallCount("PlayHand(2, 14,27, throw)"));  // the unpacked list

        Calls().view.clear();
        Feed(Play(2, "", 3, 0));  // a pass
        EXPECT_EQ(2, rules->cardCounter->at(0));
        EXPECT_EQ(0, rules->cardCounter->at(14));
        EXPECT_EQ("pass", Utf8(rules->seatLabels->at(1)->get_Tag()));
        EXPECT_EQ(1, CallCount("PlaySeatEffect(icon1)"));
        EXPECT_EQ(1, CallCount("ShowSeatTimer(2, 4, 4)"));  // a draw of 50 or less: variant 4
        EXPECT_EQ(0, CallCount("PlayHand(1, , throw)"));
        rules->draw = 51;
        Feed(Play(3, "", 1, 0));
        EXPECT_EQ(1, CallCount("ShowSeatTimer(3, 4, 30)"));
    }

    // The counter's digits are bound items of the view: every one under the view, a hidden
    // one too, shows its face's count after each record the view hands the rules; a button
    // (no key) and a counter item elsewhere in the scene are left alone.
    TEST_F(AiCardPlayTest, TheCountersBoundItemsUnderTheViewShowEachPlaysCounts)
    {
        AiCardGameRules::SetCurrent(rules);
        rules->ResetState();
        auto counterItem = [&](const char* name, const char* index, Ref<MorvaEngine::GameObject> parent) {
            Ref<game::UiItem> item = AddScriptTo<game::UiItem>(Part(name, true));
            item->actionName = S((std::string(game::aicard::view_texts::kItemKeyPrefix) + "44").c_str());
            item->parameters = Array<Ref<System::String>>::New(1);
            item->parameters->at(0) = S(index);
            if (parent.Get() != nullptr)
                Engine().SetParent(item->get_gameObject(), parent);
            return item;
        };
        counterItem("bigJoker", "14", view->get_gameObject());
        Ref<MorvaEngine::GameObject> hidden = Part("hiddenPanel", false);
        Engine().SetParent(hidden, view->get_gameObject());
        counterItem("aces", "0", hidden);
        Ref<game::UiItem> button = AddScriptTo<game::UiItem>(Part("button", true));
        button->actionName = S("ai_play");
        Engine().SetParent(button->get_gameObject(), view->get_gameObject());
        counterItem("elsewhere", "13", nullptr);
        const std::string digit = game::aicard::view_texts::kDigitPrefix;
        // The item visuals one record gives, in the scene's order.
        auto shownAfter = [&](const AiCardRecord& record) {
            Calls().view.clear();
            view->OnTableMessage(Base64(record));
            std::vector<std::string> shown;
            for (const std::string& call : ViewCalls())
                if (call.rfind("ShowItemVisual(", 0) == 0)
                    shown.push_back(call);
            return shown;
        };

        // The big joker's item, then the aces' (under a hidden panel).
        auto shows = [&](const char* first, const char* second) {
            return std::vector<std::string>{"ShowItemVisual(" + digit + first + ", -)", "ShowItemVisual(" + digit + second + ", -)"};
        };
        EXPECT_EQ(shownAfter(Play(2, "54", 3)), shows("0", "4"));
        EXPECT_EQ(shownAfter(Play(3, "14,27", 1, 2)), shows("0", "2"));
        AiCardGameRules::SetCurrent(nullptr);
    }

    TEST_F(AiCardPlayTest, TheHandIsLaidOutStrongestFirstAroundTheMiddle)
    {
        struct Case
        {
            int32_t cards, x0, step;
        };
        for (const Case& c : { Case{ 17, 75, 38 }, Case{ 20, 40, 35 }, Case{ 19, 40, 36 }, Case{ 1, 355, 54 } })
        {
            AiCardRecord r = Play(2, "5", 3);
            Deal(r, Hands(c.cards, 20, 14));
            Feed(r);
            EXPECT_EQ(c.cards, ActiveCount(HandComponents())) << c.cards;
            EXPECT_EQ((float)c.x0, XOf(0)) << c.cards;
            EXPECT_EQ((float)(c.x0 + (c.cards - 1) * c.step), XOf(c.cards - 1)) << c.cards;
            for (int32_t i = 1; i < c.cards; ++i)
                ASSERT_GE(rules->handItems->at(i - 1)->Rank, rules->handItems->at(i)->Rank) << c.cards << " " << i;
            if (c.cards < 20)
                EXPECT_EQ(0, rules->handItems->at(c.cards)->Value) << c.cards;
        }
        AiCardRecord r = Play(2, "5", 3);
        Deal(r, Hands(17, 17, 17));
        r.cardTable.cards->at(0).played = 1;  // a played card leaves the hand
        Feed(r);
        EXPECT_EQ(16, ActiveCount(HandComponents()));
        EXPECT_EQ(16, rules->cardsLeft->at(0));
        EXPECT_EQ(17, rules->cardsLeft->at(1));
        EXPECT_EQ(17, rules->cardsLeft->at(2));
    }

    TEST_F(AiCardPlayTest, TheTurnClearsItsRowOrAfterTypeFiveTheOtherTwo)
    {
        ShowRows();
        Feed(Play(2, "5", 1, 1));
        EXPECT_EQ(0, ActiveCount(rules->playedRowSelf));
        EXPECT_EQ(0, ActiveCount(rules->playedRowNext));  // the playing seat's own row before its cards
        EXPECT_EQ(20, ActiveCount(rules->playedRowPrev));
        EXPECT_TRUE(Active(rules->playButton));
        EXPECT_FALSE(Active(rules->passButton));  // nothing to beat

        ShowRows();
        AiCardRecord five = Play(3, "5,6,7,8,9", 1, 5);
        five.header.lead.cards = Packed("5,6,7,8,9");
        Feed(five);
        EXPECT_EQ(20, ActiveCount(rules->playedRowSelf));
        EXPECT_EQ(0, ActiveCount(rules->playedRowNext));
        EXPECT_EQ(0, ActiveCount(rules->playedRowPrev));
        EXPECT_TRUE(Active(rules->passButton));
        EXPECT_TRUE(Active(rules->landlordMarks->at(0)));
        EXPECT_EQ(20, game::RequestApi::get_Instance()->players->get_Item(0)->Countdown);
    }

    TEST_F(AiCardPlayTest, NoTurnSeatMarksNobodyAndNoLandlordShowsNoMark)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        AiCardRecord r = Play(2, "5", 0);
        r.header.landlordSeat = 0;
        Feed(r);
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_FALSE(api->players->get_Item(i)->IsCurrentSeat) << i;
            EXPECT_NE(20, api->players->get_Item(i)->Countdown) << i;
            EXPECT_FALSE(Active(rules->landlordMarks->at(i))) << i;
        }
        EXPECT_TRUE(Calls().errors.empty());
        EXPECT_EQ(1, CallCount("PlayHand(1, 5, throw)"));
        EXPECT_EQ(1, rules->playStarted);
    }

    TEST_F(AiCardPlayTest, AnotherSeatsPlayKeepsTheRaisedCardsAndTheUsersOwnLowersThem)
    {
        Feed(Play(2, "5", 1));
        Ref<game::CardItem> item = rules->handItems->at(2);
        picker->Raise(item);
        Feed(Play(3, "6", 1));
        EXPECT_TRUE(item->get_IsRaised());
        Feed(Play(1, "7", 2));
        EXPECT_FALSE(item->get_IsRaised());
    }

    TEST_F(AiCardPlayTest, HandTypesNameTheirSounds)
    {
        struct Case
        {
            int32_t handType;
            const char* cards;
            const char* sound;  // after "snd_aicard,0,"
        };
        // Values 1..54 have strength 3 + value mod 13: 1 -> 4, 13 -> 3, 12 -> 15, 11 -> 14.
        for (const Case& c : { Case{ 0, "", "pass" }, Case{ 1, "1", "single_4" }, Case{ 1, "11", "single_14" }, Case{ 1, "12", "" },
                               Case{ 2, "1,14", "pair_4" }, Case{ 3, "1,14,27", "triple" }, Case{ 7, "1", "pairs" }, Case{ 9, "1", "bomb" },
                               Case{ 10, "1", "rocket" }, Case{ 12, "1", "four_two" }, Case{ 13, "1", "plane" }, Case{ 8, "1", "plane" } })
        {
            Calls().sounds.clear();
            Feed(Play(2, c.cards, 3, c.handType));
            ASSERT_EQ(1u, Calls().sounds.size()) << c.handType << " " << c.cards;
            EXPECT_EQ(std::string("snd_aicard,0,") + c.sound, Calls().sounds[0]) << c.handType << " " << c.cards;
        }
        Calls().sounds.clear();
        Feed(Play(2, "1", 3, 15));
        EXPECT_TRUE(Calls().sounds.empty());
        EXPECT_EQ(1, CallCount("ShowHandEffect(15, 1)"));

        // Twos and jokers by their strengths.
        AiCardRecord r = Play(2, "2", 3, 1);
        r.cardTable.cards->at(1).strength = 16;
        r.cardTable.cards->at(52).value = 53;
        r.cardTable.cards->at(52).strength = 17;
        Calls().sounds.clear();
        Feed(r);
        r.header.play.cards = Packed("53");
        Feed(r);
        EXPECT_EQ((std::vector<std::string>{ "snd_aicard,0,single_2", "snd_aicard,0,16_joker" }), Calls().sounds);
    }

    TEST_F(AiCardPlayTest, TheUsersLeadHintsTheLowestSingleAndAFollowHintsNothing)
    {
        // Seat 1 holds values 1..17: strength 3 + value mod 13 is lowest (3) for value 13.
        const struct
        {
            const char* step;
            int32_t player, turnSeat;
            const char* lead;
            const char* hint;  // the first hint; empty: the automatic action passes
        } cases[] = {
            { "the user leads", 3, 1, "", "13" },
            { "the user follows a single", 2, 1, "5", "" },
            { "another seat's turn", 1, 2, "", "" },
        };
        for (const auto& c : cases)
        {
            Calls().sent.clear();
            AiCardRecord r = Play(c.player, "", c.turnSeat, 0);
            r.header.lead.cards = Packed(c.lead);
            Feed(r);
            const Ref<System::String> first = rules->hintTexts->at(0);
            EXPECT_EQ(c.hint, first.Get() != nullptr ? Utf8(first) : std::string()) << c.step;
            EXPECT_TRUE(rules->hintTexts->at(1).Get() == nullptr || rules->hintTexts->at(1)->get_Length() == 0) << c.step;
            rules->AutoAct(3);
            if (c.turnSeat != 1)
            {
                EXPECT_TRUE(Calls().sent.empty()) << c.step;
                continue;
            }
            ASSERT_EQ(1u, Calls().sent.size()) << c.step;
            EXPECT_EQ(c.hint, Utf8(game::GameUtil::UnpackText(Calls().sent[0].header.play.cards))) << c.step;
        }
    }
}
