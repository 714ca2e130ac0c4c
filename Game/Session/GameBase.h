#pragma once
// [SECTION] GameBase: the base of every table game's rules or controller object. As a class,
// the service point through which views and rules read the table's players, send the table
// messages, leave or switch auto-play, and bind and release the current table object. As an
// instance, it holds the messages that arrived before the table was ready (BindTable takes
// them over from the session state's pendingMessages) and replays them into HandleQueuedMessage.
//   - SetCurrent counts registrations: the newest object wins (a warning from the second
//     registration on); null unregisters, clearing current at 0 or below (a warning below 0).
//   - Player numbers and texts by kind code; an unknown user id gives -1 (numbers) or "".
//   - SeatedStateChanged: argument-less handlers; add and remove retry until the handler list
//     is swapped, so concurrent subscription is safe. Everything else: main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace game
{
    class PlayerInfo;
    class ReceivedMessage;

    class GameBase : public System::Object
    {
        QUORAX_CLASS(GameBase, "", "GameBase", System::Object)

    public:
        using StringRef = Ref<System::String>;
        using MessageArray = Array<Ref<ReceivedMessage>>;

        GameBase();

        // [SECTION] The current game object
        static Ref<GameBase> get_Current();
        static void SetCurrent(Ref<GameBase> game);
        // The registered current object when it is a T, else null (nothing is created).
        template<class T>
        static Ref<T> CurrentAs()
        {
            return As<T>(current);
        }

        // [SECTION] Players and levels
        static int32_t GetPlayerIdAt(int32_t index);
        static int32_t GetMyPlayerId();
        static int32_t GetPlayerNumber(int32_t userId, int32_t kind);
        static StringRef GetPlayerText(int32_t userId, int32_t kind);
        static int32_t GetPlayState(Ref<PlayerInfo> player);
        static int32_t GetIdClass(Ref<PlayerInfo> player);
        static int32_t GetMySeatValue();
        static int32_t GetLevelValue(int32_t index, int32_t kind);
        static int32_t GetLevelAttr(int32_t index, int32_t kind);
        static StringRef GetRoomText(int32_t kind);
        static bool HasTableValue();
        static void ApplyScore(int32_t playerIndex, int32_t kind, int32_t amount);

        // [SECTION] Table messages
        template<class T>
        static void SendStruct(const T& record);
        static void SendBytes(Ref<Array<uint8_t>> bytes);
        // The record path: to the table (kTableTarget) the bytes go as SendStruct sends a
        // record (Base64 in a table text); the server offers no path to a single seat, so any
        // other target is logged (kRecordToSeatRefused and the target) and nothing is sent.
        static void SendRecordTo(int32_t target, Ref<Array<uint8_t>> bytes);
        static constexpr int32_t kTableTarget = -1;
        static constexpr const char* kRecordToSeatRefused = "GameBase.SendRecordTo: records go to the table only; not sent to ";
        static void SendText(StringRef text);
        static void SendTableQuery();
        static void HandleExitCode(int32_t code);

        // [SECTION] The table's lifetime
        static void RefreshSeatedState();
        static void SetTable(Ref<GameBase> table);
        static void ReleaseTable();
        static void FinishTable();
        static bool NotifyClosing();
        void BindTable(Ref<GameBase> table);
        void ReplayQueued();
        void ReplayQueuedIfPlaying();
        int32_t get_QueuedCount();

        // [SECTION] Panels and unsupported calls
        static void HidePanels(Ref<System::Object>);
        static void HidePanels2(Ref<System::Object>, Ref<System::Object>);
        static void HidePanelsFor(Ref<System::Object>&);
        static void HideAllPanels();
        static void UnsupportedQuery();
        static void UnsupportedCommand(Ref<System::Object>);

        // [SECTION] What the games fill in
        virtual void HandleQueuedMessage(Ref<ReceivedMessage>) {}
        virtual void OnCountdownExpired(int32_t) {}
        virtual void OnRoomStateChanged(int32_t) {}  // a room-state code for the current table
        virtual void OnTableText(StringRef text, int32_t mode);  // hides all panels
        virtual void OnTableData(StringRef) {}  // the text of a 5004 message
        virtual void OnPlayerText(Ref<System::Object>, int32_t) {}
        virtual void OnCode(int32_t) {}
        virtual void OnSeatedChanged() {}
        virtual void ResetState() {}  // a replay is reset
        virtual void StartTable() { ReplayQueued(); }  // the view's start, once the table is bound
        virtual void OnActionButton() {}  // a view's one named button runs it before hiding itself

        static void add_SeatedStateChanged(Ref<System::Action<>> handler) { SeatedStateChanged.Add(handler); }
        static void remove_SeatedStateChanged(Ref<System::Action<>> handler) { SeatedStateChanged.Remove(handler); }

        bool activeFlag;
        Ref<MessageArray> queuedMessages;
        bool readyFlag;

        static inline Event<System::Action<>> SeatedStateChanged;
        static inline Ref<System::Action<>> tableQueryCallback;
        static inline int32_t registrationCount;
        static inline Ref<GameBase> current;
        static inline Ref<System::Action<>> finishCallback;
        // The platform's table events (the lobby's platform bridge fills these at start-up;
        // null: the event is logged and skipped).
        struct TableEventHooks
        {
            void (*bound)();     // a table took its place (BindTable)
            void (*released)();  // the table let its scene go (ReleaseTable)
            void (*closing)();   // the table is about to close (NotifyClosing)
        };
        static inline TableEventHooks tableEventHooks{};
    };
}

#include "Game/Common/GameUtil.h"

namespace game
{
    template<class T>
    void GameBase::SendStruct(const T& record)
    {
        SendBytes(GameUtil::StructToBytes(record));
    }
}
