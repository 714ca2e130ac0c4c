/*
 * Fetches the client's configuration document from the web host and spreads its content over the
 * request API. FetchConfig builds the address from the current configName and hands HttpApi a
 * callback. OnConfigText receives the text, has the whole document checked, and only then replaces
 * the name and the lists. Each path through it ends by raising the record-lists event, with true
 * or false, so listeners hear of a failure too. The name a document brings is used by the next
 * FetchConfig, so one document can point to another.
 */
#include "Game/Requests/ClientConfig.h"
#include "Game/Common/AppMain.h"

#include <string>

#include "Game/Common/LobbyTexts.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        // The UTF-8 bytes of a text, each but the unreserved ones (letters, digits, "-_.~") as %XX.
        Ref<System::String> EscapePathPart(const Ref<System::String>& text)
        {
            // A null name gives an empty path part, so the address then ends at the folder.
            if (text.Get() == nullptr)
                return System::String::Empty();
            static constexpr char kHex[] = "0123456789ABCDEF";
            // The first call has no buffer and only measures; the second fills a string of exactly
            // that size.
            const size_t bytes = QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr);
            std::string utf8(bytes, '\0');
            QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), utf8.data());
            std::string out;
            // The bytes must be unsigned: a signed byte above 127 would be negative and index kHex
            // out of range below. As an example, "a b/é" becomes "a%20b%2F%C3%A9".
            for (unsigned char c : utf8)
            {
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~')
                {
                    out += (char)c;
                    continue;
                }
                out += '%';
                // The high half of the byte comes first, then the low half: 0x2F gives '2' and
                // 'F'.
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
            return Ref<System::String>(QuoraxStringNew(out.c_str()));
        }
    }

    void ClientConfig::FetchConfig()
    {
        if (s_Callback.Get() == nullptr)
            s_Callback = System::Action<Ref<System::String>>::Create(&ClientConfig::OnConfigText);
        Ref<HttpApi> http = HttpApi::get_Instance();
        // The name is a setting of the configuration: it travels percent-encoded, so it cannot
        // change the address.
        Ref<System::String> url = System::String::Concat(http->get_BaseUrl(), Ref<System::String>(QuoraxStringNew(kConfigFolder)),
                                                         EscapePathPart(RequestApi::get_Instance()->configName));
        // The stamp makes the address differ from one fetch to the next. A failed fetch still
        // calls back, with a null text.
        http->GetText(url, true, s_Callback);
    }

    namespace
    {
        constexpr const char* kConfigUnreadable = "ClientConfig: the configuration document does not read";
        constexpr const char* kConfigFetchFailed = "ClientConfig: the configuration document was not fetched";
        constexpr const char* kConfigNameEmpty = "ClientConfig: the document names no configuration; the default is kept";

        template<class T>
        bool ConfigListHasNull(const Ref<Array<Ref<T>>>& list)
        {
            // A list the document leaves out is allowed, so a null list counts as having no null
            // entry.
            if (list.Get() == nullptr)
                return false;
            for (int32_t i = 0; i < list->get_Length(); ++i)
                if (list->at(i).Get() == nullptr)
                    return true;
            return false;
        }

        // Runs before anything is stored, so a rejected document leaves the request API as it was.
        // Empty lists pass.
        bool UsableConfigDocument(const Ref<ClientConfigDocument>& document)
        {
            if (document.Get() == nullptr || ConfigListHasNull(document->servers) || ConfigListHasNull(document->rooms) || ConfigListHasNull(document->gameEntries))
                return false;
            // The host loop reads each entry without a null check of its own; it relies on the
            // list check above having run first.
            if (document->servers.Get() != nullptr)
                for (int32_t i = 0; i < document->servers->get_Length(); ++i)
                    if (System::String::IsNullOrEmpty(document->servers->at(i)->host))
                        return false;
            return true;
        }
    }

    void ClientConfig::OnConfigText(Ref<System::String> text)
    {
        // Null is what HttpApi::GetRoutine passes when the request ended in an error.
        if (text.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(Ref<System::String>(QuoraxStringNew(kConfigFetchFailed)));
            AppEvents::RaiseRecordListsReady(false);
            return;
        }
        Ref<ClientConfigDocument> document = PackUtil::FromJson<ClientConfigDocument>(text);
        if (!UsableConfigDocument(document))
        {
            // The text is the platform's and may be long: its length only.
            MorvaEngine::Debug::LogError(System::String::Concat(Ref<System::String>(QuoraxStringNew(kConfigUnreadable)),
                                                                Ref<System::String>(QuoraxStringNew(", ")), System::ToString(text->get_Length())));
            AppEvents::RaiseRecordListsReady(false);
            return;
        }
        Ref<RequestApi> api = RequestApi::get_Instance();
        // A document without a name is not rejected: the name falls back to the default and the
        // lists below are still taken.
        LoadConfigName(document);
        if (document->servers.Get() != nullptr)
        {
            // The server array is taken over as it is, while rooms and game entries are copied
            // into the existing lists, so code that holds those list objects sees the new entries.
            api->servers = document->servers;
            // The current server may be an entry of the array just replaced, so the choice is
            // cleared with it.
            api->currentServer = nullptr;
        }
        // Absent and empty differ here: a document without "rooms" keeps the old rooms, while
        // "rooms": [] clears them all.
        if (document->rooms.Get() != nullptr)
        {
            api->rooms->Clear();
            for (int32_t i = 0; i < document->rooms->get_Length(); ++i)
                api->rooms->Add(document->rooms->at(i));
        }
        if (document->gameEntries.Get() != nullptr)
        {
            api->gameEntries->Clear();
            for (int32_t i = 0; i < document->gameEntries->get_Length(); ++i)
                api->gameEntries->Add(document->gameEntries->at(i));
        }
        // Raised last, so a listener already finds the new name, lists and text in place.
        configText = text;
        AppEvents::RaiseRecordListsReady(true);
    }

    void ClientConfig::LoadConfigName(Ref<ClientConfigDocument> document)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        // The default also overwrites a name that an earlier document had set.
        if (document.Get() == nullptr || System::String::IsNullOrEmpty(document->configName))
        {
            MorvaEngine::Debug::LogError(Ref<System::String>(QuoraxStringNew(kConfigNameEmpty)));
            api->configName = Ref<System::String>(QuoraxStringNew(RequestApi::kDefaultConfigName));
            return;
        }
        api->configName = document->configName;
    }
}

namespace game
{
    namespace
    {
        // Lent to the application's start-up before it runs.
        struct ClientConfigAppHooks
        {
            // Runs while static objects are constructed. The hook reads clientTag when it is
            // called, not here, so a tag set later is still seen.
            ClientConfigAppHooks() { AppMain::hooks.clientTag = []() -> Ref<System::String> { return ClientConfig::clientTag; }; }
        } s_ClientConfigAppHooks;
    }
}

QUORAX_REGISTER(game::ClientConfigDocument, game::kGameImage)
{
    QUORAX_FIELD(configName);
    QUORAX_FIELD(servers);
    QUORAX_FIELD(rooms);
    QUORAX_FIELD(gameEntries);
    QUORAX_CONSTRUCTOR();
}

// No constructor is registered, as the class has only static members.
QUORAX_REGISTER(game::ClientConfig, game::kGameImage)
{
    QUORAX_FIELD(configText);
    QUORAX_FIELD(LoadMode);
    QUORAX_FIELD(channelId);
    QUORAX_FIELD(clientTag);
    QUORAX_FIELD(s_Callback, QUORAX_PRIVATE);
    QUORAX_METHOD(FetchConfig);
    QUORAX_METHOD(OnConfigText);
    QUORAX_METHOD(LoadConfigName);
}
