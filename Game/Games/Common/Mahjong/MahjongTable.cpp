/*
 * Ties a tile table to the game, the room session, the scene and the app for as long as the table
 * object lives. Awake subscribes to room and app events, Start installs the data handlers and
 * prepares the board, and OnDestroy takes the wiring down again. Start tells three cases apart: a
 * recording being played, a current TileGameBase, or a variant's MahjongGame. Live data reaches
 * the table through the handlers set on one of the two game objects, and texts that came too early
 * are replayed at the end of Start. The round state belongs to the board in the scene, so the
 * table reads and writes it there.
 */
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/AssetLoader.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/Tween.h"
#include "Game/Session/VoiceManager.h"
#include "Managed/Api/Audio/Audio.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/CentreBoard.h"
#include "Game/Games/Common/Mahjong/TileTally.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Requests/TableSettings.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/DataTables.h"
#include "Game/Games/Common/Mahjong/TableChatMenu.h"
#include "Game/Common/MahjongRoundState.h"
#include "Game/UI/TableChatPanel.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using MorvaEngine::Object;
    using System::String;
    using namespace table_texts;

    namespace
    {
        // The per-variant tables' defaults; the variants replace them.
        constexpr int32_t kVariantValues[MahjongTable::kVariantCount] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
        // Runs in step with kVariantValues: the constructor copies entry i of both. If
        // kVariantCount grows without a new phrase here, the last pointers are null and go to
        // TableText.
        constexpr const char* kVariantTexts[MahjongTable::kVariantCount] = {
            "快点吧",       "好牌！",         "不好意思，我要走了", "交个朋友吧",
            "祝大家好运",     "先别走",    "好一手牌",         "慢慢来",
            "我在等一张牌", "打得漂亮",        "大家好",      "再来一局？",
            "下次再见",
        };

        // Read afresh at each call, with no copy kept in the table. The ResumeState instance must
        // exist by then.
        bool IsResuming() { return ResumeState::get_Instance()->isPlayback; }
    }

    MahjongTable::MahjongTable()
    {
        replaySpeed = 1;
        replayFirstPlay = true;
        wildSortOffset = 100;
        tableState = kStateInitial;
        // Created here so that ResetTable can clear the queue without a null test.
        eventQueue = New<EventQueue>();
        promptSwitch = true;
        requestInterval = 3.0f;
        tooFastText = TableText(kTooFastText);
        chatNamePrefix = TableText(kChatNamePrefix);
        chatNameSuffix = TableText(kChatNameSuffix);
        pickEnabled = true;
        settingsVersion = 5;
        tileMoveTime = 0.8f;
        extraText = TableText(kExtraText);
        // Each table gets its own arrays, so a variant can replace entries without touching the
        // constants or another table.
        variantValues = Array<int32_t>::New(kVariantCount);
        variantTexts = Array<Ref<String>>::New(kVariantCount);
        for (int32_t i = 0; i < kVariantCount; ++i)
        {
            variantValues->at(i) = kVariantValues[i];
            variantTexts->at(i) = TableText(kVariantTexts[i]);
        }
        countdownSeconds = 30;
        resultDone = New<DoneFlag>();
        resultShown = true;
        snapshotOpen = true;
        wallSegmentsOn = Array<uint8_t>::New(4);
    }

    // [SECTION] Engine messages
    void MahjongTable::Awake()
    {
        Ref<MahjongTable> self(this);
        // A hall table has no room session: no room events to hear.
        if (Ref<SessionController> session = SessionController::Instance; session.Get() != nullptr)
        {
            // OnDestroy removes these by binding the same method to the same object again, as no
            // handle is kept. A subscription changed here has to be changed there too.
            session->add_Code5029Callback(System::Action<>::Bind<&MahjongTable::OnRoomState>(self));
            session->add_Code5041Received(System::Action<>::Bind<&MahjongTable::OnMembersChanged>(self));
            session->add_Code5042Received(System::Action<>::Bind<&MahjongTable::OnMembersUpdated>(self));
        }
        MorvaEngine::Debug::Log(TableText(kAwakeLog));
        // Awake runs before Start, so both data tables have been requested before the settings are
        // read and the board is prepared.
        DataTables::Load(TableText(GameRoot::kTableFolder), kDataTableA, true);
        DataTables::Load(TableText(GameRoot::kTableFolder), kDataTableB, true);
        // These three are static and hold this table: a later table's Awake replaces them, and
        // OnDestroy clears them so that they do not keep a destroyed table referenced.
        s_RequestKind2Handler = System::Action<int32_t>::Bind<&MahjongTable::OnRequestKind2>(self);
        s_RequestKind0Handler = System::Action<int32_t>::Bind<&MahjongTable::OnRequestKind0>(self);
        s_WaitingHandler = System::Action<bool>::Bind<&MahjongTable::SetWaiting>(self);
        Ref<Array<Ref<LaunchHandler>>> slots = AppMain::get_Instance()->ActionsA;
        // Combine returns a new delegate instead of changing the old one, so the result must be
        // written back to the slot. Handlers that others put in the slot are kept.
        slots->at(kAppSlot) = Cast<LaunchHandler>(System::Delegate::Combine(slots->at(kAppSlot), LaunchHandler::Bind<&MahjongTable::OnLaunchEvent>(self)));
        // A plain assignment, unlike the subscriptions above: it replaces whatever callback was
        // there, and OnDestroy sets it to null.
        if (Ref<SessionController> session = SessionController::Instance; session.Get() != nullptr)
            session->ExitCallback = System::Action<>::Bind<&MahjongTable::OnRoomExit>(self);
        SeatUtil::set_tableObject(System::Action<>::Bind<&MahjongTable::OnSeatCall>(self));
        ApplyViewRect(GetViewRect());
    }

    // The order matters: data handlers go in first, then the board is set up, and queued texts are
    // replayed last because they act on that board.
    void MahjongTable::Start()
    {
        Ref<MahjongTable> self(this);
        MorvaEngine::Debug::Log(TableText(kStartLog));
        LoadSettings();
        // As gives null when the asset is of another type, and the test below then skips the bias,
        // so a missing texture does not stop the table from starting.
        Ref<MorvaEngine::Texture> texture = As<MorvaEngine::Texture>(AssetLoader::Load(TableText(kTableTexture), nullptr, kTextureKind, false));
        if (Object::op_Implicit(texture))
            texture->set_mipMapBias(kTextureMipBias);
        Ref<SessionController> session = SessionController::Instance;
        Ref<TileGameBase> game = TileGameBase::get_Current();
        if (IsResuming())
        {
            // A recording gets its board from the session, and no live data handlers are installed
            // on this path.
            if (session.Get() != nullptr)
                session->BuildCurrentBoard(false);
        }
        else if (game.Get() != nullptr)
        {
            using DataHandler = TileGameBase::DataHandler;
            // The handlers are set before BindTable, so that whatever arrives once the game is
            // bound finds them in place.
            game->onTableData = DataHandler::Bind<&MahjongTable::ReceiveTableData>(self);
            game->onSnapshot = System::Func<Bytes, bool>::Bind<&MahjongTable::ReceiveSnapshot>(self);
            game->onRecordAtEnd = System::Action<Ref<RecordedHand>>::Bind<&MahjongTable::OpenRecordAtEnd>(self);
            game->onTableText = System::Action<Ref<String>>::Bind<&MahjongTable::OnTableText>(self);
            game->onTableLeft = System::Action<>::Bind<&MahjongTable::OnTableLeft>(self);
            game->BindTable(game);
        }
        else if (Ref<MahjongGame> variant = get_Current(); variant.Get() != nullptr && !IsResuming())
        {
            // Set before Bind. This field is also what the sink in MahjongGame tests, so from here
            // on table data is accepted and goes to ReceiveTableRecord instead of the stored
            // record.
            variant->rawDataHandler = System::Action<Bytes>::Bind<&MahjongTable::ReceiveTableRecord>(self);
            variant->Bind();  // takes the texts that came before the table was ready
        }
        // Read once, so that the seated callback, the voice button and the chat input below agree
        // on the answer.
        const bool atTable = GameBase::HasTableValue();
        // Tests just the game, not the playback state: a recording with a current tile game also
        // gets this set-up, although its data handlers were not installed above.
        if (game.Get() != nullptr)
        {
            if (atTable && session.Get() != nullptr)
                session->FlagChangedToTrue = System::Action<>::Bind<&MahjongTable::OnSeated>(self);
            OnTableStart();
            ShowBubbleAreas();
            WireBoard();
            SetWaiting(true);
            LevelLog::Info(TableText(kStartedLog));
        }
        if (atTable)
            WireVoice();
        ApplyViewStyleButton();
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&MahjongTable::OnHubClick>(self));
        // The menu may be missing. When it exists its input is set both ways, so away from a table
        // it is switched off explicitly.
        if (Ref<TableChatMenu> menu = GetChatMenu(); menu.Get() != nullptr)
            menu->set_InputEnabled(atTable);
        // Comes after the handler and board steps above, so the recorded hand starts on a table
        // that has been set up.
        if (IsResuming())
            StartRecordedHand();
        CheckRoomRestart();
        ShowBoardLabel();
        // The text is set whether or not ShowBoardLabel has just shown the label; that method
        // decides visibility alone.
        GetScene()->board->labelText->set_text(TableText(kBoardLabelText));
        // For a variant the queue is replayed just when rawDataHandler is set; without it the
        // texts would end in the game's stored record and not reach this table.
        if (game.Get() != nullptr)
        {
            game->StartTable();
            game->ReplayQueued();  // the texts BindTable took over, once the board is set up
        }
        else if (Ref<MahjongGame> variant = get_Current(); variant.Get() != nullptr && variant->rawDataHandler.Get() != nullptr)
            variant->ReplayQueued();  // in arrival order, once the board is set up
    }

    void MahjongTable::ShowBubbleAreas()
    {
        Ref<TableUiHub> hud = GetHud();
        // Asked once, so the frames are shown or hidden together.
        const bool frames = ShowsBubbleFrames();
        // The null test is part of the loop condition, so a hud without a frame array makes no
        // passes; empty or destroyed entries are skipped one by one.
        for (int32_t i = 0; hud->bubbleFrames.Get() != nullptr && i < hud->bubbleFrames->get_Length(); ++i)
            if (Object::op_Implicit(hud->bubbleFrames->at(i)))
                hud->bubbleFrames->at(i)->SetActive(frames);
    }

    void MahjongTable::WireBoard()
    {
        Ref<TileBoard> board = GetScene()->board;
        board->onClockWarning = System::Action<>::Bind<&MahjongTable::OnClockWarning>(Ref<MahjongTable>(this));
        // Started on the board and not on this table, so it is the board's StopAllCoroutines in
        // ResetTable that ends it.
        board->StartCoroutine(board->PreloadSlots(GetGameKind()));
    }

    // Start calls this just when there is a table value, while OnDestroy removes the voice handler
    // in either case.
    void MahjongTable::WireVoice()
    {
        Ref<TableChatPanel> chat = GetHud()->chatPanel;
        chat->voiceButton->SetEnabled(true);
        chat->voiceButton->get_gameObject()->SetActive(true);
        VoiceManager::get_Instance()->add_VoicePlayed(VoicePlayedHandler::Bind<&MahjongTable::OnVoiceMessage>(Ref<MahjongTable>(this)));
    }

    void MahjongTable::ShowBoardLabel()
    {
        // Watching: not seated in the room; a hall table (no room session) seats its player.
        Ref<SessionController> session = SessionController::Instance;
        // The null test has to come first, as it guards get_IsSeated. For a live room the label is
        // on for a watcher and off for a seated player; during playback it is off for both.
        GetScene()->board->label->SetActive(session.Get() != nullptr && !session->get_IsSeated() && !IsResuming());
    }

    void MahjongTable::Update()
    {
        // Picking needs a hand in progress and a live table, so tiles do not react to input while
        // a recording plays.
        if (isPlaying && !IsResuming())
            PickUpdate();
        const float now = MorvaEngine::Time::get_realtimeSinceStartup();
        if (now - halfSecondTick > kTickSeconds)
            halfSecondTick = now;
    }

    // Undoes the wiring of Awake and Start. The session is fetched once and tested at each use,
    // because a hall table has none.
    void MahjongTable::OnDestroy()
    {
        Ref<MahjongTable> self(this);
        Ref<SessionController> session = SessionController::Instance;
        if (session.Get() != nullptr)
            session->remove_Code5029Callback(System::Action<>::Bind<&MahjongTable::OnRoomState>(self));
        Ref<Array<Ref<LaunchHandler>>> slots = AppMain::get_Instance()->ActionsA;
        // Remove also returns a new delegate, or null when this was the last handler, so the slot
        // is written again. Other handlers in it stay.
        slots->at(kAppSlot) = Cast<LaunchHandler>(System::Delegate::Remove(slots->at(kAppSlot), LaunchHandler::Bind<&MahjongTable::OnLaunchEvent>(self)));
        if (session.Get() != nullptr)
        {
            session->remove_Code5041Received(System::Action<>::Bind<&MahjongTable::OnMembersChanged>(self));
            session->remove_Code5042Received(System::Action<>::Bind<&MahjongTable::OnMembersUpdated>(self));
        }
        // Stopping the tweens may meet one whose object is gone; that one is dropped, any
        // other failure goes on once the table is unwired.
        Ref<System::Exception> pending;
        try
        {
            // May throw, so it runs inside the try: an exception leaving the method here would
            // skip the steps below and leave static handlers and the current game pointing to a
            // destroyed table.
            Tween::Stop();
        }
        catch (const QuoraxExceptionWrapper& wrapper)
        {
            Ref<System::Exception> raised = wrapper.Exception();
            // As gives null for other exception types, so just those are kept in pending; an
            // InvalidOperationException is forgotten.
            if (As<System::InvalidOperationException>(raised).Get() == nullptr)
                pending = raised;
        }
        VoiceManager::get_Instance()->remove_VoicePlayed(VoicePlayedHandler::Bind<&MahjongTable::OnVoiceMessage>(self));
        // Reads the current hub instead of calling GetOrInstall as Start does, so tearing down
        // does not install a new hub.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&MahjongTable::OnHubClick>(self));
        s_RequestKind2Handler = nullptr;
        s_RequestKind0Handler = nullptr;
        s_WaitingHandler = nullptr;
        // The phase callbacks are dropped so that they no longer hold on to the objects they were
        // bound to.
        onRestartPhase = nullptr;
        onRestorePhase = nullptr;
        onHandEndPhase = nullptr;
        if (session.Get() != nullptr)
            session->ExitCallback = nullptr;
        // Releases the current game whichever kind it is; the same three steps make up
        // MahjongGame::Release.
        GameBase::SetCurrent(nullptr);
        GameBase::ReleaseTable();
        s_ReleasedGame = nullptr;
        // Thrown last, when the wiring is already gone, so the failure is still reported without
        // leaving the table half connected.
        if (pending.Get() != nullptr)
            Throw(pending);
    }

    // [SECTION] Overridable operations
    bool MahjongTable::RoomSeated()
    {
        Ref<SessionController> session = SessionController::Instance;
        // No session gives false, so a hall table counts as not seated here, while ShowBoardLabel
        // treats its player as seated.
        return session.Get() != nullptr && session->get_IsSeated();
    }

    Ref<TableUiHub> MahjongTable::GetHud() { return GetComponent<TableUiHub>(); }

    // Searches the scene at every call and keeps no copy, so it is better kept out of per-frame
    // code. Callers in this file use the result untested, so a TableScene has to be loaded.
    Ref<TableScene> MahjongTable::GetScene() { return Object::FindObjectOfType<TableScene>(); }

    // [SECTION] Core operations
    void MahjongTable::ResetTable()
    {
        // A state above zero is left alone. RestartFromRoom sets its own state before it calls
        // this method, and that state survives if it is positive.
        if (tableState <= 0)
        {
            LevelLog::Info(TableText(kResetLog));
            tableState = kStateReset;
        }
        // The board's coroutines stop before OnReset, so none of them goes on working with a table
        // that is being cleared.
        GetScene()->board->StopAllCoroutines();
        OnReset();
        // Comes after OnReset, so a coroutine that OnReset starts on this table is stopped as
        // well.
        StopAllCoroutines();
        // Events still waiting belong to the old position and would otherwise be played on the
        // emptied table.
        eventQueue->Clear();
        // The entries are set to null one by one and the array itself stays, so code holding the
        // array sees the emptied seats. A null array is skipped.
        if (Ref<Array<Ref<SeatTiles>>> positions = GetRoundData()->get_SeatTiles())
            for (int32_t i = 0; i < positions->get_Length(); ++i)
                positions->at(i) = nullptr;
        scoreTracking = false;
    }

    // The state lives on the board. A round set with set_RoundData is therefore seen by everything
    // that reads it from there.
    Ref<MahjongRoundState> MahjongTable::GetRoundData() { return GetScene()->board->round; }

    void MahjongTable::set_RoundData(Ref<MahjongRoundState> value) { GetScene()->board->round = value; }

    Ref<TableController> MahjongTable::GetController()
    {
        // Looked up on first use and kept. The test also fails for a destroyed controller, which
        // is then fetched anew from view; if view is of another type the result is null and the
        // next call tries again.
        if (!Object::op_Implicit(tableController))
            tableController = As<TableController>(view);
        return tableController;
    }

    // Returns null when there is no controller, so callers must test the result before playing a
    // sound.
    Ref<TableSound> MahjongTable::GetSound()
    {
        Ref<TableController> controller = GetController();
        return controller.Get() != nullptr ? controller->sound : Ref<TableSound>();
    }

    int32_t MahjongTable::get_VoiceIndex() { return TableSound::kNoVoice; }

    // Null when the current game is of another type, which is how Start tells a variant's table
    // from the rest.
    Ref<MahjongGame> MahjongTable::get_Current() { return quorax::As<MahjongGame>(GameBase::current); }

    // Gives 0 without asking GameBase when no TileGameBase is current.
    int32_t MahjongTable::GetMyPlayerId() { return TileGameBase::get_Current().Get() != nullptr ? GameBase::GetMyPlayerId() : 0; }

    void MahjongTable::ApplyRecord(TableEvent& record)
    {
        // The reset must come first: run after PlayEvent, it would stop the coroutines and clear
        // the queue that the event had just filled.
        ResetTable();
        PlayEvent(record);
    }

    void MahjongTable::RestartFromRoom()
    {
        Ref<ResumeState> resume = ResumeState::get_Instance();
        resume->Busy = false;
        // Added to the callbacks already there, and before the seat request goes out, so the
        // answer cannot come before the handler is in place.
        resume->Callback = Cast<System::Action<>>(
            System::Delegate::Combine(resume->Callback, System::Action<>::Bind<&MahjongTable::OnResumeDone>(Ref<MahjongTable>(this))));
        LevelLog::Info(TableText(kRestartLog));
        // Set before ResetTable, which would otherwise see the old state and might replace it with
        // kStateReset.
        tableState = kStateRestart;
        ResetTable();
        Ref<RoomSession> rooms = RoomSession::get_Instance();
        // A current room is required, as its fields are read below without a test.
        Ref<RoomInfo> room = rooms->CurrentRoom;
        LevelLog::Error(String::Concat(TableText(kRestartRoomLog), room->RoomNumber));
        // Sent last, once the table is empty, so that nothing of the old hand is left when the
        // room answers. The finished round count tells the room how far this table has got.
        rooms->SendSeatRequest(room->RoomKey, room->FinishedRounds);
    }

    // [SECTION] Handlers: what each does comes with the Parts that use it.
    void MahjongTable::OnRoomState() {}
    void MahjongTable::OnMembersChanged() {}
    void MahjongTable::OnMembersUpdated() {}
    int32_t MahjongTable::OnLaunchEvent(int32_t, Ref<System::Object>, Ref<System::Object>) { return 0; }
    void MahjongTable::OnRoomExit() {}
    void MahjongTable::OnSeatCall() {}
    void MahjongTable::OnSeated() {}
    void MahjongTable::OnClockWarning() {}
    void MahjongTable::OnVoiceMessage(Ref<MorvaEngine::AudioClip>, int32_t, int32_t, bool) {}
    void MahjongTable::OnResumeDone() {}
    void MahjongTable::OnTableText(Ref<String>) {}
    void MahjongTable::OnTableLeft() {}
}

// ShowBubbleAreas, WireBoard, WireVoice and ShowBoardLabel are not listed; they are steps of
// Start, which calls them directly.
QUORAX_REGISTER(game::MahjongTable, game::kGameImage)
{
    QUORAX_FIELD(hasConfig);
    QUORAX_FIELD(config);
    QUORAX_FIELD(replayMode);
    QUORAX_FIELD(replayIndex);
    QUORAX_FIELD(replaySpeed);
    QUORAX_FIELD(replayFirstPlay);
    QUORAX_FIELD(replayEnded);
    QUORAX_FIELD(replayResult);
    QUORAX_FIELD(replayEvents);
    QUORAX_FIELD(wildSortOffset);
    QUORAX_FIELD(tableController);
    QUORAX_FIELD(onRestartPhase);
    QUORAX_FIELD(onRestorePhase);
    QUORAX_FIELD(onHandEndPhase);
    QUORAX_FIELD(tableState);
    QUORAX_FIELD(eventQueue);
    QUORAX_FIELD(mySeat);
    QUORAX_FIELD(viewSeat);
    QUORAX_FIELD(eventSerial);
    QUORAX_FIELD(viewsInitialized);
    QUORAX_FIELD(drawAnnounced);
    QUORAX_FIELD(promptSwitch);
    QUORAX_FIELD(followUp);
    QUORAX_FIELD(seatPanels);
    QUORAX_FIELD(resultPlayers);
    QUORAX_FIELD(holdBeforeDiscard);
    QUORAX_FIELD(isPlaying);
    QUORAX_FIELD(awaitingPlace);
    QUORAX_FIELD(styleLive);
    QUORAX_FIELD(shownTurnPosition);
    QUORAX_FIELD(colorIndex);
    QUORAX_FIELD(lastRequestTime);
    QUORAX_FIELD(requestInterval);
    QUORAX_FIELD(tooFastText);
    QUORAX_FIELD(chatNamePrefix);
    QUORAX_FIELD(chatNameSuffix);
    QUORAX_FIELD(pickRay);
    QUORAX_FIELD(pickEnabled);
    QUORAX_FIELD(discardTile);
    QUORAX_FIELD(selectedTile);
    QUORAX_FIELD(pressedTile);
    QUORAX_FIELD(pressPosition);
    QUORAX_FIELD(dragging);
    QUORAX_FIELD(discardAllowed);
    QUORAX_FIELD(discardSent);
    QUORAX_FIELD(echoPending);
    QUORAX_FIELD(settingsVersion);
    QUORAX_FIELD(settings);
    QUORAX_FIELD(stageCodes);
    QUORAX_FIELD(halfSecondTick);
    QUORAX_FIELD(tileMoveTime);
    QUORAX_FIELD(drawShown);
    QUORAX_FIELD(extraText);
    QUORAX_FIELD(variantValues);
    QUORAX_FIELD(variantTexts);
    QUORAX_FIELD(scoreCountsDone);
    QUORAX_FIELD(result);
    QUORAX_FIELD(resultState);
    QUORAX_FIELD(awaitingThrow);
    QUORAX_FIELD(countdownSeconds);
    QUORAX_FIELD(passValue);
    QUORAX_FIELD(passSource);
    QUORAX_FIELD(roomSettings);
    QUORAX_FIELD(resultDone);
    QUORAX_FIELD(savedSeatTiles);
    QUORAX_FIELD(handEnded);
    QUORAX_FIELD(resultShown);
    QUORAX_FIELD(panelSwitch);
    QUORAX_FIELD(countdownTick);
    QUORAX_FIELD(snapshotOpen);
    QUORAX_FIELD(snapshotEvent);
    QUORAX_FIELD(scoreTracking);
    QUORAX_FIELD(wallModelOn);
    QUORAX_FIELD(wallSegmentsOn);
    QUORAX_FIELD(eventSeen);
    QUORAX_FIELD(onVariantPage);
    QUORAX_FIELD(roomOptions);
    QUORAX_FIELD(bonusValues);
    QUORAX_FIELD(fourCopiesRule);
    QUORAX_FIELD(noSeatText);
    QUORAX_FIELD(storedBlock);
    QUORAX_FIELD(resultValues);
    QUORAX_FIELD(declareLimit);
    QUORAX_FIELD(declareCodeLimit);
    QUORAX_FIELD(statusFlagA);
    QUORAX_FIELD(statusFlagB);
    QUORAX_FIELD(continueCount);
    // The static entries outlive a single table. OnDestroy clears the three handlers and
    // s_ReleasedGame but leaves s_WallCells as it is.
    QUORAX_FIELD(s_RequestKind2Handler);
    QUORAX_FIELD(s_RequestKind0Handler);
    QUORAX_FIELD(s_WaitingHandler);
    QUORAX_FIELD(s_WallCells);
    QUORAX_FIELD(s_ReleasedGame);
    QUORAX_CONSTRUCTOR();
    // Engine messages: nothing above calls these four, so the lack of a C++ caller does not mean
    // they are unused.
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(GetGameKind);
    QUORAX_METHOD(FinishResult);
    QUORAX_METHOD(TallyTile);
    QUORAX_METHOD(VariantFlag);
    QUORAX_METHOD(PhraseCount);
    QUORAX_METHOD(ShowsBubbleFrames);
    QUORAX_METHOD(GetSeatCountValue);
    QUORAX_METHOD(GetHud);
    QUORAX_METHOD(get_VoiceIndex);
    QUORAX_METHOD(Continue);
    QUORAX_METHOD(GetScene);
    QUORAX_METHOD(GetViewRect);
    QUORAX_METHOD(ApplyViewRect);
    QUORAX_METHOD(OnPlayerCountSet);
    QUORAX_METHOD(OnTableStart);
    QUORAX_METHOD(OnRequestKind2);
    QUORAX_METHOD(OnRequestKind0);
    QUORAX_METHOD(CanDiscard);
    QUORAX_METHOD(PlayEvent);
    QUORAX_METHOD(OnReset);
    QUORAX_METHOD(SetWaiting);
    QUORAX_METHOD(EnqueueEvent);
    QUORAX_METHOD(DrainEvents);
    QUORAX_METHOD(ApplySnapshot);
    QUORAX_METHOD(SendAction);
    QUORAX_METHOD(GetIdentity);
    QUORAX_METHOD(OnScoreTrackingOn);
    QUORAX_METHOD(PrepareFollowUp);
    QUORAX_METHOD(RestoreTable);
    QUORAX_METHOD(PlayDraw);
    QUORAX_METHOD(PlayDiscard);
    QUORAX_METHOD(PlayMeld);
    QUORAX_METHOD(PlaySeatSignal);
    QUORAX_METHOD(AddChatLine);
    QUORAX_METHOD(ThrottledRequest);
    QUORAX_METHOD(GetVariantName);
    QUORAX_METHOD(ShowVariantHelp);
    QUORAX_METHOD(GetShownSpecialTiles);
    QUORAX_METHOD(RefreshSeatPlayers);
    QUORAX_METHOD(UpdateSeatLabel);
    QUORAX_METHOD(ClearHandEndedFlag);
    QUORAX_METHOD(set_SeatPanels);
    QUORAX_METHOD(InitViews);
    QUORAX_METHOD(ForwardUiEvent1);
    QUORAX_METHOD(OnSceneClick);
    QUORAX_METHOD(RoomSeated);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(ForwardUiEvent2);
    QUORAX_METHOD(ForwardUiEvent3);
    QUORAX_METHOD(ForwardUiEvent4);
    QUORAX_METHOD(ForwardUiEvent5);
    QUORAX_METHOD(StartSubFlow);
    QUORAX_METHOD(SetWaitingOn);
    QUORAX_METHOD(SetWaitingOn2);
    QUORAX_METHOD(GetTileCount);
    QUORAX_METHOD(GetHandSize);
    QUORAX_METHOD(OnMenuOperation);
    QUORAX_METHOD(OnDelayedOperation);
    QUORAX_METHOD(ResetTable);
    QUORAX_METHOD(GetRoundData);
    QUORAX_METHOD(get_TileState);
    QUORAX_METHOD(ShowHintMarkers);
    QUORAX_METHOD(set_RoundData);
    QUORAX_METHOD(GetController);
    QUORAX_METHOD(get_MySeat);
    QUORAX_METHOD(set_MySeat);
    QUORAX_METHOD(GetMyPlayerId);
    QUORAX_METHOD(RestartFromRoom);
    QUORAX_METHOD(ToggleViewStyle);
    QUORAX_METHOD(ApplyViewStyle);
    QUORAX_METHOD(ApplyViewStyleButton);
    QUORAX_METHOD(CheckRoomRestart);
    QUORAX_METHOD(DetermineMySeat);
    QUORAX_METHOD(SetSeatIndicator);
    QUORAX_METHOD(MarkTurn);
    QUORAX_METHOD(DimTurnView);
    QUORAX_METHOD(RefreshSeatModels);
    QUORAX_METHOD(RefreshAllRoomMarkers);
    QUORAX_METHOD(ShowSeatBubble);
    QUORAX_METHOD(ShowChatLine);
    QUORAX_METHOD(SendChatText);
    QUORAX_METHOD(SendChatPhrase);
    QUORAX_METHOD(ApplyHeadEvent);
    QUORAX_METHOD(RebuildSeats);
    QUORAX_METHOD(RebuildSeat);
    QUORAX_METHOD(ArrangeAfterEvent);
    QUORAX_METHOD(EchoLocalDiscard);
    QUORAX_METHOD(ToPairTable);
    QUORAX_METHOD(ToDealDice);
    QUORAX_METHOD(ToNumberPairList);
    QUORAX_METHOD(ToTableCounts);
    QUORAX_METHOD(ToEntryList);
    QUORAX_METHOD(ToHandList);
    QUORAX_METHOD(ToTableTileList);
    QUORAX_METHOD(ToMeldList);
    QUORAX_METHOD(ToMeldView);
    QUORAX_METHOD(ArrangeHand);
    QUORAX_METHOD(ArrangeWithWilds);
    QUORAX_METHOD(ArrangeWithSetAsideSuit);
    QUORAX_METHOD(StoreConfig);
    QUORAX_METHOD(HasNoWildTiles);
    QUORAX_METHOD(GetWildRule);
    QUORAX_METHOD(LoadRecordedHand);
    QUORAX_METHOD(StartRecordedHand);
    QUORAX_METHOD(PlayReplayEvent);
    QUORAX_METHOD(StepReplay);
    QUORAX_METHOD(EndReplay);
    QUORAX_METHOD(get_ReplayCount);
    QUORAX_METHOD(StepBack);
    QUORAX_METHOD(StepForward);
    QUORAX_METHOD(PlayReplay);
    QUORAX_METHOD(PauseReplay);
    QUORAX_METHOD(CycleSpeed);
    QUORAX_METHOD(SeekReplay);
    QUORAX_METHOD(ResetReplay);
    QUORAX_METHOD(FinishTable);
    QUORAX_METHOD(GetCentreBoard);
    QUORAX_METHOD(ReceiveTableData);
    QUORAX_METHOD(ReceiveTableRecord);
    QUORAX_METHOD(PrecheckEvent);
    QUORAX_METHOD(ShowQuickBarFor);
    QUORAX_METHOD(SetQuickBarVisible);
    QUORAX_METHOD(ReceiveSnapshot);
    QUORAX_METHOD(IsSnapshotKind);
    QUORAX_METHOD(OpenRecordAtEnd);
    QUORAX_METHOD(SendEventAck);
    QUORAX_METHOD(SendCommand);
    QUORAX_METHOD(PackText);
    QUORAX_METHOD(UnpackText);
    QUORAX_METHOD(RunFollowUp);
    QUORAX_METHOD(PlayHandEnd);
    QUORAX_METHOD(HoldResultPanel);
    QUORAX_METHOD(PlayStage);
    QUORAX_METHOD(StartTableLate);
    QUORAX_METHOD(OnCleanUp);
    QUORAX_METHOD(ShowItemNotices);
    QUORAX_METHOD(HookAfterDelay);
    QUORAX_METHOD(ResetViewsLater);
    QUORAX_METHOD(RefreshSeatViews);
    QUORAX_METHOD(CleanUpHandEnd);
    QUORAX_METHOD(MarkSeatLater);
    QUORAX_METHOD(RunCountdown);
    QUORAX_METHOD(OnRoomState);
    QUORAX_METHOD(OnMembersChanged);
    QUORAX_METHOD(OnMembersUpdated);
    QUORAX_METHOD(OnLaunchEvent);
    QUORAX_METHOD(OnRoomExit);
    QUORAX_METHOD(OnSeatCall);
    QUORAX_METHOD(OnSeated);
    QUORAX_METHOD(OnClockWarning);
    QUORAX_METHOD(OnVoiceMessage);
    QUORAX_METHOD(OnResumeDone);
    QUORAX_METHOD(OnTableText);
    QUORAX_METHOD(OnTableLeft);
    QUORAX_METHOD(get_Current);
}
