#pragma once
// [SECTION] MahjongGame: the game object a 136-tile table registers as the current game while
// the table is open (MahjongTable.get_Current reads it back), the base of the variants' game
// objects. It keeps the last table record and hands the game base's notices on to the handlers
// the table installs.
//   - Table data (a 5004 text): Base64 bytes; with rawDataHandler they go there untouched,
//     else a 168-byte GameRecord is stored and its kind logged; a decoded length other than
//     168 is logged and dropped. Panels are hidden last in every case, also when the text is
//     not Base64 (the failure goes on after).
//   - Texts queued before the table installed rawDataHandler are handed over by Bind and
//     replayed, in arrival order, through HandleQueuedMessage into OnTableData.
//   - Kind names: 0-3 and 10 are named, others empty; kinds 4 and 5 add an info line.
//   - Leaving asks the game base for code 2 when the user's attribute 3 is 2, else code 1.
// Main thread only.

#include "Game/Session/GameBase.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    class MahjongGame : public GameBase
    {
        QUORAX_CLASS(MahjongGame, "", "MahjongGame", GameBase)

    public:
        static constexpr int32_t kTableMessage = 5004;
        static constexpr int32_t kLoggedCode = 100;
        static constexpr int32_t kLeaveAttribute = 3;
        static constexpr int32_t kLeaveAttributeStay = 2;  // attribute 3 at this value leaves with code 2
        static constexpr int32_t kLeaveCodeStay = 2;
        static constexpr int32_t kLeaveCodeDefault = 1;

        MahjongGame() {}

        static void SetCurrent(Ref<GameBase> game);
        void Bind();
        void Release();
        void RequestLeave();
        static void SendBytes(Ref<Array<uint8_t>> bytes);
        static StringRef PlayerTextAt(int32_t index);
        static StringRef KindName(int32_t kind);
        void InvokeGameOperation();  // the game base's replay reset, on this object

        void OnTableData(StringRef text) override;
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;  // a text queued before the table bound
        void OnPlayerText(Ref<System::Object> source, int32_t value) override;
        void OnCode(int32_t value) override;
        void OnSeatedChanged() override;
        // The table's hand end and its clean-up tell the game (nothing to do in the base).
        virtual void OnHandEnd() {}
        virtual void CleanUpHand() {}

        Ref<System::Action<Ref<Array<uint8_t>>>> rawDataHandler;
        Ref<System::Action<Ref<System::Object>, int32_t>> playerTextHandler;
        Ref<System::Action<>> seatedHandler;
        mahjong136::GameRecord record;
        Ref<System::Action<int32_t>> codeHandler;

    private:
        void StoreRecord(Ref<Array<uint8_t>> bytes);
    };
}
