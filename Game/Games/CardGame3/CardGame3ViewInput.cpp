// CardGame3View's click handler and item text binder (CardGame3View.h).
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatState.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using cardgame3::CardGame3Rules;
    using MorvaEngine::Vector3;
    using System::String;
    namespace texts = cardgame3::texts;
    using StringRef = Ref<System::String>;

    namespace card_game3_input
    {
        // Each value is the index of its click name in texts::kClickNames, because ClickNames()
        // stores entry i under the number i; renumbering here without moving the text entry sends
        // a click to another action. The runs 14 to 19, 20 to 23 and 28 to 31 must stay unbroken
        // and in order, since OnClick computes a chip or area number from the distance to the
        // first of each run.
        enum Action : int32_t
        {
            kDelayedPrompt = 2,
            kAutoBetSwitch = 3,
            kHideMarker = 4,
            kOptionA = 5,
            kPrompt = 6,
            kLeave = 7,
            kOptions = 8,
            kOptionsClose = 9,
            kOffer = 10,
            kSeatTriple = 11,
            kSeatPair = 12,
            kChip = 13,
            kChip1 = 14,
            kChip6 = 19,
            kBet1 = 20,
            kBet4 = 23,
            kReview = 24,
            kTrend = 25,
            kAutoBetPanel = 26,
            kAutoBetArea = 27,
            kAutoBetArea1 = 28,
            kAutoBetArea4 = 31,
            kAutoBetStart = 32,
            kAutoBetStop = 33,
            kTrendPrev = 34,
            kTrendNext = 35,
            kSlide = 36,
            kSide = 37,
            kAutoPlay = 38,
            kInfo = 39,
            kSideClose = 40,
            kQuickText = 41,
            kPlayers = 42,
            kMenu = 43,
            kDrop = 44,
            kSwitchSprite = 45,
            kSwitchPanel = 47,
            kHideSelf = 49,
            kScreenshot = 50,
        };
        constexpr int32_t kMySeatState = 4;  // the fifth per-seat state record holds my values
        // The limit is inclusive: a score of exactly 500000000 still sends the seat notice, and
        // 500000001 shows timedObjectA instead.
        constexpr int64_t kSeatNoticeCoins = 500000000;
        // Both values go into the rules' hideTicksA: 2 when the offer click shows timedObjectA, -1
        // when a clicked item hides itself.
        constexpr int32_t kOfferHideTicks = 2, kHideTicksOff = -1;
        constexpr int32_t kQuickTextNumber = 2;
        constexpr int32_t kAutoBetBoxValue = 1;

        // Scene references can be unassigned, so the helpers below test an object with this before
        // they touch it; a reference that fails the test makes the step a silent no-op.
        bool InputLive(Ref<MorvaEngine::Object> object) { return MorvaEngine::Object::op_Implicit(object); }

        void InputShow(Ref<MorvaEngine::GameObject> object, bool visible)
        {
            if (InputLive(object))
                object->SetActive(visible);
        }

        // The on/off state lives in the item's own stateText. Only the exact text kStateText0
        // means off; whatever else the field holds counts as on, so a click on such an item turns
        // it off.
        bool IsOff(Ref<UiItem> item) { return String::op_Equality(item->stateText, game::Text(TableViewBase::kStateText0)); }

        // The toggle rule: off turns on and shows the target, anything else turns off.
        void Toggle(Ref<UiItem> item, Ref<MorvaEngine::GameObject> target)
        {
            // The state is read into a local before stateText is overwritten, because IsOff looks
            // at that same field; testing again after the write would give the opposite answer for
            // the target.
            const bool on = IsOff(item);
            item->stateText = game::Text(on ? TableViewBase::kStateText1 : TableViewBase::kStateText0);
            InputShow(target, on);
        }

        // Used when a panel is closed by something other than its own toggle item. Without the
        // reset that item would still read as on, and the next click on it would only turn it off
        // instead of opening the panel.
        void SetOffText(Ref<MorvaEngine::GameObject> object)
        {
            if (!InputLive(object))
                return;
            if (Ref<UiItem> item = object->GetComponent<UiItem>(); InputLive(item))
                item->stateText = game::Text(TableViewBase::kStateText0);
        }

        // Must be true before FirstArgument is called, which reads parameters->at(0) and parses it
        // with no check of its own.
        bool HasArgument(Ref<UiItem> item) { return item->parameters.Get() != nullptr && item->parameters->get_Length() > 0; }
        int32_t FirstArgument(Ref<UiItem> item) { return System::Parse<int32_t>(item->parameters->at(0)); }

        // A missing field counts as disabled, so the auto-bet switch and the argument-driven area
        // click do nothing in a scene without the amount field.
        bool FieldEnabled(Ref<MorvaEngine::UI::InputField> field) { return InputLive(field) && field->get_enabled(); }

        // Only places the panel, in world coordinates; the tween is started by the caller
        // afterwards. The menu and drop panels are placed by local position instead, so their
        // numbers can't be swapped with the ones passed here.
        void PlaceAndTween(Ref<MorvaEngine::GameObject> panel, Vector3 at)
        {
            if (InputLive(panel))
                panel->get_transform()->set_position(at);
        }

        // Returns a reference into the rules' own array, so a write through it changes the live
        // record. The rules must not be null; both callers return early when there are none.
        SeatState& MySeatState(Ref<CardGame3Rules> rules) { return rules->get_SeatStates()->at(kMySeatState); }
    }

    using namespace card_game3_input;

    // Built on the first call and then shared through the static clickNames, so later clicks pay
    // only for a lookup. The names must be distinct, as Add does not accept a key twice.
    Ref<CardGame3View::KeyTable> CardGame3View::ClickNames()
    {
        if (clickNames.Get() != nullptr)
            return clickNames;
        Ref<KeyTable> table = New<KeyTable>(kClickActions);
        for (int32_t i = 0; i < kClickActions; ++i)
            table->Add(game::Text(texts::kClickNames[i]), i);
        // The static is set only after the loop, so a half-filled table is never kept for later
        // calls.
        return clickNames = table;
    }

    // Static, so it reaches the view through instance, and a pick made while no view is live is
    // dropped. The number goes to BetOnArea unchanged, without passing through OnClick or the name
    // table.
    void CardGame3View::OnPickAction(int32_t number)
    {
        if (instance.Get() != nullptr)
            instance->BetOnArea(number);
    }

    void CardGame3View::OnHubClick(Ref<UiItem> item, Ref<System::String> text)
    {
        (void)text;
        // The hub also reports items that belong to other parts of the scene, so a click is taken
        // only when the item sits under this view's transform. The hub's text is not forwarded;
        // OnClick gets null as its data.
        if (InputLive(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, nullptr);
    }

    void CardGame3View::OnClick(Ref<UiItem> item, Ref<System::String> data)
    {
        // The base handler runs before any test, so it sees clicks whose item has no action name
        // or a name this table doesn't know.
        TableViewBase::OnClick(item, data);
        if (!InputLive(item) || String::IsNullOrEmpty(item->actionName))
            return;
        StringRef name = item->actionName;
        // Only the part before the first slash selects the action: with a slash at index 4,
        // characters 0 to 3 are looked up and the rest is ignored. A name without a slash is used
        // whole.
        if (const int32_t slash = name->IndexOf(u'/'); slash >= 0)
            name = name->Substring(0, slash);
        int32_t action = -1;
        Ref<CardGame3Rules> rules = CardGame3Rules::get_Current();
        // An unknown name ends here quietly. Past this line both action and rules can be relied
        // on, so the cases use rules without testing it again.
        if (!ClickNames()->TryGetValue(name, action) || rules.Get() == nullptr)
            return;
        // Keeps the banker out of the auto-bet panel, its area choice and its start. Stopping
        // auto-bet is not tied to it, so a running auto-bet can be stopped in either role.
        const bool banker = rules->IAmBanker();  // a banker, and it is me
        switch (action)
        {
            case kDelayedPrompt:
                if (Ref<GameRoot> root = GameRoot::get_Instance(); root.Get() != nullptr)
                    root->BeginDelayedAction();
                GameUtil::ShowPromptWithIndicator();
                break;
            case kAutoBetSwitch:
                // This guards both directions: while the amount field is missing or disabled, the
                // switch can be turned neither on nor off and its state text stays as it was.
                if (!FieldEnabled(rules->autoBetAmountField))
                    break;
                if (IsOff(item))
                {
                    item->stateText = game::Text(kStateText1);
                    // Runs before the message box is put together, because the box text depends on
                    // the area flags at that moment: a flag sum of 0 picks kAutoBetData entry 0,
                    // any other sum entry 1.
                    rules->FillEvenBet();
                    if (InputLive(autoBetToggle))
                        autoBetToggle->set_enabled(true);
                    GameUi::ShowMessageBoxFor(item, game::Text(texts::kAutoBetBox), game::Text(texts::kAutoBetTitle),
                                              String::Concat(game::Text(texts::kAutoBetText),
                                                             game::Text(texts::kAutoBetData[rules->SumAreaBetFlags() != 0 ? 1 : 0])),
                                              kAutoBetBoxValue, CardGame3Rules::kPromptMode, nullptr);
                }
                else
                {
                    item->stateText = game::Text(kStateText0);
                    if (InputLive(autoBetToggle))
                        autoBetToggle->set_enabled(false);
                }
                break;
            case kHideMarker: rules->ShowViewMarker(false); break;
            case kPrompt: GameUtil::ShowPromptWithIndicator(); break;
            case kLeave: rules->RequestExit(); break;
            case kOptionA: Toggle(item, firstOptionObject); break;
            case kOptions: Toggle(item, optionPanel); break;
            case kOptionsClose:
                SetOffText(optionItem);
                InputShow(optionPanel, false);
                break;
            case kOffer:
                // The offer is marked dismissed and its panel hidden whatever the score is; the
                // score only decides between sending the notice and showing timedObjectA with
                // hideTicksA at 2.
                rules->offerDismissed = 1;
                InputShow(rules->offerPanel, false);
                if (MySeatState(rules).score <= kSeatNoticeCoins)
                    rules->SendSeatNotice();
                else
                {
                    InputShow(rules->timedObjectA, true);
                    rules->hideTicksA = kOfferHideTicks;
                }
                break;
            case kSeatTriple:
                InputShow(seatRequestPanel, false);
                rules->SendSeatTriple();
                break;
            case kSeatPair:
                rules->SendSeatPair();
                InputShow(rules->viewRefD, false);
                break;
            case kChip:
                if (HasArgument(item))
                    rules->SelectChipKind(FirstArgument(item));
                break;
            case kReview: rules->ToggleReviewPanel(); break;
            case kTrend: rules->ToggleTrendPanel(); break;
            case kAutoBetPanel:
                if (!banker)
                    rules->ToggleAutoBetPanel();
                break;
            case kAutoBetArea:
                // Here the area comes from the item's first parameter. Actions 28 to 31 reach the
                // same rules call from the default case, with the area taken from the action
                // number.
                if (!banker && HasArgument(item) && FieldEnabled(rules->autoBetAmountField))
                    rules->ToggleAutoBetArea(FirstArgument(item));
                break;
            case kAutoBetStart:
                if (!banker)
                    rules->StartAutoBet();
                break;
            case kAutoBetStop: rules->StopAutoBet(); break;
            case kTrendPrev: rules->PrevTrendPage(); break;
            case kTrendNext: rules->NextTrendPage(); break;
            case kSlide:
                if (IsOff(item))
                {
                    item->stateText = game::Text(kStateText1);
                    // The panel starts at x 60.8, moves to 27.6 and settles at 29.4, so it
                    // overshoots by 1.8 and comes back. SlideIn takes only the object, so both
                    // targets travel in the view's fields and must be set before the call.
                    PlaceAndTween(slidePanel, Vector3(60.8f, -4.2f, 0.0f));
                    slideInTo = Vector3(27.6f, -4.2f, 0.0f);
                    slideSettleTo = Vector3(29.4f, -4.2f, 0.0f);
                    SlideIn(slidePanel);
                }
                else
                {
                    item->stateText = game::Text(kStateText0);
                    // Sliding out starts by putting the panel at x 27.6, the far end of the
                    // slide-in, rather than at its settled 29.4.
                    PlaceAndTween(slidePanel, Vector3(27.6f, -4.2f, 0.0f));
                    slideOutTo = Vector3(60.8f, -4.2f, 0.0f);
                    SlideOut(slidePanel);
                }
                break;
            case kSide:
                if (InputLive(sidePanel))
                    sidePanel->SetActive(!sidePanel->get_activeSelf());
                break;
            case kAutoPlay:
                // The state is the rules' autoPlayPending, not the item's text, so the button
                // stays in step when the flag changes elsewhere. In both branches the flag is
                // written after SetAutoPlayShown, which therefore runs while it still has its old
                // value.
                if (rules->autoPlayPending)
                {
                    rules->SetAutoPlayShown(false);
                    rules->autoPlayPending = false;
                }
                else
                {
                    rules->SetAutoPlayShown(true);
                    rules->autoPlayPending = true;
                }
                break;
            case kInfo:
                if (InputLive(infoPanel))
                    infoPanel->SetActive(!infoPanel->get_activeSelf());
                break;
            case kSideClose: InputShow(sidePanel, false); break;
            case kQuickText:
                // A non-zero viewStamp permits one quick text, and sending clears it. Until it is
                // set again, further clicks get only the wait prompt and send nothing.
                if (rules->viewStamp != 0)
                {
                    SeatState& mine = MySeatState(rules);
                    // The message is three fields in a fixed order, joined by the separator: the
                    // voice kind as a number, the item's state text, then the decoded nickname.
                    Ref<Array<StringRef>> parts = Array<StringRef>::New(3);
                    parts->at(0) = System::ToString(mine.voiceKind);
                    parts->at(1) = item->stateText;
                    parts->at(2) = rules->TableRulesBase::DecodeText(mine.nickname);
                    rules->SendRequestText(String::Join(game::Text(texts::kQuickTextSeparator), parts), kQuickTextNumber);
                    rules->viewStamp = 0;
                }
                else
                    rules->ShowPrompt(game::Text(texts::kQuickTextWait));
                // The side panel closes whether the text was sent or refused, and the state of
                // secondOptionObject is reset with it so that its next click counts as turning on.
                if (InputLive(sidePanel) && sidePanel->get_activeSelf())
                {
                    SetOffText(secondOptionObject);
                    InputShow(sidePanel, false);
                }
                break;
            // The item's state is only read here; this case does not flip stateText itself.
            case kPlayers: rules->ShowPlayerList(IsOff(item)); break;
            case kMenu:
                if (InputLive(sidePanel))
                {
                    // The start place is set again on each click, so the move to menuShowTo begins
                    // at the same point even if the panel is already shown.
                    sidePanel->get_transform()->set_localPosition(Vector3(125.1f, -126.2f, 0.0f));
                    MoveToShow(sidePanel, menuShowTo.x, menuShowTo.y, menuShowTo.z);
                }
                break;
            case kDrop:
                if (InputLive(dropPanel))
                {
                    dropPanel->get_transform()->set_localPosition(Vector3(45.6f, -126.2f, 0.0f));
                    DropPanelIn(dropPanel);
                }
                break;
            case kSwitchSprite:
            {
                const bool on = IsOff(item);
                item->stateText = game::Text(on ? kStateText1 : kStateText0);
                GameUtil::SetItemVisual(item, game::Text(texts::kSwitchSprite), game::Text(texts::kSwitchTexts[on ? 1 : 0]), true, nullptr);
                break;
            }
            case kSwitchPanel: Toggle(item, switchPanel); break;
            case kHideSelf:
                InputShow(item->get_gameObject(), false);
                // Sets the same counter that the offer click starts at 2, so the hide made by hand
                // replaces the timed one.
                rules->hideTicksA = kHideTicksOff;
                break;
            case kScreenshot: GameUtil::SaveScreenshot(); break;
            default:
                // The number within a run is the distance from its first action plus 1: action 14
                // gives chip 1 and 19 gives chip 6, 20 to 23 give areas 1 to 4, and 28 to 31 give
                // auto-bet areas 1 to 4. For a banker the last run matches no branch and does
                // nothing.
                if (action >= kChip1 && action <= kChip6)
                    rules->SelectChipKind(action - kChip1 + 1);
                else if (action >= kBet1 && action <= kBet4)
                    rules->SendBet(action - kBet1 + 1);
                else if (action >= kAutoBetArea1 && action <= kAutoBetArea4 && !banker)
                    rules->ToggleAutoBetArea(action - kAutoBetArea1 + 1);
                break;  // 0, 1, 46 and 48 do nothing
        }
    }

    // [SECTION] The item binder
    Ref<CardGame3View::KeyTable> CardGame3View::ItemKeys()
    {
        // The keys are the prefix followed by 0 to 29, and the number in the name is the case in
        // BindItemText: the prefix with 18 after it maps to 18. Like the click names, the table is
        // built once and shared.
        if (itemKeys.Get() != nullptr)
            return itemKeys;
        Ref<KeyTable> table = New<KeyTable>(kItemKeys);
        for (int32_t i = 0; i < kItemKeys; ++i)
            table->Add(String::Concat(game::Text(texts::kItemKeyPrefix), System::ToString(i)), i);
        return itemKeys = table;
    }

    namespace card_game3_input
    {
        void Visual(Ref<UiItem> item, StringRef text) { GameUtil::SetItemVisual(item, nullptr, text, true, nullptr); }
        void Label(Ref<UiItem> item, StringRef text) { GameUtil::SetLabelText(Ref<MorvaEngine::Component>(item), text); }
        StringRef Number(int64_t n) { return System::ToString(n); }
        // Gives null both when the item has no value node and when the node's value is not a
        // string; the callers then leave the item untouched.
        StringRef DataText(Ref<UiItem> item)
        {
            Ref<ParamNode> node = item->valueHolder;
            return node.Get() != nullptr ? As<System::String>(node->GetValue()) : nullptr;
        }
    }

    // Writes the current table values into one item, chosen by its action name. Where a value is
    // absent most cases write nothing, so the item keeps its previous text. Unlike a click, the
    // name is looked up whole, with no cut at a slash.
    void CardGame3View::BindItemText(Ref<UiItem> item)
    {
        UpdateItem(item);
        if (!InputLive(item) || String::IsNullOrEmpty(item->actionName))
            return;
        int32_t key = -1;
        Ref<CardGame3Rules> rules = CardGame3Rules::get_Current();
        if (!ItemKeys()->TryGetValue(item->actionName, key) || rules.Get() == nullptr)
            return;
        // Parsing is deferred to the cases that call this, since items with other keys may carry
        // no parameters at all.
        auto n = [&]() { return FirstArgument(item); };
        const cardgame3::TableState& live = rules->State();
        SeatState& mine = MySeatState(rules);
        // A non-empty name stands for an occupied place: my own values and the banker's are
        // written only while the matching name is present.
        const bool myName = !String::IsNullOrEmpty(mine.nickname);
        const bool bankerName = !String::IsNullOrEmpty(rules->bankerDisplay.name);
        const int32_t me = rules->MyIndex();
        // Passes its text through and remembers it in lastBoundText, which is shared by all bound
        // items and so holds just the latest one. Keys 0 to 8 do not go through it.
        auto kept = [&](StringRef text) { return lastBoundText = text; };
        StringRef zero = game::Text(kStateText0);
        // Keys 0 to 2 read roundReview, so without a review they stop here and keep what they
        // showed before.
        if (key <= 2 && !rules->HasRoundReview())
            return;
        // Lists exactly the cases that call n(). A new case that reads the item's argument must be
        // added here, or it would parse a parameter that may not exist.
        const bool needsArgument = key == 0 || key == 18 || key == 19 || key == 20 || key == 28;
        if (needsArgument && !HasArgument(item))
            return;
        const bool bankerSeat = live.bankerSeat != 0;
        switch (key)
        {
            case 0:
            {
                // A value below 1 shows the no-value text instead of a number: 0 gives
                // kNoReviewValue, 7 gives 7.
                const int32_t v = rules->roundReview.values2->at(n());
                Visual(item, v < 1 ? game::Text(texts::kNoReviewValue) : Number(v));
                break;
            }
            case 1: Visual(item, Number(rules->roundReview.value4)); break;
            case 2: Visual(item, Number(rules->roundReview.value3)); break;
            case 3:
            case 5:
                // Keys 3 and 5 show the name and also store its index in stateText; key 6 stores
                // the index without changing what is shown.
                if (StringRef text = DataText(item); text.Get() != nullptr)
                {
                    item->stateText = Number(GameUtil::IndexOfName(text));
                    Visual(item, text);
                }
                break;
            case 4:
                if (StringRef text = DataText(item); text.Get() != nullptr)
                    Visual(item, GameUtil::FormatCodedText(text));
                break;
            case 6:
                if (StringRef text = DataText(item); text.Get() != nullptr)
                    item->stateText = Number(GameUtil::IndexOfName(text));
                break;
            // Keys 7 and 8 switch the whole object on or off rather than its text, so a later bind
            // can bring a hidden item back once the name is there.
            case 7: InputShow(item->get_gameObject(), myName); break;
            case 8: InputShow(item->get_gameObject(), bankerName); break;
            case 9:
                if (myName)
                    Visual(item, kept(mine.level != 0 ? String::Concat(game::Text(texts::kSeatValuePrefix), Number(mine.level))
                                                      : game::Text(texts::kNoSeatValue)));
                break;
            case 10:
                if (myName)
                    Visual(item, kept(String::Concat(game::Text(texts::kSeatValuePrefix), Number(mine.level))));
                break;
            case 11:
                if (myName)
                    Visual(item, kept(Number(mine.score)));
                break;
            case 12:
                if (bankerName)
                    Visual(item, kept(rules->TableRulesBase::DecodeText(rules->bankerDisplay.name)));
                break;
            case 13:
                if (bankerName)
                    Label(item, kept(Number(live.roundCount)));
                break;
            case 14:
                if (bankerName)
                    Label(item, kept(Number((int32_t)(rules->bankerDisplay.value64 & 0xffffffff))));
                break;
            case 15:
                if (bankerName)
                    Label(item, kept(Number(rules->bankerDisplay.value)));
                break;
            case 16:
                if (bankerName)
                    Label(item, kept(Number((int32_t)(rules->bankerDisplay.value64 >> 32))));
                break;
            case 18:
                // A total below 1 leaves the label as it was, whereas key 19 writes the zero text
                // for a total of 0.
                if (const int32_t v = live.areaTotals->at(n()); v >= 1)
                    Label(item, kept(Number(v)));
                break;
            case 19:
            {
                const int32_t v = live.areaTotals2->at(n());
                Label(item, kept(v == 0 ? zero : Number(v)));
                break;
            }
            case 20:
            {
                // MyIndex counts from 1, so index 1 reads seats entry 0. With no seat the value is
                // taken as 0 and the label shows the zero text, without reading the seats or the
                // argument.
                const int32_t v = me > 0 ? rules->liveTable.seats->at(me - 1).areaBets->at(n()) : 0;
                Label(item, kept(v < 1 ? zero : Number(v)));
                break;
            }
            case 21:
            case 23:
            case 25:
                // Both a banker and a seat of my own are needed, as the entry is read at me - 1.
                // The three keys show the same counter; key 25 writes it as a label, the others as
                // the item's visual.
                if (bankerSeat && me > 0)
                {
                    StringRef text = kept(Number(rules->lastSnapshot.seats->at(me - 1).counters->at(1)));
                    key == 25 ? Label(item, text) : Visual(item, text);
                }
                break;
            case 22:
            case 24:
            case 26:
                // The same counter for the banker's seat. bankerSeat also counts from 1 with 0 for
                // none, so this test is what keeps the index from becoming -1.
                if (bankerSeat)
                {
                    StringRef text = kept(Number(rules->lastSnapshot.seats->at(live.bankerSeat - 1).counters->at(1)));
                    key == 26 ? Label(item, text) : Visual(item, text);
                }
                break;
            case 27:
                // Shows the same count as key 13, but depends on the count being non-zero instead
                // of on the banker's name.
                if (live.roundCount != 0)
                    Label(item, kept(Number(live.roundCount)));
                break;
            case 28:
                if (const int32_t v = live.bytes4->at(n()); v != 0)
                    Label(item, kept(Number(v)));
                break;
            default: break;  // 17 and 29 leave the item as it is
        }
    }
}
