// The two-deck table view's start-up and tear-down, the router's table messages, the seat
// list and seat helpers, the camera modes and the view's table reset.
#include "Game/Games/TwoDeck/TwoDeckTableView.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/ListView.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/Tween.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::twodeck
{
    namespace
    {
        using StringRef = TableViewBase::StringRef;
        using MorvaEngine::Vector3;

        StringRef StartText(const char* text) { return StringRef(QuoraxStringNew(text)); }
        // Goes through the engine's own bool conversion instead of a plain pointer test, so each
        // scene reference in this view is judged by the engine's rule for a usable object.
        bool StartLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }

        // One mode of the table camera. ToggleCameraMode applies a set-up as a whole; position and
        // angles are local to the camera's parent, angles in degrees.
        struct CameraSetUp
        {
            Vector3 position;
            Vector3 angles;
            float fieldOfView;
            Vector3 panelInPlay;  // where the tweened panel goes in the play phase
        };
        // An x angle of almost 90 degrees looks straight down on the table; the tilted set-up
        // below uses about 59 degrees and keeps the same field of view.
        const CameraSetUp kTopDown{ Vector3(-11435.0f, -1100.0f, -206.7f), Vector3(89.98021f, -179.9999f, 0.0f), 50.0f,
                                    Vector3(-1137.7f, -117.9f, -21.3f) };
        const CameraSetUp kTilted{ Vector3(-11435.0f, -1100.0f, -180.0f), Vector3(58.6846f, -180.0f, 0.0f), 50.0f,
                                   Vector3(-1137.7f, -117.7f, -21.3f) };
        constexpr float kStartPanelMoveTime = 0.5f;
        // World positions for MoveMarker; the two differ only in x, by 11 units.
        const Vector3 kMarkerLeft(-47.0f, -23.1f, 0.0f);
        const Vector3 kMarkerRight(-36.0f, -23.1f, 0.0f);
        // Zero-based index of the third seat view, as ResetTableView passes it to SetStateAt.
        constexpr int32_t kStartThirdSeatView = 2;
    }

    // [SECTION] Start-up and tear-down
    void TwoDeckTableView::Awake()
    {
        if (Ref<SessionController> session = SessionController::Instance; StartLive(session))
        {
            // The handler is kept in a field because OnDestroy has to take the same one off the
            // session again. Without a live session the field stays null, and OnDestroy tests for
            // that.
            m_RoomTimerHandler = System::Action<>::Bind<&TwoDeckTableView::StartRoomTimer>(Ref<TwoDeckTableView>(this));
            session->add_Code5025Callback(m_RoomTimerHandler);
        }
        // The rules object is shared through get_Current, so one that already exists is taken over
        // with its state. Only a new one gets readyFlag cleared here; Start sets the flag once the
        // view is set up.
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        if (rules.Get() == nullptr)
        {
            rules = New<TwoDeckRules>();
            TwoDeckRules::SetCurrent(rules);
            rules->readyFlag = false;
        }
        rules->BindTable(rules);
        // The rules must exist by now, since SeatCount may read playerCount from them. The group
        // is loaded before the list because LoadSeatList reports a missing seatGroup.
        LoadSeatGroup(SeatCount());
        LoadSeatList();
        LevelLog::Info(System::String::Concat(StartText(texts::kSeatCountInfo), System::ToString(SeatCount())));
        m_SeatedHandler = System::Action<>::Bind<&TwoDeckTableView::ShowWaitingMark>(Ref<TwoDeckTableView>(this));
        GameBase::add_SeatedStateChanged(m_SeatedHandler);
        // The tick is started by method name, and OnDestroy cancels it with the same text, so the
        // two must stay equal.
        InvokeRepeating(StartText(texts::kTickMethod), kFirstTick, kTickRate);
        chatLines = New<TextList>();
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        // Without a player record both the user id and the state count as 0. The result decides
        // whether Start does its full work or stops early.
        standaloneMode = IsStandalone(GameBase::GetPlayerNumber(me.Get() != nullptr ? me->UserId : 0, kPlayerAttributeKind),
                                      me.Get() != nullptr ? me->State : 0);
        if (!standaloneMode)
            rules->SetTableKind(RequestApi::get_Instance()->currentRoomKind);
        TakeSceneRows();
        AllocHandCards();
        CreateHandCards();
        // The table's own picker takes the hand's input before the hand cards go to it.
        if (Ref<CardPicker> picker = get_gameObject()->GetComponentInChildren<CardPicker>(true); StartLive(picker))
            picker->MakeCurrent();
        BindRulesObjects();
    }

    // True only if all three tests hold: a table attribute of 1 gives false whatever the state is,
    // while 0 gives true unless the player is in the ready or playing state.
    bool TwoDeckTableView::IsStandalone(int32_t tableAttribute, int32_t playerState)
    {
        return tableAttribute <= 0 && playerState != kReadyState && playerState != kPlayingState;
    }

    // A seated table takes its count from the room, another one from the rules. With no rules
    // object yet the answer is kFourPlayers, so callers get a usable count.
    int32_t TwoDeckTableView::SeatCount()
    {
        if (TwoDeckRules::IsSeatedTable())
            return GetRoomSeatCount();
        const Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        return rules.Get() != nullptr ? rules->playerCount : TwoDeckRules::kFourPlayers;
    }

    // Puts the seat list prefab under seatListParent and keeps its ItemList in seatItems. If the
    // prefab can't be loaded, seatItems is left as it was, which is why the methods that walk it
    // test for null.
    void TwoDeckTableView::LoadSeatList()
    {
        StringRef name = StartText(texts::kSeatListPrefab);
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(AssetLoader::Load(name, name, kSeatListAssetKind, true));
        if (prefab.Get() != nullptr)
        {
            Ref<MorvaEngine::GameObject> list = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
            if (StartLive(seatListParent))
                list->get_transform()->SetParent(seatListParent->get_transform(), true);
            // Set after the parent is, so the list ends up at the parent's origin wherever the
            // prefab was placed.
            list->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
            seatItems = list->GetComponent<ItemList>();
        }
        // Only logs; the view goes on without a seat group, and the later uses here test for null.
        if (seatGroup.Get() == nullptr)
            LevelLog::Error(StartText(texts::kNoSeatViewsError));
    }

    void TwoDeckTableView::Start()
    {
        LevelLog::Info(StartText(texts::kStartInfo));
        pickLock = false;
        pickLockTime = 0.0f;
        // The slide panel is switched on only while the phrase list is being filled and is hidden
        // again right after. This comes before the standalone exit, so standalone tables get their
        // phrases too.
        if (StartLive(slidePanel))
            slidePanel->SetActive(true);
        if (StartLive(phraseList))
        {
            // A null name array is treated as empty, so Fill still gets a valid array, of length
            // 0.
            Ref<Array<StringRef>> names = GameUtil::get_Names();
            const int32_t n = names.Get() != nullptr ? names->get_Length() : 0;
            Ref<Array<Ref<System::Object>>> phrases = Array<Ref<System::Object>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                phrases->at(i) = names->at(i);
            ListViewUtil::Fill(phraseList, phrases, nullptr, 1);
        }
        if (StartLive(slidePanel))
            slidePanel->SetActive(false);
        // A standalone table ends here: the position arrays below are not made, the rules are not
        // started, and the view signs up neither for table messages nor for hub clicks.
        if (standaloneMode)
            return;

        // The first row's length sets the size for all four rows.
        const int32_t slots = trickSlotRow1->get_Length();
        cardLocalPositions = Array<Ref<Array<Vector3>>>::New(TwoDeckRules::kSeats);
        cardLocalAngles = Array<Ref<Array<Vector3>>>::New(TwoDeckRules::kSeats);
        playAnimPositions = Array<Vector3>::New(TwoDeckRules::kSeats);
        playAnimAngles = Array<Vector3>::New(TwoDeckRules::kSeats);
        // The tweened panel starts from its home place without a tween; ResetTableView puts it
        // back the same way.
        if (StartLive(tweenTarget) && StartLive(tweenHome))
            tweenTarget->get_transform()->set_position(tweenHome->get_transform()->get_position());
        const ComponentArray rows[TwoDeckRules::kSeats] = { trickSlotRow1, trickSlotRow2, trickSlotRow3, trickSlotRow4 };
        for (int32_t r = 0; r < TwoDeckRules::kSeats; ++r)
        {
            cardLocalPositions->at(r) = Array<Vector3>::New(slots);
            cardLocalAngles->at(r) = Array<Vector3>::New(slots);
            // The second bound covers a row shorter than the first. With 5 slots in row one and 3
            // in row two, entries 3 and 4 of row two keep their default values; slots beyond the
            // first row's length are not recorded.
            for (int32_t i = 0; i < slots && i < rows[r]->get_Length(); ++i)
            {
                // The scene's layout is recorded in local coordinates before InitView and
                // StartTable run, so the stored values are the ones set in the scene.
                Ref<MorvaEngine::Transform> t = rows[r]->at(i)->get_transform();
                cardLocalPositions->at(r)->at(i) = t->get_localPosition();
                cardLocalAngles->at(r)->at(i) = t->get_localEulerAngles();
            }
        }
        // A focus set in the scene wins; the component on this view's own object is only the
        // fallback.
        if (!StartLive(actorFocus))
            actorFocus = get_gameObject()->GetComponent<ActorFocus>();
        for (int32_t m = 0; m < playedSlots->get_Length() && m < TwoDeckRules::kSeats; ++m)
        {
            Ref<MorvaEngine::Transform> t = playedSlots->at(m)->get_transform();
            playAnimPositions->at(m) = t->get_localPosition();
            playAnimAngles->at(m) = t->get_localEulerAngles();
        }

        // Used without a null test, because Awake has made sure that a current rules object
        // exists.
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        rules->showAllowed = true;
        rules->ResetDeal();  // a fresh deal state: no record, the history closed
        InitView();
        // A table of references with kSeats rows of equal length. It points to the same card
        // components as historyCards and does not copy the cards.
        historyCardObjects = Array<Ref<Array<ComponentRef>>>::New(TwoDeckRules::kSeats);
        const int32_t columns = historyCards.Get() != nullptr && historyCards->get_Length() > 0 ? historyCards->at(0)->get_Length() : 0;
        for (int32_t r = 0; r < TwoDeckRules::kSeats; ++r)
        {
            historyCardObjects->at(r) = Array<ComponentRef>::New(columns);
            // A row that historyCards lacks gives null here, and its entries stay null. Cards past
            // the first row's length are left out.
            Ref<Array<ComponentRef>> row = historyCards.Get() != nullptr && r < historyCards->get_Length() ? historyCards->at(r) : nullptr;
            for (int32_t i = 0; row.Get() != nullptr && i < row->get_Length() && i < columns; ++i)
                historyCardObjects->at(r)->at(i) = row->at(i);
        }
        rules->clearSeatMarks = false;
        rules->RefreshMySeat();
        if (seatGroup.Get() != nullptr)
            seatGroup->SetHideAvatars(false);
        // The card count comes from the first seat's row and is used for each seat, so every row
        // needs at least as many entries as row 0.
        for (int32_t i = 0; seatCardObjects.Get() != nullptr && i < seatCardObjects->at(0)->get_Length(); ++i)
            for (int32_t p = 0; p < seatCardObjects->get_Length(); ++p)
                seatCardObjects->at(p)->at(i)->get_gameObject()->SetActive(false);

        const bool seated = TwoDeckRules::IsSeatedTable();
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        const int32_t state = me.Get() != nullptr ? me->State : 0;
        // At a seated table the ready mark follows the player's state and the unseated panel is
        // hidden. Otherwise the panel is shown and the ready mark is left untouched.
        if (seated)
        {
            if (StartLive(readyMark))
                readyMark->get_gameObject()->SetActive(state == kReadyState);
            if (StartLive(unseatedPanel))
                unseatedPanel->get_gameObject()->SetActive(false);
        }
        else if (StartLive(unseatedPanel))
            unseatedPanel->get_gameObject()->SetActive(true);
        if (seatGroup.Get() != nullptr)
            ApplySeatFlags(true);
        // The player's seat value is shown only at an unseated table; at a seated one the mesh is
        // hidden and its text is not set. The mesh and the label get the same string.
        if (StartLive(seatNumberMesh))
        {
            seatNumberMesh->get_gameObject()->SetActive(!seated);
            if (!seated)
            {
                StringRef text = System::String::Concat(StartText(texts::kSeatNumberPrefix), System::ToString(GameBase::GetMySeatValue()));
                seatNumberMesh->set_text(text);
                if (StartLive(seatNumberText))
                    GameUtil::SetLabelText(seatNumberText->get_transform(), text);
            }
        }
        if (StartLive(sharedMenu))
            sharedMenu->SetLabelText(rules->GetTableTitle());
        // This flips topView as well as applying a set-up, so the table opens in the mode opposite
        // to the field's value at this point. The log line below reports the mode after the flip.
        ToggleCameraMode();
        LevelLog::Info(System::String::Concat(StartText(texts::kTopViewInfo), System::ToString(topView)));
        // Set before StartTable, so the rules already see the view as ready while they start.
        rules->readyFlag = true;
        rules->StartTable();
        // Bound and started: the router's table messages come here from now on.
        RequestApi::get_Instance()->tableView = Ref<TableViewBase>(this);
        // The scene's buttons have no panel whose screen is this view: their clicks come
        // through the hub.
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&TwoDeckTableView::OnHubClick>(Ref<TwoDeckTableView>(this)));
    }

    // The hub also reports clicks on items elsewhere, so only items under this view's transform
    // are passed on to OnClick. The hub's text is not used.
    void TwoDeckTableView::OnHubClick(Ref<UiItem> item, StringRef text)
    {
        (void)text;
        if (StartLive(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, nullptr);
    }

    void TwoDeckTableView::OnDestroy()
    {
        // Reads the current hub instead of calling GetOrInstall, so tear-down deals only with a
        // hub that is already there. The handler is bound anew from the same method and view as in
        // Start.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&TwoDeckTableView::OnHubClick>(Ref<TwoDeckTableView>(this)));
        if (m_SeatedHandler.Get() != nullptr)
            GameBase::remove_SeatedStateChanged(m_SeatedHandler);
        if (Ref<SessionController> session = SessionController::Instance; StartLive(session) && m_RoomTimerHandler.Get() != nullptr)
            session->remove_Code5025Callback(m_RoomTimerHandler);
        // Both handlers were bound with a reference to this view, and the view holds them in turn;
        // clearing the fields ends that loop.
        m_SeatedHandler = nullptr;
        m_RoomTimerHandler = nullptr;
        CancelInvoke(StartText(texts::kTickMethod));
        // Cleared only while it still points to this view. If another table view has registered
        // itself in the meantime, its registration stays.
        if (Ref<RequestApi> api = RequestApi::get_Instance(); api->tableView.Get() == static_cast<TableViewBase*>(this))
            api->tableView = nullptr;
        if (Ref<TwoDeckRules> rules = TwoDeckRules::get_Current(); rules.Get() != nullptr)
            rules->Release();
    }

    // Needs a current rules object. Awake provides it, and Start registers the view for messages
    // only after that.
    void TwoDeckTableView::OnTableMessage(StringRef text) { TwoDeckRules::get_Current()->OnTableData(text); }

    void TwoDeckTableView::StartRoomTimer()
    {
        // Without a current entry the timer is tried with game id 0.
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        SessionController::TryStartRoomTimer(Ref<MorvaEngine::ManagedBehaviour>(this), entry.Get() != nullptr ? entry->GameId : 0);
    }

    // Runs on a change of the seated state and only switches the mark on; hiding it is left to
    // other code.
    void TwoDeckTableView::ShowWaitingMark()
    {
        if (StartLive(waitingMark))
            waitingMark->get_gameObject()->SetActive(true);
    }

    void TwoDeckTableView::RunHandEndStep() { BeginHandEnd(); }

    // [SECTION] Seats
    void TwoDeckTableView::ResetSeatItemAnims() { SetSeatItemAnims(seatAnimHash); }

    void TwoDeckTableView::SetSeatItemAnims(int32_t value)
    {
        for (int32_t i = 0; seatItems.Get() != nullptr && i < seatItems->get_Count(); ++i)
            seatItems->SetAnimInt(i, value, 0);
    }

    void TwoDeckTableView::SetSeatItemStates(bool state)
    {
        LevelLog::Info(System::String::Concat(StartText(texts::kSeatItemStateInfo), System::ToString(state)));
        if (seatItems.Get() != nullptr)
            seatItems->ForEachSetState(state ? 1 : 0);
    }

    // Fills the seat list from the player list at an unseated table. The loop ends at the shorter
    // of the two, so extra players or extra seats are passed over.
    void TwoDeckTableView::ShowSeatPlayers()
    {
        if (TwoDeckRules::IsSeatedTable() || seatItems.Get() == nullptr)
            return;
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerInfo> me = api->get_MyPlayer();
        const int32_t count = seatItems->get_Count();
        for (int32_t i = 0; i < count && api->players.Get() != nullptr && i < api->players->get_Count(); ++i)
        {
            // The player list is in table order, while the slots are counted from the local
            // player's Place. Without a player record the place counts as 0.
            const int32_t slot = SeatViewGroup::ToViewIndex(i, 0, me.Get() != nullptr ? me->Place : 0, count);
            seatItems->SetItemData(slot, api->players->get_Item(i));
        }
    }

    // Works on the seat group's views; SetSeatItemStates above does the like for the separate seat
    // list.
    void TwoDeckTableView::SetAllSeatStates(int32_t state)
    {
        if (seatGroup.Get() != nullptr)
            seatGroup->ForEachSetState(state);
    }

    void TwoDeckTableView::ClearSeatStates() { SetAllSeatStates(0); }

    void TwoDeckTableView::ToggleCameraButton(Ref<UiItem> item)
    {
        ToggleCameraMode();
        SetStateSprite(item);
    }

    void TwoDeckTableView::MoveToSlidePosition1(ObjectRef object)
    {
        // Index 1 is the second entry, so slidePositions must hold at least two.
        const Vector3 p = slidePositions->at(1);
        QuickMove(object, p.x, p.y, p.z);
    }

    void TwoDeckTableView::TweenToGoal()
    {
        // The goal is read once, at the call; if tweenGoal moves later, the running tween does not
        // follow it.
        const Vector3 goal = tweenGoal->get_transform()->get_position();
        LevelLog::Error(System::String::Concat(StartText(texts::kTweenGoalError), System::ToString(goal.x), StartText(","),
                                               System::ToString(goal.y)));
        Tween::MoveToPosition(tweenTarget, goal, kStartPanelMoveTime);
    }

    void TwoDeckTableView::MoveMarker(bool left) { markerObject->get_transform()->set_position(left ? kMarkerLeft : kMarkerRight); }

    // Ends the room once the finished rounds reach the total: with a total of 8, 7 finished rounds
    // return early and 8 show the notice and the room end. Nothing is remembered, so a further
    // call shows both again.
    void TwoDeckTableView::CheckRoomQuota()
    {
        if (!TwoDeckRules::IsSeatedTable())
            return;
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (room.Get() == nullptr || room->Rules.Get() == nullptr || room->FinishedRounds < room->Rules->TotalRounds)
            return;
        NoticeService::get_Instance()->Show(StartText(texts::kRoomQuotaNotice));
        SessionController::Instance->ShowRoomEnd(room);
    }

    // [SECTION] Camera modes and the view's table reset
    void TwoDeckTableView::ToggleCameraMode()
    {
        // Flipped first, because everything below picks its values by the new mode.
        topView = !topView;
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        if (StartLive(seatNumberText))
            seatNumberText->SetActive(topView);
        // This value goes only into the log line; the camera choice does not depend on it.
        const bool declarer = topView && rules->record.declarerSeat == rules->mySeatValue;
        LevelLog::Info(System::String::Concat(StartText(texts::kCameraInfo), System::ToString(declarer)));
        const CameraSetUp& setUp = topView ? kTopDown : kTilted;
        if (StartLive(tableCamera))
        {
            Ref<MorvaEngine::Transform> t = tableCamera->get_transform();
            t->set_localPosition(setUp.position);
            t->set_localRotation(MorvaEngine::Quaternion::Euler(setUp.angles));
            tableCamera->set_fieldOfView(setUp.fieldOfView);
        }
        const ComponentArray anchors = topView ? topViewAnchors : tiltViewAnchors;
        // Seats count from 1 up to playerCount. Each declarer mark moves to the anchor of its
        // seat's view in the new mode, and missing mark or anchor arrays skip the loop.
        for (int32_t s = 1; s <= rules->playerCount && declarerMarks.Get() != nullptr && anchors.Get() != nullptr; ++s)
        {
            const int32_t v = rules->SeatToView(s);
            // SeatToView counts views from 1, so view 1 uses element 0. A result of 0, or one past
            // the end of either array, leaves that seat out.
            if (v < 1 || v > declarerMarks->get_Length() || v > anchors->get_Length())
                continue;
            declarerMarks->at(v - 1)->get_transform()->set_position(anchors->at(v - 1)->get_transform()->get_position());
        }
        // The panel has a place per camera mode only during play; in other phases it stays where
        // it is.
        if (rules->record.recordType == TwoDeckRules::kPlay && StartLive(tweenTarget))
        {
            Tween::MoveToPosition(tweenTarget, setUp.panelInPlay, kStartPanelMoveTime);
            if (topView)
                LevelLog::Error(StartText(texts::kTopPanelMoved));
        }
        // While kittyFlag is set, the kitty is shown again after the camera and marks have taken
        // the new mode.
        if (rules->kittyFlag)
            rules->ShowKittyAgain();
    }

    void TwoDeckTableView::ResetTableView()
    {
        SetSeatItemStates(false);
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        rules->revealedCards = nullptr;
        // With this record type ToggleCameraMode no longer takes its play branch, so a camera
        // change after the reset leaves the tweened panel at home.
        rules->record.recordType = TwoDeckRules::kSeatSync;
        rules->clearSeatMarks = false;
        // Only a four-player table has its third view put into state 1.
        if (rules->playerCount == TwoDeckRules::kFourPlayers && seatGroup.Get() != nullptr)
            seatGroup->SetStateAt(kStartThirdSeatView, 1);
        rules->RefreshMySeat();
        // The length test makes sure that the fourth row exists before its fourth cell is cleared.
        if (Ref<Array<Ref<Array<int32_t>>>> grid = get_SeatGrid(); grid.Get() != nullptr && grid->get_Length() == TwoDeckRules::kSeats)
            grid->at(3)->at(3) = 0;
        for (int32_t i = 0; seatPopups.Get() != nullptr && i < seatPopups->get_Length(); ++i)
            if (StartLive(seatPopups->at(i)))
                seatPopups->at(i)->SetActive(false);
        if (StartLive(tweenTarget) && StartLive(tweenHome))
            tweenTarget->get_transform()->set_position(tweenHome->get_transform()->get_position());
        rules->compactApplied = false;
        rules->wideApplied = false;
    }
}
