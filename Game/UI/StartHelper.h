#pragma once
// [SECTION] StartHelper: the room panel's start helper of the UI framework: the owner it is set
// to (the room owner's user id, -1 until set), which its start controls act for.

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

        int32_t OwnerId;
    };
}
