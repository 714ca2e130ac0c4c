#pragma once
// [SECTION] ClubListModel: the signed-in user's club list, owned by the club service for the
// whole run; the club screen follows its selection and the club message handlers fill it.
//   - SetSelectedIndex runs `changed` only when the index changes.
//   - ClearEntries leaves the list's slots null until the next club list replaces it; every
//     walk over `clubs` (IndexOfClub, the service's merge, counts and fills) skips null slots.
//   - Reset (sign-out) empties the model for the next user.
//   - The statics remember the live club screen, so the server's 70027 can tell whether one
//     is open (ReturnToLobbyScene).

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace MorvaEngine
{
    class Object;
}

namespace game
{
    class ClubCountsReply;
    class ClubEntry;

    class ClubListModel final : public System::Object
    {
        QUORAX_CLASS(ClubListModel, "", "ClubListModel", System::Object)

    public:
        using ClubList = System::Collections::Generic::List<Ref<ClubEntry>>;

        ClubListModel();
        int32_t get_SelectedIndex() { return selectedIndex; }
        void SetSelectedIndex(int32_t index);
        // -1 for a negative id or when no club has it.
        int32_t IndexOfClub(int32_t clubId);
        // The club at the selected index; null when none is selected or its slot is empty.
        Ref<ClubEntry> SelectedClub();
        // The club with this id; null when none has it.
        Ref<ClubEntry> FindClub(int32_t clubId);
        void ClearEntries();
        void Reset();
        void Refresh() {}

        static void ClearStatics();
        static void ReturnToLobbyScene();

        Ref<ClubCountsReply> counts;
        int32_t ownerUserId;
        Ref<ClubList> clubs;
        Ref<System::Action<>> changed;
        int32_t selectedIndex;
        int32_t resetUserId;

        static inline Ref<MorvaEngine::Object> currentView;
        static inline bool returnPending;
    };
}
