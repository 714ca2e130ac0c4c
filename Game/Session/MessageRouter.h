#pragma once
// [SECTION] MessageRouter: the handler of every message the connection hands to the main
// thread. It stamps SocketClient.LastReceiveTime (the 30 s idle close counts from there),
// then dispatches by exact id: the club ids of 70001-70032 (kClubMask), the server ids 1-9,
// the session reply 30001 and check 30007, and every other id by code (the game ids of
// kGameMask and ids outside the fixed ranges). After every handled message the UI
// framework's panel action 2 runs on every registered panel. A 70032 message whose body
// does not read returns at once (no panel action); a null header is logged and stamps
// nothing.
//   - The layers above register their handlers at start-up (SetHandler; the lobby's are in
//     LobbyMessages): this layer names none of them. A message whose kind has no handler
//     is logged and skipped (no panel action either).
//   - Handled here: the record screen's ids 80001-80007, the heartbeat reply 30006, the
//     server's log text 30011, and the result box of the other 70001-70032 ids.

#include "Game/GameImages.h"
#include "Game/Common/LobbyTexts.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class MsgHead;

    class MessageRouter final : public System::Object
    {
        QUORAX_CLASS(MessageRouter, "", "MessageRouter", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr uint32_t kClubMask = lobby_texts::club::kServiceMask;
        static constexpr uint32_t kGameMask = 0x7B6C1202u;

        // What a registered handler takes: each kind is one handler (a later registration
        // replaces the earlier; nullptr clears it).
        enum class Kind : int32_t
        {
            Club,          // the club ids of 70001-70032
            Server,        // 1-9
            SessionReply,  // 30001
            SessionCheck,  // 30007
            Game,          // by code (id mod 10000): the game ids and every id not fixed here
            Count
        };
        using Handler = void (*)(Ref<MsgHead> header, Ref<System::String> body);
        static void SetHandler(Kind kind, Handler handler);
        static Handler GetHandler(Kind kind);

        static void Install();  // subscribes OnMessage once
        static void OnMessage(Ref<MsgHead> header, Ref<System::String> body);
        static bool get_DispatchFlag() { return dispatchFlag; }
        static void Unused() {}

    private:
        // False (logged) when the kind has no handler.
        static bool Hand(Kind kind, Ref<MsgHead> header, Ref<System::String> body);

        static inline bool s_Registered;
        static inline bool dispatchFlag;  // nothing sets it
        static inline Ref<System::Action<Ref<MsgHead>, Ref<System::String>>> s_Handler;
        // Plain function pointers, zero before any registration runs at start-up.
        static inline Handler s_Handlers[static_cast<int32_t>(Kind::Count)]{};
    };
}
