#pragma once
// [SECTION] ClientConfig: the client's configuration document on the web host. FetchConfig
// asks HttpApi.GetText for the base URL + "/config/" + RequestApi.configName, stamped, with
// one callback made on first use. First cut of the document's reading: the callback keeps the
// text (null when the fetch failed) in configText and reports the connection's result (the
// text arrived) through AppEvents.RaiseRecordListsReady. LoadMode is the client's load mode;
// channelId (a banner and two hall actions above 0) and clientTag (sent with a registration)
// are static settings of the client.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class ClientConfig final : public System::Object
    {
        QUORAX_CLASS(ClientConfig, "", "ClientConfig", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kConfigFolder = "/config/";

        static void FetchConfig();
        static void OnConfigText(Ref<System::String> text);

        static inline Ref<System::String> configText;
        static inline int32_t LoadMode = 0;  // the client's load mode: 1, or 10 (set by the main load's start)
        static inline int32_t channelId = 0;
        static inline Ref<System::String> clientTag;

    private:
        static inline Ref<System::Action<Ref<System::String>>> s_Callback;
    };
}
