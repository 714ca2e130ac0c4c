#pragma once
// [SECTION] ViewRefresher: hands the lobby view the record of a kind-6 message and keeps the
// view fresh while that message is held.
//   - Start: effect is the particle system on the refresher's own object (null without one).
//   - OnMessage (a chat server message): its body goes to the log; a message of another kind
//     than kMessageKind stops there. The body is read as an entry record (IntEntry JSON: key,
//     value); a body that does not read is logged and changes nothing, and so does a missing
//     or destroyed view. Otherwise the view's object is switched on, the view takes the entry
//     (LobbyView.SetEntry: the entry of that key updated, or appended) and is refreshed, the
//     message is held (lastMessage) and the effect is played.
//   - Update: while a message is held, every 21st frame (frameCounter counts to 20 and
//     starts again at 0) refreshes the view again, as long as the view lives.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class ParticleSystem;
}

namespace game
{
    class ChatMessage;
    class LobbyView;

    class ViewRefresher final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ViewRefresher, "", "ViewRefresher", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kMessageKind = 6;
        static constexpr int32_t kRefreshAfterFrames = 20;  // the 21st frame refreshes
        static constexpr const char* kMessageLog = "ViewRefresher: message ";
        static constexpr const char* kUnreadLog = "ViewRefresher: the message's record does not read: ";

        ViewRefresher() {}
        void Start();
        void OnMessage(Ref<ChatMessage> message);
        void Update();

        Ref<ChatMessage> lastMessage;
        Ref<MorvaEngine::ParticleSystem> effect;
        Ref<LobbyView> view;
        int32_t frameCounter;
    };
}
