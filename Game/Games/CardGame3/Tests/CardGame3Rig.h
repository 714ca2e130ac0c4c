#pragma once
// The bull table's test rig: a rules object whose seat look-up finds foundSeat and whose
// sends, exit codes and player coins are recorded or set by the test, with zeroed records.

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Tests/GameTestSupport.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace card_game3_rig
{
    using namespace quorax;
    using game::cardgame3::CardGame3Rules;
    using StringRef = Ref<System::String>;

    class SeatedRules : public CardGame3Rules
    {
        QUORAX_CLASS(SeatedRules, "", "CardGame3SeatedRules", CardGame3Rules)

    public:
        SeatedRules() {}
        void RefreshMySeat() override
        {
            ++lookups;
            mySeatValue = foundSeat;
        }
        void SendRecordBytes(Bytes bytes) override { sent.emplace_back(bytes->data(), bytes->data() + bytes->get_Length()); }
        void PassExitCode(int32_t code) override { exitCodes.push_back(code); }
        int64_t MyPlayerCoins() override { return playerCoins; }
        int32_t foundSeat = 0;
        int32_t lookups = 0;
        int64_t playerCoins = 0;
        std::vector<std::vector<uint8_t>> sent;
        std::vector<int32_t> exitCodes;
    };

    class CardGame3RulesTest : public game_test::GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            rules = New<SeatedRules>();
        }
        void TearDown() override
        {
            game::TableRulesBase::SetCurrent(nullptr);
            rules = nullptr;
            GameTest::TearDown();
        }
        void SetHand(int32_t hand, std::vector<int32_t> cards, bool shown)
        {
            Ref<Array<uint8_t>> bytes = shown ? rules->State().cardsShown : rules->State().cardsValued;
            for (int32_t k = 0; k < 5; ++k)
                bytes->at((hand - 1) * 5 + k) = (uint8_t)cards[k];
        }
        static StringRef HandText(const std::vector<int32_t>& cards)
        {
            std::string text;
            for (size_t i = 0; i < cards.size(); ++i)
                text += (i ? "/" : "") + std::to_string(cards[i]);
            return StringRef(QuoraxStringNew(text.c_str()));
        }
        // Seated at seat with the records zeroed.
        void SeatAt(int32_t seat)
        {
            rules->foundSeat = seat;
            rules->ResetRecords();
        }
        template<class R> R Sent(size_t i)
        {
            const std::vector<uint8_t>& bytes = rules->sent.at(i);
            Ref<Array<uint8_t>> array = Array<uint8_t>::New((int32_t)bytes.size());
            for (size_t k = 0; k < bytes.size(); ++k)
                array->at((int32_t)k) = bytes[k];
            return game::GameUtil::BytesToStruct<R>(array);
        }
        Ref<SeatedRules> rules;
    };
}
