#pragma once
// [SECTION] TileGameBase: the base of the 136-tile mahjong variants' rules objects, between
// GameBase and the variants. Typed access to the current game object, registration on
// creation and release on destruction, and the back-button rule: leaving is refused while a
// player of the table is in state 4. TileGameVariant is the one variant that derives from it.

#include "Game/Common/GameBase.h"

namespace game
{
    class TileGameVariant;

    class TileGameBase : public GameBase
    {
        QUORAX_CLASS(TileGameBase, "", "TileGameBase", GameBase)

    public:
        TileGameBase() {}

        // GameBase's current object when it is a TileGameBase, else null.
        static Ref<TileGameBase> get_Current();
        // get_Current when it is the variant, else null.
        static Ref<TileGameVariant> get_CurrentVariant();
        static void Register(Ref<TileGameBase> game);
        // One registration less, then the table is released.
        void OnRelease();
        // The table is released; the registration stays.
        void Release();
        void LogNotice();
        // Logs and raises ArgumentException.
        void Unsupported();
        // The refusal prompt at the first player in state 4, else back; a missing player list
        // raises NullReferenceException.
        void TryExit();
    };

    class TileGameVariant final : public TileGameBase
    {
        QUORAX_CLASS(TileGameVariant, "", "TileGameVariant", TileGameBase)

    public:
        TileGameVariant() {}
    };
}
