// The two-deck table view's item binding: each bound item's key (its action name) picks what
// of the rules, the record, the players or the view's figures it shows; its first parameter is
// the view position or index.
#include "Game/Games/TwoDeck/TwoDeckTableView.h"

#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RecordRow.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::twodeck
{
    namespace
    {
        using StringRef = TableViewBase::StringRef;
        using KeyTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;

        StringRef BindText(const char* text) { return StringRef(QuoraxStringNew(text)); }
        // Engine objects are tested through the engine's own truth conversion, while plain data
        // such as PlayerInfo is tested with Get().
        bool BindLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }

        // Each value is the position of its key in kBindKeys. BindItem also computes with them:
        // kValueD0 to kValueD3 must stay consecutive, and the kTrumps and kPairs values must keep
        // alternating. kBindCount has to stay last, since it sizes the key table.
        enum class Bind : int32_t
        {
            kValueD0, kValueD1, kValueD2, kValueD3, kRevealCount, kNameIndex, kCodedText, kNameIndexOnly, kWinIcon, kShownScore,
            kCoins, kDeclarerIcon, kResultName, kWinIconB, kNickname, kBonusNet, kUnitValue, kKittySummary, kBid, kDealAmount,
            kPartC, kPartB, kTrumps0, kPairs0, kTrumps1, kPairs1, kTrumps2, kPairs2, kTrumps3, kPairs3, kHistoryPage, kBidLabel,
            kMultiplier, kBidText, kNoBinding, kTrumpSprite, kMyNickname, kMyScore, kBindValue, kMyLevel, kSpareInt, kSeatTotal,
            kSeatBonuses, kBindCount
        };
        // Must follow the order of Bind entry by entry: td_reveal_count stands at 4 because
        // kRevealCount is 4. The compiler rejects a surplus key but not a missing one, which would
        // leave a null pointer at the end for BindKeys to convert.
        constexpr const char* kBindKeys[(int32_t)Bind::kBindCount] = {
            "td_value_d0",  "td_value_d1", "td_value_d2",  "td_value_d3", "td_reveal_count", "td_name_index", "td_coded_text",
            "td_name_only", "td_win_icon", "td_score",     "td_coins",    "td_declarer",     "td_result_name", "td_win_icon_b",
            "td_nickname",  "td_bonus",    "td_unit",      "td_kitty_sum", "td_bid_value",   "td_deal_amount", "td_part_c",
            "td_part_b",    "td_trumps_0", "td_pairs_0",   "td_trumps_1", "td_pairs_1",      "td_trumps_2",   "td_pairs_2",
            "td_trumps_3",  "td_pairs_3",  "td_history",   "td_bid_label", "td_multiplier",  "td_bid_text",   "td_none",
            "td_trump_suit", "td_my_name", "td_my_score",  "td_bind_value", "td_my_level",   "td_spare",      "td_seat_total",
            "td_seat_bonus",
        };
        // Each text stands before its number: 10, 2, 30 and 50 read "Kitty 10 x 2, tricks 30,
        // total 50".
        constexpr const char* kKittySummaryParts[4] = { "Kitty ", " x ", ", tricks ", ", total " };
        constexpr const char* kSeatBonusParts[4] = { "A ", " B ", " C ", " contract " };
        constexpr const char* kTrumpCountPrefix = "Trumps ";
        constexpr const char* kLevelPrefix = "Lv.";
        constexpr const char* kMultiplierInfo = "TwoDeckTableView: multiplier ";
        constexpr const char* kPlus = "+";
        constexpr const char* kNoRoomEntryLog = "TwoDeckTableView: no room entry for the user's seat value; entries: ";
        // Argument 0 of the two special bindings, the record row's three keys and the records
        // button's prefix.
        constexpr const char* kRecordRowArg = "td_record_row";
        // These two texts are compared with an item's argument 0, not with its action name, so
        // they work beside the keys above.
        constexpr const char* kRecordsButtonArg = "td_records_button";
        constexpr const char* kRowNameKey = "td_row_name";
        constexpr const char* kRowAmountKey = "td_row_amount";
        constexpr const char* kRowCountKey = "td_row_count";
        constexpr const char* kRecordsButtonPrefix = "Records ";

        // The unit value of the user's room entry: the room table's level record at the
        // user's seat value (the level index); false (logged) when there is none.
        bool UnitValue(int32_t& unit)
        {
            Ref<RequestApi> api = RequestApi::get_Instance();
            Ref<PlayerInfo> me = api->get_MyPlayer();
            Ref<TableConfig> rooms = api->get_TableConfig();
            // A missing table or missing level records count as 0 entries, so the range test below
            // covers those cases too.
            const int32_t count = rooms.Get() != nullptr && rooms->levelRecords.Get() != nullptr ? rooms->levelRecords->get_Length() : 0;
            const int32_t index = me.Get() != nullptr ? me->LevelIndex : -1;
            // The range tests must come before the entry is read. A missing player gives index -1
            // and is refused here as well.
            if (index < 0 || index >= count || rooms->levelRecords->at(index).Get() == nullptr)
            {
                // The entry count tells an empty table from a level index beyond its end. The
                // caller's unit stays unchanged.
                MorvaEngine::Debug::LogError(System::String::Concat(BindText(kNoRoomEntryLog), System::ToString(count)));
                return false;
            }
            unit = rooms->levelRecords->at(index)->rate;
            return true;
        }

        // Builds the key table on the first call and hands out the same one afterwards, by
        // reference, so callers must not alter it. The null test and the filling take no lock, so
        // calls have to come from one thread.
        Ref<KeyTable>& BindKeys()
        {
            static Ref<KeyTable> keys;
            if (keys.Get() == nullptr)
            {
                keys = New<KeyTable>((int32_t)Bind::kBindCount);
                // Add refuses a key that is already present, so no text may occur twice in
                // kBindKeys.
                for (int32_t i = 0; i < (int32_t)Bind::kBindCount; ++i)
                    keys->Add(BindText(kBindKeys[i]), i);
            }
            return keys;
        }

        // Differs from ShowTextEmptySprite only in the second argument, null here and the empty
        // string there. Keep the variant a binding uses, since SetItemVisual is able to tell the
        // two apart.
        void ShowText(const Ref<UiItem>& item, StringRef text) { GameUtil::SetItemVisual(item, StringRef(), text, false, StringRef()); }
        void ShowTextEmptySprite(const Ref<UiItem>& item, StringRef text) { GameUtil::SetItemVisual(item, System::String::Empty(), text, false, StringRef()); }
        // Only values from 1 up need a sign added: 5 gives "+5", 0 gives "0", and -3 already
        // brings its minus.
        StringRef Signed(int32_t value)
        {
            return value >= 1 ? System::String::Concat(BindText(kPlus), System::ToString(value)) : System::ToString(value);
        }
        // Fills eight slots in turn, literals at the even ones and numbers at the odd ones; i = 1
        // fills slots 2 and 3. The array references make the compiler insist on exactly four of
        // each.
        StringRef Joined(const char* const (&literals)[4], const int32_t (&values)[4])
        {
            Ref<Array<StringRef>> parts = Array<StringRef>::New(8);
            for (int32_t i = 0; i < 4; ++i)
            {
                parts->at(2 * i) = BindText(literals[i]);
                parts->at(2 * i + 1) = System::ToString(values[i]);
            }
            return System::String::Concat(parts);
        }
    }

    // Runs in two stages: the action name selects a case of the switch, then argument 0 is
    // compared with the two record texts. The second stage also runs for items without a known
    // key, so leaving a case with break or with return makes a difference. Needs a current
    // TwoDeckRules.
    void TwoDeckTableView::BindItem(Ref<UiItem> item)
    {
        UpdateItem(item);
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        // A reference, so the bindings read the live record without copying it.
        const TableRecord& record = rules->record;
        Ref<Array<StringRef>> args = item->parameters;
        StringRef arg0 = args.Get() != nullptr && args->get_Length() > 0 ? args->at(0) : StringRef();
        // Argument 0 as a view position index; at three players index 2 reads the data of index 3.
        auto position = [&](int32_t index) { return rules->playerCount == TwoDeckRules::kThreePlayers && index == 2 ? 3 : index; };
        // The opposite of position: at three players the rules' arrays keep the last seat at index
        // 3, but the player lookup numbers it 2. Index 3 therefore asks for player 2, and 2 stays
        // 2.
        auto player = [&](int32_t index) {
            if (rules->playerCount == TwoDeckRules::kThreePlayers && index == 3)
                index = 2;
            return RequestApi::get_Instance()->GetPlayerAtView(index, SeatCount(), true);
        };
        int32_t key = -1;
        int32_t n = 0;
        // A missing or non-numeric argument leaves parsed false. Cases that test it then leave the
        // item as it was; the range of n is not checked.
        const bool parsed = System::TryParse<int32_t>(arg0, n);
        // The empty test comes first because a dictionary lookup does not accept a null key.
        if (!System::String::IsNullOrEmpty(item->actionName) && BindKeys()->TryGetValue(item->actionName, key))
        {
            switch ((Bind)key)
            {
                case Bind::kValueD0:
                case Bind::kValueD1:
                case Bind::kValueD2:
                case Bind::kValueD3:
                    // Until the record has these values the item keeps its text. The key's
                    // distance from kValueD0 is the index, so td_value_d2 reads entry 2.
                    if (record.seatValuesD.Get() != nullptr)
                        ShowText(item, System::ToString(record.seatValuesD->at(key - (int32_t)Bind::kValueD0)));
                    break;
                case Bind::kRevealCount:
                    if (parsed)
                        ShowText(item, System::ToString(rules->revealCounts->at(n)));
                    break;
                case Bind::kNameIndex:
                case Bind::kCodedText:
                case Bind::kNameIndexOnly:
                {
                    Ref<System::Object> data = item->GetData();
                    // Leaves only the switch, so the comparisons of argument 0 still take place.
                    if (data.Get() == nullptr)
                        break;
                    // The item's data has to be a string for these three keys; a data object of
                    // another type does not pass the cast.
                    StringRef text = Cast<System::String>(data);
                    if ((Bind)key == Bind::kCodedText)
                        ShowText(item, GameUtil::FormatCodedText(text));
                    else
                    {
                        // Both name keys set the state text to the name's index, but only
                        // kNameIndex also shows the name itself.
                        item->stateText = System::ToString(GameUtil::IndexOfName(text));
                        if ((Bind)key == Bind::kNameIndex)
                            ShowText(item, text);
                    }
                    break;
                }
                case Bind::kWinIcon:
                case Bind::kWinIconB:
                    if (parsed && BindLive(item->image))
                    {
                        const int32_t value = rules->dealTotals->at(position(n));
                        const Ref<Array<Ref<MorvaEngine::Sprite>>>& sprites = (Bind)key == Bind::kWinIcon ? resultSpritesA : resultSpritesB;
                        const bool negative = value < 0;
                        // The two sprite sets are ordered in opposite ways: set A has the loss at
                        // 0 and the win at 1, set B the reverse. A total of -20 picks A 0 or B 1.
                        // A total of 0 is not negative, so it shows the win image.
                        item->image->set_sprite(sprites->at((Bind)key == Bind::kWinIcon ? (negative ? 0 : 1) : (negative ? 1 : 0)));
                    }
                    break;
                case Bind::kShownScore:
                    if (parsed)
                        if (Ref<PlayerInfo> p = player(n); p.Get() != nullptr)
                            ShowText(item, System::ToString(p->GetDisplayScore()));
                    break;
                // Parses argument 0 directly, without looking at parsed, so a number is required
                // here; Parse raises an error on anything else. The index is used as it stands,
                // without the three-player shift.
                case Bind::kCoins: ShowTextEmptySprite(item, System::ToString(rules->resultCoins->at(System::Parse<int32_t>(arg0)))); break;
                case Bind::kDeclarerIcon:
                    if (BindLive(item->image))
                        item->image->set_enabled(rules->resultIsDeclarer->at(position(System::Parse<int32_t>(arg0))));
                    break;
                case Bind::kResultName: ShowTextEmptySprite(item, rules->resultNames->at(position(System::Parse<int32_t>(arg0)))); break;
                case Bind::kNickname:
                    if (parsed)
                        if (Ref<PlayerInfo> p = player(n); p.Get() != nullptr)
                            ShowText(item, p->Nickname);
                    break;
                case Bind::kBonusNet:
                    if (parsed)
                    {
                        const int32_t p = position(n);
                        // What remains of the bonus total once parts C and B, which have bindings
                        // of their own, are taken out: 12 - 3 - 4 shows "+5".
                        ShowText(item, Signed(rules->bonusTotals->at(p) - rules->dealPartC->at(p) - rules->dealPartB->at(p)));
                    }
                    break;
                case Bind::kUnitValue:
                {
                    int32_t unit = 0;
                    if (UnitValue(unit))
                        ShowText(item, System::ToString(unit));
                    break;
                }
                case Bind::kDealAmount:
                {
                    int32_t unit = 0;
                    // The parsed test comes first, so an item without an index does not cause
                    // UnitValue's error line. A deal total of -2 at a rate of 50 shows "-100".
                    if (parsed && UnitValue(unit))
                        ShowText(item, Signed(rules->dealTotals->at(position(n)) * unit));
                    break;
                }
                case Bind::kKittySummary:
                {
                    // The factor applies to the kitty points alone, before the base points are
                    // added: 30 + 10 * 2 = 50.
                    const int32_t values[4] = { kittyPoints, kittyFactor, basePoints, basePoints + kittyPoints * kittyFactor };
                    ShowText(item, Joined(kKittySummaryParts, values));
                    break;
                }
                case Bind::kBid: ShowText(item, System::ToString((int32_t)record.bid)); break;
                case Bind::kPartC: ShowTextEmptySprite(item, System::ToString(rules->dealPartC->at(position(System::Parse<int32_t>(arg0))))); break;
                case Bind::kPartB: ShowTextEmptySprite(item, System::ToString(rules->dealPartB->at(position(System::Parse<int32_t>(arg0))))); break;
                case Bind::kTrumps0:
                case Bind::kTrumps1:
                case Bind::kTrumps2:
                case Bind::kTrumps3:
                    // Trump and pair keys alternate, so neighbouring trump keys lie 2 apart and
                    // the distance is halved: kTrumps2 is 4 past kTrumps0 and reads entry 2.
                    ShowText(item, System::String::Concat(BindText(kTrumpCountPrefix), System::ToString(rules->trumpCountByView->at((key - (int32_t)Bind::kTrumps0) / 2))));
                    break;
                case Bind::kPairs0:
                case Bind::kPairs1:
                case Bind::kPairs2:
                // Counts from kPairs0 rather than kTrumps0, so the distance stays even and the
                // halving exact.
                case Bind::kPairs3: ShowText(item, System::ToString(rules->trumpPairsByView->at((key - (int32_t)Bind::kPairs0) / 2))); break;
                // Pages count from 0 in the rules and from 1 on screen.
                case Bind::kHistoryPage: ShowText(item, System::ToString(rules->historyPage + 1)); break;
                case Bind::kBidLabel:
                    // Writes to the view's own label and not to the bound item, which here only
                    // serves as the trigger; kMultiplier does the same with multiplierLabel.
                    if (BindLive(bidValueLabel))
                        GameUtil::SetLabelText(bidValueLabel, System::ToString((int32_t)record.bid));
                    break;
                case Bind::kMultiplier:
                {
                    const int32_t multiplier = rules->BidMultiplier(record.bid);
                    LevelLog::Info(System::String::Concat(BindText(kMultiplierInfo), System::ToString(multiplier)));
                    if (BindLive(multiplierLabel))
                        GameUtil::SetLabelText(multiplierLabel, System::ToString(multiplier));
                    break;
                }
                case Bind::kBidText: ShowBidText(); break;
                // A known key that deliberately shows nothing, though argument 0 is still compared
                // afterwards.
                case Bind::kNoBinding: break;
                case Bind::kTrumpSprite:
                    // While the suit is 0 the item keeps the image it has; it is not cleared.
                    if (record.trumpSuit != 0)
                        GameUtil::SetItemVisual(item,
                                                System::String::Concat(BindText(texts::kTrumpSpritePrefix), System::ToString((int32_t)record.trumpSuit),
                                                                       BindText(texts::kTrumpSpriteSuffix)),
                                                StringRef(), false, StringRef());
                    break;
                case Bind::kMyNickname:
                case Bind::kMyScore:
                case Bind::kMyLevel:
                    if (Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer(); me.Get() != nullptr)
                        ShowText(item, (Bind)key == Bind::kMyNickname ? me->Nickname
                                       : (Bind)key == Bind::kMyScore  ? System::ToString(me->GetDisplayScore())
                                                          : System::String::Concat(BindText(kLevelPrefix), System::ToString(me->GetLevel())));
                    break;
                case Bind::kBindValue: ShowText(item, System::ToString(rules->bindValue)); break;
                case Bind::kSpareInt: ShowText(item, System::ToString(rules->spareSeatInts->at(System::Parse<int32_t>(arg0)))); break;
                case Bind::kSeatTotal:
                case Bind::kSeatBonuses:
                {
                    // The seat index is taken straight from argument 0, without the three-player
                    // shift, and must be a number.
                    Ref<SeatResult> result = rules->seatResults->at(System::Parse<int32_t>(arg0));
                    if (result.Get() == nullptr)
                        return;  // no result: the special bindings are skipped too
                    // The total goes straight into the label, whereas the bonus line goes through
                    // the item's visuals.
                    if ((Bind)key == Bind::kSeatTotal)
                        GameUtil::SetLabelText(item, System::ToString(result->total));
                    else
                    {
                        const int32_t values[4] = { result->bonusA, result->bonusB, result->bonusC, result->contractScore };
                        ShowText(item, Joined(kSeatBonusParts, values));
                    }
                    break;
                }
                default: break;
            }
        }
        if (System::String::Equals(arg0, BindText(kRecordRowArg)))
            BindRecordRow(item);
        else if (System::String::Equals(arg0, BindText(kRecordsButtonArg)))
        {
            // With no text set, the button keeps its present caption.
            if (StringRef text = RequestApi::get_Instance()->textB; text.Get() != nullptr)
                ShowText(item, System::String::Concat(BindText(kRecordsButtonPrefix), text));
        }
    }

    // Fills one cell of a record row. The row's data sits in a ParamNode, either the item's own
    // valueHolder or the nearest one found from the item upwards, and the action name picks the
    // column.
    void TwoDeckTableView::BindRecordRow(Ref<UiItem> item)
    {
        Ref<ParamNode> holder = BindLive(item->valueHolder) ? item->valueHolder : item->GetComponentInParent<ParamNode>();
        if (!BindLive(holder))
        {
            // An item with no holder belongs to no row yet, so it asks for the list to be filled
            // instead. The flag keeps further such items from asking again once it is set.
            if (!recordListFilled)
                ShowRecords();
            return;
        }
        // Unlike the cast in BindItem, a value of another type gives null here, and the cell is
        // left as it is.
        Ref<RecordRow> row = As<RecordRow>(holder->GetValue());
        if (row.Get() == nullptr)
            return;
        StringRef key = item->actionName;
        if (System::String::Equals(key, BindText(kRowNameKey)))
            ShowText(item, row->name);
        else if (System::String::Equals(key, BindText(kRowAmountKey)))
            ShowText(item, AmountFormat::ToShortText(row->amount));
        else if (System::String::Equals(key, BindText(kRowCountKey)))
        {
            // The count is written to the TextLabel on the item itself; without one nothing is
            // shown, while the other two columns use the item's visuals.
            if (Ref<TextLabel> label = item->GetComponent<TextLabel>(); BindLive(label))
                label->SetText(System::ToString(row->count));
        }
    }

    // Despite the name, the number shown is the record's attackerPoints, not its bid. BindItem
    // calls it for td_bid_text, and it writes to the view's bidLabel, doing nothing if that is
    // absent.
    void TwoDeckTableView::ShowBidText()
    {
        if (BindLive(bidLabel))
            GameUtil::SetLabelText(bidLabel->get_transform(),
                                   System::String::Concat(System::String::Empty(), System::ToString(TwoDeckRules::get_Current()->record.attackerPoints)));
    }
}
