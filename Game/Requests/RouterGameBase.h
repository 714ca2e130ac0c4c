#pragma once
// [SECTION] CardTableGameBase and RouterGameBase: the game objects of the card tables whose
// server messages arrive as text and are routed to a view's handlers. The first level holds
// the four lifetime operations a table view calls on its game object: StartGame after it
// creates the object, BindTable when the view starts (the table messages queued before
// it are handed to OnTableData while the user's player is in a running game),
// RestartGame on the restart click and StopGame at teardown. The second level adds the leave
// path of such a table. StartGame and RestartGame are hooks a game fills in (nothing here).
// Each level's get_Current is the current game object when it is of that class, else null.
// Main thread only.

#include "Game/Session/GameBase.h"

namespace game
{
    class CardTableGameBase : public GameBase
    {
        QUORAX_CLASS(CardTableGameBase, "", "CardTableGameBase", GameBase)

    public:
        CardTableGameBase() {}

        static Ref<CardTableGameBase> get_Current();

        using GameBase::BindTable;
        virtual void StartGame() {}
        virtual void BindTable();    // GameBase.BindTable with this object as the table, then the replay
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;  // its text to OnTableData
        virtual void RestartGame() {}
        virtual void StopGame();     // unregisters and releases the table
    };

    class RouterGameBase : public CardTableGameBase
    {
        QUORAX_CLASS(RouterGameBase, "", "RouterGameBase", CardTableGameBase)

    public:
        RouterGameBase() {}

        static Ref<RouterGameBase> get_Current();
        // With a current router: the refusal prompt while a player of the table is in a
        // running game, else back. Nothing without one.
        static void Leave();
    };
}
