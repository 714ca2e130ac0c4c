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

#include "Game/GameImages.h"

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
    class ReceivedMessage;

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

        RequestApi();
        static Ref<RequestApi> get_Instance();

        int32_t get_IdBase() { return gameId * 10000; }  // wraps as managed arithmetic does
        Ref<PlayerInfo> get_MyPlayer() { return myPlayer; }
        void set_MyPlayer(Ref<PlayerInfo> value) { myPlayer = value; }
        int32_t get_SceneIndex() { return sceneIndex; }
        void set_SceneIndex(int32_t value) { sceneIndex = value; }

        Ref<System::Net::IPEndPoint> GetServerEndPoint();
        void NextServer();

        Ref<Array<Ref<ServerEntry>>> servers;
        int32_t serverIndex;  // -1 until a server is chosen
        Ref<ServerEntry> currentServer;
        Ref<System::String> sessionText;
        Ref<MessageList> pendingMessages;
        Ref<ServerAddress> roomServer;
        int32_t gameId;
        int32_t sceneIndex;
        Ref<PlayerInfo> myPlayer;

    private:
        Ref<ServerEntry> ChooseServer();
        static inline Ref<RequestApi> s_Instance;
        static inline Ref<System::Random> s_Random;
    };
}
