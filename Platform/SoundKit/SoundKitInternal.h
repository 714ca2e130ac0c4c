#pragma once
// The kit's inside: handle bits, memory routing, the system's tables and the mixer's
// per-block records. Only the kit's own units include this.
//
// Locks, in the only order they nest:
//   renderLock  one block renders at a time (renderBlocks callers, the mixer thread)
//   stateLock   the tables; the mixer holds it only to take and to write back a block
//   sinkLock    the memory and WAV sinks
// A sound's shortLock is never taken while stateLock is held: the mixer holds it while it
// reads the sound's data, Sound::lock holds it until unlock, release holds it to free.

#include <atomic>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

namespace soundkit
{
namespace detail
{
// [SECTION] Handles
// bits 0..3 kind, 4..7 system slot, 8..31 object index, 32..63 generation (never 0).
enum HandleKind : uint32_t
{
    kHandleSystem = 1,
    kHandleSound = 2,
    kHandleChannel = 3,
    kHandleGroup = 4,
};
constexpr uint32_t kMaxSystems = 16;
constexpr uint32_t kMaxObjectIndex = 0xFFFFFF;

struct HandleBits
{
    uint32_t kind;
    uint32_t system;
    uint32_t index;
    uint32_t generation;
};

inline uintptr_t MakeHandleValue(HandleKind kind, uint32_t system, uint32_t index, uint32_t generation)
{
    return ((uintptr_t)generation << 32) | ((uintptr_t)(index & kMaxObjectIndex) << 8) |
           ((uintptr_t)(system & 0xF) << 4) | (uintptr_t)kind;
}

template<class T>
inline T* MakeHandle(HandleKind kind, uint32_t system, uint32_t index, uint32_t generation)
{
    return reinterpret_cast<T*>(MakeHandleValue(kind, system, index, generation));
}

inline HandleBits DecodeHandle(const void* handle)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    return HandleBits{(uint32_t)(v & 0xF), (uint32_t)((v >> 4) & 0xF), (uint32_t)((v >> 8) & kMaxObjectIndex),
                      (uint32_t)(v >> 32)};
}

// A fresh generation from one process-wide counter (never 0, so a zeroed handle never
// matches).
uint32_t NewGeneration();

// [SECTION] Memory
void* KitAllocate(size_t size, MemoryType type, const char* where);
void KitFree(void* pointer, const char* where);
bool KitMemoryHeld();
template<class T>
inline T* KitAllocateArray(size_t count, MemoryType type, const char* where)
{
    return static_cast<T*>(KitAllocate(count * sizeof(T), type, where));
}

// [SECTION] Test controls
// True (and the result to answer) when an armed fault fires for this call.
bool TakeFault(const char* call, Result* result);
extern std::atomic<int> g_ArmedFaults;
#define SOUNDKIT_FAULT_POINT(call)                                                          \
    do                                                                                       \
    {                                                                                        \
        ::soundkit::Result _faultResult;                                                     \
        if (::soundkit::detail::g_ArmedFaults.load(std::memory_order_relaxed) != 0 &&       \
            ::soundkit::detail::TakeFault((call), &_faultResult))                            \
            return _faultResult;                                                             \
    } while (0)

bool HoldsNonBlockingOpens();

int DriverCount();
bool ReadDriver(int index, TestDriver* driver);
uint32_t DriverListVersion();

// [SECTION] Objects
constexpr uint32_t kSoundChunkSize = 64;  // sound records come in chunks that never move

struct SoundRecord
{
    Mutex shortLock;
    std::atomic<uint32_t> generation{1};  // bumped under shortLock when released
    bool live = false;                     // stateLock
    uint32_t nextFree = 0;                 // stateLock; free-list link (index + 1, 0 ends)

    // Written under shortLock before the sound goes live, fixed while it lives.
    uint8_t* data = nullptr;
    uint32_t dataBytes = 0;
    uint32_t frames = 0;
    SoundFormat format = kSoundFormatNone;
    int channels = 0;
    int bytesPerSample = 0;
    SoundType type = kSoundTypeUnknown;
    Mode mode = 0;
    float defaultFrequency = 0.0f;

    // stateLock
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    void* userData = nullptr;
    OpenState openState = kOpenStateReady;

    // shortLock: Sound::lock's holder and depth
    int lockDepth = 0;
    ThreadId lockOwner = 0;
};

// Frames for a position or length given in ms, PCM frames or PCM bytes; false for other units.
bool FramesFromUnit(const SoundRecord& sound, unsigned int value, TimeUnit unit, uint64_t* frames);

enum ChannelSlotState : uint8_t
{
    kSlotFree,
    kSlotPlaying,
    kSlotEnded,     // ended by itself: END waits for the next update
    kSlotStopping,  // END being delivered by stop, release or close
};

struct ChannelSlot
{
    uint32_t generation;
    ChannelSlotState state;
    uint32_t nextFree;       // index + 1, 0 ends
    uint32_t soundIndex;
    uint32_t soundGeneration;
    SoundRecord* sound;
    int group;
    int prevInGroup;
    int nextInGroup;

    float volume;
    float frequency;
    float pan;
    bool mute;
    bool paused;
    bool looping;
    int priority;
    Mode mode;
    uint32_t delayHigh[kDelayTypeCount];
    uint32_t delayLow[kDelayTypeCount];
    int64_t position;         // 32.32 fixed point, frames
    uint32_t positionSerial;  // bumped by setPosition: a block's write-back keeps the seek
    uint32_t pausedSerial;    // bumped by setPaused: a pause delay's write-back yields to it
    uint64_t age;

    void* userData;
    ChannelCallback callback;

    // Stored 3D values and reverb send.
    Vector position3D;
    Vector velocity3D;
    Vector coneOrientation;
    float minDistance;
    float maxDistance;
    float panLevel3D;
    float spread3D;
    float dopplerLevel;
    ReverbChannelProperties reverb;

    bool isVirtual;
    bool reportedVirtual;     // the state the last VIRTUALVOICE callback (or the start) told
    int eventIndex;           // entry in the system's event list, -1 when not listed
    uint32_t pendingToggles;
    float rankAudibility;     // volume × group volumes × audibility factors, per ranking
};

struct GroupRecord
{
    uint32_t generation;
    bool live;
    int nextFree;             // index + 1, 0 ends
    char* name;
    int parent;
    int firstChild, lastChild, prevSibling, nextSibling, numGroups;
    int firstChannel, lastChannel, numChannels;
    float volume, pitch, audibility;
    bool mute;
    // Per-ranking memo: the products over the group and its parents.
    uint32_t memoStamp;
    float effectiveVolume, effectivePitch, effectiveAudibility;
    bool effectiveMute;
};

// [SECTION] Mixer records
// What one real voice mixes in one block, taken under stateLock.
struct MixVoice
{
    int slot;
    uint32_t slotGeneration;
    uint32_t positionSerial;
    uint32_t pausedSerial;
    SoundRecord* sound;
    uint32_t soundGeneration;
    int64_t position;
    int64_t step;
    bool looping;
    uint32_t loopStart, loopEnd;
    int first, last;          // frames [first, last) of the block
    bool endsAtLast;          // an end delay falls inside the block
    bool pausesAtLast;        // a pause delay falls inside the block
    float gainLeft, gainRight;
    bool ended;               // set by the mix
};

// The source of one voice's samples while the sound's shortLock is held.
struct VoiceSource
{
    const uint8_t* data;
    uint32_t frames;
    int channels;
    SoundFormat format;
};

// Mixes frames [first, last) of v into out (outChannels interleaved, frame 0 = block
// start), advancing v.position; sets v.ended at the sound's end. Defined in the mixer.
void MixVoiceSpan(MixVoice& v, const VoiceSource& source, float* out, int outChannels);
// Advances a position over count frames without reading samples; true when it ended.
bool AdvancePosition(int64_t& position, int64_t step, int count, uint32_t frames, bool looping,
                     uint32_t loopStart, uint32_t loopEnd);

struct EventRef
{
    int slot;
    uint32_t generation;
};

// [SECTION] Outputs
struct WavSink
{
    int fd = -1;
    SoundFormat format = kSoundFormatNone;
    uint32_t headerBytes = 0;
    uint64_t dataBytes = 0;
    int16_t* scratch = nullptr;  // one block converted to PCM16
    bool full = false;           // the RIFF size limit was reached: later blocks are not kept
    bool failed = false;         // a write failed: closing answers kErrFileBad
};

// [SECTION] System
struct SystemImpl
{
    Mutex renderLock;
    Mutex stateLock;
    Mutex sinkLock;
    uint32_t registrySlot = 0;
    uint32_t generation = 0;

    // Settings (stateLock).
    OutputType output = kOutputTypeAutoDetect;
    SpeakerMode speakerMode = kSpeakerModeStereo;
    int sampleRate = 48000;
    int outputChannelsOverride = 0;
    int maxInputChannels = kMaxInputChannels;
    unsigned int blockLength = 1024;
    int numBuffers = 4;
    int softwareChannels = 32;
    int driver = 0;
    bool virtualClock = false;
    SystemCallback callback = nullptr;
    uint32_t driverListVersion = 0;

    // Initialised state.
    bool initialised = false;
    bool threaded = false;
    int maxChannels = 0;
    InitFlags initFlags = 0;
    void* extraDriverData = nullptr;
    int outputChannels = 2;
    uint64_t dspClock = 0;     // stateLock
    uint64_t playSerial = 0;
    uint32_t memoStamp = 0;

    ChannelSlot* channels = nullptr;
    uint32_t freeChannelHead = 0;

    SoundRecord** soundChunks = nullptr;
    uint32_t soundChunkCount = 0;
    uint32_t soundHighWater = 0;
    uint32_t freeSoundHead = 0;

    GroupRecord* groups = nullptr;
    int groupCapacity = 0;
    int groupHighWater = 0;
    int freeGroupHead = 0;
    int* groupChain = nullptr;   // scratch for the group memo, groupCapacity entries

    int* rankOrder = nullptr;    // maxChannels entries
    MixVoice* voices = nullptr;  // maxChannels entries
    int voiceCount = 0;
    float* mixBuffer = nullptr;  // blockLength × outputChannels

    EventRef* events = nullptr;  // maxChannels entries: slots with callbacks due
    int eventCount = 0;
    EventRef* delivery = nullptr;  // update's copy
    bool delivering = false;       // update is delivering: a nested update leaves events queued

    // Mixer thread and virtual clock.
    Thread mixerThread;
    Semaphore clockAdvanced;
    Semaphore blockMixed;
    std::atomic<uint64_t> grantedFrames{0};
    std::atomic<uint64_t> renderedFrames{0};

    // Sinks (sinkLock).
    float* memorySink = nullptr;
    unsigned int memoryCapacity = 0;
    unsigned int memoryRead = 0;      // ring start, frames
    unsigned int memoryHeld = 0;
    unsigned int memoryDropped = 0;
    WavSink wav;

    // Tables (stateLock held).
    SoundRecord* SoundAt(uint32_t index) const;
    ChannelSlot* ChannelFor(const HandleBits& bits);
    SoundRecord* SoundFor(const HandleBits& bits);
    GroupRecord* GroupFor(const HandleBits& bits);
    Channel* ChannelHandle(int slot) const;
    ChannelGroup* GroupHandle(int group) const;
    int CreateGroup(const char* name);  // index, or -1 without memory
    void LinkChannelToGroup(int slot, int group);
    void UnlinkChannelFromGroup(int slot);
    void LinkGroupToParent(int group, int parent);
    void UnlinkGroupFromParent(int group);
    void ComputeGroupMemo(int group);
    void RankVoices();
    void QueueEvent(int slot);
    void FreeChannelSlot(int slot);

    // Channel end, on the caller's thread: delivers END once (stateLock taken and released
    // inside) and reclaims the slot.
    void EndChannelNow(int slot, uint32_t generation);
    // Stops every channel of a sound (index, generation), or of every sound when all.
    void StopChannelsOfSound(uint32_t soundIndex, uint32_t soundGeneration, bool all);
    void ReleaseSoundRecord(uint32_t index);
    void DeliverEvents();

    // Mixer (renderLock held by the caller).
    void RenderBlock();
    // Output (SoundKitOutput.cpp).
    bool StartOutput();
    void StopOutput();
    void WriteSinks(const float* block, unsigned int frames);
    void CloseWavSink();
    Result CloseWavSinkLocked();  // sinkLock held; writes the final sizes
    void FreeMemorySink();
    static void* MixerThreadMain(void* system);
};

// Stops the output, ends every channel, releases every sound and group; keeps settings.
Result CloseSystem(SystemImpl& system);

// Decodes a handle of the given kind and holds its system's stateLock while alive.
class HandleLock
{
public:
    HandleLock(const void* handle, HandleKind kind);
    ~HandleLock()
    {
        if (m_System != nullptr)
            m_System->stateLock.Unlock();
    }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    SystemImpl* System() const { return m_System; }
    const HandleBits& Bits() const { return m_Bits; }
    // Drops the lock for good (the system stays reachable through System()).
    void Release()
    {
        if (m_System != nullptr)
            m_System->stateLock.Unlock();
        m_Released = m_System;
        m_System = nullptr;
    }
    SystemImpl* Released() const { return m_Released; }

private:
    SystemImpl* m_System = nullptr;
    SystemImpl* m_Released = nullptr;
    HandleBits m_Bits;
};

int OutputChannelsForSpeakerMode(SpeakerMode mode);
int BytesPerSample(SoundFormat format);
bool IsFinite(float value);
}  // namespace detail
}  // namespace soundkit
