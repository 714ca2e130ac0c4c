// AiCardGameView's bound items: the sprite and text an item shows by its key, from the rules'
// state, the deal result and the user's player record (AiCardGameView.h).
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Games/CardAiGame/AiCardGameRules.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardRulesParts.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::aicard
{
    using System::String;
    using StringRef = Ref<String>;
    namespace vt = view_texts;

    namespace ai_card_view_items
    {
        // Takes 64 bits so that small scores and large amounts go through one formatter.
        StringRef BNum(int64_t n) { return System::ToString(n); }
        // Only scores from 1 up get the prefix. 12 becomes the prefix and "12", 0 stays "0", and
        // -12 already brings its own minus sign.
        StringRef Signed(int32_t score) { return score >= 1 ? String::Concat(game::Text(vt::kSignPrefix), BNum(score)) : BNum(score); }
        // Builds a sprite name, not a text. The number is not cut to one digit here; a caller that
        // needs the last digit takes it first, as key 41 does.
        StringRef Digit(int32_t n) { return String::Concat(game::Text(vt::kDigitPrefix), BNum(n), game::Text(vt::kDigitSuffix)); }
        // The first entry stands for 1 and above, the second for the rest, so a score of 0 shows
        // the same picture as a loss.
        StringRef Pair(const char* const (&pair)[2], int32_t value) { return game::Text(pair[value >= 1 ? 0 : 1]); }
    }

    using namespace ai_card_view_items;

    // Maps prefix plus number to that number, which is the case label in RefreshItem. A new case
    // is reached only if kItemKeys is larger than its label.
    Ref<AiCardGameView::KeyTable> AiCardGameView::ItemKeys()
    {
        if (itemKeys.Get() != nullptr)
            return itemKeys;
        Ref<KeyTable> table = New<KeyTable>(kItemKeys);
        for (int32_t i = 0; i < kItemKeys; ++i)
            table->Add(String::Concat(game::Text(vt::kItemKeyPrefix), BNum(i)), i);
        return itemKeys = table;
    }

    void AiCardGameView::ShowItemVisual(Ref<UiItem> item, StringRef sprite, StringRef text) { GameUtil::SetItemVisual(item, sprite, text, true, nullptr); }

    // Inactive children are included, so panels that are hidden now already hold current values
    // when they are shown.
    void AiCardGameView::RefreshBoundItems()
    {
        Items items = get_gameObject()->GetComponentsInChildren<UiItem>(true);
        Ref<KeyTable> keys = ItemKeys();
        for (int32_t i = 0; items.Get() != nullptr && i < items->get_Length(); ++i)
        {
            Ref<UiItem> item = items->at(i);
            // Names outside the table are filtered out here, because RefreshItem calls UpdateItem
            // before it makes its own checks.
            if (MorvaEngine::Object::op_Implicit(item) && !String::IsNullOrEmpty(item->actionName) && keys->ContainsKey(item->actionName))
                RefreshItem(item);
        }
    }

    // A case fills s for a sprite, t for a text, and then breaks to the shared call at the end. A
    // case that returns instead leaves the visual as it was after UpdateItem.
    void AiCardGameView::RefreshItem(Ref<UiItem> item)
    {
        UpdateItem(item);
        if (!MorvaEngine::Object::op_Implicit(item) || String::IsNullOrEmpty(item->actionName))
            return;
        int32_t key = -1;
        if (!ItemKeys()->TryGetValue(item->actionName, key))
            return;
        Ref<AiCardGameRules> rules = Rules();
        const RecordHeader& h = rules->state.header;
        Ref<Array<SeatState>> seats = rules->get_SeatStates();
        // Positions count from 1 but the scores are stored from 0, so position 3 reads entry 2.
        // Position 0 must not be passed.
        auto r = [&](int32_t position) { return rules->roundScores->at(position - 1); };
        // The first badge goes to the position that holds the landlord's seat, the second to the
        // other positions.
        auto badge = [&](int32_t position) { return game::Text(vt::kLandlordBadges[rules->PositionOfSeat(h.landlordSeat) == position ? 0 : 1]); };
        // Evaluated only by keys 42 and 43. Their items must carry a number as first parameter,
        // and it must be a valid index into the array read there.
        auto argument = [&]() { return System::Parse<int32_t>(item->parameters->at(0)); };
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        StringRef s, t;
        switch (key)
        {
            case 0:
            case 1:
            case 2:
            {
                // These three keys take their value from the item's own node instead of the rules,
                // and without a value the item stays untouched. Key 0 stores the name's index and
                // shows the text, key 1 shows a formatted text only, and key 2 stores the index
                // only.
                Ref<ParamNode> node = item->valueHolder;
                if (node.Get() == nullptr || node->GetValue().Get() == nullptr)
                    return;
                StringRef text = Cast<String>(node->GetValue());
                if (key == 1)
                {
                    t = GameUtil::FormatCodedText(text);
                    break;
                }
                item->stateText = BNum(GameUtil::IndexOfName(text));
                if (key == 2)
                    return;
                t = text;
                break;
            }
            case 3: s = Pair(vt::kResultPairs[0], r(1)); break;
            case 4: s = Pair(vt::kResultPairs[1], r(1)); break;
            case 5: s = Pair(vt::kResultPairs[2], r(1)); break;
            case 6: t = BNum(rules->cardsLeft->at(2)); break;
            case 7: t = BNum(rules->cardsLeft->at(1)); break;
            case 8: s = badge(1); break;
            case 10: s = badge(2); break;
            case 12: s = badge(3); break;
            case 9: s = Pair(vt::kSeatResultPair, r(1)); break;
            case 11: s = Pair(vt::kSeatResultPair, r(2)); break;
            case 13: s = Pair(vt::kSeatResultPair, r(3)); break;
            case 25: case 45: s = Pair(vt::kSecondResultPair, r(1)); break;
            case 20: case 46: s = Pair(vt::kSecondResultPair, r(2)); break;
            case 15: case 47: s = Pair(vt::kSecondResultPair, r(3)); break;
            // The seat array is indexed from 0, unlike r and badge, so seat 0 here belongs with
            // r(1) in the result keys.
            case 24: t = BNum(seats->at(0).score); break;
            case 19: t = BNum(seats->at(1).score); break;
            case 14: t = BNum(seats->at(2).score); break;
            case 26: case 49: t = seats->at(0).nickname; break;
            case 21: case 50: t = seats->at(1).nickname; break;
            case 16: case 51: t = seats->at(2).nickname; break;
            case 28: case 48: case 52: t = Signed(r(1)); break;
            case 23: case 53: t = Signed(r(2)); break;
            case 18: case 54: t = Signed(r(3)); break;
            // These items hide themselves on refresh, and nothing in this method shows them again.
            case 17:
            case 22:
            case 27: item->get_gameObject()->SetActive(false); return;
            case 29: t = game::Text(h.specialResult == 1 ? vt::kSpecialTexts[0] : vt::kSpecialTexts[1]); break;
            case 30:
            {
                // The landlord's score is read only when specialResult is 1, thanks to the short
                // circuit. The third text therefore needs both a special result and a landlord who
                // lost.
                const int32_t landlord = rules->PositionOfSeat(h.landlordSeat);
                t = game::Text(h.specialResult == 1 && r(landlord) < 0 ? vt::kSpecialTexts[2] : vt::kSpecialTexts[3]);
                break;
            }
            // Only a rate of exactly 1 has its own wording; 0 would be shown with the prefix.
            case 31: t = h.byte7 == 1 ? game::Text(vt::kSingleRate) : String::Concat(game::Text(vt::kRatePrefix), BNum(h.byte7)); break;
            // A special result doubles the total: with byte6 3 and byte7 4 this shows 24 instead
            // of 12. Key 40 shows the same product without the doubling, so 12 in both cases.
            case 32: t = String::Concat(game::Text(vt::kTotalPrefix), BNum(h.byte6 * h.byte7 * (h.specialResult == 1 ? 2 : 1))); break;
            // 0 and 1 share the single wording, so a deal without a base value yet reads like a
            // base of 1.
            case 33: t = h.byte6 < 2 ? game::Text(vt::kSingleBase) : String::Concat(game::Text(vt::kBasePrefix), BNum(h.byte6)); break;
            case 34: t = String::Concat(game::Text(vt::kLevelPrefix), BNum(me->GetLevel())); break;
            case 35: t = me->ExtraText; break;
            case 36: t = BNum(me->get_Coins()); break;
            case 37: t = BNum(0); break;  // the rules never write the value after the card counts
            case 38:
                if (seatGroup.Get() == nullptr)
                    return;
                // Follows the view mode, since ToggleViewMode sets the group to compact for the
                // view from above. Items on this key need another refresh after a switch.
                t = seatGroup->Compact ? me->ExtraText : me->Nickname;
                break;
            case 39: t = BNum(h.highBid); break;
            case 40: t = BNum(h.byte6 * h.byte7); break;
            // Shows just the last digit of the product: 4 times 3 is 12, so the sprite is that of
            // 2.
            case 41: s = Digit(h.byte7 * h.byte6 % 10); break;
            case 42: t = BNum(rules->balanceBefore->at(argument())); break;
            case 43: t = rules->seatNames->at(argument()); break;
            case 44:
            {
                // Unlike keys 42 and 43, a missing or unreadable parameter is tolerated here and
                // leaves the item as it is.
                int32_t n = 0;
                if (item->parameters.Get() == nullptr || item->parameters->get_Length() == 0 || !System::TryParse<int32_t>(item->parameters->at(0), n))
                    return;
                // The counter is corrected in the rules themselves, not only for display, so later
                // readers also see 0 instead of a negative count.
                if (rules->cardCounter->at(n) < 0)
                    rules->cardCounter->at(n) = 0;
                s = Digit(rules->cardCounter->at(n));
                break;
            }
            default: return;
        }
        ShowItemVisual(item, s, t);
    }
}
