#pragma once
// [SECTION] The lobby services the session calls:
//   - LobbyView: the lobby's view. The instance is the live view the lobby scene registers
//     (null outside the lobby). Refresh redraws it from its records: the share hint shown
//     exactly when the daily share record is not dated today, then every refreshable
//     component under it (GameUi.NotifyChildren). Its countdown record's Reset (at log-out)
//     sets the counters to 0, 0, -1 and stops a running countdown once. UpdateShareHint shows
//     the live view's share hint unless the day record is dated today. SetEntry updates the
//     value of its IntEntry list's entry with the key, or appends one.
//   - PlatformBridge (PlatformBridge.h): the behaviour on "G_instance".
//   - ClientStatics (Game/Common/ClientStatics.h): the client's device text and the build
//     setting whose sign chooses the lobby scene's name.
//   - PendingRoom: the lobby's pending-room record; Reset clears its values and index (-1)
//     and disarms its timer, running the timer's callback when it was armed.
// Main thread only.

#include "Game/GameImages.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class IntEntry;
    class MsgHead;

    class LobbyCountdown final : public System::Object
    {
        QUORAX_CLASS(LobbyCountdown, "", "LobbyCountdown", System::Object)

    public:
        static constexpr int32_t kStopped = -1;
        LobbyCountdown() { third = kStopped; marker = kStopped; }
        void Reset();

        int32_t first;
        int32_t second;
        int32_t third;
        int32_t marker;  // kStopped when not running
        Ref<System::Action<>> stopAction;
    };

    class LobbyView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LobbyView, "", "LobbyView", MorvaEngine::ManagedBehaviour)

    public:
        using EntryList = System::Collections::Generic::List<Ref<IntEntry>>;
        LobbyView();
        static Ref<LobbyView> get_Instance() { return s_Instance; }
        static void set_Instance(Ref<LobbyView> value) { s_Instance = value; }
        void Refresh();
        static void UpdateShareHint();
        void SetEntry(int32_t key, int32_t value);

        Ref<LobbyCountdown> countdown;
        Ref<EntryList> entries;
        Ref<MorvaEngine::GameObject> shareHint;  // set in the scene

    private:
        static inline Ref<LobbyView> s_Instance;
    };

    class PendingRoom final : public System::Object
    {
        QUORAX_CLASS(PendingRoom, "", "PendingRoom", System::Object)

    public:
        PendingRoom() { Index = -1; }
        static Ref<PendingRoom> get_Instance();
        // Clears the counters and the text, the index to -1; an armed timer is disarmed and
        // its callback runs.
        void Reset();

        int32_t Index;
        int32_t ValueA;
        int32_t ValueB;
        Ref<System::String> Text;
        bool TimerArmed;
        Ref<System::Action<>> TimerCallback;

    private:
        static inline Ref<PendingRoom> s_Instance;
    };
}
