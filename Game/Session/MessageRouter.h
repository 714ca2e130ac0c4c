#pragma once
// [SECTION] MessageRouter: the handler of every message the connection hands to the main
// thread. It stamps SocketClient.LastReceiveTime (the 30 s idle close counts from there),
// dispatches by exact id (70001-70032 by two masks, 1-9, 80001-80007, 30001, 30006, 30007,
// 30011), then by code (id mod 10000, RouteGameMessage): the table's player messages here,
// the room and session codes to SessionController.Dispatch. After every handled message the
// UI framework's panel action 2 runs on every registered panel. A 70032 message whose body
// does not read returns at once (no panel action); a null header is logged and stamps
// nothing.
//   - Indices that come from the server (5005's seat, 5038's indices) are read with checked
//     access: an index outside raises and nothing after it is written.
//   - Logged: the bodies of ids 2 and 5020 (levelled log, level 0); never the session text.
//   - Table messages (5004) go to the table view; without one, to the current card-table
//     game (CardTableGameBase) once it is bound as the table, or to a 136-tile variant's game
//     object (MahjongGame) once its table installed the record handler; else they wait in
//     RequestApi.pendingMessages. Before the own state is 4 the table's switch decides
//     (1: enter state 4, 0: drop).
//   - Coded texts (5030) are rebuilt by kind (100 whole with a prefix; 0 and 2 put the value
//     into the first or third of three parts; others empty) and handed to the table view.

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

        static void Install();  // subscribes OnMessage once
        static void OnMessage(Ref<MsgHead> header, Ref<System::String> body);
        static void RouteGameMessage(Ref<MsgHead> header, Ref<System::String> body);
        static void OnSessionReply(Ref<System::String> body);
        static void OnSessionCheck();
        static void OnTableMessage(Ref<System::String> body);
        static void OnCodedText(Ref<System::String> body);
        // Removes the table's player record at the index the body holds (0 when unreadable);
        // ArgumentOutOfRangeException outside the list.
        static void OnPlayerRemoved(Ref<System::String> body);
        static bool get_DispatchFlag() { return dispatchFlag; }
        static void Unused() {}

    private:
        static void OnSmallId(Ref<MsgHead> header, Ref<System::String> body);
        static void OnSignIn(Ref<MsgHead> header, Ref<System::String> body);
        static void OnPlayerListChange(Ref<System::String> body);

        static inline bool s_Registered;
        static inline bool dispatchFlag;  // nothing sets it
        static inline Ref<System::Action<Ref<MsgHead>, Ref<System::String>>> s_Handler;
    };
}
