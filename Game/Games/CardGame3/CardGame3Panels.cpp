#include "Game/Games/CardGame3/CardGame3Rules.h"

#include <algorithm>

#include "Game/Common/GameUtil.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::cardgame3
{
    using System::String;

    void CardGame3Rules::PrevTrendPage()
    {
        if (pageIndex > 1)
            --pageIndex;
    }

    void CardGame3Rules::NextTrendPage()
    {
        if (pageIndex < kTrendPages)
            ++pageIndex;
    }

    int32_t CardGame3Rules::TrendPageFor(int32_t roundCount)
    {
        return roundCount <= 0 ? 1 : (roundCount + kTrendPageRounds - 1) / kTrendPageRounds;
    }

    void CardGame3Rules::RequestRoundReview()
    {
        const int32_t index = MyIndex();
        RoundReviewRecord request = GameUtil::BytesToStruct<RoundReviewRecord>(Array<uint8_t>::New(records::LayoutOf<RoundReviewRecord>::kSize));
        request.seat = index;
        request.playerId = GetSeatAttribute(index - 1, kPlayerIdKind);
        SendRecordBytes(GameUtil::StructToBytes(request));
    }

    int32_t CardGame3Rules::FillEvenBet()
    {
        int32_t areas = 0;
        for (int32_t area = 0; area < kAreaCount; ++area)
            areas += areaBetFlags->at(area) > 0 ? 1 : 0;
        if (areas == 0)
            return 0;
        int32_t amount = MaxBet() / areas;
        amount = amount < kBetUnit ? 0 : amount / kBetUnit * kBetUnit;
        if (MorvaEngine::Object::op_Implicit(autoBetAmountField))
            autoBetAmountField->set_text(System::ToString(amount));
        return amount;
    }

    void CardGame3Rules::LoadPlayerNames()
    {
        // The server's count is checked against the list's 200 names.
        const int32_t count = std::clamp(nameList.count, 0, kSeatCount);
        StringRef mine = get_SeatStates()->at(kPositions - 1).nickname;
        for (int32_t i = 0; i < count; ++i)
        {
            Bytes name = Array<uint8_t>::New(kNameBytes);
            for (int32_t k = 0; k < kNameBytes; ++k)
                name->at(k) = nameList.names->at(i * kNameBytes + k);
            playerNames->at(i) = DecodeText(name);
            if (i > 0 && mine.Get() != nullptr && String::op_Equality(playerNames->at(i), mine))
            {
                playerNames->at(i) = playerNames->at(0);
                playerNames->at(0) = mine;
            }
        }
        playerNameCount = count;
    }

    void CardGame3Rules::SendSeatNotice()
    {
        if (seatNoticeGuard == State().noticeGuard)
            return;
        SeatNoticeRecord notice{};
        notice.seat = MyIndex();
        SendRecordBytes(GameUtil::StructToBytes(notice));
    }

    void CardGame3Rules::SendSeatPair()
    {
        SeatPairRecord pair{};
        pair.seat = MyIndex();
        SendRecordBytes(GameUtil::StructToBytes(pair));
    }

    void CardGame3Rules::SendSeatTriple()
    {
        SeatTripleRecord triple{};
        triple.seat = MyIndex();
        SendRecordBytes(GameUtil::StructToBytes(triple));
    }

    bool CardGame3Rules::IsMeBanker()
    {
        SeatRecord* mine = MySeatRecord();
        return mine != nullptr && State().bankerId == mine->playerId;
    }
}
