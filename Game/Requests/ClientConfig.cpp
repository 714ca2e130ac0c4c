#include "Game/Requests/ClientConfig.h"

#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void ClientConfig::FetchConfig()
    {
        if (s_Callback.Get() == nullptr)
            s_Callback = System::Action<Ref<System::String>>::Create(&ClientConfig::OnConfigText);
        Ref<HttpApi> http = HttpApi::get_Instance();
        Ref<System::String> url = System::String::Concat(http->get_BaseUrl(), Ref<System::String>(QuoraxStringNew(kConfigFolder)),
                                                         RequestApi::get_Instance()->configName);
        http->GetText(url, true, s_Callback);
    }

    void ClientConfig::OnConfigText(Ref<System::String> text) { configText = text; }
}

QUORAX_REGISTER(game::ClientConfig, game::kGameImage)
{
    QUORAX_FIELD(configText);
    QUORAX_FIELD(LoadMode);
    QUORAX_FIELD(s_Callback, QUORAX_PRIVATE);
    QUORAX_METHOD(FetchConfig);
    QUORAX_METHOD(OnConfigText);
}
