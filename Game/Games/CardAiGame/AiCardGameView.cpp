/*
 * Ties the card table's scene to the rules object: it hands over the scene objects, passes on
 * inbound texts, ticks and user input, and leaves the decisions about the deal to the rules. Awake
 * creates the rules and binds the scene into them, Start switches showing on and opens the table
 * to traffic, and OnDestroy undoes both. That order matters, since Start uses the rules without a
 * null check and queued records are handled only once the table is bound. The view and the rules
 * hold references to the same scene objects. Update polls the keyboard, the mouse and the seat
 * marks.
 */
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardRulesParts.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/ListView.h"
#include "Game/Common/SeatState.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardAiGame/AiCardGameRules.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Game/Games/CardAiGame/CardAiLibrary.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Delegate.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::aicard
{
    using System::String;
    using StringRef = Ref<System::String>;
    using MorvaEngine::Vector3;
    namespace vt = view_texts;

    namespace ai_card_view
    {
        // A missing or destroyed session counts as not seated, so callers take the path of a
        // standing user.
        bool VSeated()
        {
            Ref<SessionController> session = SessionController::Instance;
            return parts::Live(session) && session->get_IsSeated();
        }
        // Gives 0 when there is no player record, so the marks that compare the state with a
        // constant can be refreshed before the record arrives.
        int32_t VMyState()
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            return me.Get() != nullptr ? me->State : 0;
        }
        // Copies a row's local positions, or its local Euler angles when angles is true, slot by
        // slot. A null row gives an empty array, not null, so GetResultLayout later refuses every
        // slot of it by the length test.
        AiCardGameView::Vectors VHomes(const AiCardGameView::Components& row, bool angles)
        {
            const int32_t n = row.Get() != nullptr ? row->get_Length() : 0;
            AiCardGameView::Vectors homes = Array<Vector3>::New(n);
            for (int32_t j = 0; j < n; ++j)
            {
                Ref<MorvaEngine::Transform> t = row->at(j)->get_transform();
                homes->at(j) = angles ? t->get_localEulerAngles() : t->get_localPosition();
            }
            return homes;
        }
    }

    using namespace ai_card_view;

    // handCardObjects starts as kHandCards empty slots; BindRules skips the slots that are still
    // empty, so a partly filled hand is accepted.
    AiCardGameView::AiCardGameView()
        : throwAnimParam(MorvaEngine::Animator::StringToHash(game::Text(kThrowParameter))), tweenTargets(Array<Vector3>::New(kSeats))
    {
        handCardObjects = Array<ObjectRef>::New(kHandCards);
    }

    // Looks up the current rules object on each call and keeps no copy. Tick, the inbound texts
    // and OnDestroy test the result for null; the methods that don't rely on Awake having run.
    Ref<AiCardGameRules> AiCardGameView::Rules() { return AiCardGameRules::get_Current(); }

    // [SECTION] Life cycle
    void AiCardGameView::Awake()
    {
        LevelLog::Info(game::Text(vt::kAwakeLog));
        // Starts Tick by its name, so the text must match the method; OnDestroy cancels it with
        // the same text. The rules count their waits in these ticks, so another rate would stretch
        // or shorten all of them.
        InvokeRepeating(game::Text(vt::kTickMethod), kFirstTick, kTickRate);
        // Must come before BindRules, which uses the current rules object without a null check.
        AiCardGameRules::EnsureCurrent();
        // The handler is kept in a member because OnDestroy has to hand the same one back to take
        // it off the event.
        m_SeatedHandler = System::Action<>::Bind<&AiCardGameView::OnSeatedChanged>(Ref<AiCardGameView>(this));
        GameBase::add_SeatedStateChanged(m_SeatedHandler);
        LoadSeatGroup(get_PlayerCount());
        LoadSeatList(1);
        OnViewStarted();
        // The table's own hand view: its scene's picker takes the input, and the scene's
        // objects go to the rules before Start marks them bound.
        if (Ref<CardPicker> picker = get_gameObject()->GetComponentInChildren<CardPicker>(true); parts::Live(picker))
            picker->MakeCurrent();
        // Needs the scene's picker to be current already, because the hand cards are added to
        // CardPicker::Current. The rules only receive the objects here: their shows and hides do
        // nothing until Start sets objectsBound.
        BindRules();
        LevelLog::Info(game::Text(vt::kAwakeLog));
    }

    // Runs after Awake has bound the scene. It fills the quick phrases, resets the table, replays
    // the queued records and only then registers the view for live table traffic.
    void AiCardGameView::Start()
    {
        pointerHeld = false;
        pointerHeldTime = 0.0f;
        if (parts::Live(quickChatPanel))
        {
            quickChatPanel->SetActive(true);
            // The count comes from the phrase table itself, so adding or removing a phrase there
            // needs no change here.
            const int32_t n = (int32_t)(sizeof(vt::kQuickTexts) / sizeof(vt::kQuickTexts[0]));
            Ref<Array<Ref<System::Object>>> phrases = Array<Ref<System::Object>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                phrases->at(i) = game::Text(vt::kQuickTexts[i]);
            if (parts::Live(quickChatList))
                ListViewUtil::Fill(quickChatList, phrases, nullptr, 1);
            quickChatPanel->SetActive(false);
        }
        // Without a relay set in the scene, the view's own transform takes its place, so later
        // users of throwRelay find one.
        if (!parts::Live(throwRelay))
            throwRelay = get_gameObject()->GetComponent<MorvaEngine::Transform>();
        Ref<AiCardGameRules> rules = Rules();
        // Has to be set before EnterTable and ResetVisuals: the rules' SetObjectActive ignores
        // every show and hide while it is false, and the reset would leave the scene as it was
        // loaded.
        rules->objectsBound = true;
        rules->state.header.phase = AiCardGameRules::kWaiting;
        rules->matchOver = false;
        rules->EnterTable();
        rules->ResetVisuals();
        const bool seated = VSeated();
        if (seatGroup.Get() != nullptr)
            seatGroup->SetHideAvatars(!seated);
        // Covers a seated user only; the mark of a standing user is handled in RefreshSeatUi.
        if (seated && parts::Live(myStateMark))
            myStateMark->get_gameObject()->SetActive(VMyState() == kStateStandby);
        if (parts::Live(seatNumberLabel))
        {
            // The seat label is for standing users: it is hidden once seated, and its text is set
            // only when it is shown.
            seatNumberLabel->get_gameObject()->SetActive(!seated);
            if (!seated)
                seatNumberLabel->set_text(String::Concat(game::Text(vt::kSeatLabelPrefix), System::ToString(GameBase::GetMySeatValue())));
        }
        if (parts::Live(settingsMenu))
            settingsMenu->SetLabelText(GameBase::GetRoomText(0));
        rules->OnTableStart();
        // Bound and started: the records that came before the table was bound, then the
        // router's table traffic from now on.
        rules->OnQueuedMessages();
        // The queued records were handled by the rules directly, not through OnTableMessage, so
        // the refresh that method does after each record is made up for here, once for all of
        // them.
        RefreshBoundItems();
        RequestApi::get_Instance()->tableView = Ref<TableViewBase>(this);
        // The scene's buttons have no panel whose screen is this view: their clicks come
        // through the hub.
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&AiCardGameView::OnHubClick>(Ref<AiCardGameView>(this)));
    }

    // Gives the rules their references to the scene objects and builds the arrays that run
    // parallel to them. The arrays passed over are shared, not copied, so a change to an element
    // is seen on both sides. It may run again: the picker's lists and the built arrays are then
    // made anew.
    void AiCardGameView::BindRules()
    {
        Ref<AiCardGameRules> rules = Rules();
        // Drops a view remembered from an earlier binding before this one is set.
        rules->viewCache = nullptr;
        rules->set_View(Ref<System::Object>(this));
        if (parts::Live(tableCloth))
            MaterialColorUtil::ApplySavedColor(tableCloth->GetComponent<MorvaEngine::Renderer>());
        rules->winPanel = winPanel;
        rules->losePanel = losePanel;
        rules->specialResultPanel = specialResultPanel;
        rules->set_StateObject(autoPlayOverlay);
        rules->redealNotice = redealNotice;
        rules->closeCountdownLabel = closeLabelStart;
        rules->choiceButtonYes = choiceButtonYes;
        rules->choiceButtonNo = choiceButtonNo;
        rules->passButton = passButton;
        rules->playButton = playButton;
        rules->actionItemHint = actionItemHint;
        rules->landlordMarks = landlordMarks;
        rules->bidButtons = bidButtons;
        rules->seatLabels = seatLabels;
        rules->roleIcons = roleIcons;
        // Emptied first, so that a second binding doesn't leave the earlier cards in the picker
        // beside the new ones.
        if (Ref<CardPicker> picker = CardPicker::Current; parts::Live(picker))
            picker->ClearLists();
        const int32_t hand = handCardObjects.Get() != nullptr ? handCardObjects->get_Length() : 0;
        // Has one entry per hand slot, so an index means the same card in handItems and
        // handCardObjects. A null hand gives an empty array.
        rules->handItems = Array<Ref<CardItem>>::New(hand);
        for (int32_t k = 0; k < hand; ++k)
        {
            // A slot the scene leaves empty stays an empty hand item.
            if (!parts::Live(handCardObjects->at(k)))
                continue;
            Ref<CardItem> item = handCardObjects->at(k)->GetComponent<CardItem>();
            if (!parts::Live(item))
                continue;
            rules->handItems->at(k) = item;
            // The index is the slot, not a running count of the cards found: with slots 0 and 2
            // filled and 1 empty, the items get 0 and 2, and handItems[1] stays null.
            item->Index = k;
            if (Ref<CardPicker> picker = CardPicker::Current; parts::Live(picker))
                picker->AddCard(item);
        }
        rules->bottomCardItems = bottomCardItems;
        rules->playedRowSelf = playedRowSelf;
        rules->playedRowNext = playedRowNext;
        rules->playedRowPrev = playedRowPrev;
        // The rows' resting places, local to their parents, are recorded at binding time. A call
        // made after cards have been moved would record the moved places as home.
        rowHomePosSelf = VHomes(playedRowSelf, false);
        rowHomePosNext = VHomes(playedRowNext, false);
        rowHomePosPrev = VHomes(playedRowPrev, false);
        rowHomeEulerSelf = VHomes(playedRowSelf, true);
        rowHomeEulerNext = VHomes(playedRowNext, true);
        rowHomeEulerPrev = VHomes(playedRowPrev, true);
        rules->readyPanel = readyPanel;
        rules->playPhaseObjects = playPhaseObjects;
        const int32_t throws = throwAnimObjects.Get() != nullptr ? throwAnimObjects->get_Length() : 0;
        // Parallel to throwAnimObjects: an empty slot keeps a null animator at the same index, so
        // whoever uses an entry has to test it.
        throwAnimators = Array<Ref<MorvaEngine::Animator>>::New(throws);
        for (int32_t i = 0; i < throws; ++i)
            if (parts::Live(throwAnimObjects->at(i)))
                throwAnimators->at(i) = throwAnimObjects->at(i)->GetComponent<MorvaEngine::Animator>();
    }

    // Builds nickname, separator, cleaned text and suffix. The separator is removed from the typed
    // text so that the user can't add a part to the message: with separator S, nickname N and
    // typed aSb, the result is NSab followed by the suffix.
    StringRef AiCardGameView::ChatText(StringRef nickname, StringRef typed)
    {
        StringRef clean = typed->Replace(game::Text(texts::kSeparatorText), String::Empty());
        return String::Concat(String::Concat(nickname, game::Text(texts::kSeparatorText)), clean, game::Text(vt::kChatSuffix));
    }

    // Sends the typed text unless the cooldown is running, in which case a tip is shown instead.
    // It doesn't test for an empty text itself; Update does so before calling it for the Enter
    // keys.
    void AiCardGameView::SendChat()
    {
        Ref<AiCardGameRules> rules = Rules();
        if (rules->chatCooldown > 0)
            ShowTip(game::Text(vt::kChatCooldownTip));
        else
        {
            Ref<Array<SeatState>> seats = rules->get_SeatStates();
            // Entry 0 of the seat states supplies the sender's nickname.
            SendRequest(ChatText(seats->at(0).nickname, chatInput->get_text()), kChatMode);
            // Starts only after a send, at 15; a refused attempt doesn't lengthen the wait.
            rules->chatCooldown = AiCardGameRules::kChatCooldown;
        }
        // Runs on both paths, so a text refused during the cooldown is cleared too and has to be
        // typed again.
        chatInput->set_text(String::Empty());
        if (parts::Live(chatButton))
            if (Ref<UiItem> item = chatButton->GetComponent<UiItem>(); parts::Live(item))
                item->stateText = game::Text(kStateText1);
        if (parts::Live(chatSentObject))
            chatSentObject->SetActive(true);
    }

    void AiCardGameView::SendRequest(StringRef text, int32_t mode) { GameUtil::SendTableRequest(text, mode); }

    void AiCardGameView::ShowTip(StringRef text) { NoticeService::get_Instance()->Show(text); }

    void AiCardGameView::Update()
    {
        RefreshSeatUi();
        // variantCounter counts from 1 and the voice index from 0: a counter of 3 plays variant 2.
        // With 0 nothing plays and the flag stays set, so the voice starts as soon as a variant is
        // chosen.
        if (variantFlag && variantCounter >= 1)
        {
            PlayVoiceVariant(variantCounter - 1, 1);
            // The voice plays once per call: one call per chosen variant.
            variantFlag = false;
        }
        // Either Enter key sends, but only with something typed; an empty field neither sends nor
        // starts the cooldown.
        if (MorvaEngine::Input::GetKeyDownInt(kReturnKey) || MorvaEngine::Input::GetKeyDownInt(kKeypadEnterKey))
            if (parts::Live(chatInput) && !String::IsNullOrEmpty(chatInput->get_text()))
                SendChat();
        Ref<AiCardGameRules> rules = Rules();
        // Releasing the right button plays the raised cards, as a shortcut for the play button.
        // The turn is taken from the last record received, so the click does nothing while another
        // seat is to act.
        if (MorvaEngine::Input::GetMouseButtonUp(kRightButton) && rules->state.header.turnSeat == rules->MySeat())
            rules->PlaySelected();
    }

    // Runs every frame from Update and also at once when the seated state changes. Seated and
    // standing users have different marks, so only the branch that applies touches its own.
    void AiCardGameView::RefreshSeatUi()
    {
        const int32_t state = VMyState();
        if (VSeated())
        {
            if (parts::Live(myStateMark))
                myStateMark->get_gameObject()->SetActive(state == kStateStandby);
        }
        else
        {
            if (!parts::Live(standbyMark))
                LevelLog::Error(game::Text(vt::kNoStandbyMark));
            else
                standbyMark->get_gameObject()->SetActive(state == kStateStandby);
            // This only hides the hint, once the state is no longer waiting; ShowStandHint is what
            // shows it.
            if (parts::Live(standHint) && state != kStateWaiting)
                standHint->get_gameObject()->SetActive(false);
        }
        if (seatGroup.Get() == nullptr)
            return;
        Ref<PlayerInfo> me = GetMyPlayer();
        if (me.Get() == nullptr)
            LevelLog::Info(game::Text(vt::kNoPlayer));
        // My seat is my record's place, as the server numbers the players' records (the
        // seat value is a score, no seat).
        const int32_t mySeat = me.Get() != nullptr ? me->Place : -1;
        // Without a player record the seat passed on is -1, and every entry of the group is still
        // refreshed.
        for (int32_t i = 0; i < seatGroup->get_Count(); ++i)
            seatGroup->ShowPlayer(mySeat, i);
    }

    // Called by the repeating timer that Awake starts. The null test covers a tick after the rules
    // object has been unregistered.
    void AiCardGameView::Tick()
    {
        if (Ref<AiCardGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->Tick();
    }

    // The rules take the record in first and the bound items are refreshed afterwards, so that
    // they are drawn from the new state and not the previous one.
    void AiCardGameView::OnTableMessage(StringRef text)
    {
        if (Ref<AiCardGameRules> rules = Rules(); rules.Get() != nullptr)
        {
            rules->OnTableMessage(text);
            RefreshBoundItems();
        }
    }

    void AiCardGameView::OnCodedText(StringRef text, int32_t kind)
    {
        if (Ref<AiCardGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->OnTextMessage(text, kind);
    }

    // Takes back what Awake and Start registered: the hub clicks, the seated event, the timer and
    // the table traffic. The rules are released last, when none of these can call into them
    // through this view any more.
    void AiCardGameView::OnDestroy()
    {
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&AiCardGameView::OnHubClick>(Ref<AiCardGameView>(this)));
        if (m_SeatedHandler.Get() != nullptr)
            GameBase::remove_SeatedStateChanged(m_SeatedHandler);
        m_SeatedHandler = nullptr;
        CancelInvoke(game::Text(vt::kTickMethod));
        // Cleared only while it still points to this view, so that a view registered since then by
        // another table keeps receiving its traffic.
        if (Ref<RequestApi> api = RequestApi::get_Instance(); api->tableView.Get() == static_cast<TableViewBase*>(this))
            api->tableView = nullptr;
        if (Ref<AiCardGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->Release();
    }

    void AiCardGameView::OnSeatedChanged() { RefreshSeatUi(); }

    // Loads the seat list prefab whose name is prefix, number and suffix, and puts a copy under
    // seatListParent. If the prefab can't be loaded, it returns without a log line and
    // seatItemList keeps its value.
    void AiCardGameView::LoadSeatList(int32_t number)
    {
        StringRef name = String::Concat(game::Text(vt::kSeatListPrefix), System::ToString(number), game::Text(vt::kSeatListSuffix));
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(AssetLoader::Load(name, name, 3, true));
        if (prefab.Get() == nullptr)
            return;
        Ref<MorvaEngine::GameObject> clone = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
        if (parts::Live(seatListParent))
            clone->get_transform()->SetParent(seatListParent->get_transform(), true);
        // Has to follow the parenting, because the position is relative to the parent: set
        // earlier, it would be measured from the scene's root.
        clone->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        // Stays null when the copy has no such component; the methods that use the list test for
        // that.
        seatItemList = clone->GetComponent<ItemList>();
        if (seatItemList.Get() == nullptr)
            LevelLog::Error(game::Text(vt::kNoSeatList));
    }

    // Fills the seat list for a standing user; once seated it does nothing.
    void AiCardGameView::ShowSeatRecordsWhenStanding()
    {
        if (VSeated() || seatItemList.Get() == nullptr)
            return;
        Ref<RequestApi::PlayerList> players = RequestApi::get_Instance()->get_Players();
        const int32_t c = seatItemList->get_Count();
        const int32_t mySeat = GameBase::GetMySeatValue();
        // Stops at the shorter of the two lists: with three slots and two players, two slots are
        // written and the third keeps what it had. A null player list writes none.
        for (int32_t i = 0; i < c && players.Get() != nullptr && i < players->get_Count(); ++i)
            seatItemList->SetItemData(SeatViewGroup::ToViewIndex(i, 0, mySeat, c), players->get_Item(i));
    }

    // Clears the table between deals without leaving it. Of the rules' record only the phase is
    // set back; the other fields keep their values until the next record replaces them.
    void AiCardGameView::ResetDeal()
    {
        for (int32_t i = 0; handEffectObjects.Get() != nullptr && i < handEffectObjects->get_Length(); ++i)
            handEffectObjects->at(i)->SetActive(false);
        if (seatItemList.Get() != nullptr)
            seatItemList->ForEachSetState(0);
        Ref<AiCardGameRules> rules = Rules();
        rules->state.header.phase = AiCardGameRules::kWaiting;
        rules->ResetVisuals();
        rules->matchOver = false;
        get_SeatGrid()->at(2)->at(3) = 0;
    }

    // Hides the card objects but keeps the slots, so the rules' handItems remain valid and the
    // cards can be shown again without a new binding.
    void AiCardGameView::ClearHand()
    {
        for (int32_t i = 0; handCardObjects.Get() != nullptr && i < handCardObjects->get_Length(); ++i)
            if (parts::Live(handCardObjects->at(i)))
                handCardObjects->at(i)->SetActive(false);
    }

    void AiCardGameView::ResetSeatAnimations()
    {
        ResetSeatAnims();
        if (parts::Live(tableAnimator))
            tableAnimator->SetInteger(seatAnimHash, 0);
    }

    void AiCardGameView::ShowStandHint() { standHint->get_gameObject()->SetActive(true); }

    void AiCardGameView::HidePopup() { basePopup->SetActive(false); }

    // Continues only if the deal end panel is switched on, so a call during a running deal has no
    // effect.
    void AiCardGameView::CloseIfDealEnded()
    {
        if (parts::Live(dealEndPanel) && dealEndPanel->get_activeSelf())
            ContinueGame();
    }

    // Puts back the constructor's values for these two fields. The new array drops the references
    // to the scene's hand cards, while the rules keep the items they were given until BindRules
    // runs again.
    void AiCardGameView::ResetDefaults()
    {
        throwAnimParam = MorvaEngine::Animator::StringToHash(game::Text(kThrowParameter));
        handCardObjects = Array<ObjectRef>::New(kHandCards);
    }

    int32_t AiCardGameView::isOK(CardAiRecord& record) { return CardAiLibrary::IsOk(record); }
    // This and the next method differ in name only by case but reach different library functions,
    // so they can't be swapped. The record goes by reference, which lets the library write its
    // answer into it.
    int32_t AiCardGameView::getrecard(CardAiRecord& record) { return CardAiLibrary::GetRecard(record); }
    int32_t AiCardGameView::GetRecard(CardAiRecord& record) { return CardAiLibrary::ForwardGetRecard(record); }

    // Gives a played card's resting place and angles as BindRules recorded them. Only view
    // positions 2 and 3 are served: position 2 with slot 4 reads entry 4 of the next seat's
    // arrays, while position 1 finds no array and returns false. On false both outputs are left
    // untouched, so the caller must test the result.
    bool AiCardGameView::GetResultLayout(int32_t position, int32_t slot, Vector3& localPosition, Vector3& localEuler)
    {
        constexpr int32_t kNextPosition = 2, kPreviousPosition = 3;
        const Vectors places = position == kNextPosition ? rowHomePosNext : position == kPreviousPosition ? rowHomePosPrev : nullptr;
        const Vectors angles = position == kNextPosition ? rowHomeEulerNext : position == kPreviousPosition ? rowHomeEulerPrev : nullptr;
        // The slot is checked against both arrays, since they are built separately and both are
        // indexed with it.
        if (places.Get() == nullptr || angles.Get() == nullptr || slot < 0 || slot >= places->get_Length() || slot >= angles->get_Length())
            return false;
        localPosition = places->at(slot);
        localEuler = angles->at(slot);
        return true;
    }
}

// Lists the fields and methods the class makes known by name, so a renamed member has to be
// renamed here as well.
QUORAX_REGISTER(game::aicard::AiCardGameView, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(seat0HandModels);
    QUORAX_FIELD(seat1HandModels);
    QUORAX_FIELD(seat2HandModels);
    QUORAX_FIELD(throwAnimObjects);
    // Filled by BindRules from throwAnimObjects, so a value it held before binding is replaced.
    QUORAX_FIELD(throwAnimators);
    QUORAX_FIELD(shownCardsSelf);
    QUORAX_FIELD(shownCardsNext);
    QUORAX_FIELD(shownCardsPrev);
    QUORAX_FIELD(playedRowSelf);
    QUORAX_FIELD(playedRowNext);
    QUORAX_FIELD(playedRowPrev);
    QUORAX_FIELD(handEffectObjects);
    QUORAX_FIELD(seatStatusItems);
    QUORAX_FIELD(winPanel);
    QUORAX_FIELD(winPanelImage);
    QUORAX_FIELD(losePanelImage);
    QUORAX_FIELD(losePanel);
    QUORAX_FIELD(specialResultPanel);
    QUORAX_FIELD(specialResultImageA);
    QUORAX_FIELD(specialResultImageB);
    QUORAX_FIELD(wonBadgeImage);
    QUORAX_FIELD(lostBadgeImage);
    QUORAX_FIELD(closeLabelStart);
    QUORAX_FIELD(tableCamera);
    QUORAX_FIELD(closeAfterDealEnd);
    QUORAX_FIELD(redealNotice);
    QUORAX_FIELD(playPhaseObjects);
    QUORAX_FIELD(handCardArg);
    QUORAX_FIELD(handCardObjects);
    QUORAX_FIELD(choiceButtonYes);
    QUORAX_FIELD(choiceButtonNo);
    QUORAX_FIELD(passButton);
    QUORAX_FIELD(playButton);
    QUORAX_FIELD(actionItemHint);
    QUORAX_FIELD(boundRefA);
    QUORAX_FIELD(landlordMarks);
    QUORAX_FIELD(roleIcons);
    QUORAX_FIELD(seatLabels);
    QUORAX_FIELD(bidButtons);
    QUORAX_FIELD(menuPanel);
    QUORAX_FIELD(throwAnimParam);
    QUORAX_FIELD(throwCue1Done);
    QUORAX_FIELD(throwReleaseDone);
    // This and the other five rowHome arrays are computed from the played rows at binding; to
    // change them, move the cards in the scene.
    QUORAX_FIELD(rowHomePosSelf);
    QUORAX_FIELD(rowHomePosNext);
    QUORAX_FIELD(rowHomePosPrev);
    QUORAX_FIELD(rowHomeEulerSelf);
    QUORAX_FIELD(rowHomeEulerNext);
    QUORAX_FIELD(rowHomeEulerPrev);
    QUORAX_FIELD(boundRefB);
    QUORAX_FIELD(chatToggleItem);
    QUORAX_FIELD(chatButton);
    QUORAX_FIELD(ownSidePanelButton);
    QUORAX_FIELD(bannerEffect);
    QUORAX_FIELD(handEffect4);
    QUORAX_FIELD(handEffect5);
    QUORAX_FIELD(topViewMarkAnchors);
    QUORAX_FIELD(topViewPhaseAnchors);
    QUORAX_FIELD(angledViewMarkAnchors);
    QUORAX_FIELD(angledViewPhaseAnchors);
    QUORAX_FIELD(seatListParent);
    QUORAX_FIELD(seatItemList);
    QUORAX_FIELD(pointerHeld);
    QUORAX_FIELD(bridgeMenu);
    QUORAX_FIELD(pointerHeldTime);
    QUORAX_FIELD(menuOpen);
    QUORAX_FIELD(tweenTargets);
    QUORAX_FIELD(dealEndPanel);
    QUORAX_FIELD(tableAnimator);
    QUORAX_FIELD(closeLabelWon);
    QUORAX_FIELD(closeLabelLost);
    QUORAX_FIELD(readyPanel);
    QUORAX_FIELD(wonObject);
    QUORAX_FIELD(lostObject);
    QUORAX_FIELD(bottomCardItems);
    QUORAX_FIELD(dealEndLandlordMarks);
    QUORAX_FIELD(ownQuickChatButton);
    QUORAX_FIELD(infoPanel);
    QUORAX_FIELD(chatSentObject);
    QUORAX_FIELD(timedHideObject);
    QUORAX_FIELD(settingsMenu);
    QUORAX_FIELD(myStateMark);
    QUORAX_FIELD(standHint);
    QUORAX_FIELD(standbyMark);
    QUORAX_FIELD(seatNumberLabel);
    QUORAX_FIELD(basePopup);
    QUORAX_FIELD(tableCloth);
    QUORAX_FIELD(throwRelay);
    QUORAX_FIELD(chatInput);
    QUORAX_FIELD(quickChatList);
    QUORAX_FIELD(quickChatPanel);
    QUORAX_FIELD(autoPlayOverlay);
    QUORAX_FIELD(quickChatOpener);
    QUORAX_FIELD(shownSeat);
    QUORAX_FIELD(shownCardsText);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(BindRules);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(RefreshSeatUi);
    // Awake starts this method through its name, so its entry here and that text have to agree.
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(OnCodedText);
    QUORAX_METHOD(LoadSeatList);
    QUORAX_METHOD(ShowSeatRecordsWhenStanding);
    QUORAX_METHOD(ResetDeal);
    QUORAX_METHOD(ClearHand);
    QUORAX_METHOD(ResetSeatAnimations);
    QUORAX_METHOD(ShowStandHint);
    QUORAX_METHOD(HidePopup);
    QUORAX_METHOD(CloseIfDealEnded);
    QUORAX_METHOD(EmptyHook);
    QUORAX_METHOD(ResetDefaults);
    QUORAX_METHOD(OnSeatedChanged);
    QUORAX_METHOD(OnTableColour);
    QUORAX_METHOD(get_LayoutVector);
    QUORAX_METHOD(get_LayoutScale);
    QUORAX_METHOD(SeatCount);
    QUORAX_METHOD(get_SeatCount);
    QUORAX_METHOD(get_PlayerCount);
    QUORAX_METHOD(SendChat);
    QUORAX_METHOD(PlayHand);
    QUORAX_METHOD(ShowHandModel);
    QUORAX_METHOD(TrackThrowA);
    QUORAX_METHOD(TrackThrowB);
    QUORAX_METHOD(TrackThrowC);
    QUORAX_METHOD(TrackThrowD);
    QUORAX_METHOD(ApplyThrowOffsetA);
    QUORAX_METHOD(ApplyThrowOffsetB);
    QUORAX_METHOD(ApplyThrowOffsetC);
    QUORAX_METHOD(ApplyThrowOffsetD);
    QUORAX_METHOD(RemoveThrowOffsetA);
    QUORAX_METHOD(RemoveThrowOffsetB);
    QUORAX_METHOD(RemoveThrowOffsetC);
    QUORAX_METHOD(RemoveThrowOffsetD);
    QUORAX_METHOD(LayOutPlayedCards);
    QUORAX_METHOD(ShowSeatCards);
    QUORAX_METHOD(StartSlot);
    QUORAX_METHOD(ShowHandEffect);
    QUORAX_METHOD(ShowResultBanner);
    QUORAX_METHOD(PlaySeatEffect);
    QUORAX_METHOD(ShrinkSeatEffect);
    QUORAX_METHOD(HideObjectOf);
    QUORAX_METHOD(ShowDealEnd);
    QUORAX_METHOD(DelayedAction);
    QUORAX_METHOD(ShowSeatTimer);
    QUORAX_METHOD(StartCountdown);
    QUORAX_METHOD(ContinueGame);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(RefreshItem);
    QUORAX_METHOD(RefreshBoundItems);
    QUORAX_METHOD(OnViewModeButton);
    QUORAX_METHOD(ToggleViewMode);
    QUORAX_METHOD(SlideMenu);
    QUORAX_METHOD(SnapToTarget1);
    QUORAX_METHOD(SetChatHidden);
}
