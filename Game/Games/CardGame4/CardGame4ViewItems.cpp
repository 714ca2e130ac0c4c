// The climbing table view's bound items: what an item shows by its key, read from the rules'
// settlement lines, change memories and table state and from the player records.
#include "Game/Games/CardGame4/CardGame4View.h"

#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatState.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame4
{
    using System::String;
    namespace vt = view_texts;

    namespace card_game4_view_items
    {
        Ref<String> ItemText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        Ref<String> ItemNum(int64_t n) { return System::ToString(n); }
        // The sign is not examined here, so a negative number would show the prefix and its own
        // minus. Where a value can be negative, SignedText chooses between this and the plain
        // number.
        Ref<String> Prefixed(int64_t n) { return String::Concat(ItemText(vt::kSignPrefix), ItemNum(n)); }
        // The object itself must exist, because only its active state is tested.
        void HideIfActive(const Ref<MorvaEngine::GameObject>& object)
        {
            if (object->get_activeSelf())
                object->SetActive(false);
        }

        // The seat families: first key, key step, and whether the seat index runs down from 4.
        struct Family
        {
            int32_t first, step, count;
            bool downward;
        };
        // The two room families interleave: totals use keys 0, 2, 4, 6, 8 and lines use 1, 3, 5,
        // 7, 9. Keys 6 and 7 both belong to seat 3.
        constexpr Family kRoomTotals{ 0, 2, 5, false }, kRoomLines{ 1, 2, 5, false };
        constexpr Family kCoinHides{ 13, 1, 8, false }, kCoinSprites{ 21, 1, 5, false };
        // These families take keys 31 to 35, 36 to 40, 41 to 45 and 47 to 51, so key 46 belongs to
        // none of them. Seats run downward: key 31 is seat 4 and key 35 is seat 0.
        constexpr Family kCoinTally{ 31, 1, 5, true }, kCoinPlace{ 36, 1, 5, true }, kCoinPoints{ 41, 1, 5, true }, kCoinTotal{ 47, 1, 5, true };
        // Three families share keys 53 to 67 in steps of three. Keys 53, 54 and 55 are the place,
        // tally and points of seat 4, and 65, 66 and 67 are those of seat 0.
        constexpr Family kPrevPlace{ 53, 3, 5, true }, kPrevTally{ 54, 3, 5, true }, kPrevPoints{ 55, 3, 5, true };
        constexpr Family kSeatNames{ 26, 1, 4, true };
        constexpr int32_t kLastSeat = 4, kNoPlaceBelow = 3, kPlaceOffset = 2, kRoomLineSpecialSeat = 1;

        // The family's seat index for key, or -1 when the key is not one of its keys.
        int32_t SeatOf(const Family& f, int32_t key)
        {
            const int32_t offset = key - f.first;
            // The negative test is needed because the other two would let some smaller keys
            // through. Key 50 against first 53 and step 3 gives offset -3, with remainder 0 and
            // quotient -1, which would come out as seat 5.
            if (offset < 0 || offset % f.step != 0 || offset / f.step >= f.count)
                return -1;
            // For example, key 59 in kPrevPlace has offset 6, so n is 2 and the downward seat is 4
            // - 2 = 2. Key 54 has offset 1, which 3 does not divide, and was already rejected.
            const int32_t n = offset / f.step;
            return f.downward ? kLastSeat - n : n;
        }
    }

    using namespace card_game4_view_items;

    Ref<CardGame4View::NameTable> CardGame4View::ItemKeys()
    {
        if (itemKeys.Get() != nullptr)
            return itemKeys;
        // Each name is the common prefix followed by its number, from 0 to kItemKeys - 1. The
        // table is built once and then reused by every refresh.
        Ref<NameTable> table = New<NameTable>(kItemKeys);
        for (int32_t i = 0; i < kItemKeys; ++i)
            table->Add(String::Concat(ItemText(vt::kItemKeyPrefix), ItemNum(i)), i);
        return itemKeys = table;
    }

    void CardGame4View::ShowItemVisual(Ref<UiItem> item, StringRef sprite, StringRef text) { GameUtil::SetItemVisual(item, sprite, text, true, nullptr); }

    void CardGame4View::ShowItemLabel(Ref<UiItem> item, StringRef text) { GameUtil::SetLabelText(item, text); }

    // Zero counts as positive and gets the prefix, while -5 is shown as it is, with its own minus.
    CardGame4View::StringRef CardGame4View::SignedText(int32_t number) { return number < 0 ? ItemNum(number) : Prefixed(number); }

    // After the base update, the item's name becomes a key and the key is tried against the seat
    // families one by one. SeatOf returns -1 for a family that does not fit, so k can be reused.
    // Keys that no family takes reach the switch.
    void CardGame4View::RefreshItem(Ref<UiItem> item)
    {
        UpdateItem(item);
        if (!MorvaEngine::Object::op_Implicit(item) || item->actionName.Get() == nullptr)
            return;
        int32_t key = -1;
        if (!ItemKeys()->TryGetValue(item->actionName, key))
            return;
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        auto text = [&](StringRef shown) { ShowItemVisual(item, nullptr, shown); };
        auto sprite = [&](const char* name) { ShowItemVisual(item, ItemText(name), nullptr); };
        // The coin line is used without a null test, so coinResults must hold a line for each seat
        // before items with coin keys are refreshed.
        auto coin = [&](int32_t k) { return rules->coinResults->at(k); };
        int32_t k;
        // The seat families: keys 13..20 read the coin line of seat k, for key - 12 and key - 16.
        if (key >= kCoinHides.first && key < kCoinHides.first + kCoinHides.count)
        {
            // Eight keys cover four seats twice: 13 and 17 give seat 1, 16 and 20 give seat 4.
            // Seat 0 is not reached by this formula.
            k = 1 + (key - kCoinHides.first) % 4;
            // A zero total hides the item. A nonzero total changes nothing, so an item hidden
            // earlier is not shown again here.
            if (coin(k)->total == 0)
                item->get_gameObject()->SetActive(false);
            return;
        }
        if ((k = SeatOf(kRoomTotals, key)) >= 0 && key < 10)
        {
            if (Ref<CardGame4Result> line = rules->roomResults->at(k); line.Get() != nullptr)
                ShowItemLabel(item, ItemNum(line->total));
            return;
        }
        if ((k = SeatOf(kRoomLines, key)) >= 0 && key < 10)
        {
            Ref<CardGame4Result> line = rules->roomResults->at(k);
            if (line.Get() == nullptr)
                return;
            // Seat 1 with place 0 gets a caption of its own; all other lines start with the common
            // one.
            StringRef first = ItemText(line->place == 0 && k == kRoomLineSpecialSeat ? vt::kRoomLineSeat1Caption : vt::kRoomLineCaptions[0]);
            StringRef shown = String::Concat(first, ItemNum(line->points), ItemText(vt::kRoomLineCaptions[1]), ItemNum(line->tally));
            // The place is added only when it is not 0. A line with points 12, tally 3 and place 2
            // shows all three numbers, while place 0 ends the text after the 3.
            if (line->place != 0)
                shown = String::Concat(shown, ItemText(vt::kRoomLineCaptions[2]), ItemNum(line->place));
            text(shown);
            return;
        }
        // A total of exactly 0 gets the win sprite, since only negative totals count as a loss.
        if ((k = SeatOf(kCoinSprites, key)) >= 0)
            return sprite(coin(k)->total < 0 ? vt::kLoseSprite : vt::kWinSprite);
        if ((k = SeatOf(kCoinTally, key)) >= 0)
            return text(SignedText(coin(k)->tally));
        if ((k = SeatOf(kCoinPlace, key)) >= 0)
            return text(String::Concat(ItemText(vt::kPlaceCaption), SignedText(coin(k)->place)));
        if ((k = SeatOf(kCoinPoints, key)) >= 0)
            return text(String::Concat(ItemText(vt::kPointsCaption), SignedText(coin(k)->points)));
        if ((k = SeatOf(kCoinTotal, key)) >= 0)
            return text(SignedText(coin(k)->total));
        if ((k = SeatOf(kPrevPlace, key)) >= 0)
        {
            // Stored values below 3 mean that there is no place to show. From 3 on the number is
            // shifted down by 2, so 3 is shown as 1 and 5 as 3.
            const int32_t v = rules->prevPlace->at(k);
            return text(v < kNoPlaceBelow ? ItemText(vt::kNoPlaceText) : Prefixed(v - kPlaceOffset));
        }
        if ((k = SeatOf(kPrevTally, key)) >= 0)
            return text(Prefixed(rules->prevTally->at(k)));
        if ((k = SeatOf(kPrevPoints, key)) >= 0)
            return text(Prefixed(rules->prevPoints->at(k)));
        if ((k = SeatOf(kSeatNames, key)) >= 0)
        {
            const int32_t position = k;  // keys 26..29: view positions 4..1
            // An empty position hides its seat mark and leaves the item's old text alone.
            // ShowSeatStateMarks switches the marks on again.
            if (Ref<PlayerInfo> player = RequestApi::get_Instance()->GetPlayerAtView(position, get_PlayerCount(), true); player.Get() != nullptr)
                text(player->Nickname);
            else
                HideIfActive(seatStateMarks->at(position));
            return;
        }
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        const bool seated = SessionController::Instance.Get() != nullptr && SessionController::Instance->get_IsSeated();
        switch (key)
        {
            case kKeyNameIndex:
            case kKeyCodedName:
            case kKeyNameIndexOnly:
            {
                Ref<ParamNode> node = item->valueHolder;
                if (node.Get() == nullptr || node->GetValue().Get() == nullptr)
                    return;
                StringRef value = Cast<String>(node->GetValue());
                if (key == kKeyCodedName)
                    return text(GameUtil::FormatCodedText(value));
                // The index found for the name is stored as the item's state text. kKeyNameIndex
                // also shows the name, while kKeyNameIndexOnly leaves the display unchanged.
                item->stateText = ItemNum(GameUtil::IndexOfName(value));
                if (key == kKeyNameIndex)
                    text(value);
                return;
            }
            case kKeyMyName: return text(me->Nickname);
            case kKeyBaseScore: return text(ItemNum(rules->baseScore));
            case kKeyTableInfo2: return text(ItemNum(rules->state.tableInfo2));
            case kKeySeatStateText: return text(rules->get_SeatStates()->at(0).extraText);
            // A seated client sees its room total from index 0 instead of its coins. The next key
            // does the same but falls back to myUserValue.
            case kKeyMyCoins: return text(seated ? ItemNum(rules->roomTotals->at(0)) : ItemNum(me->get_Coins()));
            case kKeyMyValue: return text(seated ? ItemNum(rules->roomTotals->at(0)) : ItemNum(rules->myUserValue));
            case kKeyDisplayValue: return text(ItemNum(rules->displayValue));
            case kKeyLevel: return text(String::Concat(ItemText(vt::kLevelCaption), ItemNum(me->GetLevel())));
            case kKeyPlayerCount: return text(ItemNum(rules->state.playerCount));
            case kKeyTableInfo1: return text(ItemNum(rules->state.tableInfo1));
            case kKeySeatCoins:
            {
                // The first parameter is the seat index as text. It must be numeric and a valid
                // index of seatCoins, because it is used directly.
                const int32_t n = System::Parse<int32_t>(item->parameters->at(0));
                ShowItemVisual(item, String::Empty(), ItemNum(rules->seatCoins->at(n)));
                return;
            }
            case kKeySeatName:
            {
                const int32_t n = System::Parse<int32_t>(item->parameters->at(0));
                // Indexes outside 0 to 4 leave the item untouched. A valid seat with an empty name
                // hides that seat's mark instead.
                if (n < 0 || n > kLastSeat)
                    return;
                if (StringRef name = rules->seatNames->at(n); !String::IsNullOrEmpty(name))
                    ShowItemVisual(item, String::Empty(), name);
                else
                    HideIfActive(seatStateMarks->at(n));
                return;
            }
            default: return;
        }
    }
}
