#pragma once
// [SECTION] LoadingOverlay: the root behaviour of a loading scene that comes over the screen
// it waits for (the hall's club command opens "ClubLoading" with the follow-up "Clubs").
//   - Awake takes the follow-up of the load that opened it (the screen loader names the
//     loading scene and its follow-up) unless the scene names one itself.
//   - Update closes the overlay's own record once the follow-up's record is open, or when the
//     follow-up has no record at all (it failed or was closed: nothing is left to wait for).
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class LoadingOverlay : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LoadingOverlay, "", "LoadingOverlay", MorvaEngine::ManagedBehaviour)

    public:
        LoadingOverlay() : closed(false) {}
        void Awake();
        void Update();

        Ref<System::String> followUpName;  // empty: the opening load's follow-up
        bool closed;
    };
}
