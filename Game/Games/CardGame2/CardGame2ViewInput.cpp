// CardGame2View's per-frame input (picking my cards and my partner's laid-open ones, the play
// buttons, the secondary button and the chat keys) and its click actions (CardGame2View.h).
#include "Game/Common/CardMesh.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/HandCard.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Rules.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using MorvaEngine::Vector3;
    using System::String;

    namespace card_game2_view_input
    {
        CardGame2View::StringRef InputText(const char* utf8) { return CardGame2View::StringRef(QuoraxStringNew(utf8)); }
        // Asks the engine's own object conversion instead of comparing the pointer, and the
        // helpers below rely on it to skip missing objects.
        bool InputLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }

        void InputShow(const Ref<MorvaEngine::GameObject>& object, bool shown)
        {
            if (InputLive(object))
                object->SetActive(shown);
        }
        // Switches the component's whole game object and not just the component, so its children
        // go with it. A missing component is ignored.
        void InputShow(const Ref<MorvaEngine::Component>& component, bool shown)
        {
            if (InputLive(component))
                component->get_gameObject()->SetActive(shown);
        }
        bool InputShown(const Ref<MorvaEngine::GameObject>& object) { return InputLive(object) && object->get_activeSelf(); }

        // The two texts of a toggling item.
        bool IsOn(const Ref<UiItem>& item) { return !String::op_Equality(item->stateText, InputText(TableViewBase::kStateText0)); }
        // Changes the text alone; whoever calls it must show or hide the matching panel, or the
        // next click will act on the wrong state.
        void SetOn(const Ref<UiItem>& item, bool on) { item->stateText = InputText(on ? TableViewBase::kStateText1 : TableViewBase::kStateText0); }
        // false -> true on a toggle; true when it is on now.
        bool Flip(const Ref<UiItem>& item)
        {
            // Whatever is not kStateText0 counts as on, so an item whose text was never set goes
            // off at its first flip.
            const bool on = !IsOn(item);
            SetOn(item, on);
            return on;
        }
        Ref<UiItem> ItemOf(const Ref<MorvaEngine::GameObject>& object) { return InputLive(object) ? object->GetComponent<UiItem>() : Ref<UiItem>(); }
        Ref<UiItem> ItemOf(const Ref<MorvaEngine::Component>& component) { return InputLive(component) ? component->GetComponent<UiItem>() : Ref<UiItem>(); }
        // Used when a panel is closed by something other than its own toggle, so that the next
        // click on the toggle opens the panel again.
        void ResetToggle(const Ref<UiItem>& item)
        {
            if (InputLive(item))
                SetOn(item, false);
        }

        Ref<MorvaEngine::UI::InputField> FieldOf(const Ref<MorvaEngine::GameObject>& object)
        {
            return InputLive(object) ? object->GetComponent<MorvaEngine::UI::InputField>() : Ref<MorvaEngine::UI::InputField>();
        }

        CardGame2View::StringRef MyNickname()
        {
            // Never null: a missing player or nickname gives the empty string, so the messages
            // built from it keep their number of fields.
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            return me.Get() != nullptr && me->Nickname.Get() != nullptr ? me->Nickname : String::Empty();
        }

        // [SECTION] Click numbers and panel places
        enum Click : int32_t
        {
            kTestSendA, kTestSendB, kDeckReset, kDeckDealTest, kSendChat, kChatToggle, kSeatBubble, kLevel, kChatSlide, kClosePhrases,
            kScreenshot, kQuickPhrase, kClosePhrasesLow, kPhrasesToggle, kNothing, kBack, kPanelToggle, kPanelClose, kAutoPlayOn,
            kAutoPlayOff, kBaseAction, kQuickJoin, kLeave, kPlay, kPartnerPlay, kPass, kPartnerPass, kNextHand, kCallKind1, kCallKind2,
            kDecision1, kDecision2, kOpenHand2, kOpenHand1, kTakeBack, kCallPanel1, kMarks1, kMarks2, kCallPanel2, kClickEnd
        };
        static_assert(kClickEnd == CardGame2View::kClickCount, "one name per action");

        const Vector3 kChatLow = { 34.2f, -24.9f, 0.0f };
        const Vector3 kChatHigh = { 34.2f, -21.4f, 0.0f };
        // The panel is put here first and then moved to kPhraseOpen. Only y differs, from -38.1 to
        // -3.9, so it rises 34.2 units.
        const Vector3 kPhraseOpenFrom = { 11.0f, -38.1f, 0.0f };
        const Vector3 kPhraseOpen = { 11.0f, -3.9f, 0.0f };
        const Vector3 kPhraseCloseFrom = { 11.0f, -3.0f, 0.0f };
        const Vector3 kPhraseCloseLowFrom = { 11.0f, -10.0f, 0.0f };
        constexpr int32_t kOpenHandAction = 5, kMarkActionA = 3, kMarkActionB = 4, kTakeBackAction = 6;
        constexpr int32_t kDecisionValue = 3;

        // Lays a picked card back to its home place.
        void LayBack(CardGame2Rules& rules, int32_t seat, const Ref<HandCard>& card, const CardGame2Rules::Positions& homes)
        {
            // The mark and the position change together. Pick raises a card relative to where it
            // lies, so an unmarked card that was not at home would be raised twice.
            card->selected = 0;
            // The home is found through the card id in the seat's row, so the row must still hold
            // that card when this runs.
            card->get_transform()->set_localPosition(homes->at(rules.LastIndexOfCard(seat, card->cardId)));
        }
    }

    using namespace card_game2_view_input;

    // [SECTION] Per frame
    void CardGame2View::Update()
    {
        // Runs before the noTable test, so seats and a pending page are also served in a view
        // without a table.
        RefreshSeats();
        // pendingPageIndex counts from 1, with 0 for none: a value of 3 opens page 2.
        if (pendingPage && pendingPageIndex >= 1)
            OpenDeferredPage(pendingPageIndex - 1, true);
        if (noTable)
            return;  // the rest works on the rules object, which a table without one lacks
        OnChatKeys();
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        if (rules.Get() == nullptr)
            return;
        const int32_t m = rules->MySeat();
        if (MorvaEngine::Input::GetMouseButtonUp(kSecondaryButton) && m != 0)
        {
            if (rules->state.turnSeat == m)
                rules->PlaySelected();
            if (rules->state.turnSeat == CardGame2Rules::PartnerOf(m) && rules->state.handControl->at(m - 1) == CardGame2Rules::kPartnerControl)
                rules->PlayPartnerSelected();
        }
        if (MorvaEngine::Input::GetMouseButtonDown(kPrimaryButton) && m != 0)
        {
            Ref<GameRoot> root = GameRoot::get_Instance();
            // The table's own camera goes first, then the root's UI camera. With neither there is
            // no ray and the press picks nothing.
            Ref<MorvaEngine::Camera> camera = InputLive(tableCamera) ? tableCamera : InputLive(root) ? root->uiCamera : Ref<MorvaEngine::Camera>();
            MorvaEngine::RaycastHit hit{};
            if (InputLive(camera) && MorvaEngine::Physics::Raycast(camera->ScreenPointToRay(MorvaEngine::Input::get_mousePosition()), hit))
            {
                Ref<MorvaEngine::Collider> collider = hit.get_collider();
                Ref<HandCard> card = InputLive(collider) ? collider->get_gameObject()->GetComponent<HandCard>() : Ref<HandCard>();
                TransformRef parent = InputLive(card) ? collider->get_transform()->get_parent() : TransformRef();
                if (InputLive(parent))
                {
                    // The name of the card's parent object decides whose hand it belongs to. A
                    // card under any other parent is ignored, so renaming those objects in the
                    // scene would stop picking.
                    StringRef name = parent->get_name();
                    const int32_t control = rules->state.handControl->at(m - 1);
                    if (String::op_Equality(name, InputText(texts::kMyCardParent)))
                    {
                        // My own cards are locked while my handControl entry is kControlledHand;
                        // the partner's need kPartnerControl in the same entry. Other values leave
                        // just my own hand open to picking.
                        if (control != CardGame2Rules::kControlledHand)
                            PickMyCard(card);
                    }
                    else if (String::op_Equality(name, InputText(texts::kPartnerCardParent)) && control == CardGame2Rules::kPartnerControl)
                        PickPartnerCard(card);
                }
            }
        }
        PollSeatAnimation();
    }

    namespace card_game2_view_input
    {
        // One touch of a card of `seat`'s row (my hand or my partner's): Algorithms of the
        // view's picking, for either hand.
        struct PickSide
        {
            int32_t seat;
            CardGame2Rules::HandCards row;
            CardGame2Rules::Positions homes;
            // A reference to the view's field, because the rank chosen by one touch must still be
            // known at the next. Each hand has its own.
            int32_t& pickedRank;
            int32_t raise;
        };

        // A touch on an unpicked card marks its whole column; a touch on a marked card takes back
        // just that card. The first pass over the row marks and raises the column and finds out
        // whether earlier picks must go; the second lays those back.
        void Pick(CardGame2View& view, CardGame2Rules& rules, const Ref<HandCard>& card, PickSide side)
        {
            const int32_t c = card->column, g = card->rank;
            if (card->selected == 1)
            {
                // Only the touched card goes home, so a player can pick a column and then drop
                // single cards from it.
                if (card->columnSize >= 1)
                    LayBack(rules, side.seat, card, side.homes);
                return;
            }
            // From here the card is unmarked; a card in any state other than 0 or 1 does not
            // react.
            if (card->selected != 0)
                return;
            const bool optionA = rules.options.optionA != 0;
            // Counts the column's cards that are marked so far and sets how far the next one moves
            // sideways.
            int32_t i = 0;
            bool clear = false, keep = true;
            for (int32_t index = 0; index < side.row->get_Length(); ++index)
            {
                Ref<HandCard> k = side.row->at(index);
                // Id 0 is an empty slot in the row.
                if (k->cardId == 0)
                    continue;
                if (k->column != c)
                {
                    // A marked column shorter than kKeptColumn asks for clearing, unless the
                    // touched rank was already the picked one. Say 7 was picked and 9 becomes the
                    // picked rank during this pass: columns after the 9s would then see a match,
                    // and keep, now false, makes a short column of 7s there still ask for
                    // clearing.
                    if (k->selected == 1 && !(g == side.pickedRank && keep))
                        clear = clear || k->columnSize < CardGame2View::kKeptColumn;
                    continue;
                }
                // Already raised, so it is counted for the spread but not moved a second time.
                if (k->selected == 1)
                {
                    ++i;
                    continue;
                }
                const int32_t f = k->rank;
                if (optionA)
                {
                    // Must run before this card is marked below. With nothing marked in the hand,
                    // the card sets the picked rank; once it is marked, the following cards of the
                    // column leave that rank alone.
                    if (!rules.HasSelectedCards(side.seat))
                        side.pickedRank = f;
                    // Ranks above kUnvoicedRank do not take over the picked rank, so they can be
                    // added to a pick of another rank.
                    if (g <= CardGame2Rules::kUnvoicedRank && g != side.pickedRank)
                    {
                        side.pickedRank = g;
                        keep = false;
                    }
                }
                // Marked before the placing below, because the searches for marked jokers there
                // have to find this card as well.
                k->selected = 1;
                Ref<MorvaEngine::Transform> t = k->get_transform();
                // The usual placing: up by raise, and sideways by pickSpread for each card of the
                // column before it. With a pickSpread of 2 the third card moves 4 to the side, as
                // i is 2.
                if (!optionA || f < CardGame2Rules::kSmallJoker || f == side.pickedRank)
                {
                    Vector3 at = t->get_localPosition() + Vector3(0.0f, (float)side.raise, 0.0f);
                    if (i > 0)
                        at = at + Vector3((float)(i * view.pickSpread), 0.0f, 0.0f);
                    t->set_localPosition(at);
                }
                else
                {
                    // A joker of another rank joins the picked rank's row.
                    const int32_t anchor = rules.FindSelectedOfRank(side.seat, side.pickedRank, false);
                    // Starts from the anchor's position instead of the joker's own, so the joker
                    // takes over the height of the picked row.
                    t->set_localPosition(side.row->at(anchor)->get_transform()->get_localPosition());
                    // The number of places taken by the picked rank, so jokers start behind them.
                    const int32_t e = side.row->at(anchor)->columnSize;
                    int32_t d = 0;
                    if (f == CardGame2Rules::kBigJoker)
                        d = index - rules.FindSelectedOfRank(side.seat, CardGame2Rules::kBigJoker, false);
                    else
                    {
                        // Small jokers line up after the places of the big ones. With three cards
                        // of the picked rank and two big jokers, the first big joker stands 3
                        // steps from the anchor and the first small one 2 + 3 = 5.
                        d = rules.CountCardsOfRank(side.seat, CardGame2Rules::kBigJoker) + index - rules.FindSelectedOfRank(side.seat, CardGame2Rules::kSmallJoker, false);
                        if (side.pickedRank == CardGame2Rules::kBigJoker)
                            --d;
                    }
                    // Each step also moves the joker along negative z, so that overlapping cards
                    // get different depths.
                    t->set_localPosition(t->get_localPosition() + Vector3(view.cardSpacing * (float)(d + e), 0.0f, -CardGame2View::kJokerStepDepth * (float)(d + e)));
                }
                ++i;
            }
            // Touching a joker under optionA never clears, since it joins the present pick.
            if (!clear || (optionA && (g == CardGame2Rules::kSmallJoker || g == CardGame2Rules::kBigJoker)))
                return;
            // A second pass, because whether to clear is known only after the whole row has been
            // seen. It lays back marked cards of every other column, including columns long enough
            // not to ask for clearing themselves.
            for (int32_t index = 0; index < side.row->get_Length(); ++index)
            {
                Ref<HandCard> k = side.row->at(index);
                if (k->cardId != 0 && k->selected == 1 && k->column != c)
                    LayBack(rules, side.seat, k, side.homes);
            }
        }

        void SetInteractable(const Ref<MorvaEngine::UI::Button>& button, bool on)
        {
            if (InputLive(button))
                button->set_interactable(on);
        }
    }

    void CardGame2View::PickMyCard(Ref<HandCard> card)
    {
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        // No picking while auto play or the laying out of cards is running, on an empty slot, or
        // when the pointer is over a panel that covers the card.
        if (PanelRegistry::IsPointerOverUi() || rules->autoPlaying || rules->layingOut || card->cardId == 0)
            return;
        const int32_t m = rules->MySeat();
        Pick(*this, *rules, card, PickSide{ m, rules->myHandCards, rules->myCardPositions, pickedRankMine, raiseHeightMine });
        // Asked after Pick, so the button follows the new selection; this also holds when the
        // touch took a card back.
        SetInteractable(playButton, rules->CanBeat(m));
    }

    void CardGame2View::PickPartnerCard(Ref<HandCard> card)
    {
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        if (rules->autoPlaying || rules->layingOut || card->cardId == 0)
            return;
        const int32_t p = CardGame2Rules::PartnerOf(rules->MySeat());
        // The same picking on the partner's row, with that hand's own homes, picked rank and raise
        // height, so the two selections do not disturb each other.
        Pick(*this, *rules, card, PickSide{ p, rules->partnerHandCards, rules->partnerCardPositions, pickedRankPartner, raiseHeightPartner });
        SetInteractable(partnerPlayButton, rules->CanBeat(p));
    }

    // [SECTION] Chat and phrases
    void CardGame2View::OnChatKeys()
    {
        if (MorvaEngine::Input::GetKeyDownInt(kKeypadEnterKey) || MorvaEngine::Input::GetKeyDownInt(kReturnKey))
            SendChat();
    }

    void CardGame2View::SendChat()
    {
        Ref<MorvaEngine::UI::InputField> field = FieldOf(chatInput);
        if (!InputLive(field) || String::IsNullOrEmpty(field->get_text()))
            return;
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        StringRef separator = String::Create(TableRulesBase::kSeparator, 1);
        StringRef closing = InputText(texts::kChatClosing);
        // The separator and the closing text mark the parts of the message, so they are removed
        // from what was typed; otherwise a player's text could be read as an extra field or an
        // early end.
        StringRef typed = field->get_text()->Replace(separator, String::Empty())->Replace(closing, String::Empty());
        // A refused message gets the tip and is not sent, but the field below is cleared in this
        // case too.
        if (rules->viewCooldown >= 1)
            ShowTip(InputText(texts::kChatTip));
        else if (!String::IsNullOrEmpty(typed))
        {
            Ref<Array<StringRef>> parts = Array<StringRef>::New(4);
            parts->at(0) = MyNickname();
            parts->at(1) = separator;
            parts->at(2) = typed;
            parts->at(3) = closing;
            GameUtil::SendTableRequest(String::Concat(parts), kChatKind);
            // Shared with SendPhrase, so a chat message also holds back a phrase and the other way
            // round.
            rules->viewCooldown = kChatCooldown;
        }
        field->set_text(String::Empty());
        // The panel is shown right after this, so its toggle has to say on; otherwise the next
        // click on it would try to show an open panel.
        if (Ref<UiItem> toggle = ItemOf(chatButton); InputLive(toggle))
            SetOn(toggle, true);
        InputShow(chatPanel, true);
        if (rules->myColumnCount >= kColumnHintFrom)
            rules->columnHintTicks = kColumnHintTicks;
    }

    void CardGame2View::SendPhrase(Ref<UiItem> item)
    {
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        if (rules->viewCooldown < 1)
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            StringRef separator = String::Create(TableRulesBase::kSeparator, 1);
            // The phrase's number is kept in the item's state text. A null text becomes empty, so
            // the message still has its five parts.
            StringRef number = item->stateText.Get() != nullptr ? item->stateText : String::Empty();
            Ref<Array<StringRef>> parts = Array<StringRef>::New(5);
            // The sender's voice number goes first, then the phrase number, then the nickname.
            // Without a player record the voice number is 0.
            parts->at(0) = System::ToString(me.Get() != nullptr ? GameBase::GetPlayerNumber(me->UserId, kVoiceAttribute) : 0);
            parts->at(1) = separator;
            parts->at(2) = number;
            parts->at(3) = separator;
            parts->at(4) = MyNickname();
            GameUtil::SendTableRequest(String::Concat(parts), kPhraseKind);
            // Shown here at once and not through the request just sent. A text that is no number
            // counts as phrase 0.
            ShowPhrase(GameUtil::ParseIntOr(number, 0));
            rules->viewCooldown = kChatCooldown;
        }
        else
            ShowTip(InputText(texts::kChatTip));
        // The panel closes after a refused phrase as well. Its button is reset along with it, so
        // the next click opens the panel.
        if (InputShown(phrasePanel))
        {
            ResetToggle(ItemOf(phraseButton));
            phrasePanel->SetActive(false);
        }
    }

    void CardGame2View::ShowTip(StringRef text) { NoticeService::get_Instance()->Show(text); }

    // [SECTION] Clicks
    Ref<CardGame2View::KeyTable> CardGame2View::ClickTable()
    {
        if (clickTable.Get() != nullptr)
            return clickTable;
        Ref<KeyTable> table = New<KeyTable>(kClickCount);
        // Pairs each name with its Click value, which the switch in OnClick works on. As in
        // BindTable, the member is set once the table is complete.
        for (int32_t i = 0; i < kClickCount; ++i)
            table->Add(InputText(texts::kClickNames[i]), i);
        return clickTable = table;
    }

    void CardGame2View::OnHubClick(Ref<UiItem> item, StringRef)
    {
        // The hub may report items from elsewhere, so only those below this view's transform are
        // passed on.
        if (InputLive(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, nullptr);
    }

    void CardGame2View::OnClick(Ref<UiItem> item, StringRef argument)
    {
        // The base class sees every click first, including those without an item or a known
        // action.
        TableViewBase::OnClick(item, argument);
        if (item.Get() == nullptr || item->actionName.Get() == nullptr)
            return;
        int32_t action = -1;
        // Only the part before the first slash names the action, so "x/1" and "x/2" both run "x".
        if (!ClickTable()->TryGetValue(item->actionName->Split(u'/')->at(0), action))
            return;
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        const int32_t m = rules->MySeat();
        const int32_t p = CardGame2Rules::PartnerOf(m);
        // Gives 0 for a seat outside 1 to kSeatCount. That covers m being 0 for a viewer without a
        // seat, who would otherwise index entry -1.
        auto at = [](const ByteValues& values, int32_t seat) { return seat >= 1 && seat <= kSeatCount ? (int32_t)values->at(seat - 1) : 0; };
        // True as soon as either hand of my side is shown.
        auto handOpen = [&]() { return at(rules->state.handShown, m) != 0 || at(rules->state.handShown, p) != 0; };
        // The panel is set to its starting place before the slide, so the movement looks the same
        // wherever the panel was.
        auto closePhrases = [&](Vector3 from) {
            phrasePanel->get_transform()->set_position(from);
            SlideIn(phrasePanel);
        };
        switch (action)
        {
            case kTestSendA:
            case kTestSendB: LevelLog::Warning(InputText(texts::kTestSendRefused)); break;
            case kDeckReset: PlaceDeckCards(); break;
            case kDeckDealTest:
                PlaceDeckCards();
                // deckCards may be null, and the test sits in the loop's condition so that the
                // rest of the action still runs.
                for (int32_t i = 0; deckCards.Get() != nullptr && i < deckCards->get_Length(); ++i)
                    deckCards->at(i)->get_gameObject()->SetActive(true);
                InputShow(deckCountBadge, false);
                MoveCardToA(deckRoot->get_gameObject());
                break;
            case kSendChat: SendChat(); break;
            case kChatToggle:
                if (Flip(item))
                {
                    InputShow(chatPanel, true);
                    if (rules->myColumnCount >= kColumnHintFrom)
                        rules->columnHintTicks = kColumnHintTicks;
                }
                else
                {
                    InputShow(chatPanel, false);
                    rules->columnHintTicks = 0;
                }
                break;
            case kSeatBubble:
            {
                int32_t v = 0;
                // The text holds a number from 1, so "3" toggles bubble 2. A text that is no
                // number is ignored.
                if (item->stateText.Get() != nullptr && System::TryParse<int32_t>(item->stateText, v))
                    rules->ToggleSeatBubble(v - 1);
                break;
            }
            case kLevel: ShowLevel(rules->modeValue); break;
            case kChatSlide: chatPanel->get_transform()->set_position(Flip(item) ? kChatLow : kChatHigh); break;
            case kClosePhrases:
                ResetToggle(ItemOf(phraseCloseItem));
                closePhrases(kPhraseCloseFrom);
                break;
            case kScreenshot: GameUtil::SaveScreenshot(); break;
            case kQuickPhrase: SendPhrase(item); break;
            case kClosePhrasesLow: closePhrases(kPhraseCloseLowFrom); break;
            case kPhrasesToggle:
                // Remembered so that SendPhrase can reset this button when it closes the panel.
                phraseButton = item->get_gameObject();
                // Decides by number, unlike Flip: a text that is no number counts as closed here,
                // so the first click opens the panel.
                if (GameUtil::ParseIntOr(item->stateText, 0) == 0)
                {
                    SetOn(item, true);
                    phrasePanel->get_transform()->set_position(kPhraseOpenFrom);
                    MoveToShow2(phrasePanel, kPhraseOpen.x, kPhraseOpen.y, kPhraseOpen.z);
                }
                else
                {
                    SetOn(item, false);
                    closePhrases(kPhraseCloseFrom);
                }
                break;
            case kNothing: break;
            case kBack:
                if (Ref<GameRoot> root = GameRoot::get_Instance(); InputLive(root))
                    root->BeginDelayedAction();
                CheckLeave();
                break;
            case kPanelToggle: InputShow(togglePanel, Flip(item)); break;
            case kPanelClose:
                ResetToggle(ItemOf(togglePanelButton));
                InputShow(togglePanel, false);
                break;
            case kAutoPlayOn: rules->AutoPlayOn(); break;
            case kAutoPlayOff: rules->AutoPlayOff(); break;
            case kBaseAction:
                rules->OnActionButton();
                // The button goes away with the click, so the action cannot be sent twice from it.
                item->get_gameObject()->SetActive(false);
                break;
            case kQuickJoin: RequestApi::get_Instance()->QuickJoin(); break;
            case kLeave: rules->RequestLeave(); break;
            case kPlay: rules->PlaySelected(); break;
            case kPartnerPlay: rules->PlayPartnerSelected(); break;
            case kPass: rules->SendPlay(false); break;
            case kPartnerPass: rules->SendPartnerPlay(false); break;
            case kNextHand:
                rules->countdownRunning = false;
                rules->countdownTicks = 0;
                rules->ShowResult(false);
                RefreshSeatViews();
                // Cleared a second time because ShowResult and RefreshSeatViews ran in between;
                // the round then starts without a countdown whatever they did to it.
                rules->countdownRunning = false;
                rules->countdownTicks = 0;
                rules->StartRound();
                break;
            case kCallKind1:
            case kCallKind2:
            {
                const int32_t n = System::Parse<int32_t>(item->parameters->at(0));
                const bool first = action == kCallKind1;
                // A reference into the state, so the fields are written in place and SendCall,
                // which takes no arguments, must come after the last of them.
                CardGame2CallRecord& call = rules->state.call;
                call.tag = rules->state.lastPlay.countByte;
                call.kind = first ? 1 : 2;
                call.seat = m;
                call.value = n;
                // Calls of kind 1 add up: a 10 followed by a 6 leaves both isTen and isSix set. A
                // call of kind 2 clears all three flags.
                if (first)
                {
                    call.isTen = call.isTen || n == 10;
                    call.isSix = call.isSix || n == 6;
                    call.isFour = call.isFour || n == 4;
                }
                else
                    call.isTen = call.isSix = call.isFour = false;
                rules->SendCall();
                // The panel closes after the call, so its label's toggle is put back to off with
                // it.
                ResetToggle(ItemOf(first ? hintLabel1 : hintLabel2));
                InputShow(first ? callPanel1 : callPanel2, false);
                break;
            }
            case kDecision1:
                rules->SendAction(m, 1, kDecisionValue);
                InputShow(rules->teamButtonA, false);
                rules->teamButtonCheck = 0;
                break;
            case kDecision2:
                rules->SendAction(m, 2, kDecisionValue);
                InputShow(rules->teamButtonB, false);
                break;
            case kOpenHand2:
            case kOpenHand1:
                // Sent only while neither hand of my side is shown. The panels close in both
                // cases, so a late click still clears them away.
                if (!handOpen())
                    rules->SendAction(m, kOpenHandAction, action == kOpenHand2 ? 2 : 1);
                InputShow(rules->panelB, false);
                InputShow(rules->panelA, false);
                break;
            case kTakeBack:
                rules->SendAction(m, kTakeBackAction, 1);
                InputShow(rules->teamButtonC, false);
                InputShow(rules->teamButtonB, true);
                InputShow(takeBackObject, false);
                // Gives up control in the local state right away; the test guards the index for a
                // viewer without a seat.
                if (m != 0)
                    rules->state.handControl->at(m - 1) = 0;
                // Comes after handControl was cleared, so anything the update reads from it is
                // already the new value.
                rules->UpdateActionButtons(rules->ViewPosition(rules->state.turnSeat));
                break;
            case kCallPanel1:
            case kCallPanel2:
            {
                const bool first = action == kCallPanel1;
                // The two call panels are never meant to be open together: opening one hides the
                // other and resets that one's label, so its next click opens it again.
                const ObjectRef panel = first ? callPanel1 : callPanel2;
                const ObjectRef other = first ? callPanel2 : callPanel1;
                if (Flip(item))
                {
                    InputShow(panel, true);
                    if (InputShown(other))
                    {
                        ResetToggle(ItemOf(first ? hintLabel2 : hintLabel1));
                        other->SetActive(false);
                    }
                }
                else
                    InputShow(panel, false);
                break;
            }
            case kMarks1:
            case kMarks2:
            {
                // The two buttons differ just in this value; which action carries it depends on
                // the state below.
                const int32_t v = action == kMarks1 ? 1 : 2;
                if (!handOpen())
                {
                    // Two separate tests while no hand of my side is shown: action A answers a
                    // partner who asked, action B needs my hand to be empty. One click can send
                    // both.
                    if (at(rules->state.seatMarksA, p) == CardGame2Rules::kMarkAsked)
                        rules->SendAction(m, kMarkActionA, v);
                    if (m != 0 && rules->state.cardsLeft->at(m - 1) == 0)
                        rules->SendAction(m, kMarkActionB, v);
                }
                else if (at(rules->state.seatMarksB, p) == CardGame2Rules::kMarkAsked && at(rules->state.handControl, m) == 0 &&
                         at(rules->state.handControl, p) == 0)
                    rules->SendAction(m, kMarkActionB, v);
                // Both panels close even when none of the conditions above held and nothing was
                // sent.
                InputShow(rules->panelC, false);
                InputShow(rules->panelD, false);
                break;
            }
            default: break;
        }
    }
}
