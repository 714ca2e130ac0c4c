#include "Runtime/Objects/Player/PlayerLoop.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/BaseObjects/Object.h"

namespace
{
    constinit bool s_InPlayerLoop = false;

    // The frame order. The fixed-step group runs between the two halves, once per due step.
    constexpr unsigned char kSlotsBeforeFixedStep[] = {
        0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
    };
    constexpr unsigned char kFixedStepSlots[] = {
        34, 46, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
    };
    constexpr unsigned char kSlotsAfterFixedStep[] = {
        47, 48, 49, 50, 55, 51, 52, 53, 54, 56, 57, 58, 59, 60, 61, 62,
        63, 64, 65, 66, 67, 68, 69, 74, 75, 108, 76, 70, 71, 72, 77, 78,
        79, 80, 81, 82, 83, 84, 85, 86, 73, 87, 88, 89, 109, 90, 91, 92,
        93, 94, 95, 107, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106,
    };
    // Every phase slot but 96 (called from slot 107) is called once per pass.
    static_assert(sizeof(kSlotsBeforeFixedStep) + sizeof(kFixedStepSlots) + sizeof(kSlotsAfterFixedStep) ==
                  kPlayerLoopPhaseSlotCount - 1);

    template<size_t N>
    inline void CallSlots(const PlayerLoopFunction* slots, const unsigned char (&order)[N])
    {
        for (unsigned char index : order)
        {
            if (PlayerLoopFunction function = slots[index])
                function();
        }
    }

    bool IsFixedStepDue()
    {
        TimeManager* time = GetTimeManagerIfExists();
        return time != nullptr && time->AdvanceFixedClock();
    }

    // Clears the re-entry flag however the pass ends.
    struct PlayerLoopPassScope
    {
        PlayerLoopPassScope() { s_InPlayerLoop = true; }
        ~PlayerLoopPassScope() { s_InPlayerLoop = false; }
        PlayerLoopPassScope(const PlayerLoopPassScope&) = delete;
        PlayerLoopPassScope& operator=(const PlayerLoopPassScope&) = delete;
    };
}

void PlayerLoop()
{
    if (s_InPlayerLoop)
    {
        ErrorString("An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
                    "Please contact Customer Support with a sample project so that we can reproduce the problem and "
                    "troubleshoot it.");
        return;
    }
    PlayerLoopPassScope scope;
    // Slot functions test this copy, so a change during the pass waits for the next one.
    g_IsWorldPlayingThisFrame = IsWorldPlaying();

    const PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    CallSlots(slots, kSlotsBeforeFixedStep);
    while (IsFixedStepDue())
        CallSlots(slots, kFixedStepSlots);
    CallSlots(slots, kSlotsAfterFixedStep);
}
