#pragma once
// [SECTION] First cuts of the lobby services the session calls:
//   - LobbyScreen: the lobby's screen type; so far only its cut-off date (20 September 2018).
//   - LobbyView: the lobby's view; Refresh records "LobbyView.Refresh()". The instance is the
//     live view the lobby scene registers (null outside the lobby).
//   - ClubHandler: the club and lobby messages; OnMessage records "ClubHandler.OnMessage(<id>)".
//   - ClubStore: the lobby's club list: the selected index (-1 none) and each club's count.
//   - PlatformBridge: the behaviour that receives the platform's messages; Extra is the
//     device's location record (Kind 2, texts empty), shared by every request that carries it.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class MsgHead;
    class LocationInfo;

    // First cut of the lobby's screen type: the date from which its old offers end.
    class LobbyScreen final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LobbyScreen, "", "LobbyScreen", MorvaEngine::ManagedBehaviour)

    public:
        LobbyScreen() {}
        static inline System::DateTime CutOffDate{ 2018, 9, 20 };
    };

    class LobbyView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LobbyView, "", "LobbyView", MorvaEngine::ManagedBehaviour)

    public:
        LobbyView() {}
        static Ref<LobbyView> get_Instance() { return s_Instance; }
        static void set_Instance(Ref<LobbyView> value) { s_Instance = value; }
        void Refresh();

    private:
        static inline Ref<LobbyView> s_Instance;
    };

    class ClubHandler final : public System::Object
    {
        QUORAX_CLASS(ClubHandler, "", "ClubHandler", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void OnMessage(Ref<MsgHead> header, Ref<System::String> body);
    };

    class ClubStore final : public System::Object
    {
        QUORAX_CLASS(ClubStore, "", "ClubStore", System::Object)

    public:
        using CountList = System::Collections::Generic::List<int32_t>;
        ClubStore();
        static Ref<ClubStore> get_Instance();
        // The selected club's count; 0 for a negative index.
        int32_t SelectedCount();

        int32_t SelectedIndex;
        Ref<CountList> Counts;

    private:
        static inline Ref<ClubStore> s_Instance;
    };

    class PlatformBridge final : public System::Object
    {
        QUORAX_CLASS(PlatformBridge, "", "PlatformBridge", System::Object)

    public:
        PlatformBridge();
        static Ref<PlatformBridge> get_Instance();
        static Ref<LocationInfo> get_Extra() { return get_Instance()->Extra; }

        Ref<LocationInfo> Extra;

    private:
        static inline Ref<PlatformBridge> s_Instance;
    };
}
