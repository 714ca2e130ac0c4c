#pragma once
// [SECTION] ClientConfig: the client's configuration document on the web host. FetchConfig
// asks HttpApi.GetText for the base URL + "/config/" + RequestApi.configName, stamped, with
// one callback made on first use. The document is the JSON form of ClientConfigDocument:
//   {"configName": "...", "servers": [ServerEntry...], "rooms": [RoomEntry...],
//    "gameEntries": [GameEntry...]}
// OnConfigText reads it whole before it changes anything: a document that does not read (a
// failed fetch, malformed JSON, a value that does not fit its member, a null entry or a
// server without a host) changes no list and reports a failed connection; one that reads
// replaces each list it holds (a list it leaves out stays as it is; new servers restart the
// server choice), takes its configName (LoadConfigName: an empty one is logged and the
// default taken), keeps the text in configText and reports the connection's result through
// AppEvents.RaiseRecordListsReady. LoadMode is the client's load mode; channelId (a banner
// and two hall actions above 0) and clientTag (sent with a registration) are static
// settings of the client. Main thread.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class ServerEntry;
    class RoomEntry;
    class GameEntry;

    class ClientConfigDocument final : public System::Object
    {
        QUORAX_CLASS(ClientConfigDocument, "", "ClientConfigDocument", System::Object)

    public:
        Ref<System::String> configName;
        Ref<Array<Ref<ServerEntry>>> servers;
        Ref<Array<Ref<RoomEntry>>> rooms;
        Ref<Array<Ref<GameEntry>>> gameEntries;
    };

    class ClientConfig final : public System::Object
    {
        QUORAX_CLASS(ClientConfig, "", "ClientConfig", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kConfigFolder = "/config/";

        static void FetchConfig();
        static void OnConfigText(Ref<System::String> text);
        // The request API's configName from the document's; empty: logged, and the default.
        static void LoadConfigName(Ref<ClientConfigDocument> document);

        static inline Ref<System::String> configText;
        static inline int32_t LoadMode = 0;  // the client's load mode: 1, or 10 (set by the main load's start)
        static inline int32_t channelId = 1;  // the build's own game: a listed game of the platform's list
        static inline Ref<System::String> clientTag;

    private:
        static inline Ref<System::Action<Ref<System::String>>> s_Callback;
    };
}
