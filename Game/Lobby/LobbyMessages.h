#pragma once
// [SECTION] LobbyMessages: the lobby's and the table's handlers of the messages the router
// (MessageRouter) hands up, registered with it at start-up: the club ids to the club
// service, the server ids 1-9 (notices, room entry, sign-in, back to the lobby), the session
// reply and check, and by code (id mod 10000, RouteGameMessage): the table's player
// messages here, the room and session codes to SessionController.Dispatch.
//   - Indices that come from the server (5005's seat, 5038's indices) are read with checked
//     access: an index outside raises and nothing after it is written.
//   - The table's player records (5005's list, the sign-in reply's own record) are copied
//     whole, with the record's PlayerId as the copy's second id (SecondaryId).
//   - Logged: the bodies of ids 2 and 5020 (levelled log, level 0); never the session text.
//   - Table messages (5004) go to the table view; without one, to the current card-table
//     game (CardTableGameBase) once it is bound as the table, or to the game that registered
//     a table sink (the 136-tile variants, once their table installed the record handler);
//     else they wait in RequestApi.pendingMessages. Before the own state is 4 the table's
//     switch decides (1: enter state 4, 0: drop).
//   - A sign-in reply that seats the user (type 2) opens the table of the entry it names; at
//     a room's table, the room's own entry (a chip room of variant B opened from A's tile).
//   - Coded texts (5030) are rebuilt by kind (100 whole with a prefix; 0 and 2 put the value
//     into the first or third of three parts; others empty) and handed to the table view.

#include "Game/GameImages.h"

namespace game
{
    class MsgHead;

    class LobbyMessages final : public System::Object
    {
        QUORAX_CLASS(LobbyMessages, "", "LobbyMessages", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // A game's own way of taking table data: true when it took the body.
        using GameTableSink = bool (*)(Ref<System::String> body);
        static void SetGameTableSink(GameTableSink sink);  // nullptr clears it

        static void Register();  // sets the router's handlers (done at start-up)
        static void OnClubMessage(Ref<MsgHead> header, Ref<System::String> body);
        static void OnSmallId(Ref<MsgHead> header, Ref<System::String> body);
        static void RouteGameMessage(Ref<MsgHead> header, Ref<System::String> body);
        static void OnSessionReply(Ref<System::String> body);
        static void OnSessionCheck();
        static void OnTableMessage(Ref<System::String> body);
        static void OnCodedText(Ref<System::String> body);
        // Removes the table's player record at the index the body holds (0 when unreadable);
        // ArgumentOutOfRangeException outside the list.
        static void OnPlayerRemoved(Ref<System::String> body);

    private:
        static void OnSignIn(Ref<MsgHead> header, Ref<System::String> body);
        static void OnPlayerListChange(Ref<System::String> body);

        static inline GameTableSink s_GameTableSink{};
    };
}
