#pragma once
// [SECTION] The director's entries of the player loop.
// The animation module writes these into its own slots at start-up and nulls them at
// shut-down (PlayerLoopSlots.h). Each entry tests its own conditions:
//
//   slot 31  every frame, before the fixed steps: port-storage restock, frame clock, frame ids
//   slot 35  each fixed step, before FixedUpdate: fixed clock, frame ids of phases 0 and 1
//   slot 38  phase 0 (after FixedUpdate)        slot 43  phase 1 (after the physics step)
//   slot 57  phase 2 (after Update)             slot 60  phase 3 (before legacy animation)
//   slot 62  phase 4 (after legacy animation)   slot 74  phase 5, the flush, the commands
//   slot 76  the commands, while the world is not playing
//   slot 87  phase 6 (before render preparation), when this pass renders and the device can
//
// Phases 0 to 5 run only while the world plays; slot 74's flush and commands always.

enum DirectorPlayerLoopSlot : int
{
    kDirectorFrameStartSlot = 31,
    kDirectorFixedStepStartSlot = 35,
    kDirectorPhase0Slot = 38,
    kDirectorPhase1Slot = 43,
    kDirectorPhase2Slot = 57,
    kDirectorPhase3Slot = 60,
    kDirectorPhase4Slot = 62,
    kDirectorPhase5Slot = 74,
    kDirectorCommandsWhileNotPlayingSlot = 76,
    kDirectorPhase6Slot = 87,
};

void RegisterDirectorPlayerLoopSlots();
void UnregisterDirectorPlayerLoopSlots();
