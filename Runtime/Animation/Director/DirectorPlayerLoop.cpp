/*
 * Connects the director to the frame through small functions without arguments, which
 * RegisterDirectorPlayerLoopSlots puts into slots of the player loop and its counterpart takes out
 * again. The two start functions refresh the clocks whether or not the world plays, while phases 0
 * to 5 run only in a playing world. Commands still run in a frame that does not play, so graphs
 * can be started, stopped or destroyed then.
 */
#include "Runtime/Animation/Director/DirectorPlayerLoop.h"

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace
{
    void DirectorFrameStart() { GetDirectorManager().BeginFrame(); }
    void DirectorFixedStepStart() { GetDirectorManager().BeginFixedStep(); }

    template<int Phase>
    void DirectorPlayingPhase()
    {
        if (IsWorldPlayingThisFrame())
            GetDirectorManager().RunPhase(Phase);
    }

    void DirectorPhase5AndCommands()
    {
        DirectorManager& director = GetDirectorManager();
        if (IsWorldPlayingThisFrame())
            director.RunPhase(kDirectorPhaseAfterLateUpdate);
        // Outside the playing test: pending playables and commands, including those the phase has
        // just queued, are dealt with even when the phase was skipped.
        director.FlushPendingDestruction();
        director.ExecuteGraphCommands();
    }

    void DirectorCommandsWhileNotPlaying()
    {
        if (!IsWorldPlayingThisFrame())
            GetDirectorManager().ExecuteGraphCommands();
    }

    void DirectorPhase6()
    {
        // The device is asked only when the run would do something.
        DirectorManager& director = GetDirectorManager();
        if (!IsFrameRenderingEnabled() || !director.PhaseHasWork(kDirectorPhaseBeforeRendering))
            return;
        // This phase does not ask whether the world plays. With no usable device the run is
        // skipped and queued commands keep waiting.
        GfxDevice* device = GetUncheckedGraphicsDevice();
        if (device != nullptr && device->IsValidState())
            director.RunPhase(kDirectorPhaseBeforeRendering);
    }

    struct DirectorSlot
    {
        int slot;
        PlayerLoopFunction function;
    };

    // The order of the table does not matter: each function goes to the slot its entry names.
    constexpr DirectorSlot kDirectorSlots[] = {
        {kDirectorFrameStartSlot, &DirectorFrameStart},
        {kDirectorFixedStepStartSlot, &DirectorFixedStepStart},
        {kDirectorPhase0Slot, &DirectorPlayingPhase<kDirectorPhaseFixedAfterScripts>},
        {kDirectorPhase1Slot, &DirectorPlayingPhase<kDirectorPhaseFixedAfterPhysics>},
        {kDirectorPhase2Slot, &DirectorPlayingPhase<kDirectorPhaseAfterUpdate>},
        {kDirectorPhase3Slot, &DirectorPlayingPhase<kDirectorPhaseBeforeLegacyAnimation>},
        {kDirectorPhase4Slot, &DirectorPlayingPhase<kDirectorPhaseAfterLegacyAnimation>},
        {kDirectorPhase5Slot, &DirectorPhase5AndCommands},
        {kDirectorCommandsWhileNotPlayingSlot, &DirectorCommandsWhileNotPlaying},
        {kDirectorPhase6Slot, &DirectorPhase6},
    };
}

void RegisterDirectorPlayerLoopSlots()
{
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    for (const DirectorSlot& entry : kDirectorSlots)
        slots[entry.slot] = entry.function;
}

void UnregisterDirectorPlayerLoopSlots()
{
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    for (const DirectorSlot& entry : kDirectorSlots)
        slots[entry.slot] = nullptr;
}
