#include "Game/Lobby/ViewRefresher.h"

#include "Game/Common/GameText.h"
#include "Game/Common/Services/SmallShared.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Particles/ParticleSystem.h"

namespace game
{
    void ViewRefresher::Start() { effect = GetComponent<MorvaEngine::ParticleSystem>(); }

    void ViewRefresher::OnMessage(Ref<ChatMessage> message)
    {
        Ref<System::String> body = message->get_Text();
        MorvaEngine::Debug::Log(System::String::Concat(Text(kMessageLog), body));
        if (message->Kind != kMessageKind)
            return;
        Ref<IntEntry> entry = PackUtil::FromJson<IntEntry>(body);
        if (entry.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kUnreadLog), body));
            return;
        }
        if (!MorvaEngine::Object::op_Implicit(view))
            return;
        view->get_gameObject()->SetActive(true);
        view->SetEntry(entry->key, entry->value);
        view->Refresh();
        lastMessage = message;
        if (MorvaEngine::Object::op_Implicit(effect))
            effect->Play();
    }

    void ViewRefresher::Update()
    {
        if (lastMessage.Get() == nullptr)
            return;
        if (++frameCounter <= kRefreshAfterFrames)
            return;
        frameCounter = 0;
        if (MorvaEngine::Object::op_Implicit(view))
            view->Refresh();
    }
}

QUORAX_REGISTER(game::ViewRefresher, game::kGameImage)
{
    QUORAX_FIELD(lastMessage);
    QUORAX_FIELD(effect);
    QUORAX_FIELD(view);
    QUORAX_FIELD(frameCounter);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnMessage);
    QUORAX_METHOD(Update);
}
