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
struct SystemImpl;

// [SECTION] Handles
// bits 0..3 kind, 4..7 system slot, 8..31 object index, 32..63 generation (never 0).
enum HandleKind : uint32_t
{
    kHandleSystem = 1,
    kHandleSound = 2,
    kHandleChannel = 3,
    kHandleGroup = 4,
    kHandleDSP = 5,
    kHandleConnection = 6,
    kHandleReverb = 7,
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
bool RendersOnCallingThread();  // Test_RenderOnCallingThread

int DriverCount();
bool ReadDriver(int index, TestDriver* driver);
uint32_t DriverListVersion();

// A line for the engine's log, as a warning or a plain message (SoundKitLog.cpp).
void KitLog(const char* line, bool warning);

// [SECTION] Device output (SoundKitAlsa.cpp)
constexpr int kMaxDevices = 32;         // the null output's entry among them
constexpr int kDeviceNameLength = 64;
struct DeviceEntry
{
    char name[kDeviceNameLength];  // shown: the first line of ALSA's description
    char id[128];                  // ALSA's device name ("default", "hw:CARD=PCH,DEV=0")
    Guid guid;
    bool nullOutput;               // the list's last entry: no device
};
struct DeviceOutput;
bool DeviceOutputsOn();
// The playback devices: ALSA's default device first, then the others ALSA names, then the
// null output. Listed on first use and again by RefreshDevices.
void RefreshDevices();
int DeviceCount();
bool ReadDevice(int index, DeviceEntry* entry);
// Opens the device for interleaved blocks of blockFrames frames with room for `blocks` of
// them; null with the reason otherwise.
DeviceOutput* OpenDeviceOutput(const char* id, int rate, int channels, unsigned int blockFrames, int blocks, char* reason,
                               size_t reasonSize);
void CloseDeviceOutput(DeviceOutput* out);
unsigned int DeviceOutputBufferFrames(const DeviceOutput* out);
SoundFormat DeviceOutputFormat(const DeviceOutput* out);
// Writes one block, blocking while the device is full; an underrun is recovered and
// counted. False (and the reason) when the device failed for good.
bool WriteDeviceOutput(DeviceOutput* out, const float* block, unsigned int frames, std::atomic<uint32_t>& underruns,
                       char* reason, size_t reasonSize);

// [SECTION] Objects
constexpr uint32_t kSoundChunkSize = 64;  // sound records come in chunks that never move

enum SoundKind : uint8_t
{
    kSoundKindPcm,        // PCM in data
    kSoundKindCoded,      // coded bytes in data, decoded per channel
    kSoundKindStream,     // decoded by the stream thread (stream)
    kSoundKindContainer,  // a bank: no data, sub-sounds
};

enum Codec : uint8_t
{
    kCodecPcm,
    kCodecVorbis,
    kCodecAdpcm,
    kCodecUser,           // a user sound's PCM read callback
    kCodecSilence,        // a user stream without one
};

struct StreamState;
struct OpenJob;
struct ByteSource;

struct SoundRecord
{
    Mutex shortLock;
    Mutex openLock;                        // held by the thread that opens it
    std::atomic<uint32_t> generation{1};  // bumped under shortLock when released
    std::atomic<bool> cancelOpen{false};
    bool live = false;                     // stateLock
    uint32_t nextFree = 0;                 // stateLock; free-list link (index + 1, 0 ends)

    // Written under shortLock by the open, before the open state leaves loading; fixed
    // while the sound lives.
    uint8_t* data = nullptr;
    uint32_t dataBytes = 0;       // bytes held (PCM, or coded)
    uint64_t storedBytes = 0;     // the data as stored (a stream's range in its file)
    uint32_t frames = 0;
    SoundFormat format = kSoundFormatNone;  // what getFormat answers
    SoundFormat pcmFormat = kSoundFormatNone;  // what its frames decode to
    int channels = 0;
    int bytesPerSample = 0;       // of pcmFormat
    SoundType type = kSoundTypeUnknown;
    SoundKind kind = kSoundKindPcm;
    Codec codec = kCodecPcm;
    Mode mode = 0;
    float defaultFrequency = 0.0f;
    StreamState* stream = nullptr;
    uint32_t parent = 0;          // a sub-sound's container (index + 1), 0 for none
    uint32_t* subSounds = nullptr;  // a container's sub-sound indices
    int subSoundCount = 0;
    ByteSource* sharedSource = nullptr;  // a streamed container's file, read by its sub-sounds' streams

    // stateLock
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    void* userData = nullptr;
    OpenState openState = kOpenStateReady;
    Result openResult = kOk;      // the failure calls answer once the open failed
    bool opening = false;         // a loader job still runs (or waits) for it
    bool held = false;            // Test_HoldNonBlockingOpens: the state waits for Test_FinishOpen
    OpenState heldState = kOpenStateReady;  // what the finished open came to while held

    // shortLock: Sound::lock's holder and depth
    int lockDepth = 0;
    ThreadId lockOwner = 0;
};

// A free record index, growing the chunk table when every record is used (stateLock held).
bool TakeSoundRecord(SystemImpl& s, uint32_t* index);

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
    struct ChannelDecoder* decoder;  // coded data: this channel's decoder

    // 3D, used while mode has k3D.
    Vector position3D;
    Vector velocity3D;
    Vector cone;
    float minDistance, maxDistance;
    float panLevel;
    float spread;
    float dopplerLevel;
    float distanceGain;       // the rolloff callback's last answer
    int reverbRoom;           // mB sent to the global reverb
    int dsp;                  // the unit played as the source (playDSP), -1 for a sound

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
    int mixUnit, headUnit;    // the group's mixing unit and head
    int treeConnection;       // head → parent's mixing unit (or the output unit), -1 once cut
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
    bool audible;             // mixed; otherwise a generator only runs and the position moves
    float* target;            // the group's mixing unit input
    float send;               // gain into the global reverb, 0 for none
    struct DSPRender* generator;  // playDSP: the unit that makes the samples
    struct ChannelDecoder* decoder;  // coded data
    StreamState* stream;          // a stream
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

// [SECTION] DSP units
enum DSPKind : uint8_t
{
    kDSPKindCustom,        // made from a description
    kDSPKindBuiltin,       // createDSPByType
    kDSPKindGroupMix,      // a group's mixing unit
    kDSPKindGroupHead,     // a group's head
    kDSPKindOutput,        // the output unit
    kDSPKindGlobalReverb,  // "SFX Reverb"
};

constexpr int kMaxBuiltinParameters = 16;
constexpr int kMaxGeneratorStep = 4;     // a generator makes at most this many frames per output frame

// A built-in unit's memory; each type extends it (SoundKitEffects.cpp, SoundKitReverb.cpp).
struct EffectState
{
    DSPType type;
    bool idle;                // silent in and out: the memory is clear and processing is skipped
};

// The part of a unit the rendering thread uses. Its address never changes while the unit
// lives. Once the unit is live only the rendering thread writes it (during the take, under
// stateLock, and during the block), until release has waited for the block in flight.
struct DSPRender
{
    DSPState state;
    DSPKind kind;
    DSPType type;
    DSPReadCallback read;
    float* in;                // bufferLength × outputChannels: the summed input
    float* out;               // the same, for units that process (null for passing units)
    const float* result;      // this block's output
    EffectState* effect;
    float params[kMaxBuiltinParameters];  // the values this block uses
    bool reset;               // clear the effect's memory before processing
    bool accumulates;         // voices mix into in this block
    // Generator (playDSP): frames made ahead of the channel's position.
    float* generated;
    int generatedChannels;
    uint32_t generatedCapacity;  // frames
    uint32_t generatedCount;
    int64_t generatedBase;    // stream frame of generated[0]
    uint32_t positionSerial;  // the channel's seek count the frames belong to
};

struct DSPRecord
{
    uint32_t generation;
    bool live;
    bool releasing;           // out of the graph; release waits for the block in flight
    int nextFree;             // index + 1, 0 ends
    DSPKind kind;
    DSPType type;
    char name[32];
    unsigned int version;
    int channels;
    DSPCreateCallback create;
    DSPReleaseCallback release;
    DSPResetCallback reset;
    DSPSetPositionCallback setposition;
    DSPSetParamCallback setparameter;
    DSPGetParamCallback getparameter;
    int numParameters;
    DSPParameterDesc* paramDescs;  // custom units: the copied descriptions
    float* values;            // custom units: the values last set
    float params[kMaxBuiltinParameters];  // built-in units
    void* userData;
    bool active;
    bool bypass;
    bool resetPending;        // built-in memory to clear at the next take
    int group;                // mixing unit and head: their group
    int playingChannel;       // the slot playing the unit, -1
    int firstInput, lastInput, numInputs;     // connections, in order
    int firstOutput, lastOutput, numOutputs;
    uint32_t stamp;           // per walk of the graph
    uint8_t walkState;
    int walkNext;             // the next connection a walk looks at
    DSPRender* render;
};

enum GraphWalkState : uint8_t
{
    kGraphWalkOpen = 1,  // on a walk's stack, its inputs being walked
    kGraphWalkDone = 2,  // listed in the plan
};

struct ConnectionRecord
{
    uint32_t generation;
    bool live;
    int nextFree;             // index + 1, 0 ends
    int input, output;        // units
    int prevInput, nextInput;    // in the output unit's list of inputs
    int prevOutput, nextOutput;  // in the input unit's list of outputs
    float mix;
};

struct ReverbRecord
{
    uint32_t generation;
    bool live;
    int nextFree;             // index + 1, 0 ends
    Vector position;
    float minDistance, maxDistance;
    ReverbProperties properties;
    bool active;
};

// One block's order of the graph, made under stateLock at the take, used by the rendering
// thread. Grown by the calls that add units and connections into a spare, which the next
// take puts in place, so the one in use never moves.
struct PlanStep
{
    DSPRender* render;
    int firstInput;
    int inputCount;
    bool bypass;
};

struct PlanInput
{
    const DSPRender* source;
    float mix;
};

struct Plan
{
    PlanStep* steps = nullptr;    // unitCapacity entries
    PlanInput* inputs = nullptr;  // connectionCapacity entries
    int* stack = nullptr;         // unitCapacity entries
    int unitCapacity = 0;
    int connectionCapacity = 0;
    int stepCount = 0;
};

// Built-in units (SoundKitEffects.cpp; the reverb in SoundKitReverb.cpp).
struct ParameterRange
{
    float min, max, defaultValue;
};
int BuiltinParameterCount(DSPType type);  // -1 for a type the kit does not build
const ParameterRange& BuiltinParameter(DSPType type, int index);
const char* BuiltinName(DSPType type);
bool CreateEffect(DSPRender& render, DSPType type, int sampleRate, int channels);
void FreeEffect(DSPRender& render);
void ResetEffect(DSPRender& render);
// out may not be in; frames at most bufferLength × kMaxGeneratorStep + 2.
void ProcessEffect(DSPRender& render, const float* in, float* out, unsigned int frames, int channels, int sampleRate);
// The reverb's share (SoundKitReverb.cpp).
bool CreateReverbEffect(EffectState*& effect, int sampleRate);
void FreeReverbEffect(EffectState* effect);
void ResetReverbEffect(EffectState* effect);
void ProcessReverbEffect(EffectState* effect, const float* params, const float* in, float* out, unsigned int frames,
                         int channels, int sampleRate);
// The global reverb's parameters from the weighted properties.
void ReverbParametersFrom(const ReverbProperties& properties, float* params);
float MillibelsToGain(float millibels);

// [SECTION] Block arithmetic (SoundKitGraph.cpp): the sums the graph makes of whole
// blocks, four floats at a time where the machine has vectors (the same results either way).
void AddBlock(float* __restrict to, const float* __restrict from, size_t count);
void AddScaledBlock(float* __restrict to, const float* __restrict from, float scale, size_t count);
void CopyScaledBlock(float* __restrict to, const float* __restrict from, float scale, size_t count);
// to += from and send += from × scale, in one pass.
void SplitBlock(float* __restrict to, float* __restrict send, const float* __restrict from, float scale, size_t count);

// [SECTION] 3D (SoundKit3D.cpp)
struct ListenerFrame
{
    Vector position;
    Vector right;             // unit vectors; both zero when the listener has no orientation
    Vector forward;
};
float DistanceBetween(const Vector& a, const Vector& b);
// The two side gains of a 3D channel: constant power by azimuth, spread towards equal.
void PanGains3D(const ListenerFrame& listener, const ChannelSlot& c, float* left, float* right);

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

// [SECTION] Byte sources (SoundKitFiles.cpp)
struct SystemImpl;

// What a callback's kErrNotReady does to the read that met it.
enum NotReadyPolicy : uint8_t
{
    kNotReadyFails,    // a blocking open: the open answers it
    kNotReadyWaits,    // the loader: asked again every 10 ms of kit time, failing after 30 s without progress
    kNotReadyReturns,  // a stream: the read answers it and the stream tries again later
};

struct FileCallbacks
{
    FileOpenCallback open;
    FileCloseCallback close;
    FileReadCallback read;
    FileSeekCallback seek;
};

// The bytes of a sound: memory, or a file through callbacks, cut to a range. Reads are
// positional (from the range's start) and go through a buffer of bufferCapacity bytes.
// One thread uses a source at a time.
struct ByteSource
{
    const uint8_t* memory = nullptr;
    FileCallbacks files = {};
    void* handle = nullptr;
    void* userdata = nullptr;
    bool isOpen = false;
    uint64_t base = 0;             // the range's start in the file
    uint64_t size = 0;             // the range's length
    uint64_t filePosition = 0;     // where the file's own position is
    uint8_t* buffer = nullptr;
    uint32_t bufferCapacity = 0;
    uint64_t bufferStart = 0;      // range position of buffer[0]
    uint32_t bufferFill = 0;
    SystemImpl* system = nullptr;
    // The opener hands these over once the stream thread may already be reading; a whole
    // source is only assigned by its owner before that.
    template<class T>
    struct HandedOver : std::atomic<T>
    {
        using std::atomic<T>::operator=;
        HandedOver(T v) : std::atomic<T>(v) {}
        HandedOver(const HandedOver& o) : std::atomic<T>(o.load(std::memory_order_relaxed)) {}
        HandedOver& operator=(const HandedOver& o)
        {
            this->store(o.load(std::memory_order_relaxed), std::memory_order_relaxed);
            return *this;
        }
    };
    HandedOver<NotReadyPolicy> policy{ kNotReadyFails };
    HandedOver<const std::atomic<bool>*> cancel{ nullptr };
    uint64_t stallStart = 0;       // kit clock of the first kErrNotReady of a stall, 0 for none
    MemoryType memoryType = kMemoryStreamFile;
};
Result OpenMemorySource(ByteSource& source, const uint8_t* memory, uint64_t size);
// Opens name through callbacks and cuts [offset, offset + length) (length 0: to the end);
// kErrFileEof when the range runs past the file's end.
Result OpenFileSource(ByteSource& source, SystemImpl* system, const FileCallbacks& files, const char* name, void* userdata,
                      uint64_t offset, uint64_t length, uint32_t bufferBytes, NotReadyPolicy policy,
                      const std::atomic<bool>* cancel = nullptr);
void CloseSource(ByteSource& source);
// Reads up to bytes at position; *got is what arrived. kErrFileEof when the range ends
// first, kErrNotReady (by the policy), kErrFileCouldNotSeek when position is behind the
// file and the file cannot seek back, or the callback's failure.
Result ReadAt(ByteSource& source, uint64_t position, void* out, uint32_t bytes, uint32_t* got);
// Waits until the kit clock has moved seconds on (or the wait is cancelled or the system
// closes); false when it did not get there.
bool WaitKitTime(SystemImpl& system, double seconds, const std::atomic<bool>* cancel);
uint64_t KitClock(SystemImpl& system);
FileCallbacks DefaultFileCallbacks();

// [SECTION] Codecs (SoundKitCodecs.cpp)
// Where a sound's frames lie in its source and how they are coded.
struct SoundLayout
{
    Codec codec = kCodecPcm;
    SoundFormat storedFormat = kSoundFormatNone;  // PCM: as stored; coded: the coded format
    SoundFormat pcmFormat = kSoundFormatNone;     // what a frame decodes to
    bool unsignedPcm8 = false;    // WAV 8-bit data
    int channels = 0;
    int rate = 0;
    uint32_t frames = 0;
    uint64_t dataOffset = 0;      // in the source
    uint64_t dataBytes = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;         // inclusive, 0 with loopStart 0: the whole sound
    SoundType type = kSoundTypeUnknown;
};

// Reads the headers: one layout for a plain sound, or count sub-sound layouts of a bank
// (*layouts allocated for the caller to KitFree). type: the suggestion (0 detects).
Result ParseSound(ByteSource& source, SoundType suggested, int maxChannels, SoundLayout** layouts, int* count,
                  bool* isBank);
constexpr uint32_t kPastEnd = 0xFFFFFFFFu;  // a frame index after a sound's end

// Decodes one sound's frames in order into its pcmFormat (PCM8 signed). Vorbis decodes
// through libvorbisfile, ADPCM block by block, user sounds through their callback.
struct FrameDecoder
{
    SoundLayout layout;
    ByteSource* source = nullptr;
    uint32_t position = 0;        // the frame Read gives next
    // Vorbis
    struct VorbisState* vorbis = nullptr;
    // ADPCM: the block last decoded
    int16_t* block = nullptr;
    uint32_t blockIndex = kPastEnd;
    uint8_t* scratch = nullptr;   // coded bytes of one block, or one read of PCM
    uint32_t scratchBytes = 0;
    // User sounds
    SoundPcmReadCallback pcmRead = nullptr;
    SoundPcmSetPosCallback pcmSetPos = nullptr;
    Sound* sound = nullptr;
    uint32_t readBytes = 0;       // at most this many bytes per pcmRead call
    bool blocked = false;         // the last read met kErrNotReady
};
Result OpenDecoder(FrameDecoder& decoder, const SoundLayout& layout, ByteSource* source);
void CloseDecoder(FrameDecoder& decoder);
Result SeekDecoder(FrameDecoder& decoder, uint32_t frame);
// Up to count frames into out (pcmFormat); *status: kOk, kErrFileEof at the data's end,
// kErrNotReady while the source is not ready, or a failure (data past it is unusable).
uint32_t DecodeFrames(FrameDecoder& decoder, void* out, uint32_t count, Result* status);
// The mixer's float value of count samples in format (as the mixer converts them).
void SamplesToFloat(SoundFormat format, const uint8_t* in, size_t count, float* out);

// [SECTION] Decoded voices (SoundKitDecode.cpp)
// Frames decoded ahead in playback order, each with its frame in the sound (kPastEnd for
// the silence after a sound's end), made under a loop rule.
struct DecodeFifo
{
    float* frames = nullptr;
    uint32_t* indices = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    int channels = 0;
    bool looping = false;
    uint32_t loopStart = 0, loopEnd = 0;
    uint32_t soundFrames = 0;
    uint32_t next = 0;            // the frame produced next, kPastEnd after the end
};
constexpr uint32_t kDecodeWindowFrames = 4096;  // the frames one mix step reads at most

// A channel's own decoder of coded data in memory.
struct ChannelDecoder
{
    ByteSource source;
    FrameDecoder decoder;
    DecodeFifo fifo;
    uint8_t* scratch = nullptr;   // one round's frames as decoded, made at the first fetch
    bool dry = false;             // the data ran out early: silence to its stated end
    ChannelDecoder* nextRetired = nullptr;
};
Result CreateChannelDecoder(SystemImpl& s, SoundRecord& sound, ChannelDecoder** out);  // sound's shortLock held
void FreeChannelDecoder(ChannelDecoder* decoder);

// A stream: its decoder runs on the stream thread, its channel takes the frames. Its lock
// is never taken with stateLock held (the stream thread's callbacks may take stateLock).
struct StreamState
{
    Mutex lock;                   // the fifo, the rule and the requests
    Semaphore filled;             // signalled by the stream thread after each round for this stream
    ByteSource* source = nullptr; // a container's, shared by its sub-sounds
    bool ownsSource = false;
    FrameDecoder decoder;         // the stream thread's
    DecodeFifo fifo;
    uint32_t target = 0;          // frames to keep decoded ahead
    uint8_t* scratch = nullptr;   // one round's decoded frames
    float* scratchFloats = nullptr;
    uint32_t scratchFrames = 0;
    bool blocked = false;         // lock: the source answered kErrNotReady; retried at retryAt
    uint64_t retryAt = 0;
    bool dry = false;             // lock: the data ran out early or failed: silence to its stated end
    bool waiting = false;         // lock: a deterministic channel waits for frames
    bool dead = false;            // streamLock: released from one of its own callbacks; the stream thread frees it
    // For getOpenState, which runs under stateLock and so never takes lock.
    std::atomic<uint32_t> bufferedFrames{0};
    std::atomic<bool> starvingNow{false};  // the last block found too few frames
    StreamState* next = nullptr;  // the stream thread's list
};
// Makes the stream of a sound from its layout (source taken over when owned).
Result CreateStream(SystemImpl& s, SoundRecord& sound, const SoundLayout& layout, ByteSource* source, bool ownsSource,
                    const CreateSoundExInfo* exinfo, Sound* handle, StreamState** out);
void ReleaseStream(SystemImpl& s, StreamState* stream);

// The frames a decoded voice reads from first on, in playback order under the channel's
// loop rule: up to need of them, fewer only while a stream is not ready. The window stays
// valid until the next fetch. The sound's shortLock is held.
uint32_t FetchCodedFrames(ChannelDecoder& decoder, uint32_t first, uint32_t need, bool looping, uint32_t loopStart,
                          uint32_t loopEnd, const float** window);
// deterministic: wait for the stream thread rather than play what is there.
uint32_t FetchStreamFrames(SystemImpl& s, StreamState& stream, uint32_t first, uint32_t need, bool looping,
                           uint32_t loopStart, uint32_t loopEnd, bool deterministic, float* window);

// [SECTION] Opening (SoundKitOpen.cpp)
// A non-blocking open waiting for the loader.
struct OpenJob
{
    uint32_t index;
    uint32_t generation;
    Mode mode;
    CreateSoundExInfo exinfo;
    char* name;                   // a copy of a file name
    const char* callerName;       // what the caller passed: a sound's own file callbacks get it as it is
    const uint8_t* memory;        // user PCM: none
    FileCallbacks files;
    uint32_t streamBufferBytes;
    OpenJob* next;
};

// [SECTION] Recording (SoundKitRecord.cpp)
constexpr int kMaxRecordDrivers = 16;
struct RecordSourceState;
struct Recording
{
    bool active = false;
    uint32_t soundIndex = 0;
    uint32_t soundGeneration = 0;
    bool loop = false;
    uint64_t startClock = 0;
    uint64_t written = 0;         // frames written since the start
    uint32_t frames = 0;          // the sound's
    int rate = 0;
    RecordSourceState* source = nullptr;
};
bool ReadRecordDriver(int index, TestRecordDriver* driver);
int RecordDriverCount();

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
    // The output in use: auto-detect resolved to the device or the null output (stateLock).
    OutputType activeOutput = kOutputTypeAutoDetect;
    // The open device: the mixer thread's while it runs, else the caller's of renderBlocks
    // (under renderLock), init and close.
    DeviceOutput* device = nullptr;
    std::atomic<uint32_t> underruns{0};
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

    // 3D (stateLock).
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    Vector listenerPosition = {0.0f, 0.0f, 0.0f};
    Vector listenerVelocity = {0.0f, 0.0f, 0.0f};
    Vector listenerForward = {0.0f, 0.0f, 1.0f};
    Vector listenerUp = {0.0f, 1.0f, 0.0f};
    RolloffCallback rolloffCallback = nullptr;
    struct RolloffEntry
    {
        int slot;
        uint32_t generation;
        float distance;
    };
    RolloffEntry* rolloffList = nullptr;  // maxChannels entries: update's copy
    bool rollingOff = false;              // update is calling the rolloff callback

    // DSP graph (stateLock).
    DSPRecord* dsps = nullptr;
    int dspCapacity = 0;
    int dspHighWater = 0;
    int freeDspHead = 0;
    ConnectionRecord* connections = nullptr;
    int connectionCapacity = 0;
    int connectionHighWater = 0;
    int freeConnectionHead = 0;
    ReverbRecord* reverbs = nullptr;
    int reverbCapacity = 0;
    int reverbHighWater = 0;
    int freeReverbHead = 0;
    int outputUnit = -1;
    int globalReverbUnit = -1;
    uint32_t walkStamp = 0;
    int* walkStack = nullptr;         // dspCapacity entries, for loop checks
    Plan plan;                        // the rendering thread's
    Plan spare;                       // grown for the current capacities, taken at the next take
    bool rendering = false;           // a block is between its take and its write-back
    ThreadId renderThread = 0;
    uint32_t planStamp = 0;           // the walk stamp of the plan in use
    float* generatorInput = nullptr;  // the silence generators read, cleared before each
    float* silence = nullptr;         // what a unit without inputs reads; never written
    float* sendScratch = nullptr;     // a sending voice's block before it is split
    float* sendTarget = nullptr;      // this block's global reverb input, null for none

    // Mixer thread and virtual clock.
    Thread mixerThread;
    Semaphore clockAdvanced;
    Semaphore blockMixed;
    std::atomic<uint64_t> grantedFrames{0};
    std::atomic<uint64_t> renderedFrames{0};

    // File access and streams (stateLock).
    FileCallbacks files = {};     // the system's, or the kit's own when open is null
    uint32_t streamBufferBytes = 16384;  // each stream's file buffer and decoded read-ahead
    unsigned int streamBufferSize = 16384;   // as set
    TimeUnit streamBufferUnit = kTimeUnitRawBytes;
    StreamState* streams = nullptr;  // the stream thread's list (streamLock)
    Mutex streamLock;
    Thread streamThread;
    Semaphore streamWake;
    bool streamThreadRunning = false;   // streamLock
    ThreadId streamThreadId = 0;        // streamLock
    float* decodeWindow = nullptr;   // (kDecodeWindowFrames + 2) × kMaxInputChannels: a stream's frames for one step
    ChannelDecoder* retiredDecoders = nullptr;  // freed once the block in flight is done

    // The loader (stateLock).
    OpenJob* jobs = nullptr;
    OpenJob* lastJob = nullptr;
    Thread loaderThread;
    Semaphore loaderWake;         // a job, a cancel, a block mixed while it waits, close
    Semaphore openFinished;       // after every job (Test_FinishOpen waits on it)
    bool loaderRunning = false;
    bool loaderWaitsForClock = false;
    std::atomic<bool> closing{false};

    // Recording (renderLock for changes; stateLock for queries).
    Recording recordings[kMaxRecordDrivers];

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
    DSPRecord* DSPFor(const HandleBits& bits);
    ConnectionRecord* ConnectionFor(const HandleBits& bits);
    ReverbRecord* ReverbFor(const HandleBits& bits);
    System* SystemHandle() const;
    Channel* ChannelHandle(int slot) const;
    ChannelGroup* GroupHandle(int group) const;
    DSP* DSPHandle(int unit) const;
    DSPConnection* ConnectionHandle(int connection) const;
    Reverb* ReverbHandle(int reverb) const;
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
    void UpdateRolloff();              // calls the rolloff callback outside stateLock
    ListenerFrame Listener() const;
    float DefaultRolloff(const ChannelSlot& c, float distance) const;

    // DSP graph (SoundKitDSP.cpp; stateLock held unless said otherwise).
    int CreateUnit(DSPKind kind, DSPType type, int channels);  // index, or -1 without memory
    // A connection input → output, placed before another of output's inputs (-1: last).
    int Connect(int input, int output, float mix, int before);
    void Disconnect(int connection);
    void MoveConnection(int connection, int output);  // to the end of another unit's inputs
    // The group's head feeds the parent's mixing unit (its link moved, or made again when
    // it was cut); false without memory.
    bool AttachGroupHead(int group, int parent);
    void DisconnectUnit(int unit, bool inputs, bool outputs);
    bool FeedsInto(int from, int to);  // a path from's output ... → to's input
    bool GrowSpare();                  // the spare plan for the current capacities
    bool IsRenderingThread() const;
    // Takes the unit out of the graph and frees it once no block uses it; stateLock must
    // not be held (it waits for the block in flight).
    void FreeUnitAfterBlock(int unit, uint32_t generation);
    void FreeUnitNow(int unit);        // no block uses it (close, failed creation)
    void ReleaseAllUnits();            // close: user units' release callbacks, then every unit

    // Mixer (SoundKitGraph.cpp, rendering thread).
    void BuildPlan();                  // stateLock held
    bool IsPulled(int unit) const;     // listed in the plan in use (stateLock held)
    void WeighReverbs(ReverbProperties* properties);  // stateLock held
    void RenderGraph(float* block);    // after the take, outside stateLock

    // Mixer (renderLock held by the caller).
    void RenderBlock();
    // Output (SoundKitOutput.cpp).
    // How a start treats the device: auto-detect's fallback to the null output, a device
    // that must open (a driver selected after init), or the null output alone.
    enum OutputStart
    {
        kStartAsAsked,
        kStartDeviceOrFail,
        kStartNullOnly,
    };
    bool StartOutput(OutputStart how);
    void StopOutput();
    // The driver list this system shows: the test surface's when it set one, else the
    // devices when this system may play to one, else none (driver 0 is the null output).
    bool ListsDevices() const;
    int OutputDriverCount() const;
    bool ReadOutputDriver(int index, TestDriver* driver) const;
    // Opens the selected device when the output plays to devices (false: it did not open and
    // the output type or the start asked for it); otherwise, or when auto-detect found none,
    // the null output.
    bool OpenChosenOutput(OutputStart how);
    void CloseDevice();
    // Writes the block to the device; a device that failed is closed and the null output
    // takes over (false then).
    bool WriteDevice(const float* block);
    void WriteSinks(const float* block, unsigned int frames);
    void CloseWavSink();
    Result CloseWavSinkLocked();  // sinkLock held; writes the final sizes
    void FreeMemorySink();
    static void* MixerThreadMain(void* system);
    // After each mixed block (renderLock held, no other lock): the recorder, the clock's waiters.
    void AfterBlock();
    void RunRecorder();

    // Opening (SoundKitOpen.cpp).
    void StartLoaderIfNeeded();   // stateLock held
    void StopLoader();
    static void* LoaderThreadMain(void* system);
    // Streams (SoundKitDecode.cpp).
    bool StartStreamThread();
    void StopStreamThread();
    static void* StreamThreadMain(void* system);
    void RetireDecoder(ChannelDecoder* decoder);  // stateLock held
    void FreeRetiredDecoders();                   // stateLock held, no block in flight
    void StopRecordings();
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
