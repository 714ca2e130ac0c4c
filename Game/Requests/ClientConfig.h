#pragma once
// [SECTION] ClientConfig: the client's configuration document on the web host (JSON).
// FetchConfig asks HttpApi.GetText for the base URL + "/config/" + RequestApi.configName,
// stamped, with one callback made on first use. The callback keeps the text (null when the
// fetch failed) in configText; a text that arrived is read for the document's name
// (LoadConfigName); then the connection's result (the text arrived) is reported through
// AppEvents.RaiseRecordListsReady.
//   - LoadConfigName: RequestApi.configName becomes the document's "configName" member; a
//     document without one (empty, missing, or no JSON object) logs an error and sets the
//     fixed default name (RequestApi.kDefaultConfigName).
// LoadMode is the client's load mode; channelId (a banner and two hall actions above 0) and
// clientTag (sent with a registration) are static settings of the client.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    // The members of the configuration document the client reads itself.
    class ConfigDocument final : public System::Object
    {
        QUORAX_CLASS(ConfigDocument, "", "ConfigDocument", System::Object)

    public:
        ConfigDocument() {}
        Ref<System::String> configName;
    };

    class ClientConfig final : public System::Object
    {
        QUORAX_CLASS(ClientConfig, "", "ClientConfig", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kConfigFolder = "/config/";

        static constexpr const char* kNoConfigNameLog = "ClientConfig: the configuration document names no configuration; the default is used";

        static void FetchConfig();
        static void OnConfigText(Ref<System::String> text);
        static void LoadConfigName();

        static inline Ref<System::String> configText;
        static inline int32_t LoadMode = 0;  // the client's load mode: 1, or 10 (set by the main load's start)
        static inline int32_t channelId = 0;
        static inline Ref<System::String> clientTag;

    private:
        static inline Ref<System::Action<Ref<System::String>>> s_Callback;
    };
}
