#pragma once
// [SECTION] ChatEntryBase: the component of every chat list entry prefab. The list binds each
// entry once to its message and grows by the height Bind answers; Refresh shows the sender's
// name and picture again once the chat members' data arrives. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class ChatMessage;

    class ChatEntryBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ChatEntryBase, "", "ChatEntryBase", MorvaEngine::ManagedBehaviour)

    public:
        ChatEntryBase() {}
        // The entry's height with the message shown.
        virtual float Bind(Ref<ChatMessage> message)
        {
            (void)message;
            return 0.0f;
        }
        virtual void Refresh() {}
    };
}
