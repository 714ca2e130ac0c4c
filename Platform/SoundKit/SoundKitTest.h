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
// While held, a sound created with kNonBlocking reads kOpenStateLoading from getOpenState
// (its open runs as usual) until Test_FinishOpen: kOpenStateReady waits for the open to end
// and then shows how it ended (ready, or error for bad data), kOpenStateError shows an
// error whatever the data was.
void Test_HoldNonBlockingOpens(bool hold);
Result Test_FinishOpen(Sound* sound, OpenState state);

// [SECTION] Record drivers
// The record-driver table every system reports. Without a call it is what the variable
// SOUNDKIT_RECORD_DRIVERS describes (read once), else the one default driver
// ("Default Microphone", kDefaultRecordGuid, PCM16, 8000..48000 Hz, silent at 48000 Hz).
//   SOUNDKIT_RECORD_DRIVERS=entry[;entry...], entry = name|source[|guid as 32 hex digits]
//   source = silence | sine:<Hz>:<level> | sweep:<from Hz>:<to Hz>:<seconds>:<level> | wav:<path>
// Variable drivers are PCM16, 8000..48000 Hz, sources at 48000 Hz; a malformed entry is left out.
enum RecordSourceKind : int
{
    kRecordSourceSilence = 0,
    kRecordSourceSine,       // level × sin(2π × frequency × n / rate)
    kRecordSourceSweep,      // from frequency to frequencyEnd over sweepSeconds, then again
    kRecordSourceWav,        // the file's frames (mixed to mono) at its own rate, then silence
    kRecordSourceCallback,   // whatever the callback writes
};
// Writes count mono frames at the source's rate, on the thread that mixes blocks.
typedef void (*RecordSourceCallback)(float* frames, unsigned int count, void* userdata);
struct TestRecordDriver
{
    char name[64];
    Guid guid;
    Caps caps;
    int minFrequency;
    int maxFrequency;
    RecordSourceKind source;
    int sourceRate;              // Hz of the generators and the callback
    float frequency;
    float frequencyEnd;
    float sweepSeconds;
    float level;
    char wavPath[256];
    RecordSourceCallback callback;
    void* userdata;
};
constexpr Guid kDefaultRecordGuid = {0x4D534B52, 0x4D49, 0x4331, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
// A driver of the default's caps and rates with the given name and source.
TestRecordDriver DefaultRecordDriver(const char* name, RecordSourceKind source);
// More than kMaxTestDrivers answers kErrInvalidParam; 0 leaves no driver.
Result Test_SetRecordDrivers(const TestRecordDriver* drivers, int count);
// Back to the table of the variable, or the default.
void Test_RestoreRecordDrivers();

// [SECTION] Pacing
// While set, a system initialised with a paced output (auto-detect, no-sound or a device)
// starts no mixer thread and mixes only in renderBlocks, as kOutputTypeNoSoundNRT does (a
// device is written each block as it is mixed); getOutput answers the output in use as
// without it. For code under test that chooses its output itself.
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
