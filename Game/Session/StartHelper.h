#pragma once
// [SECTION] StartHelper: the room panel's start helper of the UI framework: the owner it is set
// to (the room owner's user id, -1 until set), which its start controls act for. StartRoom (its
// start button) asks the server to start the room (5015 true) when the user is that owner (the
// current room's owner while none is set); any other member is told that only the owner starts
// it, and nothing is sent.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class StartHelper : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StartHelper, "", "StartHelper", MorvaEngine::ManagedBehaviour)

    public:
        StartHelper() { OwnerId = -1; }
        int32_t get_OwnerId() { return OwnerId; }
        void set_OwnerId(int32_t userId) { OwnerId = userId; }
        void StartRoom();

        int32_t OwnerId;
    };
}
