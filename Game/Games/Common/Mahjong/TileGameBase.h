#pragma once
// [SECTION] TileGameBase: the base of the 136-tile mahjong variants' rules objects, between
// GameBase and the variants. Typed access to the current game object, registration on
// creation and release on destruction, and the back-button rule: leaving is refused while a
// player of the table is in state 4. TileGameVariant is the one variant that derives from it.
// The five table handlers are the 136-tile table's entries, bound by its Start: the live table
// data (bytes, offset), the restoring record (bytes; false while the caller must keep waiting
// for a usable one), a recorded hand opened at its end, the table's text and its leaving. StartTable is the tile game's start operation, run at the end of the
// table's Start (nothing in the base).
// Table texts (5004, Base64) reach onTableData decoded, at offset 0, once the table installed
// it (TakesTableData; the lobby's table sink asks); the texts that came before wait in the
// request API's queue, which the table's BindTable takes over and its start replays through
// HandleQueuedMessage, in arrival order.

#include "Game/Session/GameBase.h"
#include "Platform/ClassLibrary/Action.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class RecordedEntry;
    class TileGameVariant;
    using RecordedHand = System::Collections::Generic::List<Ref<RecordedEntry>>;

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
        // The table is released with the 136-tile table's wall cells; the registration stays.
        void Release();
        void LogNotice();
        // Logs and raises ArgumentException.
        void Unsupported();
        // The refusal prompt at the first player in state 4, else back; a missing player list
        // raises NullReferenceException.
        void TryExit();
        virtual void StartTable() {}
        bool TakesTableData() const { return onTableData.Get() != nullptr; }
        void OnTableData(StringRef text) override;
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;

        using DataHandler = System::Action<Ref<Array<uint8_t>>, int32_t>;
        Ref<DataHandler> onTableData;
        Ref<System::Func<Ref<Array<uint8_t>>, bool>> onSnapshot;
        Ref<System::Action<Ref<RecordedHand>>> onRecordAtEnd;
        Ref<System::Action<Ref<System::String>>> onTableText;
        Ref<System::Action<>> onTableLeft;
    };

    class TileGameVariant final : public TileGameBase
    {
        QUORAX_CLASS(TileGameVariant, "", "TileGameVariant", TileGameBase)

    public:
        TileGameVariant() {}
    };
}
