#pragma once
// [SECTION] SessionState: the state of the server session that the socket client, the room
// session and the record screen read: the user's own player record, the table's player
// records by server seat, the bound table object, the game entries and the current one, the
// game id every message id is formed from, the session text each request header carries,
// the scene index, the queued table messages and the record screen's key. The request layer's API is its one subclass and its one instance:
// it adds the sending of requests and the room and server choice, and fills the calls this
// layer cannot make itself (the server's end point and id, the move to the next server, the
// scene switch, and what the tables' base asks of the requests: players by id, the table's
// configuration, levels and title, scores, the table's text, query and auto-play messages
// and the way back). That layer registers its maker at start-up (makeInstance); get_Instance
// makes the instance on first use through it. Main thread only.
//   - Unregistered (a program without the request layer): get_Instance logs and gives null;
//     the base calls log and do nothing (the end point is null, the server id -1, the
//     tables' queries null).

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System
{
    namespace Net
    {
        class IPEndPoint;
    }
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class PlayerInfo;
    class ReceivedMessage;
    class RoomRule;
    class GameBase;
    class TableConfig;
    class LevelRecord;

    // One game the client can play: its query value, game id, name, entry mode (1 selects
    // the room panel's entry mode), score unit (the divisor of shown scores, -1 negates),
    // round-action value and the option text a new room starts from. A club's room entry is
    // one too: a query value of -1 marks a club room still to open, Rules its room's rules.
    class GameEntry final : public System::Object
    {
        QUORAX_CLASS(GameEntry, "", "GameEntry", System::Object)

    public:
        int32_t QueryValue;
        int32_t GameId;
        Ref<System::String> Name;
        int32_t Mode;
        int32_t ScoreUnit;
        int32_t RoundAction;
        Ref<System::String> OptionText;
        Ref<RoomRule> Rules;
        int32_t CostValue;  // the game's room price
        int32_t MessageGameId;  // the game id every message id is formed from
    };

    class SessionState : public System::Object
    {
        QUORAX_CLASS(SessionState, "", "SessionState", System::Object)

    public:
        using MessageList = System::Collections::Generic::List<Ref<ReceivedMessage>>;
        using GameEntryList = System::Collections::Generic::List<Ref<GameEntry>>;
        using PlayerList = System::Collections::Generic::List<Ref<PlayerInfo>>;

        SessionState();

        // Set by the request layer at start-up: makes its instance (which installs itself).
        static inline void (*makeInstance)() = nullptr;
        static Ref<SessionState> get_Instance();
        // The instance being made installs itself here before anything can ask for it.
        static void Install(Ref<SessionState> instance) { s_Instance = instance; }

        // [SECTION] Accessors
        Ref<GameBase> get_CurrentTable() { return currentTable; }
        void set_CurrentTable(Ref<GameBase> value) { currentTable = value; }
        int32_t get_IdBase() { return gameId * 10000; }  // wraps as managed arithmetic does
        int32_t get_SceneIndex() { return sceneIndex; }
        void set_SceneIndex(int32_t value) { sceneIndex = value; }
        Ref<PlayerList> get_Players() { return players; }
        void set_Players(Ref<PlayerList> value) { players = value; }
        Ref<PlayerInfo> get_MyPlayer() { return myPlayer; }
        void set_MyPlayer(Ref<PlayerInfo> value) { myPlayer = value; }

        // [SECTION] Queries
        // The entry with that game id; null (and a warning) when none has it.
        Ref<GameEntry> FindGameEntry(int32_t id);
        System::DateTime GetNow();  // local

        // [SECTION] What the request layer does for the session
        // The game server to connect to (the room's own when it has one).
        virtual Ref<System::Net::IPEndPoint> GetServerEndPoint();
        // The id of the server chosen now; -1 when none is.
        virtual int32_t GetCurrentServerId();
        // After a failed connection: the next listed server.
        virtual void NextServer();
        // Scene switch by index (the request API's scene table).
        virtual void ChangeScene(int32_t index, int32_t value);

        // [SECTION] What the request layer does for the tables (GameBase)
        virtual Ref<PlayerInfo> FindPlayerByUserId(int32_t id);  // null when none
        virtual Ref<TableConfig> get_TableConfig();
        virtual Ref<LevelRecord> GetLevelRecord(int32_t index);  // null outside the table's levels
        virtual Ref<System::String> GetTitle();
        virtual void AddScore(int32_t playerIndex, int32_t amount, int32_t kind);
        virtual void SendTableText(Ref<System::String> text);
        virtual void SendTableQuery();
        virtual void SendAutoPlay();
        virtual void GoBack();

        // [SECTION] Fields
        Ref<System::String> sessionText;
        Ref<GameBase> currentTable;
        Ref<MessageList> pendingMessages;
        int32_t queuedPlayerId;  // the own player's id when a table message was last queued
        int32_t gameId;
        int32_t recordKey;  // the record screen's information key (80001)
        int32_t sceneIndex;
        Ref<PlayerList> players;
        Ref<PlayerInfo> myPlayer;
        Ref<GameEntryList> gameEntries;
        Ref<GameEntry> currentEntry;

    private:
        static inline Ref<SessionState> s_Instance;
    };
}
