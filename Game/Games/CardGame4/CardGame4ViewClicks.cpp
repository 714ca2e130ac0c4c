// The climbing table view's clicks: the 25 actions by the item's name, the leave request, the
// settle confirmation's answer and the layout switch.
#include "Game/Games/CardGame4/CardGame4View.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame4
{
    using System::String;
    using MorvaEngine::Vector3;
    namespace vt = view_texts;

    namespace card_game4_view_clicks
    {
        Ref<String> ClickText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        bool ClickLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
        // A client whose launch made no session controller is at a coin table, never seated.
        bool ClickSeated()
        {
            Ref<SessionController> session = SessionController::Instance;
            return session.Get() != nullptr && session->get_IsSeated();
        }
        bool IsOff(const Ref<String>& state) { return String::op_Equality(state, ClickText(vt::kStateOff)); }
        // Switches an item's state text to the other value; true when it is now on.
        bool Toggle(const Ref<UiItem>& item)
        {
            // Only the exact off text counts as off. An item whose text is on, missing or anything
            // else is treated as on, so its first toggle switches it off and returns false.
            const bool on = IsOff(item->stateText);
            item->stateText = ClickText(on ? vt::kStateOn : vt::kStateOff);
            return on;
        }
        // Both overloads do nothing for a missing object, and this one also ignores an object with
        // no UiItem, so callers can pass a button reference that was never set. The text alone
        // changes here; no sprite is redrawn.
        void SetItemState(const Ref<MorvaEngine::GameObject>& object, const char* state)
        {
            if (!ClickLive(object))
                return;
            if (Ref<UiItem> item = object->GetComponent<UiItem>(); ClickLive(item))
                item->stateText = ClickText(state);
        }
        void SetItemState(const Ref<MorvaEngine::Component>& component, const char* state)
        {
            if (ClickLive(component))
                SetItemState(component->get_gameObject(), state);
        }
        void PutAt(const Ref<MorvaEngine::GameObject>& object, const Vector3& position) { object->get_transform()->set_position(position); }

        // These are world positions, since both PutAt and the chat case use set_position. Moving
        // the objects under another parent does not change where they land.
        const Vector3 kChatSentOn(34.2f, -24.9f, 0.0f), kChatSentOff(34.2f, -21.4f, 0.0f);
        const Vector3 kQuickPanelHigh(11.0f, -3.0f, 0.0f), kQuickPanelLow(11.0f, -10.0f, 0.0f);
        // The opening slide starts at y -38.1 and ends at y -3.9 with the same x and z, so the
        // panel travels straight up.
        const Vector3 kQuickPanelStart(11.0f, -38.1f, 0.0f), kQuickPanelOpen(11.0f, -3.9f, 0.0f);
        constexpr int32_t kBoxCountdown = -1, kBoxMode = 2;
        constexpr int32_t kNotSeatedState = 1;
        constexpr int32_t kSeatEffectEnd2 = 2, kSeatEffectEnd3 = 3;
    }

    using namespace card_game4_view_clicks;
    // ClickNames uses the array index as the action number, so a name added without an enum value,
    // or the reverse, stops the build. The check covers the count alone; the order must be kept by
    // hand.
    static_assert(sizeof(vt::kClickNames) / sizeof(vt::kClickNames[0]) == CardGame4View::kClickCount);

    Ref<CardGame4View::NameTable> CardGame4View::ClickNames()
    {
        // The table is built on the first call and kept in the clickNames field, so later clicks
        // cost one lookup.
        if (clickNames.Get() != nullptr)
            return clickNames;
        Ref<NameTable> table = New<NameTable>((int32_t)kClickCount);
        // Index i is the number that OnClick casts to Click. Swapping two names in kClickNames
        // would therefore swap the actions of two buttons without any error.
        for (int32_t i = 0; i < kClickCount; ++i)
            table->Add(ClickText(vt::kClickNames[i]), i);
        return clickNames = table;
    }

    // The base class handles the click first. An open result display then swallows it, and
    // otherwise the item's action name is looked up and passed to RunClick.
    void CardGame4View::OnClick(Ref<UiItem> item, StringRef clickText)
    {
        TableViewBase::OnClick(item, clickText);
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        if (rules->settlementShown)
        {
            // Any click ends the result display early.
            CountdownEnd();
            // The seats are put back to the unseated state only for a client that is not seated.
            // The return that follows applies to both, so the click that ends the display does not
            // also press the button under it.
            if (!ClickSeated() && seatGroup.Get() != nullptr)
                seatGroup->ForEachSetState(kNotSeatedState);
            return;
        }
        // This test comes after the settlement branch, so a click that carries no item can still
        // end the result display.
        if (!ClickLive(item) || item->actionName.Get() == nullptr)
            return;
        int32_t action = -1;
        // A name that is not in the table is ignored, so the starting value -1 never reaches
        // RunClick.
        if (ClickNames()->TryGetValue(item->actionName, action))
            RunClick((Click)action, item);
    }

    // The item has passed OnClick's checks. Its stateText is read in different ways: toggles
    // compare it with the on and off texts, while the seat effect, the quick phrase and the quick
    // panel toggle parse it as a number.
    void CardGame4View::RunClick(Click action, Ref<UiItem> item)
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        switch (action)
        {
            case kClickSettle:
                // The button is hidden as soon as the box opens. Nothing is sent yet:
                // OnMessageBoxAnswer sends the settlement when the box comes back with the same
                // title and was not cancelled.
                settleButton->get_gameObject()->SetActive(false);
                GameUi::ShowMessageBoxFor(item, ClickText(vt::kSettleBoxData), ClickText(vt::kSettleBoxTitle), ClickText(vt::kSettleBoxText),
                                          kBoxCountdown, kBoxMode, Array<Ref<System::Object>>::New(0));
                break;
            case kClickSettleNow: rules->SendSettle(); break;
            case kClickChat:
                if (!String::IsNullOrEmpty(chatInput->get_text()))
                {
                    SendChat();
                    SetItemState(chatInputLabel, vt::kStateOn);
                }
                break;
            case kClickChatSent: chatSentObject->SetActive(Toggle(item)); break;
            case kClickSeatEffect:
            {
                // The text holds a one-based number, while the animator array starts at 0: text 3
                // stops the animator at index 2. The rules get the one-based value unchanged.
                const int32_t n = System::Parse<int32_t>(item->stateText);
                Ref<MorvaEngine::Animator> animator = seatEffectAnimators->at(n - 1);
                animator->set_enabled(false);
                animator->SetInteger(seatEffectParam, 0);
                rules->ShowSeatEffect(n, false);
                break;
            }
            case kClickMode: NumberAction(rules->actionValue); break;
            case kClickChatSentMove:
            {
                const bool on = Toggle(item);
                chatSentObject->get_transform()->set_position(on ? kChatSentOn : kChatSentOff);
                break;
            }
            case kClickQuickClose:
                // The toggle button's text must go back to off here. Otherwise its next press
                // would take the closing branch of kClickQuickToggle instead of opening the panel.
                SetItemState(quickChatButton, vt::kStateOff);
                PutAt(quickChatPanel, kQuickPanelHigh);
                ShowPanel(quickChatPanel);
                break;
            case kClickScreenshot: GameUtil::SaveScreenshot(); break;
            case kClickAutoOff:
                rules->autoPlaying = false;
                autoPlayOverlay->SetActive(false);
                break;
            case kClickAutoOn:
                // Automatic play can be switched on only by a client that is not seated, and only
                // from the playing phase on. Switching it off has no such condition.
                if (!ClickSeated() && rules->state.phase >= CardGame4Rules::kPlaying)
                {
                    autoPlayOverlay->SetActive(true);
                    rules->autoPlaying = true;
                }
                break;
            case kClickQuickPhrase: SendQuickPhrase(item); break;
            case kClickQuickLow:
                PutAt(quickChatPanel, kQuickPanelLow);
                ShowPanel(quickChatPanel);
                break;
            case kClickQuickToggle:
                // The opener is remembered so that SendQuickPhrase can set its text back to off
                // after closing the panel itself.
                quickChatOpener = item->get_gameObject();
                // Both state texts must stay numeric, as they are parsed here. Nonzero means open:
                // the panel is put at y -3 and ShowPanel moves it on to y -49.7. Zero means
                // closed: it starts at y -38.1 and moves up to -3.9.
                if (System::Parse<int32_t>(item->stateText) != 0)
                {
                    item->stateText = ClickText(vt::kStateOff);
                    PutAt(quickChatPanel, kQuickPanelHigh);
                    ShowPanel(quickChatPanel);
                }
                else
                {
                    item->stateText = ClickText(vt::kStateOn);
                    PutAt(quickChatPanel, kQuickPanelStart);
                    MoveToShow2(quickChatPanel, kQuickPanelOpen.x, kQuickPanelOpen.y, kQuickPanelOpen.z);
                }
                break;
            case kClickNothing: break;
            case kClickLeave:
                GameRoot::get_Instance()->BeginDelayedAction();
                Leave();
                break;
            case kClickPrompt: GameUtil::ShowPromptWithIndicator(); break;
            case kClickRulesButton: rules->OnActionButton(); break;
            case kClickQuickJoin: RequestApi::get_Instance()->QuickJoin(); break;
            case kClickMyEffect2:
            case kClickMyEffect3:
            {
                Ref<MorvaEngine::Animator> mine = seatEffectAnimators->at(0);
                // The parameter returns to 0 before the animator is switched off and on, and the
                // new value, 2 or 3, is set only once it is enabled again. Index 0 is the player's
                // own seat.
                mine->SetInteger(seatEffectParam, 0);
                mine->set_enabled(false);
                mine->set_enabled(true);
                mine->SetInteger(seatEffectParam, action == kClickMyEffect2 ? kSeatEffectEnd2 : kSeatEffectEnd3);
                break;
            }
            case kClickPlay: rules->PlaySelected(); break;
            case kClickSound:
            {
                const bool on = Toggle(item);
                GameUtil::SetItemVisual(item, ClickText(vt::kSoundSprite), nullptr, true, ClickText(on ? vt::kSoundOnSource : vt::kSoundOffSource));
                break;
            }
            case kClickSidePanel: sidePanel->SetActive(Toggle(item)); break;
            case kClickSidePanelClose:
                // The side panel button keeps its own toggle text. Without this reset, its next
                // press would toggle to off and leave the closed panel closed.
                SetItemState(sidePanelButton, vt::kStateOff);
                sidePanel->SetActive(false);
                break;
            default: break;
        }
    }

    void CardGame4View::SendQuickPhrase(Ref<UiItem> item)
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        // A phrase goes out only when the cooldown has run below 1; otherwise a tip is shown. The
        // panel is closed in both cases by the code after the branch.
        if (rules->chatCooldown < 1)
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            Ref<String> separator = ClickText(vt::kChatSeparator);
            // The message is the user id, the phrase number and the nickname, joined by
            // separators. With S as the separator, id 7, phrase 3 and nickname Ann give 7S3SAnn.
            Ref<Array<StringRef>> parts = Array<StringRef>::New(5);
            parts->at(0) = System::ToString(me->UserId);
            parts->at(1) = separator;
            parts->at(2) = item->stateText;
            parts->at(3) = separator;
            parts->at(4) = me->Nickname;
            SendRequest(String::Concat(parts), CardGame4Rules::kQuickChatMode);
            // The sender's own phrase is played here at once, without waiting for an answer to the
            // request.
            PlayQuickPhrase(System::Parse<int32_t>(item->stateText));
            rules->chatCooldown = CardGame4Rules::kChatCooldown;
        }
        else
            ShowTip(ClickText(vt::kChatCooldownTip));
        if (ClickLive(quickChatPanel) && quickChatPanel->get_activeSelf())
        {
            SetItemState(quickChatOpener, vt::kStateOff);
            quickChatPanel->SetActive(false);
        }
    }

    void CardGame4View::Leave()
    {
        Ref<RequestApi::PlayerList> players = RequestApi::get_Instance()->get_Players();
        // One player in the playing state is enough to refuse the leave, whoever that player is. A
        // missing or empty list refuses nothing, and null entries are skipped.
        for (int32_t i = 0; players.Get() != nullptr && i < players->get_Count(); ++i)
            if (Ref<PlayerInfo> player = players->get_Item(i); player.Get() != nullptr && player->State == CardGame4Rules::kPlayingState)
            {
                ShowLeaveRefusal();
                return;
            }
        GoBackFromTable();
    }

    void CardGame4View::ShowLeaveRefusal() { GameUtil::ShowPrompt(); }

    void CardGame4View::GoBackFromTable() { RequestApi::get_Instance()->GoBack(); }

    void CardGame4View::OnMessageBoxAnswer(bool cancelled, Ref<MessageBoxArgs> box)
    {
        // The title is the only link between the answer and the settlement question. Another box
        // that used the same title would also send the settlement when confirmed.
        if (!cancelled && box.Get() != nullptr && String::op_Equality(box->title, ClickText(vt::kSettleBoxTitle)))
            CardGame4Rules::get_Current()->SendSettle();
    }

    void CardGame4View::OnToggleLayout(Ref<UiItem> item)
    {
        // A seated client keeps its layout. For the others the layout is flipped first, and the
        // item's sprite is set afterwards.
        if (ClickSeated())
            return;
        ToggleCameraLayout();
        SetStateSprite(item);
    }
}
