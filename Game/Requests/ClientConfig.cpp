#include "Game/Requests/ClientConfig.h"

#include <string>

#include "Game/Common/LobbyTexts.h"
#include "Game/Common/Services/AppEvents.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    namespace
    {
        // The UTF-8 bytes of a text, each but the unreserved ones (letters, digits, "-_.~") as %XX.
        Ref<System::String> EscapePathPart(const Ref<System::String>& text)
        {
            if (text.Get() == nullptr)
                return System::String::Empty();
            static constexpr char kHex[] = "0123456789ABCDEF";
            const size_t bytes = QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr);
            std::string utf8(bytes, '\0');
            QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), utf8.data());
            std::string out;
            for (unsigned char c : utf8)
            {
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~')
                {
                    out += (char)c;
                    continue;
                }
                out += '%';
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
        http->GetText(url, true, s_Callback);
    }

    void ClientConfig::OnConfigText(Ref<System::String> text)
    {
        configText = text;
        if (text.Get() != nullptr)
            LoadConfigName();
        AppEvents::RaiseRecordListsReady(text.Get() != nullptr);
    }

    void ClientConfig::LoadConfigName()
    {
        Ref<ConfigDocument> document = PackUtil::FromJson<ConfigDocument>(configText);
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (document.Get() == nullptr || System::String::IsNullOrEmpty(document->configName))
        {
            MorvaEngine::Debug::LogError(Ref<System::String>(QuoraxStringNew(kNoConfigNameLog)));
            api->configName = Ref<System::String>(QuoraxStringNew(RequestApi::kDefaultConfigName));
            return;
        }
        api->configName = document->configName;
    }
}

QUORAX_REGISTER(game::ConfigDocument, game::kGameImage)
{
    QUORAX_FIELD(configName);
    QUORAX_CONSTRUCTOR();
}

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
