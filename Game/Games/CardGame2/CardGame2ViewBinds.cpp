// CardGame2View's bound items: what an item shows by its bind key, from the rules' state and
// the request API's player records (CardGame2View.h).
#include "Game/Session/GameBase.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Games/CardGame2/CardGame2Rules.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;

    namespace card_game2_view_binds
    {
        CardGame2View::StringRef BindText(const char* utf8) { return CardGame2View::StringRef(QuoraxStringNew(utf8)); }
        CardGame2View::StringRef Decimal(int64_t n) { return System::ToString(n); }

        // Each value is also a row number in texts::kBindKeys, because BindTable maps key text i
        // to i. The assert below compares counts and not order, so a new key has to go in at the
        // same place in both lists.
        enum BindKey : int32_t
        {
            kData, kCodedData, kDataIndex, kSpare, kName, kCoins, kSeatSum, kMyText, kMyLevel, kSaved, kTeamPair, kResult, kBonusCount,
            kPointsTaken, kCounterB, kTeamPair2, kScoreRow, kRoundResult, kResultLine, kBonusScore, kBindEnd
        };
        static_assert(kBindEnd == CardGame2View::kBindCount, "one key text per row");
        constexpr int32_t kMyTextKind = 1;

        // Text and the empty sprite name, or no sprite change.
        void ShowText(const Ref<UiItem>& item, CardGame2View::StringRef text, bool emptySprite)
        {
            GameUtil::SetItemVisual(item, emptySprite ? String::Empty() : CardGame2View::StringRef(), text, false, nullptr);
        }

        // False when there is no live controller, so callers then take the branch for someone who
        // is not seated.
        bool IsSeatedNow()
        {
            Ref<SessionController> controller = SessionController::Instance;
            return MorvaEngine::Object::op_Implicit(controller) && controller->get_IsSeated();
        }
    }

    using namespace card_game2_view_binds;

    Ref<CardGame2View::KeyTable> CardGame2View::BindTable()
    {
        if (bindTable.Get() != nullptr)
            return bindTable;
        // Filled through a local and stored in the member after the loop, so an exception while
        // filling leaves bindTable null and the next call starts again.
        Ref<KeyTable> table = New<KeyTable>(kBindCount);
        for (int32_t i = 0; i < kBindCount; ++i)
            table->Add(BindText(texts::kBindKeys[i]), i);
        return bindTable = table;
    }

    void CardGame2View::BindItem(Ref<UiItem> item)
    {
        StringRef key = item->actionName;  // a null item raises here, as the runtime would
        int32_t row = -1;
        // An item with an empty or unknown key keeps what it shows. The empty test comes first, so
        // such an item does not even build the table.
        if (String::IsNullOrEmpty(key) || !BindTable()->TryGetValue(key, row))
            return;
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        const CardGame2StateRecord& state = rules->state;
        Ref<RequestApi> api = RequestApi::get_Instance();
        // Parsed when called and not up front, so items on rows that never ask for it need no
        // parameters.
        auto a0 = [&]() { return System::Parse<int32_t>(item->parameters->at(0)); };
        auto seatAt = [&]() { return rules->SeatAtViewPosition(a0()); };
        // Null when the item has no live value node or the node's value is not a string. The rows
        // that use it then leave the item as it was.
        auto dataText = [&]() -> StringRef {
            Ref<ParamNode> node = item->valueHolder;
            Ref<System::Object> value = MorvaEngine::Object::op_Implicit(node) ? node->GetValue() : Ref<System::Object>();
            return As<String>(value);
        };
        // Besides showing the text, this keeps it in boundText. Rows that belong to a seat set
        // boundPos before calling it; the other rows leave boundPos at its earlier value.
        auto bound = [&](StringRef text) {
            boundText = text;
            ShowText(item, text, true);
        };
        const bool playing = state.phase != 0;
        switch (row)
        {
            case kData:
            case kDataIndex:
            {
                StringRef text = dataText();
                if (text.Get() == nullptr)
                    return;
                // Both data rows put the name's index into stateText, but only kData also changes
                // the visible text.
                item->stateText = Decimal(GameUtil::IndexOfName(text));
                if (row == kData)
                    ShowText(item, text, false);
                return;
            }
            case kCodedData:
                if (StringRef text = dataText(); text.Get() != nullptr)
                    ShowText(item, GameUtil::FormatCodedText(text), false);
                return;
            case kSpare: ShowText(item, Decimal(rules->spareCounter), false); return;
            case kName:
                // With no player at that view position the item is not touched, so it keeps its
                // former text and sprite.
                if (Ref<PlayerInfo> player = api->GetPlayerAtView(a0(), SeatCount(), true); player.Get() != nullptr)
                    ShowText(item, player->Nickname, true);
                return;
            case kCoins:
                if (IsSeatedNow())
                    ShowText(item, Decimal(rules->seatTotals->at(a0())), false);
                else if (Ref<PlayerInfo> player = api->GetPlayerAtView(a0(), SeatCount(), true); player.Get() != nullptr)
                    ShowText(item, Decimal(player->get_Coins()), false);
                return;
            // The rules' own arrays are indexed by the item's parameter directly. The seat arrays
            // in state are indexed by seat number less one, which is why those rows go through
            // seatAt.
            case kSeatSum: bound(Decimal(rules->seatSums->at(a0()))); return;
            case kMyText: ShowText(item, GameBase::GetPlayerText(api->get_MyPlayer()->UserId, kMyTextKind), false); return;
            case kMyLevel: ShowText(item, String::Concat(BindText(texts::kLevelPrefix), Decimal(api->get_MyPlayer()->GetLevel())), false); return;
            case kSaved: bound(Decimal(rules->savedCounter)); return;
            case kTeamPair:
            {
                if (state.options.pairA.Get() == nullptr)
                    return;
                const int32_t m = rules->MySeat();
                // Seats 1 and 3 own entry 0 of the pair. With pairA holding 5 and 8, seat 3 reads
                // 5 then 8, while seat 2 reads 8 then 5, so my side comes first.
                const bool firstPair = m == 1 || m == 3;
                const int32_t own = state.options.pairA->at(firstPair ? 0 : 1), other = state.options.pairA->at(firstPair ? 1 : 0);
                bound(String::Concat(Decimal(own), BindText(texts::kPairSeparator), Decimal(other)));
                return;
            }
            case kResult:
            {
                if (state.seatResult.Get() == nullptr)
                    return;
                const int32_t s = seatAt();
                // Seats count from 1 and boundPos from 0, so seat 3 is stored as 2. It is set
                // before bound() so that position and text belong to the same item.
                boundPos = s - 1;
                bound(Decimal(state.seatResult->at(s - 1) * rules->savedCounter));
                return;
            }
            case kBonusCount:
                // Outside play (phase 0) the item keeps its last text and the state's arrays are
                // not read.
                if (playing)
                    bound(String::Concat(BindText(texts::kBonusPrefix), Decimal(state.bonusCounts->at(seatAt() - 1))));
                return;
            case kPointsTaken:
                if (playing)
                    bound(Decimal(state.pointsTaken->at(seatAt() - 1)));
                return;
            case kCounterB:
                if (playing)
                    bound(Decimal(state.counterB));
                return;
            case kTeamPair2:
            {
                if (!playing)
                    return;
                int32_t i = a0();
                const int32_t m = rules->MySeat();
                // Parameter 0 stands for my own side. For seat 2 or 4 the index is swapped, so
                // parameter 0 reads entry 1; for seat 1 or 3 it reads entry 0.
                if (m == 2 || m == 4)
                    i = i == 0 ? 1 : 0;
                bound(Decimal(state.options.pairB->at(i)));
                return;
            }
            case kScoreRow:
            {
                // bonusScrollSeat counts from 1; below 1 there is no row to show, and the index
                // below would go negative.
                if (!playing || rules->bonusScrollSeat < 1)
                    return;
                const int32_t s = seatAt();
                boundPos = s - 1;
                // scoreRows is one flat array with kSeatCount entries for each scroll seat. Seat 3
                // with bonusScrollSeat 2 gives 2 + kSeatCount, the third entry of the second
                // block.
                const int32_t k = (s - 1) + kSeatCount * (rules->bonusScrollSeat - 1);
                const int32_t b = IsSeatedNow() ? state.scoreRows->at(k) : state.scoreRows->at(k) * rules->baseCounter;
                // The plus text goes before values from 1 up. Zero is shown bare, and a negative
                // value brings its own sign.
                bound(b >= 1 ? String::Concat(BindText(texts::kPlusSign), Decimal(b)) : Decimal(b));
                return;
            }
            case kRoundResult:
                if (Ref<SeatResult> r = rules->seatResults->at(a0()); r.Get() != nullptr)
                    GameUtil::SetLabelText(item, Decimal(r->roundResult));
                return;
            case kResultLine:
            {
                Ref<SeatResult> r = rules->seatResults->at(a0());
                if (r.Get() == nullptr)
                    return;
                // Up to three parts: scoreRowB always, then scoreRowC and scoreRowA when they are
                // not zero. With A 2, B 5 and C 0 the line is text A, 5, text C, 2; with A also 0
                // it is text D and 5.
                StringRef line = String::Concat(BindText(r->scoreRowA != 0 ? texts::kResultTextA : texts::kResultTextD), Decimal(r->scoreRowB));
                if (r->scoreRowC != 0)
                    line = String::Concat(line, BindText(texts::kResultTextB), Decimal(r->scoreRowC));
                if (r->scoreRowA != 0)
                    line = String::Concat(line, BindText(texts::kResultTextC), Decimal(r->scoreRowA));
                ShowText(item, line, false);
                return;
            }
            case kBonusScore: ShowText(item, Decimal(rules->bonusScores->at(a0())), false); return;
            default: return;
        }
    }
}
