#pragma once
// The sound kit's test surface: process-wide controls that tests (the kit's and the audio
// module's) use to stand in for the outside world. The rest of the surface is on System:
// renderBlocks, the memory sink, the WAV sink and the virtual clock.

#include "Platform/SoundKit/SoundKit.h"

namespace soundkit
{
// [SECTION] Output drivers
// The driver list every system reports. Setting it (even to the same contents) counts as a
// change: each initialised system raises kSystemCallbackTypeDeviceListChanged once, in its
// next update. A selected driver past the new end falls back to 0.
struct TestDriver
{
    char name[64];
    Guid guid;
    Caps caps;
    int rate;
    SpeakerMode speakerMode;
};
constexpr int kMaxTestDrivers = 16;
// count 0 (or drivers null) empties the list; more than kMaxTestDrivers answers kErrInvalidParam.
Result Test_SetDrivers(const TestDriver* drivers, int count);

// [SECTION] Fault injection
// The occurrence-th call (1-based, counted from now) of the named call answers result
// without doing anything. Names are "Class::method" ("System::init", "Channel::setVolume")
// or "System_Create". Arm one entry per failing call; up to 32 at a time.
Result Test_InjectFault(const char* call, Result result, int occurrence);
void Test_ClearFaults();

// [SECTION] Opening
// While held, a sound created with kNonBlocking answers kOpenStateLoading from
// getOpenState until Test_FinishOpen gives it its last state (kOpenStateReady or
// kOpenStateError); without the hold memory sounds are ready when createSound returns.
void Test_HoldNonBlockingOpens(bool hold);
Result Test_FinishOpen(Sound* sound, OpenState state);

// [SECTION] Pacing
// While set, a system initialised with a paced output (auto-detect or no-sound) starts no
// mixer thread and mixes only in renderBlocks, as kOutputTypeNoSoundNRT does; getOutput
// still answers the output that was asked for. For code under test that chooses its
// output itself.
void Test_RenderOnCallingThread(bool enabled);

// [SECTION] Allocation counters
// Every allocation and free the kit makes (through the hooks or the default allocator).
struct MemoryStats
{
    uint64_t allocations;     // successful allocations and reallocations
    uint64_t frees;
    uint64_t currentBytes;
    uint64_t peakBytes;
};
void Memory_GetStats(MemoryStats* stats);

// [SECTION] Clock
// Moves a system's DSP clock (after init), so that tests reach the 32-bit word boundary
// without rendering for hours.
Result Test_SetDSPClock(System* system, unsigned int high, unsigned int low);
}  // namespace soundkit
