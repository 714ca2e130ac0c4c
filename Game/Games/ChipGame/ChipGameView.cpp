/*
 * Connects the chip table's scene to its rules: it prepares the seat grids, hands the scene's
 * objects to the shared ChipGameRules and forwards messages, timer ticks and clicks. SetUp makes
 * or resumes the rules, BindRules gives them this view, and InitPanels enters the table and
 * replays queued records, so the three must run in that order. Timed effects go through
 * StartDelayedAction, whose coroutine waits and then calls PerformDelayedAction with a code.
 * TearDown detaches the view from the timers, the session, the click hub and the rules. The
 * registration at the end makes fields and methods reachable by name.
 */
#include "Game/Games/ChipGame/ChipGameView.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/ChipGame/ChipGameRules.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/String.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game::chipgame
{
    using System::String;

    namespace chip_game_view
    {
        ChipGameView::StringRef ViewText(const char* utf8) { return ChipGameView::StringRef(QuoraxStringNew(utf8)); }
        // The engine's conversion is false for a null reference and also for an object that was
        // destroyed while still referenced, which a plain pointer test would take for usable.
        bool ViewLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }

        void ViewShow(const ChipGameView::ObjectRef& object, bool shown)
        {
            if (ViewLive(object))
                object->SetActive(shown);
        }

        // The view is taken by value because a coroutine copies its parameters into its frame: the
        // copy still holds the view after the caller has returned, where a reference could dangle.
        Ref<System::Collections::IEnumerator> DelayedActionRoutine(Ref<ChipGameView> view, int32_t code, float delay)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(delay);
            view->PerformDelayedAction(code);
        }

        void SetScale(const ChipGameView::ObjectArray& objects, float s)
        {
            // A null array ends the loop at its first test, and dead entries are skipped, so a
            // partly filled scene still scales the rest.
            for (int32_t i = 0; objects.Get() != nullptr && i < objects->get_Length(); ++i)
                if (ViewLive(objects->at(i)))
                    objects->at(i)->get_transform()->set_localScale(MorvaEngine::Vector3(s, s, s));
        }
    }

    using namespace chip_game_view;

    ChipGameView::ChipGameView()
        : pendingPage(false), pendingPageIndex(0), boundText(String::Empty()), boundPos(0), phrasePanelHiddenPos(kPhraseHiddenX, kPhraseHiddenY, 0.0f)
    {
    }

    // Can be null until SetUp has registered an instance, which is why the ticks, the message
    // handlers and TearDown test the result first.
    Ref<ChipGameRules> ChipGameView::Rules() { return ChipGameRules::get_Instance(); }

    // [SECTION] Life cycle
    void ChipGameView::SetUp()
    {
        LoadSeatGroup(SeatCount());
        // A scene file gives the flat grids (it holds no arrays of arrays); code gives the rows.
        if (seatItemRows.Get() != nullptr || seatItemGrid.Get() == nullptr)
            seatItemGrid = scene::BuildGrid(seatItemRows, kSeats, kGridColumns);
        // Same choice as for the item grid: rows that are present win even over an existing grid,
        // an existing grid without rows is kept, and with neither BuildGrid is called on null
        // rows.
        if (countdownDigitRows.Get() != nullptr || seatCountdownDigits.Get() == nullptr)
            seatCountdownDigits = scene::BuildGrid(countdownDigitRows, kSeats, kGridColumns);
        // A rules object that is already registered is kept with its state. Only a new one gets
        // needsRestore, and it is set before Resume below so that Resume can see it.
        if (Rules().Get() == nullptr)
        {
            Ref<ChipGameRules> rules = New<ChipGameRules>();
            ChipGameRules::Register(rules);
            rules->needsRestore = true;
        }
        Rules()->Resume();
        // The timers find their methods by text, so the methods named here must stay registered at
        // the end of the file under the same spelling. They start only now, when the rules exist
        // for the ticks to reach.
        InvokeRepeating(ViewText(kTickMethod), kFirstTick, kTickRate);
        InvokeRepeating(ViewText(kDealMethod), kFirstDeal, kDealRate);
    }

    // Needs the rules that SetUp registered, as it uses them without a null test.
    void ChipGameView::BindRules()
    {
        if (ViewLive(clothRenderer))
            MaterialColorUtil::ApplySavedColor(clothRenderer);
        // Assigned, not added: this static callback has one listener at a time, and a handler set
        // earlier is replaced.
        MaterialColorUtil::colorChanged = System::Action<MorvaEngine::Color>::Bind<&ChipGameView::OnColourChanged>(Ref<ChipGameView>(this));
        Ref<ChipGameRules> rules = Rules();
        rules->set_ChipView(Ref<ChipGameView>(this));
        HandOver(rules);
    }

    void ChipGameView::InitPanels()
    {
        // The panel is active while its list is being filled and is hidden again straight after,
        // so it starts out closed.
        ViewShow(phrasePanel, true);
        FillPhrases(phraseList);
        ViewShow(phrasePanel, false);
        // The room screen learns whether this is a room's table (seated: its room view over the
        // table) before the rules read IsSeated; at any other table it closes. A controller
        // without its screen (no Root: not made from the room screen's prefab) has no view to show.
        if (Ref<SessionController> session = SessionController::Instance;
            MorvaEngine::Object::op_Implicit(session) && MorvaEngine::Object::op_Implicit(session->Root))
        {
            session->PrepareForTable();
            // Kept in a field so that TearDown can remove this same delegate, and can tell from a
            // null field that none was added.
            roomTimerHandler = System::Action<>::Bind<&ChipGameView::StartRoomTimer>(Ref<ChipGameView>(this));
            session->add_Code5025Callback(roomTimerHandler);
        }
        Rules()->Enter();
        // The table's records that came while the scene loaded were queued by the binding,
        // after the set-up's first seat refresh: they play now.
        Rules()->ReplayQueuedIfPlaying();
        InitView();
        // From here on this view is the one reached through the request API; TearDown withdraws it
        // again.
        RequestApi::get_Instance()->tableView = Ref<TableViewBase>(this);
        // The router refreshes the seat plates only through the view it knows: the players
        // seated before now (the set-up's seat display ran before the rules had this view).
        RefreshSeat(-1);
        // The scene's buttons have no panel whose screen is this view: their clicks come
        // through the hub.
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&ChipGameView::OnHubClick>(Ref<ChipGameView>(this)));
    }

    // The hub reports clicks from the whole interface, so the hierarchy test keeps only items
    // below this view's own transform. The click text is dropped and OnClick gets null as its
    // second argument.
    void ChipGameView::OnHubClick(Ref<UiItem> item, StringRef text)
    {
        (void)text;
        // A view destroyed without its teardown may still be listed by the hub.
        if (ViewLive(Ref<ChipGameView>(this)) && ViewLive(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, nullptr);
    }

    void ChipGameView::StartRoomTimer()
    {
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        // Without a current game entry the timer is requested with game id 0.
        SessionController::TryStartRoomTimer(Ref<MorvaEngine::ManagedBehaviour>(this), entry.Get() != nullptr ? entry->GameId : 0);
    }

    // Timers and click events are detached before the rules are released, so that neither calls
    // into rules that have already let go of the table. The null and liveness tests let it run
    // even if the session, the hub or the rules are gone.
    void ChipGameView::TearDown()
    {
        if (Ref<SessionController> session = SessionController::Instance; MorvaEngine::Object::op_Implicit(session) && roomTimerHandler.Get() != nullptr)
            session->remove_Code5025Callback(roomTimerHandler);
        roomTimerHandler = nullptr;
        // Only looks at the hub that is current; one that is absent or of another type gives null
        // and is left alone. The delegate is bound afresh, so the removal depends on delegates
        // being equal when target and method are equal.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&ChipGameView::OnHubClick>(Ref<ChipGameView>(this)));
        CancelInvoke(ViewText(kTickMethod));
        CancelInvoke(ViewText(kDealMethod));
        // Cleared only while it still points at this view; otherwise a table opened in the
        // meantime would lose its own registration. The cast makes both sides base pointers for
        // the comparison.
        if (Ref<RequestApi> api = RequestApi::get_Instance(); api->tableView.Get() == static_cast<TableViewBase*>(this))
            api->tableView = nullptr;
        if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->Release();
        ReleaseView();
    }

    // Text that arrives while there are no rules is dropped, not kept for later.
    void ChipGameView::OnTableMessage(StringRef text)
    {
        if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->HandleMessage(text);
    }

    void ChipGameView::OnCodedText(StringRef text, int32_t kind)
    {
        if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->OnTextMessage(text, kind);
    }

    // [SECTION] What the rules ask of the view
    void ChipGameView::RestartRepeating(StringRef methodName, float firstDelay, float rate)
    {
        // InvokeRepeating adds a schedule and does not replace one, so without this cancel the
        // method would keep running at the old rate as well.
        CancelInvoke(methodName);
        InvokeRepeating(methodName, firstDelay, rate);
    }

    // The grid must already be built and reach kSeatGridRow and kSeatGridColumn.
    void ChipGameView::ClearSeatGridCell() { get_SeatGrid()->at(kSeatGridRow)->at(kSeatGridColumn) = 0; }

    void ChipGameView::PlayAvatarAnim(bool excited)
    {
        if (excited)
            for (int32_t i = 0; i < 3; ++i)
                StartDelayedAction(kExcited1 + i, kExcitedDelays[i]);
        const int32_t first = excited ? kExcitedAnimFirst : kCalmAnimFirst;
        // The integer Range leaves out its upper bound, so the result is one of kAnimChoices
        // values starting at first: with first 4 and three choices it would be 4, 5 or 6.
        const int32_t value = MorvaEngine::Random::Range(first, first + kAnimChoices);
        // Only seat 0 is animated, and nothing happens while the seat group is missing or empty.
        if (seatGroup.Get() != nullptr && seatGroup->get_Count() > 0)
            seatGroup->SetAnimInt(0, seatAnimHash, value);
    }

    void ChipGameView::PlayResultPulse()
    {
        GameUtil::HideAllPanels();
        // The four coroutines all start now, so each delay counts from this moment and not from
        // the end of the step before. The pulse codes must stay consecutive, as step is added to
        // kPulse1.
        for (int32_t step = 0; step < 4; ++step)
            StartDelayedAction(kPulse1 + step, kPulseDelays[step]);
        GameUtil::HideAllPanels();
    }

    void ChipGameView::TickSecond()
    {
        if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->OnSecondTick();
    }

    // Target of the repeating deal timer; each tick asks the rules for one step, so the timer's
    // rate sets the pace of the deal.
    void ChipGameView::TickDeal()
    {
        if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->DealStep();
    }

    // [SECTION] Further operations
    void ChipGameView::OpenColourPanel()
    {
        ViewShow(colourPanel, true);
        // The cast gives null when the scene's object is not a colour picker; the panel is then
        // open but no target is set.
        if (Ref<MaterialColorUtil> picker = As<MaterialColorUtil>(colourPicker); ViewLive(picker))
            picker->SetTarget(clothRenderer);
    }

    void ChipGameView::CloseColourPanel() { ViewShow(colourPanel, false); }

    void ChipGameView::RefreshTable()
    {
        Ref<ChipGameRules> rules = Rules();
        rules->ShowRoundOverPanel(false);
        rules->ResetToWaiting();
        // Read after ResetToWaiting, so the button follows the value of readyAllowed that the
        // reset leaves behind.
        ViewShow(rules->readyButton, rules->readyAllowed);
    }

    // Sets the rules' flag to 1 once kFlagDelay has passed. Calling it again before then only
    // writes the same 1 twice.
    void ChipGameView::ScheduleFlag1() { StartDelayedAction(kSetFlag1, kFlagDelay); }

    void ChipGameView::ScheduleFlag2() { StartDelayedAction(kSetFlag2, kFlagDelay); }

    void ChipGameView::ResetTickCounter() { Rules()->tickCounter = 0; }

    // An index below zero or past the last tab gives the empty string, not null: 1 gives
    // tab_hands, -1 gives the empty string. The unqualified kTabTexts is the count, while
    // texts::kTabTexts is the array.
    ChipGameView::StringRef ChipGameView::GetTabText(int32_t index)
    {
        return index >= 0 && index < kTabTexts ? ViewText(texts::kTabTexts[index]) : String::Empty();
    }

    void ChipGameView::QuickMoveUp(ObjectRef object) { QuickMove(object, 11.0f, -13.2f, 0.0f); }

    // Only builds the routine; the wait is run by whoever passes it to StartCoroutine, as
    // StartDelayedAction does.
    Ref<System::Collections::IEnumerator> ChipGameView::MakeDelayedAction(int32_t code, float delay)
    {
        return DelayedActionRoutine(Ref<ChipGameView>(this), code, delay);
    }

    void ChipGameView::StartDelayedAction(int32_t code, float delay) { StartCoroutine(MakeDelayedAction(code, delay)); }

    // Runs when a delay has ended, so it works on the state of that moment. The table may have
    // changed since the action was scheduled, and nothing here cancels an older action of the same
    // code.
    void ChipGameView::PerformDelayedAction(int32_t code)
    {
        switch (code)
        {
            // The field is read now, so an object assigned during the wait is the one that gets
            // hidden.
            case kHideDelayed: ViewShow(delayedHideObject, false); return;
            case kPulse1:
            case kPulse2:
            // The distance from kPulse1 picks the scale, so kPulse1 takes entry 0. A new code
            // between them would shift the entries.
            case kPulse4: SetScale(pulseObjects, kPulseScales[code - kPulse1]); return;
            case kPulseApply:
                // The scores are applied in the middle of the pulse, before this step's scale.
                // Without rules the scores are skipped but the scale is still set, so the objects
                // do not stay at the previous step's size.
                if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
                    rules->ApplyScores();
                SetScale(pulseObjects, kPulseScales[code - kPulse1]);
                return;
            case kSetFlag1: Rules()->delayedFlag1 = 1; return;
            case kSetFlag2: Rules()->delayedFlag2 = 1; return;
            default: return;
        }
    }

    void ChipGameView::OnBack()
    {
        Ref<ChipGameRules> rules = Rules();
        // Any phase other than waiting counts as a running round. A true result means the player
        // may go at once; after false, the leaving has been handled or held back by
        // ShowLeaveBoxes.
        if (ShowLeaveBoxes(rules->table.state.phase != ChipGameRules::kPhaseWaiting))
            rules->LeaveOrAuto();
    }

    // Returns true only when the caller should leave without asking: outside a room, or when not
    // seated while no round runs. The tests go from the general to the particular and their order
    // matters, since the later ones rely on a live controller, a seat and a room.
    bool ChipGameView::ShowLeaveBoxes(bool roundRunning)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        // Tested first, so a playback goes straight back to the hall whatever the room settings
        // are.
        if (ResumeState::get_Instance()->isPlayback)
        {
            api->ChangeScene(kHallScene, -1);
            return false;
        }
        if (api->roomMode == 0)
            return true;
        Ref<SessionController> controller = SessionController::Instance;
        // A missing controller is treated like an unseated player: free to leave between rounds,
        // held back by a message during one.
        if (!ViewLive(controller) || !controller->get_IsSeated())
        {
            if (!roundRunning)
                return true;
            GameUtil::ShowMessageBox(ViewText(texts::kBoxId), ViewText(texts::kBoxTitle), ViewText(texts::kInProgressText), kBoxMode, -1, nullptr);
            return false;
        }
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        // Seated but without a current room: no box is shown and the caller is told not to leave.
        if (room.Get() == nullptr)
            return false;
        const bool expired = SessionController::IsRoomExpired();
        // The room has not begun: no finished round, not expired and RoomValueA still 0. After one
        // finished round this branch is passed over, and so is it for an expired room.
        if (room->FinishedRounds == 0 && !expired && room->RoomValueA == 0)
        {
            // Both conditions are needed, so an owner whose RoomValueB is not 0 is asked with the
            // guest's text.
            const bool host = room->RoomValueB == 0 && room->OwnerId == api->get_UserId();
            GameUtil::ShowMessageBox(ViewText(texts::kBoxId), ViewText(texts::kBoxTitle), ViewText(host ? texts::kHostLeaveText : texts::kGuestLeaveText),
                                     kBoxMode, -1, Array<Ref<MorvaEngine::Object>>::New(0));
            return false;
        }
        // With all rounds played no box appears: 8 finished of 8 returns quietly, while 3 of 8
        // goes on to the message below. A room without Rules also gets that message, as there is
        // no total to compare with.
        if (room->Rules.Get() != nullptr && room->FinishedRounds == room->Rules->TotalRounds)
            return false;
        GameUtil::ShowMessageBox(ViewText(texts::kBoxId), ViewText(texts::kBoxTitle), ViewText(texts::kRoomRunningText), kBoxMode, -1, nullptr);
        return false;
    }

    void ChipGameView::FillPhrases(Ref<ListView> list)
    {
        if (!ViewLive(list))
            return;
        Ref<Array<StringRef>> names = GameUtil::get_Names();
        // Missing names count as none, so the list is then filled with an empty array instead of
        // being skipped.
        const int32_t n = names.Get() != nullptr ? names->get_Length() : 0;
        Ref<Array<Ref<System::Object>>> phrases = Array<Ref<System::Object>>::New(n);
        for (int32_t i = 0; i < n; ++i)
            phrases->at(i) = names->at(i);
        ListViewUtil::Fill(list, phrases, nullptr, 0);
    }

    // Copies references as they stand at this moment. If the view later puts another object or
    // array in one of its fields, the rules keep the old one until this runs again. A new scene
    // field the rules need must be added here as well as to the class and the registration.
    void ChipGameView::HandOver(Ref<ChipGameRules> rules)
    {
        rules->cardsAtPos1 = cardsAtPos1;
        rules->cardsAtPos2 = cardsAtPos2;
        rules->cardsAtPos3 = cardsAtPos3;
        rules->cardsAtPos4 = cardsAtPos4;
        rules->cardsAtPos5 = cardsAtPos5;
        // The view holds a component while the rules want its game object; a dead or unset
        // component becomes an empty reference, so get_gameObject is not called on it.
        rules->readyButton = MorvaEngine::Object::op_Implicit(readyButtonRef) ? readyButtonRef->get_gameObject() : ObjectRef();
        rules->seatPlayerPanels = seatPlayerPanels;
        rules->roundOverPanel = roundOverPanel;
        rules->seatReadyMarks = seatReadyMarks;
        rules->seatStakeLabels = seatStakeLabels;
        rules->hintItem = hintItem;
        rules->chipPrefab = chipPrefab;
        rules->chipParent = chipParent;
        rules->flyingCards = flyingCards;
        rules->deckPoint = deckPoint;
        rules->stakeButtons = stakeButtons;
        rules->unreadRef = unreadRef;
        rules->seatAutoMarks = seatAutoMarks;
        rules->showcaseCards = showcaseCards;
        rules->seatCardCovers = seatCardCovers;
        rules->seatSettleMarks = seatSettleMarks;
        rules->seatAvatarImages = seatAvatarImages;
        rules->lookedMarks = lookedMarks;
        rules->lostMarks = lostMarks;
        rules->foldedMarks = foldedMarks;
        rules->handTypeMarks = handTypeMarks;
        rules->settleEffect = settleEffect;
        rules->showcasePanel = showcasePanel;
        rules->handTypeAnimators = handTypeAnimators;
        rules->compareButton = compareButton;
        rules->lookButton = lookButton;
        rules->foldButton = foldButton;
        rules->settleBanner = settleBanner;
        rules->compareChoosePanel = compareChoosePanel;
        rules->compareScene = compareScene;
        rules->compareTargetButtons = compareTargetButtons;
        rules->compareBanners = compareBanners;
        rules->showcaseHandType = showcaseHandType;
        rules->stakeLabel = stakeLabel;
        rules->limitLabel = limitLabel;
        rules->roundLabel = roundLabel;
    }
}

// Ties the class to its managed type. Scene files set the fields and the timers start the methods
// by these names, so renaming a member means changing whatever refers to it by text.
QUORAX_REGISTER(game::chipgame::ChipGameView, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(readyButtonRef);
    // The flat form that a scene file can fill; SetUp turns it into seatItemGrid with kSeats rows
    // of kGridColumns, and the countdown digits below follow the same pattern.
    QUORAX_FIELD(seatItemRows);
    QUORAX_FIELD(seatItemGrid);
    QUORAX_FIELD(countdownDigitRows);
    QUORAX_FIELD(seatCountdownDigits);
    QUORAX_FIELD(pulseObjects);
    QUORAX_FIELD(seatCameras);
    QUORAX_FIELD(boundText);
    QUORAX_FIELD(boundPos);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(OnCodedText);
    QUORAX_METHOD(RestartRepeating);
    QUORAX_METHOD(ClearSeatGridCell);
    QUORAX_METHOD(PlayAvatarAnim);
    QUORAX_METHOD(PlayResultPulse);
    QUORAX_METHOD(AddChatLine);
    QUORAX_METHOD(OnIndexedCall);
    QUORAX_METHOD(TickSecond);
    QUORAX_METHOD(TickDeal);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(SetUp);
    QUORAX_METHOD(BindRules);
    QUORAX_METHOD(InitPanels);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(TearDown);
    QUORAX_METHOD(OnColourChanged);
    QUORAX_METHOD(OpenColourPanel);
    QUORAX_METHOD(CloseColourPanel);
    QUORAX_METHOD(RefreshTable);
    QUORAX_METHOD(ScheduleFlag1);
    QUORAX_METHOD(ScheduleFlag2);
    QUORAX_METHOD(ResetTickCounter);
    QUORAX_METHOD(GetTabText);
    QUORAX_METHOD(QuickMoveUp);
    QUORAX_METHOD(MakeDelayedAction);
    QUORAX_METHOD(OnBack);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(BindItem);
    QUORAX_FIELD(pendingPage);
    QUORAX_FIELD(pendingPageIndex);
    // The scene's objects the view hands to the rules, set by a scene file.
    QUORAX_FIELD(cardsAtPos1);
    QUORAX_FIELD(cardsAtPos2);
    QUORAX_FIELD(cardsAtPos3);
    QUORAX_FIELD(cardsAtPos4);
    QUORAX_FIELD(cardsAtPos5);
    QUORAX_FIELD(seatPlayerPanels);
    QUORAX_FIELD(roundOverPanel);
    QUORAX_FIELD(seatReadyMarks);
    QUORAX_FIELD(seatStakeLabels);
    QUORAX_FIELD(hintItem);
    QUORAX_FIELD(chipPrefab);
    QUORAX_FIELD(chipParent);
    QUORAX_FIELD(flyingCards);
    QUORAX_FIELD(deckPoint);
    QUORAX_FIELD(stakeButtons);
    QUORAX_FIELD(seatAutoMarks);
    QUORAX_FIELD(showcaseCards);
    QUORAX_FIELD(seatCardCovers);
    QUORAX_FIELD(seatSettleMarks);
    QUORAX_FIELD(seatAvatarImages);
    QUORAX_FIELD(lookedMarks);
    QUORAX_FIELD(lostMarks);
    QUORAX_FIELD(foldedMarks);
    QUORAX_FIELD(handTypeMarks);
    QUORAX_FIELD(settleEffect);
    QUORAX_FIELD(showcasePanel);
    QUORAX_FIELD(handTypeAnimators);
    QUORAX_FIELD(compareButton);
    QUORAX_FIELD(lookButton);
    QUORAX_FIELD(foldButton);
    QUORAX_FIELD(settleBanner);
    QUORAX_FIELD(compareChoosePanel);
    QUORAX_FIELD(compareScene);
    QUORAX_FIELD(compareTargetButtons);
    QUORAX_FIELD(compareBanners);
    QUORAX_FIELD(showcaseHandType);
    QUORAX_FIELD(stakeLabel);
    QUORAX_FIELD(limitLabel);
    QUORAX_FIELD(roundLabel);
    // This field and the four after it stay with the view: HandOver does not pass them to the
    // rules.
    QUORAX_FIELD(chatPanel);
    QUORAX_FIELD(chatInput);
    QUORAX_FIELD(phrasePanel);
    QUORAX_FIELD(phraseButton);
    QUORAX_FIELD(chatButton);
}
