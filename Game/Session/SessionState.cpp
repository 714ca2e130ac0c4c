/*
 * Hands out the one session object, finds game entries by id, and supplies fallback bodies for the
 * calls a subclass overrides. get_Instance runs the makeInstance hook when s_Instance is still
 * empty and then reads s_Instance again, so the hook has to call Install before it returns. Most
 * fallbacks write an error to LevelLog and give null or nothing back, which leaves the null test
 * to the caller. The two blocks at the end register fields and methods by name.
 */
#include "Game/Session/SessionState.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Net/IPAddress.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;

    SessionState::SessionState()
    {
        // The lists start empty, not null, because they are used without a test: FindGameEntry
        // asks gameEntries for its count and SocketClient::Connect clears pendingMessages. The
        // single references, such as myPlayer and currentTable, stay null until somebody sets
        // them.
        pendingMessages = New<MessageList>();
        players = New<PlayerList>();
        gameEntries = New<GameEntryList>();
    }

    Ref<SessionState> SessionState::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
        {
            if (makeInstance == nullptr)
            {
                LevelLog::Error(QUORAX_STR("Nothing registered makes the session's state."));
                return Ref<SessionState>();
            }
            // The hook returns nothing; its result arrives through Install. If it installs
            // nothing, the caller gets null and the next call runs the hook again.
            makeInstance();
        }
        return s_Instance;
    }

    Ref<GameEntry> SessionState::FindGameEntry(int32_t id)
    {
        // A linear search in list order: null slots are skipped and the first match wins. With the
        // ids 3, null, 7, 7, asking for 7 gives the third slot, and asking for 9 logs the warning
        // and gives null.
        for (int32_t i = 0; i < gameEntries->get_Count(); ++i)
        {
            Ref<GameEntry> entry = gameEntries->get_Item(i);
            if (entry.Get() != nullptr && entry->GameId == id)
                return entry;
        }
        Debug::LogWarning(String::Concat(QUORAX_STR("No game entry for game "), System::ToString(id)));
        return Ref<GameEntry>();
    }

    System::DateTime SessionState::GetNow() { return System::DateTime::get_Now(); }

    Ref<System::Net::IPEndPoint> SessionState::GetServerEndPoint()
    {
        LevelLog::Error(QUORAX_STR("Nothing registered chooses the game server."));
        return Ref<System::Net::IPEndPoint>();
    }

    // Quiet, unlike its neighbours: SocketClient::RestartSignIn takes a negative id as "no server
    // chosen" and logs that itself.
    int32_t SessionState::GetCurrentServerId() { return -1; }

    void SessionState::NextServer() { LevelLog::Error(QUORAX_STR("Nothing registered chooses the next game server.")); }

    // The second argument is not used here; the log names the scene index alone.
    void SessionState::ChangeScene(int32_t index, int32_t)
    {
        LevelLog::Error(String::Concat(QUORAX_STR("Nothing registered switches to scene "), System::ToString(index)));
    }

    Ref<PlayerInfo> SessionState::FindPlayerByUserId(int32_t)
    {
        LevelLog::Error(QUORAX_STR("Nothing registered finds a player by id."));
        return Ref<PlayerInfo>();
    }

    Ref<TableConfig> SessionState::get_TableConfig()
    {
        LevelLog::Error(QUORAX_STR("Nothing registered keeps the table's configuration."));
        return Ref<TableConfig>();
    }

    Ref<LevelRecord> SessionState::GetLevelRecord(int32_t)
    {
        LevelLog::Error(QUORAX_STR("Nothing registered keeps the table's levels."));
        return Ref<LevelRecord>();
    }

    Ref<String> SessionState::GetTitle()
    {
        LevelLog::Error(QUORAX_STR("Nothing registered keeps the table's title."));
        return Ref<String>();
    }

    void SessionState::AddScore(int32_t, int32_t, int32_t) { LevelLog::Error(QUORAX_STR("Nothing registered adds the table's scores.")); }

    void SessionState::SendTableText(Ref<String>) { LevelLog::Error(QUORAX_STR("Nothing registered sends the table's text.")); }

    void SessionState::SendTableQuery() { LevelLog::Error(QUORAX_STR("Nothing registered sends the table's query.")); }

    void SessionState::SendAutoPlay() { LevelLog::Error(QUORAX_STR("Nothing registered sends the auto-play switch.")); }

    void SessionState::GoBack() { LevelLog::Error(QUORAX_STR("Nothing registered leaves the table.")); }
}

QUORAX_REGISTER(game::GameEntry, game::kGameImage)
{
    QUORAX_FIELD(QueryValue);
    QUORAX_FIELD(GameId);
    QUORAX_FIELD(Name);
    QUORAX_FIELD(Mode);
    QUORAX_FIELD(ScoreUnit);
    QUORAX_FIELD(RoundAction);
    QUORAX_FIELD(OptionText);
    QUORAX_FIELD(Rules);
    QUORAX_FIELD(CostValue);
    QUORAX_FIELD(MessageGameId);
    QUORAX_CONSTRUCTOR();
}

// The makeInstance hook, Install and the table calls from FindPlayerByUserId to GoBack are not in
// this list, so they are reached from C++ code only by their declarations.
QUORAX_REGISTER(game::SessionState, game::kGameImage)
{
    QUORAX_FIELD(sessionText);
    QUORAX_FIELD(currentTable);
    QUORAX_FIELD(pendingMessages);
    QUORAX_FIELD(queuedPlayerId);
    QUORAX_FIELD(gameId);
    QUORAX_FIELD(recordKey);
    QUORAX_FIELD(sceneIndex);
    QUORAX_FIELD(players);
    QUORAX_FIELD(myPlayer);
    QUORAX_FIELD(gameEntries);
    QUORAX_FIELD(currentEntry);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_CurrentTable);
    QUORAX_METHOD(set_CurrentTable);
    QUORAX_METHOD(get_IdBase);
    QUORAX_METHOD(get_SceneIndex);
    QUORAX_METHOD(set_SceneIndex);
    QUORAX_METHOD(get_Players);
    QUORAX_METHOD(set_Players);
    QUORAX_METHOD(get_MyPlayer);
    QUORAX_METHOD(set_MyPlayer);
    QUORAX_METHOD(FindGameEntry);
    QUORAX_METHOD(GetNow);
    QUORAX_METHOD(GetServerEndPoint);
    QUORAX_METHOD(GetCurrentServerId);
    QUORAX_METHOD(NextServer);
    QUORAX_METHOD(ChangeScene);
}
