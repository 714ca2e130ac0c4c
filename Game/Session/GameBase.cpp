/*
 * Answers questions about players, levels and the room from the shared SessionState, and takes a
 * table through its life. BindTable makes a table the session's current one and moves the pending
 * messages into an instance array, ReplayQueued hands them to the virtual HandleQueuedMessage, and
 * ReleaseTable clears the session's table. The registered game object in current is separate from
 * that table: SetCurrent changes only the former, SetTable, BindTable and ReleaseTable only the
 * latter. Outgoing bytes and texts end in SendTableText.
 */
#include "Game/Session/GameBase.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/GC.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;

    namespace
    {
        // Tells the players that all of the room's rounds have been played; FinishTable shows it.
        constexpr const char* kRoomFullText = "房间的所有局数已打完。";

        Ref<SessionState> Api() { return SessionState::get_Instance(); }

        // The number follows the prefix directly, so a prefix has to bring its own trailing space.
        Ref<String> Number(const char* prefix, int32_t value)
        {
            return String::Concat(Ref<String>(QuoraxStringNew(prefix)), System::ToString(value));
        }

        void InvokeIfSet(const Ref<System::Action<>>& callback)
        {
            if (callback.Get() != nullptr)
                callback->Invoke();
        }

        // The names of the table events in the line logged when nothing hears one.
        constexpr const char* kTableBound = "bound";
        constexpr const char* kTableReleased = "released";
        constexpr const char* kTableClosing = "closing";

        // A hook gets no argument, so BindTable and ReleaseTable update the session's current
        // table before they raise their event.
        void RaiseTableEvent(void (*hook)(), const char* name)
        {
            if (hook == nullptr)
            {
                LevelLog::Error(String::Concat(QUORAX_STR("Nothing registered hears the table event "), Ref<String>(QuoraxStringNew(name))));
                return;
            }
            hook();
        }
    }

    GameBase::GameBase()
    {
        activeFlag = true;
        readyFlag = true;
    }

    // [SECTION] The current game object
    // Null while no game is registered: a plain base object made here would pass every
    // "is a table current" check (voice messages, seat labels) without a table.
    Ref<GameBase> GameBase::get_Current() { return current; }

    void GameBase::SetCurrent(Ref<GameBase> game)
    {
        if (game.Get() != nullptr)
        {
            // Each call counts, even for the same object. After two registrations the count is 2
            // and the newer object is current; one null lowers it to 1 and leaves that object in
            // place, and only the second null clears it.
            registrationCount += 1;
            current = game;
            if (registrationCount >= 2)
                Debug::LogWarning(Number("A game object is registered while another one is: registrations ", registrationCount));
            return;
        }
        registrationCount -= 1;
        if (registrationCount <= 0)
        {
            if (registrationCount < 0)
                Debug::LogWarning(Number("A game object is unregistered more often than registered: registrations ", registrationCount));
            current = nullptr;
        }
    }

    // [SECTION] Players and levels
    int32_t GameBase::GetPlayerIdAt(int32_t index)
    {
        Ref<SessionState::PlayerList> players = Api()->get_Players();
        // A missing list, an index outside it and an empty seat all give -1, so callers need no
        // check of their own.
        if (players.Get() == nullptr || index < 0 || index >= players->get_Count())
            return -1;
        // An entry can be null: FinishTable empties seats in this list without removing them.
        Ref<PlayerInfo> player = players->get_Item(index);
        return player.Get() != nullptr ? player->UserId : -1;
    }

    // Needs my player's record to exist already, as it is read without a check.
    int32_t GameBase::GetMyPlayerId() { return Api()->get_MyPlayer()->UserId; }

    // Folds State and SubState into one code: State 4 with SubState 1 gives 3, State 4 with any
    // other SubState gives 2. State 4 is also what ReplayQueuedIfPlaying requires and what makes
    // HandleExitCode prompt.
    int32_t GameBase::GetPlayState(Ref<PlayerInfo> player)
    {
        switch (player->State)
        {
            case 2: return 0;
            case 3: return 1;
            case 4: return player->SubState == 1 ? 3 : 2;
            default: return -1;
        }
    }

    // Only the sign of SecondaryId matters. Zero counts as an id that was not filled in: it is
    // logged, then answered like a negative one.
    int32_t GameBase::GetIdClass(Ref<PlayerInfo> player)
    {
        if (player->SecondaryId < 0)
            return 1;
        if (player->SecondaryId > 0)
            return 0;
        Debug::LogError(QUORAX_STR("A player record without its second id."));
        return 1;
    }

    // A result of -1 is ambiguous: it stands for an unknown user or kind, but also for a found
    // player whose play state (kind 3) has no code. Kinds 6, 8, 10 and 11 are a fixed 0 and read
    // nothing from the record.
    int32_t GameBase::GetPlayerNumber(int32_t userId, int32_t kind)
    {
        Ref<PlayerInfo> player = Api()->FindPlayerByUserId(userId);
        if (player.Get() == nullptr)
            return -1;
        switch (kind)
        {
            case 0: return player->Attr0;
            case 1: return player->Place;
            case 2: return player->LevelIndex;
            case 3: return GetPlayState(player);
            // Keeps only the low 32 bits of the balance: 4294967301 would read as 5. Whoever needs
            // the full amount must read Coins from the record.
            case 4: return (int32_t)(uint32_t)(uint64_t)player->Coins;
            case 5: return player->Attr5;
            case 6:
            case 8:
            case 10:
            case 11: return 0;
            case 7: return player->Attr7;
            // Answers 0 like the fixed kinds above, but logs an error so that a caller relying on
            // it shows up.
            case 9:
                Debug::LogError(QUORAX_STR("Player number kind 9 is not kept."));
                return 0;
            case 12: return player->SecondaryId;
            case 13: return GetIdClass(player);
            case 14:
                Debug::Log(Number("Player number of kind ", 14));
                return 0;
            case 15: return -1;
            case 16: return player->Attr16;
            case 17: return player->Attr17;
            case 18: return player->Attr18;
            case 19:
                Debug::Log(String::Concat(QUORAX_STR("Player auto-play: "), player->AutoPlay ? QUORAX_STR("True") : QUORAX_STR("False")));
                return player->AutoPlay ? 1 : 0;
            default: return -1;
        }
    }

    // An unknown user and an unknown kind both give the empty string, so the caller cannot tell
    // the two apart.
    Ref<String> GameBase::GetPlayerText(int32_t userId, int32_t kind)
    {
        Ref<PlayerInfo> player = Api()->FindPlayerByUserId(userId);
        if (player.Get() == nullptr)
            return String::Empty();
        switch (kind)
        {
            case 0: return player->Nickname;
            case 1: return player->ExtraText;
            case 2: return player->GetAttrText();
            case 3: return player->AvatarUrl;
            default: return String::Empty();
        }
    }

    // Chains three lookups: my user id, that player's level index (kind 2), then that level's rate
    // (kind 0). If the player is not found, the -1 from GetPlayerNumber goes on as the level
    // index.
    int32_t GameBase::GetMySeatValue() { return GetLevelAttr(GetPlayerNumber(GetMyPlayerId(), 2), 0); }

    int32_t GameBase::GetLevelValue(int32_t index, int32_t kind)
    {
        Ref<TableConfig> config = Api()->get_TableConfig();
        // The configuration and its list may each be absent; both cases end in the same -1 as an
        // index outside the list.
        Ref<System::Collections::Generic::List<Ref<TitlePart>>> parts = config.Get() != nullptr ? config->titleParts : nullptr;
        if (parts.Get() == nullptr || index < 0 || index >= parts->get_Count())
            return -1;
        Ref<TitlePart> part = parts->get_Item(index);
        if (part.Get() == nullptr)
            return -1;
        // Kinds start at 1 here, while those of GetLevelAttr start at 0; kind 0 gives -1.
        switch (kind)
        {
            case 1: return part->valueA;
            case 2: return part->valueB;
            case 3: return part->valueC;
            default: return -1;
        }
    }

    int32_t GameBase::GetLevelAttr(int32_t index, int32_t kind)
    {
        Ref<LevelRecord> level = Api()->GetLevelRecord(index);
        if (level.Get() == nullptr)
            return -1;
        switch (kind)
        {
            case 0: return level->rate;
            // Comes from the table's configuration and not from the level record, so it is the
            // same for every index that has a level. The configuration must be present here,
            // whereas GetLevelValue allows for its absence.
            case 2: return Api()->get_TableConfig()->tableValue;
            case 3: return level->minCoins;
            case 4: return level->maxCoins;
            case 1:
                Debug::LogError(QUORAX_STR("Level attribute 1 is not kept."));
                return -1;
            case 5:
                Debug::LogError(QUORAX_STR("Level attribute 5 is not kept."));
                return -1;
            case 6:
                Debug::LogError(QUORAX_STR("Level attribute 6 is not kept."));
                return -1;
            default: return -1;
        }
    }

    Ref<String> GameBase::GetRoomText(int32_t kind)
    {
        if (kind == 0)
            return Api()->GetTitle();
        // Needs a current room; kind 0 and unknown kinds do not touch the room session.
        if (kind == 1)
            return RoomSession::get_Instance()->CurrentRoom->RoomNumber;
        return String::Empty();
    }

    bool GameBase::HasTableValue() { return Api()->get_MyPlayer()->TableValue > 0; }

    void GameBase::ApplyScore(int32_t playerIndex, int32_t kind, int32_t amount)
    {
        if (kind >= 0 && kind <= 3)
            Api()->AddScore(playerIndex, amount, kind);
        else if (kind == 6 || kind == 7)
            Debug::LogError(Number("Score kind not applied: ", kind));
    }

    // [SECTION] Table messages
    void GameBase::SendBytes(Ref<Array<uint8_t>> bytes) { SendText(System::Convert::ToBase64String(bytes)); }
    void GameBase::SendText(Ref<String> text) { Api()->SendTableText(text); }
    void GameBase::SendRecordTo(int32_t target, Ref<Array<uint8_t>> bytes)
    {
        if (target != kTableTarget)
            return Debug::LogError(Number(kRecordToSeatRefused, target));
        SendBytes(bytes);
    }

    void GameBase::SendTableQuery()
    {
        Api()->SendTableQuery();
        // Runs as soon as the query has been handed over; it does not wait for an answer.
        InvokeIfSet(tableQueryCallback);
    }

    void GameBase::HandleExitCode(int32_t code)
    {
        Debug::Log(Number("Exit code ", code));
        Ref<SessionState> api = Api();
        // Code 3 does not leave the table: it flips my auto-play and returns. Every other code
        // goes on to the check for running play below.
        if (code == 3)
        {
            Ref<PlayerInfo> me = api->get_MyPlayer();
            // Flipped before the send, because SendAutoPlay is given no value.
            me->AutoPlay = !me->AutoPlay;
            api->SendAutoPlay();
            return;
        }
        Ref<SessionState::PlayerList> players = api->get_Players();
        for (int32_t i = 0; players.Get() != nullptr && i < players->get_Count(); ++i)
        {
            Ref<PlayerInfo> player = players->get_Item(i);
            // One player in State 4 is enough, whether or not it is me: the prompt appears and
            // GoBack is not called. Without a player list the loop is skipped and the session goes
            // back at once.
            if (player.Get() != nullptr && player->State == 4)
            {
                GameUtil::ShowPrompt();
                return;
            }
        }
        api->GoBack();
    }

    // [SECTION] The table's lifetime
    void GameBase::RefreshSeatedState()
    {
        GameUtil::HideAllPanels();
        const bool seated = HasTableValue();
        // Stored before the handlers run, so that a handler asking the room session sees the new
        // value. They run on each refresh, even when the value has not changed.
        RoomSession::get_Instance()->set_IsSeated(seated);
        // The handler list is fetched once, so the null test and the call use the same list even
        // if a handler is removed meanwhile.
        if (Ref<System::Action<>> handlers = SeatedStateChanged.Get(); handlers.Get() != nullptr)
            handlers->Invoke();
        Debug::Log(String::Concat(QUORAX_STR("Seated: "), seated ? QUORAX_STR("True") : QUORAX_STR("False")));
    }

    // Only swaps the session's table: unlike BindTable it raises no event and leaves the pending
    // messages where they are.
    void GameBase::SetTable(Ref<GameBase> table)
    {
        GameSound::get_Instance()->StopAll();
        Api()->set_CurrentTable(table);
    }

    // The messages are stored in the object this is called on, not in the table passed in, so
    // ReplayQueued must be called on that same object. A further call replaces the earlier queue.
    void GameBase::BindTable(Ref<GameBase> table)
    {
        GameSound::get_Instance()->StopAll();
        Ref<SessionState> api = Api();
        api->set_CurrentTable(table);
        RaiseTableEvent(tableEventHooks.bound, kTableBound);
        // Taken after the bound event, so messages a hook adds to pendingMessages are included. It
        // must also come before the Clear below, which would otherwise discard them; the array is
        // a copy and keeps them.
        queuedMessages = api->pendingMessages->ToArray();
        Debug::Log(Number("Messages queued for the table: ", queuedMessages->get_Length()));
        api->pendingMessages->Clear();
    }

    // The array is left as it is, so a second call hands over the same messages again, in order of
    // arrival in the list. Before BindTable there is no array and nothing happens.
    void GameBase::ReplayQueued()
    {
        for (int32_t i = 0; queuedMessages.Get() != nullptr && i < queuedMessages->get_Length(); ++i)
            HandleQueuedMessage(queuedMessages->at(i));
    }

    void GameBase::ReplayQueuedIfPlaying()
    {
        // When my player is not in State 4 the queue is kept, so a later call can still replay it.
        if (Api()->get_MyPlayer()->State != 4)
            return;
        Debug::Log(Number("Replaying queued messages: ", get_QueuedCount()));
        ReplayQueued();
    }

    int32_t GameBase::get_QueuedCount() { return queuedMessages.Get() != nullptr ? queuedMessages->get_Length() : 0; }

    void GameBase::ReleaseTable()
    {
        // The reference goes first, since the collection below cannot free a table that is still
        // referenced. The static current is not touched; it is cleared through SetCurrent.
        Api()->set_CurrentTable(Ref<GameBase>());
        Ref<ResumeState> resume = ResumeState::get_Instance();
        resume->dealIndex = -1;
        // Left set, this would make the next FinishTable stop right after its callback.
        resume->isPlayback = false;
        // A table torn down outside a room session (no session controller) has no seat to clear.
        if (Ref<SessionController> session = SessionController::Instance; session.Get() != nullptr)
            session->set_IsSeated(false);
        System::GC::Collect();
        // Comes after the collection, so that assets held only by dead objects are no longer in
        // use.
        MorvaEngine::Resources::UnloadUnusedAssets();
        RaiseTableEvent(tableEventHooks.released, kTableReleased);
    }

    void GameBase::FinishTable()
    {
        Debug::LogError(QUORAX_STR("The table is finished."));
        InvokeIfSet(finishCallback);
        // A playback ends with the callback alone: no room end is shown and the player list stays
        // whole.
        if (ResumeState::get_Instance()->isPlayback)
            return;
        Ref<SessionController> controller = SessionController::Instance;
        if (controller->get_IsSeated())
        {
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            // In a room of 8 rounds this holds from the eighth finished round on, not after the
            // seventh. A room without rules has no round limit and so never ends here.
            if (room->Rules.Get() != nullptr && room->FinishedRounds >= room->Rules->TotalRounds)
            {
                NoticeService::get_Instance()->Show(Ref<String>(QuoraxStringNew(kRoomFullText)));
                controller->ShowRoomEnd(room);
            }
        }
        // Asked again instead of using an else, so if ShowRoomEnd changes the seated state, the
        // players are cleared in this same call.
        if (!controller->get_IsSeated())
        {
            Ref<SessionState> api = Api();
            Ref<SessionState::PlayerList> players = api->get_Players();
            const int32_t mine = api->get_MyPlayer()->SecondaryId;
            for (int32_t i = 0; players.Get() != nullptr && i < players->get_Count(); ++i)
            {
                Ref<PlayerInfo> player = players->get_Item(i);
                // The others are emptied, not removed, so the remaining records keep their index.
                // The comparison uses SecondaryId, so every record that shares mine stays.
                if (player.Get() != nullptr && player->SecondaryId != mine)
                    players->set_Item(i, Ref<PlayerInfo>());
            }
        }
    }

    // The result is true whether or not a hook was registered, so it says nothing about the event
    // having been heard.
    bool GameBase::NotifyClosing()
    {
        RaiseTableEvent(tableEventHooks.closing, kTableClosing);
        LevelLog::Info(QUORAX_STR("The table is closing."));
        return true;
    }

    // [SECTION] Panels and unsupported calls
    void GameBase::HidePanels(Ref<System::Object>) { GameUtil::HideAllPanels(); }
    void GameBase::HidePanels2(Ref<System::Object>, Ref<System::Object>) { GameUtil::HideAllPanels(); }
    void GameBase::HidePanelsFor(Ref<System::Object>&) { GameUtil::HideAllPanels(); }
    void GameBase::HideAllPanels() { GameUtil::HideAllPanels(); }
    // The base ignores both arguments. An override replaces this, so it must hide the panels
    // itself if they should still close.
    void GameBase::OnTableText(StringRef, int32_t) { GameUtil::HideAllPanels(); }
    // Only logs and returns normally, so the caller carries on as if it had been answered.
    void GameBase::UnsupportedQuery() { Debug::LogError(QUORAX_STR("This table answers no such query.")); }
    void GameBase::UnsupportedCommand(Ref<System::Object>) { Debug::LogError(QUORAX_STR("This table takes no such command.")); }
}

// Members are listed by name, so renaming one means changing its entry here too. The hook table,
// made of plain function pointers, has no entry.
QUORAX_REGISTER(game::GameBase, game::kGameImage)
{
    QUORAX_FIELD(activeFlag);
    QUORAX_FIELD(queuedMessages);
    QUORAX_FIELD(readyFlag);
    QUORAX_FIELD(SeatedStateChanged, QUORAX_PRIVATE);
    QUORAX_FIELD(tableQueryCallback);
    QUORAX_FIELD(registrationCount);
    QUORAX_FIELD(current);
    QUORAX_FIELD(finishCallback);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(SetCurrent);
    QUORAX_METHOD(GetPlayerIdAt);
    QUORAX_METHOD(GetMyPlayerId);
    QUORAX_METHOD(GetPlayerNumber);
    QUORAX_METHOD(GetPlayerText);
    QUORAX_METHOD(GetPlayState);
    QUORAX_METHOD(GetIdClass);
    QUORAX_METHOD(GetMySeatValue);
    QUORAX_METHOD(GetLevelValue);
    QUORAX_METHOD(GetLevelAttr);
    QUORAX_METHOD(GetRoomText);
    QUORAX_METHOD(HasTableValue);
    QUORAX_METHOD(ApplyScore);
    QUORAX_METHOD(SendBytes);
    QUORAX_METHOD(SendRecordTo);
    QUORAX_METHOD(SendText);
    QUORAX_METHOD(SendTableQuery);
    QUORAX_METHOD(HandleExitCode);
    QUORAX_METHOD(RefreshSeatedState);
    QUORAX_METHOD(SetTable);
    QUORAX_METHOD(ReleaseTable);
    QUORAX_METHOD(FinishTable);
    QUORAX_METHOD(NotifyClosing);
    QUORAX_METHOD(BindTable);
    QUORAX_METHOD(ReplayQueued);
    QUORAX_METHOD(ReplayQueuedIfPlaying);
    QUORAX_METHOD(get_QueuedCount);
    QUORAX_METHOD(HidePanels);
    QUORAX_METHOD(HidePanels2);
    QUORAX_METHOD(HidePanelsFor);
    QUORAX_METHOD(HideAllPanels);
    QUORAX_METHOD(UnsupportedQuery);
    QUORAX_METHOD(UnsupportedCommand);
    QUORAX_METHOD(HandleQueuedMessage);
    QUORAX_METHOD(OnCountdownExpired);
    QUORAX_METHOD(OnRoomStateChanged);
    QUORAX_METHOD(OnTableText);
    QUORAX_METHOD(OnTableData);
    QUORAX_METHOD(OnActionButton);
    QUORAX_METHOD(OnPlayerText);
    QUORAX_METHOD(OnCode);
    QUORAX_METHOD(OnSeatedChanged);
    QUORAX_METHOD(ResetState);
    QUORAX_METHOD(add_SeatedStateChanged);
    QUORAX_METHOD(remove_SeatedStateChanged);
}
