// AiCardGameView's clicks: the 23 actions by the item's name, the hand-card toggle, the
// view-mode switch, the menu and quick-chat slides and the chat toggle (AiCardGameView.h).
#include "Game/Common/CardItem.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardAiGame/AiCardGameRules.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardRulesParts.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::aicard
{
    using System::String;
    using MorvaEngine::Vector3;
    using parts::StringRef;

    namespace ai_card_view_input
    {
        // Null text and text that is not a number both give 0, so an item whose state was never
        // set reads the same as one that is switched off.
        int32_t INumber(const StringRef& text)
        {
            int32_t n = 0;
            return text.Get() != nullptr && System::TryParse<int32_t>(text, n) ? n : 0;
        }
        // Writes the state text only and leaves the sprite alone. A dead object, or one without a
        // UiItem, is skipped, so callers can pass a button that was never assigned.
        void ISetState(const Ref<MorvaEngine::GameObject>& object, const char* state)
        {
            if (!parts::Live(object))
                return;
            if (Ref<UiItem> item = object->GetComponent<UiItem>(); parts::Live(item))
                item->stateText = game::Text(state);
        }

        // One complete view of the table. ToggleViewMode applies all four values together, so a
        // new view needs a banner depth that suits its camera.
        struct CameraPlace
        {
            Vector3 position, euler;
            float fieldOfView;
            float bannerZ;
        };
        // The pitch of nearly 90 degrees looks straight down with a field of view of 50. The
        // angled view tilts about 60 degrees from a camera 43.1 higher and narrows the field to
        // 27.
        const CameraPlace kTopView = { { -11435.0f, -1100.0f, -206.7f }, { 89.9802f, 179.9999f, 0.0f }, 50.0f, -20.8f };
        const CameraPlace kAngledView = { { -11435.0f, -1056.9f, -151.4f }, { 59.8549f, 180.0f, 0.0f }, 27.0f, -19.9f };
        // The banner keeps this x and y in both views; just its z comes from the chosen
        // CameraPlace.
        constexpr float kBannerX = -1135.1f, kBannerY = -112.0f;
        constexpr int32_t kSidePanel = 1;
    }

    using namespace ai_card_view_input;

    // Builds the table on the first call and keeps it for later ones. The index of a name in
    // kClickNames becomes its AiCardClick value, so the names and the enumerators must stay in the
    // same order and a new action needs an entry in both.
    Ref<AiCardGameView::KeyTable> AiCardGameView::ClickKeys()
    {
        if (clickKeys.Get() != nullptr)
            return clickKeys;
        Ref<KeyTable> table = New<KeyTable>((int32_t)AiCardClick::Count);
        for (int32_t i = 0; i < (int32_t)AiCardClick::Count; ++i)
            table->Add(game::Text(view_texts::kClickNames[i]), i);
        return clickKeys = table;
    }

    // Clicks can come from items elsewhere in the scene, so only a live item below this view's
    // transform is passed on to OnClick.
    void AiCardGameView::OnHubClick(Ref<UiItem> item, StringRef text)
    {
        (void)text;
        if (parts::Live(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, nullptr);
    }

    // A click goes through the base class, then the end-of-match check, then the action table and
    // last the hand-card toggle. The match check comes before the item check, so after a match
    // even a click without a live item continues the game.
    void AiCardGameView::OnClick(Ref<UiItem> item, StringRef clickText)
    {
        TableViewBase::OnClick(item, clickText);
        Ref<AiCardGameRules> rules = Rules();
        if (rules->matchOver)
        {
            ContinueGame();
            // The balance is refreshed only when the finished match left a nonzero entry for index
            // 0.
            if (rules->balanceAfter->at(0) != 0)
                rules->RefreshOwnBalance(1);
            return;
        }
        if (!parts::Live(item))
            return;
        int32_t number = -1;
        // Anything from the first slash on is dropped before the lookup, so an item named "name/3"
        // runs the action of "name".
        StringRef name = item->actionName;
        if (name.Get() != nullptr && name->IndexOf(u'/') >= 0)
            name = name->Substring(0, name->IndexOf(u'/'));
        // The action runs inside this condition, and only once the lookup has filled number; until
        // then it holds -1, which is no action. A refused action ends the click, while a completed
        // one and an unknown name both go on to ToggleHandCard, which filters by its own tag.
        if (name.Get() != nullptr && ClickKeys()->TryGetValue(name, number) && !RunClickAction((AiCardClick)number, item))
            return;
        ToggleHandCard(item);
    }

    // The result tells OnClick whether to go on to the hand-card toggle. Only auto-play requested
    // too early returns false; every other path, including an action without a case, returns true.
    bool AiCardGameView::RunClickAction(AiCardClick action, Ref<UiItem> item)
    {
        Ref<AiCardGameRules> rules = Rules();
        switch (action)
        {
            case AiCardClick::Chat:
                if (parts::Live(chatInput) && !String::IsNullOrEmpty(chatInput->get_text()))
                    SendChat();
                break;
            case AiCardClick::ChatPanel:
            {
                // The item's own state text is the memory of the toggle. With 0 or unreadable text
                // the panel counts as hidden, so this click shows it and stores kStateText1.
                const bool off = INumber(item->stateText) == 0;
                item->stateText = game::Text(off ? kStateText1 : kStateText0);
                chatSentObject->SetActive(off);
                break;
            }
            case AiCardClick::SidePanel: OpenSidePanel(kSidePanel); break;
            case AiCardClick::AutoPlayOff:
                rules->autoPlay = false;
                autoPlayOverlay->SetActive(false);
                break;
            case AiCardClick::AutoPlayOn:
                if (rules->state.header.phase < AiCardGameRules::kBidding)
                    return false;  // no auto-play before the bidding
                rules->autoPlay = true;
                autoPlayOverlay->SetActive(true);
                break;
            case AiCardClick::QuickText:
                // The cooldown blocks only the sending. The panel closes in either case, so a
                // click during the cooldown still has a visible effect.
                if (rules->chatCooldown <= 0)
                {
                    Ref<Array<SeatState>> seats = rules->get_SeatStates();
                    StringRef separator = game::Text(texts::kSeparatorText);
                    Ref<Array<StringRef>> parts = Array<StringRef>::New(5);
                    // The message is voice kind, phrase number and nickname with a separator
                    // between them. Voice kind 1 and phrase 5 give "1", separator, "5", separator,
                    // nickname.
                    parts->at(0) = System::ToString(seats->at(0).voiceKind);
                    parts->at(1) = separator;
                    parts->at(2) = item->stateText;
                    parts->at(3) = separator;
                    parts->at(4) = seats->at(0).nickname;
                    SendRequest(String::Concat(parts), kQuickTextMode);
                    // The phrase is also played here directly, using the same number that went
                    // into the message.
                    PlayQuickText(INumber(item->stateText));
                    rules->chatCooldown = AiCardGameRules::kChatCooldown;
                }
                CloseQuickPanel();
                break;
            case AiCardClick::QuickPanelUp:
            case AiCardClick::QuickPanelUpOpener:
                // The panel is put at the start of its path before the move begins, so the slide
                // looks the same wherever an earlier one left it. It runs from y -10 to -38.1, and
                // slot 2 of tweenTargets records the same end point as the call.
                quickChatPanel->get_transform()->set_position(Vector3(11.0f, -10.0f, 0.0f));
                tweenTargets->at(2) = Vector3(11.0f, -38.1f, 0.0f);
                MoveToShow(quickChatPanel, 11.0f, -38.1f, 0.0f);
                // Each of the two actions resets a different button: QuickPanelUp the fixed side
                // panel button, the other the button last remembered by QuickPanelToggle.
                ISetState(action == AiCardClick::QuickPanelUp ? ownSidePanelButton : quickChatOpener, kStateText0);
                break;
            case AiCardClick::QuickPanelToggle:
                // Remembered in both directions, because CloseQuickPanel and QuickPanelUpOpener
                // later reset the state of whichever button was used.
                quickChatOpener = item->get_gameObject();
                if (INumber(item->stateText) != 0)
                {
                    quickChatPanel->get_transform()->set_position(Vector3(11.0f, -3.0f, 0.0f));
                    tweenTargets->at(2) = Vector3(11.0f, -48.2f, 0.0f);
                    MoveToShow(quickChatPanel, 11.0f, -48.2f, 0.0f);
                    item->stateText = game::Text(kStateText0);
                }
                else
                {
                    item->stateText = game::Text(kStateText1);
                    quickChatPanel->get_transform()->set_position(Vector3(11.0f, -38.1f, 0.0f));
                    // Opening uses two targets: the move goes to y -3, and slot 1 holds the
                    // resting place at -6.4 that SnapToTarget1 reads.
                    tweenTargets->at(0) = Vector3(11.0f, -3.0f, 0.0f);
                    tweenTargets->at(1) = Vector3(11.0f, -6.4f, 0.0f);
                    MoveToShow2(quickChatPanel, 11.0f, -3.0f, 0.0f);
                }
                break;
            case AiCardClick::InfoPanel:
            {
                const bool off = INumber(item->stateText) == 0;
                item->stateText = game::Text(off ? kStateText1 : kStateText0);
                infoPanel->SetActive(off);
                break;
            }
            case AiCardClick::InfoPanelClose:
                ISetState(ownQuickChatButton, kStateText0);
                infoPanel->SetActive(false);
                break;
            case AiCardClick::RefreshSeat: rules->RefreshMySeat(); break;
            case AiCardClick::QuickJoin: RequestApi::get_Instance()->QuickJoin(); break;
            case AiCardClick::Hint: rules->ShowHint(); break;
            case AiCardClick::Screenshot: GameUtil::SaveScreenshot(); break;
            case AiCardClick::Play: rules->PlaySelected(); break;
            case AiCardClick::Pass: rules->SendPass(); break;
            // The bid is the number in the button's state text, so a button without a readable
            // number sends 0.
            case AiCardClick::Bid: rules->SendBid(INumber(item->stateText)); break;
            case AiCardClick::ChoiceYes: rules->SendChoice(1); break;
            case AiCardClick::ChoiceNo: rules->SendChoice(0); break;
            case AiCardClick::Leave:
                // This starts before the phase is checked, so it also runs when leaving is then
                // refused.
                if (Ref<GameRoot> root = GameRoot::get_Instance(); parts::Live(root))
                    root->BeginDelayedAction();
                if (rules->state.header.phase != AiCardGameRules::kWaiting)
                    ShowLeaveRefusal();  // no leaving while a deal runs
                else
                    LeaveRoom();
                break;
            case AiCardClick::ViewMode: ToggleViewMode(); break;
            case AiCardClick::Menu:
                // SlideMenu takes the state before the click, not the wanted one, so the flag must
                // be flipped after the call. Swapping these two lines would reverse both slides.
                SlideMenu(menuOpen);
                menuOpen = !menuOpen;
                break;
            default: break;
        }
        return true;
    }

    // Hides the panel at once, without a slide. The opener's state is reset with it; otherwise the
    // next click on that button would take the closing branch for a panel that is already hidden.
    void AiCardGameView::CloseQuickPanel()
    {
        if (!parts::Live(quickChatPanel) || !quickChatPanel->get_activeSelf())
            return;
        ISetState(quickChatOpener, kStateText0);
        quickChatPanel->SetActive(false);
    }

    void AiCardGameView::LeaveRoom() { RequestApi::get_Instance()->GoBack(); }

    void AiCardGameView::ShowLeaveRefusal() { GameUtil::ShowPrompt(); }

    // Only items whose first parameter equals the hand-card tag get through. The null and length
    // checks must stand before the read of entry 0, since many clicked items may carry no
    // parameters.
    void AiCardGameView::ToggleHandCard(Ref<UiItem> item)
    {
        if (!parts::Live(item) || item->parameters.Get() == nullptr || item->parameters->get_Length() == 0 ||
            !String::op_Equality(item->parameters->at(0), game::Text(view_texts::kHandCardTag)))
            return;
        // Nothing in the view holds the press, so this never stops a click.
        if (pointerHeld && (double)pointerHeldTime >= 0.1)
            return;
        Ref<CardItem> card = item->get_gameObject()->GetComponent<CardItem>();
        if (!parts::Live(card))
            return;
        // Set before the lock check, so a locked card still records the touch although it gets no
        // request to move.
        card->Touched = 1;
        if (card->Locked)
            return;
        // Asks for the opposite of the card's present position: a raised card is asked to go down,
        // a lowered one to come up.
        card->RaiseRequested = !card->get_IsRaised();
        card->Moved = true;
    }

    // The switch comes first, so the button's sprite is chosen after stateFlag has its new value.
    void AiCardGameView::OnViewModeButton(Ref<UiItem> item)
    {
        ToggleViewMode();
        SetStateSprite(item);
    }

    // stateFlag true means the view from above, with compact seats and the seat states hidden.
    // PlayHand reads the same flag and then lays cards down without the throw animation.
    void AiCardGameView::ToggleViewMode()
    {
        stateFlag = !stateFlag;
        if (seatGroup.Get() != nullptr)
            seatGroup->SetCompactAll(stateFlag);
        const CameraPlace& place = stateFlag ? kTopView : kAngledView;
        Ref<MorvaEngine::Transform> camera = tableCamera->get_transform();
        // Position and rotation are relative to the camera's parent, while the banner below is
        // placed in world space.
        camera->set_localPosition(place.position);
        camera->set_localRotation(MorvaEngine::Quaternion::Euler(place.euler));
        tableCamera->set_fieldOfView(place.fieldOfView);
        bannerEffect->get_transform()->set_position(Vector3(kBannerX, kBannerY, place.bannerZ));
        ShowSeatStates(!stateFlag);
        const Transforms phases = stateFlag ? topViewPhaseAnchors : angledViewPhaseAnchors;
        const Transforms marks = stateFlag ? topViewMarkAnchors : angledViewMarkAnchors;
        // At most two phase objects are moved, even if the array is longer. World positions are
        // copied once per switch, so the objects do not follow an anchor that moves later.
        for (int32_t i = 0; i < 2 && playPhaseObjects.Get() != nullptr && i < playPhaseObjects->get_Length(); ++i)
            playPhaseObjects->at(i)->get_transform()->set_position(phases->at(i)->get_position());
        // Every mark is moved, so both mark anchor arrays need at least as many entries as
        // landlordMarks.
        for (int32_t i = 0; landlordMarks.Get() != nullptr && i < landlordMarks->get_Length(); ++i)
            landlordMarks->at(i)->get_transform()->set_position(marks->at(i)->get_position());
    }

    // The parameter says whether the menu is open now, so true closes it, sliding from y 25.8 to
    // 33.0. False starts at 34.6 and moves to 25.8, with 26.8 stored in slot 1 as the resting
    // place.
    void AiCardGameView::SlideMenu(bool open)
    {
        if (open)
        {
            menuPanel->get_transform()->set_position(Vector3(-17.9f, 25.8f, 0.0f));
            tweenTargets->at(2) = Vector3(-17.9f, 33.0f, 0.0f);
            MoveToShow(menuPanel, -17.9f, 33.0f, 0.0f);
            return;
        }
        menuPanel->get_transform()->set_position(Vector3(-17.9f, 34.6f, 0.0f));
        tweenTargets->at(0) = Vector3(-17.9f, 25.8f, 0.0f);
        tweenTargets->at(1) = Vector3(-17.9f, 26.8f, 0.0f);
        MoveToShow2(menuPanel, -17.9f, 25.8f, 0.0f);
    }

    // Reads slot 1 at the moment of the call. The menu and the quick-chat panel share this array,
    // so the object lands where the latest opening slide pointed.
    void AiCardGameView::SnapToTarget1(ObjectRef object)
    {
        const Vector3 t = tweenTargets->at(1);
        QuickMove(object, t.x, t.y, t.z);
    }

    // Keeps the toggle's state text in step with the panel, using the same pairing as the
    // ChatPanel action, so the next click on the toggle starts from the right state. The toggle
    // may be absent; chatSentObject must exist.
    void AiCardGameView::SetChatHidden(bool hidden)
    {
        if (parts::Live(chatToggleItem))
            if (Ref<UiItem> item = chatToggleItem->get_gameObject()->GetComponent<UiItem>(); parts::Live(item))
                item->stateText = game::Text(hidden ? kStateText0 : kStateText1);
        chatSentObject->SetActive(!hidden);
    }

    // The panel number is ignored, and calling this for a panel that is already open changes
    // nothing.
    void AiCardGameView::OpenSidePanel(int32_t)
    {
        if (parts::Live(sidePanel))
            sidePanel->SetActive(true);
    }
}
