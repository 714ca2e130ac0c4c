#pragma once
// [SECTION] RequestApi: the client's one view of the server session. First cut: the server
// choice (the list, the index of the next one to try, the current server, a room's own
// server in front of them), the session text, the game id and its message id base, the
// table messages waiting for the table, the user's player record and the scene index.
//   - GetServerEndPoint: the room's server when one is set, else the current server (chosen
//     at random from the list the first time, then in turn); the binary port when the
//     connection speaks binary frames. An address that does not parse raises.
//   - NextServer (after a failed connect or receive): leaves the room's server, moves the
//     index on by one (wrapping to 0) and forgets the current server.
// First cuts of what the session uses: the table's player records, the current table record
// and view, the game entries with the current one, the room list, the scene switch (records
// "RequestApi.ChangeScene(<index>,<value>)"), the senders of the enter-game request and of the
// session start, the two closes, the table refresh (records "RequestApi.RefreshTable()") and
// the local time.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System
{
    class Random;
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
    class ServerEntry;
    class PlayerInfo;
    class PlayerInfoBase;
    class ReceivedMessage;
    class TableConfig;
    class TableViewBase;
    class RoomRule;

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
    };

    // One room of the request API's room list.
    class RoomEntry final : public System::Object
    {
        QUORAX_CLASS(RoomEntry, "", "RoomEntry", System::Object)

    public:
        int32_t Id;
        Ref<System::String> Name;
    };

    // A room's own game server.
    class ServerAddress final : public System::Object
    {
        QUORAX_CLASS(ServerAddress, "", "ServerAddress", System::Object)

    public:
        Ref<System::String> host;
        int32_t port;
        int32_t binaryPort;
    };

    class RequestApi final : public System::Object
    {
        QUORAX_CLASS(RequestApi, "", "RequestApi", System::Object)
        QUORAX_CCTOR(RequestApi)

    public:
        using MessageList = System::Collections::Generic::List<Ref<ReceivedMessage>>;
        using PlayerList = System::Collections::Generic::List<Ref<PlayerInfoBase>>;
        using GameEntryList = System::Collections::Generic::List<Ref<GameEntry>>;
        using RoomEntryList = System::Collections::Generic::List<Ref<RoomEntry>>;

        RequestApi();
        static Ref<RequestApi> get_Instance();

        int32_t get_IdBase() { return gameId * 10000; }  // wraps as managed arithmetic does
        Ref<PlayerInfo> get_MyPlayer() { return myPlayer; }
        void set_MyPlayer(Ref<PlayerInfo> value) { myPlayer = value; }
        int32_t get_SceneIndex() { return sceneIndex; }
        void set_SceneIndex(int32_t value) { sceneIndex = value; }

        Ref<System::Net::IPEndPoint> GetServerEndPoint();
        void NextServer();

        Ref<PlayerList> get_Players() { return players; }
        void set_Players(Ref<PlayerList> value) { players = value; }
        // The entry with that game id; null (and a warning) when none has it.
        Ref<GameEntry> FindGameEntry(int32_t id);
        Ref<RoomEntry> FindRoomById(int32_t id);
        void ChangeScene(int32_t index, int32_t value);
        void SendLogin();         // game id * 10000 + 5000 with the pending join body
        void SendSessionStart();  // 30001 without a body
        void CloseWithNotice();   // close (not lost), then a message box of mode 2
        void CloseToStart();      // close (not lost), forget the table record, scene 0
        void RefreshTable();
        System::DateTime GetNow();  // local

        Ref<Array<Ref<ServerEntry>>> servers;
        int32_t serverIndex;  // -1 until a server is chosen
        Ref<ServerEntry> currentServer;
        Ref<System::String> sessionText;
        Ref<MessageList> pendingMessages;
        Ref<ServerAddress> roomServer;
        int32_t gameId;
        int32_t sceneIndex;
        Ref<PlayerInfo> myPlayer;
        Ref<PlayerList> players;
        Ref<TableConfig> currentTable;
        Ref<TableViewBase> tableView;
        Ref<GameEntryList> gameEntries;
        Ref<GameEntry> currentEntry;
        Ref<RoomEntryList> rooms;
        Ref<System::Object> pendingJoin;
        int32_t roundSlot;  // the third of the user's Slots, copied at a round's end

    private:
        Ref<ServerEntry> ChooseServer();
        static inline Ref<RequestApi> s_Instance;
        static inline Ref<System::Random> s_Random;
    };
}
