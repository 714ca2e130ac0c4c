#pragma once
// The sound kit: the sound system the audio module plays through. A small float mixer of
// our own: sounds hold PCM data, channels play sounds, channel groups nest and scale
// channels, DSP units process the mix on its way to the output, and one mix per block goes
// to the output and its taps.
//
// Where to look
//   [SECTION] Results and constants      the numbers callers store and compare
//   [SECTION] DSP types and parameters   the built-in units and their parameter indices
//   [SECTION] Records and callbacks      plain records passed in and out
//   [SECTION] Reverb presets             the 27 environments shared with the engine
//   [SECTION] Global calls               memory hooks, debug level, creating a system
//   [SECTION] System / Sound / Channel / ChannelGroup / DSP / DSPConnection / Reverb
//   [SECTION] Mix model                  what the mixer does with the values set below
//   [SECTION] DSP graph                  how units, groups and channels connect
//   [SECTION] Opening                    formats, modes, file access, streams, the loader
//   [SECTION] Recording                  record drivers and what they write
//
// Handles. A System*, Sound*, Channel*, ChannelGroup*, DSP*, DSPConnection* or Reverb* is a
// handle, not an address: its bits name the kind, the system, a slot and the slot's
// generation. Calls decode it, so a handle to a released object (or a channel that has
// ended and been reclaimed) answers kErrInvalidHandle and never touches freed memory. Never
// dereference one.
//
// Threads. Every call is safe from any thread (but not while the same system is being
// released); one lock guards the system's tables and the mixer takes it only at the start
// and end of a block. Callbacks run on the thread that calls System::update (channel END
// and VIRTUALVOICE, the 3D rolloff callback, the system callback) or on the thread that
// calls Channel::stop, Sound::release or System::close (END of a stopped channel), never
// on the mixer thread. DSP read callbacks are the exception: they run on the mixer thread
// (or on the caller of renderBlocks); a unit's create, release, reset, set-position and
// parameter callbacks run on the thread that makes the call that causes them. Callbacks
// may call back into the kit; a DSP callback may not release units or groups (those calls
// answer kErrInvalidParam while a block renders on the calling thread).
//
// Memory. Everything the kit allocates goes through Memory_Initialize's hooks (or the
// engine's allocator under memory label 30); voices, groups, units, connections and buffers
// are taken at init, createChannelGroup, createSound, createDSP, createReverb, addInput
// (and the other calls that connect units) and playDSP, never per block.

#include <stddef.h>
#include <stdint.h>

namespace soundkit
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;            // a processing unit in the graph between channels and the output
class DSPConnection;  // a connection from one unit's output to another unit's input
class Reverb;         // a 3D reverb zone mixed by the listener's position

// [SECTION] Results and constants

enum Result : int
{
    kOk = 0,
    kErrDspConnection = 4,      // the connection would make a loop in the graph
    kErrDspInUse = 8,           // the unit is already connected or played where the call needs it free
    kErrChannelAlloc = 10,      // no free channel: more playing channels than init's count
    kErrFileBad = 19,
    kErrFileCouldNotSeek = 20,
    kErrFileEof = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,            // data in a format the kit does not open
    kErrInternal = 33,
    kErrInvalidFloat = 35,      // NaN or infinity passed as a float
    kErrInvalidHandle = 36,     // released object, reclaimed channel, wrong kind of handle
    kErrInvalidParam = 37,
    kErrInitialized = 38,       // allowed only before System::init
    kErrMemory = 43,
    kErrNotReady = 54,
    kErrOutputInit = 62,        // the output (or the chosen driver) could not be started
    kErrUnsupported = 80,
    kErrUninitialized = 81,     // allowed only after System::init
};

// One text per code 0..95 ("No errors." for 0); any other code reads "Unknown error.".
// The name is in parentheses so that the engine's log macro of the same name, when it is
// defined before this header, leaves the declaration alone (callers write it so too).
const char* (ErrorString)(int result);
constexpr int kResultTextCount = 96;

typedef uint32_t Mode;  // bits of createSound's mode and Channel::setMode
constexpr Mode kDefault = 0x0;
constexpr Mode kLoopOff = 0x1;
constexpr Mode kLoopNormal = 0x2;
constexpr Mode k2D = 0x8;
constexpr Mode k3D = 0x10;                  // panned by the listener (see the mix model)
constexpr Mode kHardware = 0x20;            // mixed in software like everything else
constexpr Mode kSoftware = 0x40;
constexpr Mode kCreateStream = 0x80;        // decoded while it plays, on the stream thread (see Opening)
constexpr Mode kCreateSample = 0x100;       // decoded into memory at open (the default)
constexpr Mode kCreateCompressedSample = 0x200;  // coded data kept in memory, decoded per channel
constexpr Mode kOpenUser = 0x400;           // no data: exinfo's shape, silent or from the PCM read callback
constexpr Mode kOpenMemory = 0x800;         // nameOrData points at the sound's bytes
constexpr Mode kOpenRaw = 0x1000;           // headerless PCM of exinfo's format, channels and rate
constexpr Mode kAccurateTime = 0x4000;
constexpr Mode kMpegSearch = 0x8000;        // accepted; no effect (no MPEG decoder)
constexpr Mode kNonBlocking = 0x10000;      // opened on the loader thread (see Opening)
constexpr Mode kIgnoreTags = 0x2000000;     // accepted; no effect (tags are never read)

typedef uint32_t TimeUnit;
constexpr TimeUnit kTimeUnitMs = 0x1;
constexpr TimeUnit kTimeUnitPcm = 0x2;
constexpr TimeUnit kTimeUnitPcmBytes = 0x4;
constexpr TimeUnit kTimeUnitRawBytes = 0x8;

enum SoundFormat : int
{
    kSoundFormatNone = 0,
    kSoundFormatPcm8 = 1,    // signed
    kSoundFormatPcm16 = 2,
    kSoundFormatPcm24 = 3,   // three bytes, least significant first
    kSoundFormatPcm32 = 4,
    kSoundFormatPcmFloat = 5,
    // Coded formats: what getFormat answers for a sound kept coded (compressed samples and
    // streams); their samples are reached only by playing them.
    kSoundFormatImaAdpcm = 6,
    kSoundFormatVorbis = 7,
};

// The data's type: what getFormat answers, and what exinfo's suggestedsoundtype asks for
// (0 detects RIFF WAVE, Ogg and our bank by their first bytes). A suggested type the data
// is not answers kErrFormat, as do the types no decoder is linked for.
enum SoundType : int
{
    kSoundTypeUnknown = 0,
    kSoundTypeFsb = 8,       // our sound bank, "MSB1" (SoundBankLayout.h), with sub-sounds
    kSoundTypeIt = 10,       // no decoder
    kSoundTypeMod = 12,      // no decoder
    kSoundTypeMpeg = 13,     // no decoder
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,      // with kOpenRaw
    kSoundTypeS3m = 17,      // no decoder
    kSoundTypeUser = 19,
    kSoundTypeWav = 20,      // PCM8/16/24/32 and float, plain or extensible format chunk
    kSoundTypeXm = 21,       // no decoder
};

enum OpenState : int
{
    kOpenStateReady = 0,
    kOpenStateLoading = 1,
    kOpenStateError = 2,
};

enum DelayType : int
{
    kDelayTypeEndMs = 0,          // stored only
    kDelayTypeDspClockStart = 1,  // the channel's first frame plays at this clock
    kDelayTypeDspClockEnd = 2,    // the channel ends at this clock
    kDelayTypeDspClockPause = 3,  // the channel pauses at this clock
    kDelayTypeCount = 4,
};

enum SpeakerMode : int
{
    kSpeakerModeRaw = 0,          // not accepted by setSpeakerMode
    kSpeakerModeMono = 1,         // 1 output channel
    kSpeakerModeStereo = 2,       // 2
    kSpeakerModeQuad = 3,         // 4
    kSpeakerModeSurround = 4,     // 5
    kSpeakerMode5Point1 = 5,      // 6
    kSpeakerMode7Point1 = 6,      // 8
    kSpeakerModeMatrix5Point1 = 7,  // 5.1 matrix-encoded into 2 channels
};

enum OutputType : int
{
    // The selected device when device outputs are on (SetDeviceOutputs) and it opens, else
    // the paced null output (with one log line when a device did not open).
    kOutputTypeAutoDetect = 0,
    kOutputTypeNoSound = 2,       // null output paced in real time by the mixer thread
    kOutputTypeNoSoundNRT = 4,    // no mixer thread: blocks mix on the caller in renderBlocks
    kOutputTypeAlsa = 8,          // the selected ALSA device, whatever the switch; init fails without it
};

typedef uint32_t Caps;            // driver capability bits
constexpr Caps kCapsNone = 0x0;
constexpr Caps kCapsHardware = 0x1;
constexpr Caps kCapsOutputMultichannel = 0x2;
constexpr Caps kCapsOutputFormatPcm8 = 0x4;
constexpr Caps kCapsOutputFormatPcm16 = 0x8;
constexpr Caps kCapsOutputFormatPcm24 = 0x10;
constexpr Caps kCapsOutputFormatPcm32 = 0x20;
constexpr Caps kCapsOutputFormatPcmFloat = 0x40;

enum DspResampler : int
{
    kDspResamplerNoInterp = 0,    // not accepted: the mixer interpolates linearly
    kDspResamplerLinear = 1,
};

typedef uint32_t InitFlags;
constexpr InitFlags kInitNormal = 0x0;

typedef int ChannelIndex;
constexpr ChannelIndex kChannelFree = -1;  // the only index playSound takes

typedef uint32_t MemoryType;      // the word each allocation carries to the memory hooks
constexpr MemoryType kMemoryNormal = 0x0;          // tables, names, the system itself
constexpr MemoryType kMemoryStreamFile = 0x1;      // stream file buffers
constexpr MemoryType kMemoryStreamDecode = 0x2;    // stream decode buffers
constexpr MemoryType kMemorySampleData = 0x4;      // sounds' PCM data
constexpr MemoryType kMemoryDspBuffer = 0x8;       // mix and voice buffers
constexpr MemoryType kMemoryAll = 0xFFFFFFFFu;

enum SystemCallbackType : int
{
    kSystemCallbackTypeDeviceListChanged = 0,  // raised by update after the driver list changed
};

enum ChannelCallbackType : int
{
    kChannelCallbackTypeEnd = 0,           // exactly once per channel
    // commandData1: 1 became virtual, 0 became real. A channel counts as real when it
    // starts, so one that starts virtual hears so in the next update too.
    kChannelCallbackTypeVirtualVoice = 1,
};

constexpr int kMaxChannels = 4095;         // init's largest channel count
constexpr int kMaxOutputChannels = 8;
constexpr int kMaxInputChannels = 8;
constexpr unsigned int kVersion = 0x00010000;  // 1.00.00
constexpr int kMaxListeners = 1;           // set3DListenerAttributes takes listener 0 only
constexpr int kMaxDecodedStep = 16;        // frames per output frame of coded data and streams
constexpr int kMaxSubSounds = 4096;

// [SECTION] DSP types and parameters
// createDSPByType's units; any other type answers kErrUnsupported. The parameter indices
// below are the one table the engine's filters write through DSP::setParameter; values
// are clamped into each parameter's range (given as min..max, default).
enum DSPType : int
{
    kDSPTypeUnknown = 0,
    kDSPTypeMixer = 1,         // sums its inputs; no parameters
    kDSPTypeLowpass = 3,       // resonant low-pass biquad
    kDSPTypeHighpass = 5,      // resonant high-pass biquad
    kDSPTypeEcho = 6,          // feedback delay line
    kDSPTypeDistortion = 8,    // soft clip
    kDSPTypeChorus = 12,       // three modulated taps
    kDSPTypeSfxReverb = 17,    // early reflections and a feedback delay network
};

enum DSPLowpassParameter : int
{
    kDSPLowpassCutoff = 0,     // Hz, 10..22000, 5000
    kDSPLowpassResonance = 1,  // Q, 1..10, 1 (Q 1 passes the cutoff at 0 dB)
};

enum DSPHighpassParameter : int
{
    kDSPHighpassCutoff = 0,     // Hz, 10..22000, 5000
    kDSPHighpassResonance = 1,  // Q, 1..10, 1
};

enum DSPEchoParameter : int
{
    kDSPEchoDelay = 0,         // ms, 10..5000, 500
    kDSPEchoDecayRatio = 1,    // feedback per echo, 0..1, 0.5
    kDSPEchoMaxChannels = 2,   // 0..16, 0; stored (every channel echoes)
    kDSPEchoDryMix = 3,        // 0..1, 1
    kDSPEchoWetMix = 4,        // 0..1, 1
};

enum DSPDistortionParameter : int
{
    kDSPDistortionLevel = 0,   // 0..1, 0.5; 0 passes the signal unchanged
};

enum DSPChorusParameter : int
{
    kDSPChorusDryMix = 0,      // 0..1, 0.5
    kDSPChorusWetMix1 = 1,     // 0..1, 0.5 (tap 1)
    kDSPChorusWetMix2 = 2,     // 0..1, 0.5 (tap 2, a third of a period later)
    kDSPChorusWetMix3 = 3,     // 0..1, 0.5 (tap 3, two thirds later)
    kDSPChorusDelay = 4,       // ms, 0.1..100, 40
    kDSPChorusRate = 5,        // Hz, 0..20, 0.8
    kDSPChorusDepth = 6,       // 0..1, 0.03: the taps swing by delay × depth
    kDSPChorusFeedback = 7,    // 0..1, 0
};

enum DSPSfxReverbParameter : int
{
    kDSPSfxReverbDryLevel = 0,          // mB, -10000..0, 0
    kDSPSfxReverbRoom = 1,              // mB, -10000..0, -10000: level of the whole effect
    kDSPSfxReverbRoomHF = 2,            // mB, -10000..0, 0: relative level at HFReference
    kDSPSfxReverbDecayTime = 3,         // s, 0.1..20, 1: time of a 60 dB decay
    kDSPSfxReverbDecayHFRatio = 4,      // 0.1..2, 0.5; above 1 acts as 1
    kDSPSfxReverbReflectionsLevel = 5,  // mB, -10000..1000, -10000, relative to Room
    kDSPSfxReverbReflectionsDelay = 6,  // s, 0..0.3, 0.02
    kDSPSfxReverbReverbLevel = 7,       // mB, -10000..2000, 0, relative to Room
    kDSPSfxReverbReverbDelay = 8,       // s, 0..0.1, 0.04, after the reflections
    kDSPSfxReverbDiffusion = 9,         // %, 0..100, 100: echo density
    kDSPSfxReverbDensity = 10,          // %, 0..100, 100: modal density
    kDSPSfxReverbHFReference = 11,      // Hz, 20..20000, 5000
    kDSPSfxReverbRoomLF = 12,           // mB, -10000..0, 0: relative level at LFReference
    kDSPSfxReverbLFReference = 13,      // Hz, 20..1000, 250
};
constexpr int kDSPSfxReverbParameterCount = 14;
// Levels in mB: gain = 10^(mB / 2000); -10000 and below are silence.
constexpr int kMillibelSilence = -10000;

// [SECTION] Records and callbacks

struct Guid
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// File access (System::setFileSystem, or per sound in CreateSoundExInfo). open gets the
// name given to createSound (unicode 0: the kit passes narrow names only) and the creation
// info's userdata in *userdata, which it may replace; close, read and seek get the handle and that user data back. Results: kOk;
// kErrFileEof from read with the count it could read; kErrFileNotFound; kErrFileBad;
// kErrInternal; kErrMemory; kErrNotReady (nothing there yet: asked again later, see
// Opening); kErrFileCouldNotSeek from seek (the kit reads on from where it is).
typedef Result (*FileOpenCallback)(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userdata);
typedef Result (*FileCloseCallback)(void* handle, void* userdata);
typedef Result (*FileReadCallback)(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead,
                                   void* userdata);
typedef Result (*FileSeekCallback)(void* handle, unsigned int position, void* userdata);
// Asynchronous reads are not offered: setFileSystem takes null for both.
typedef Result (*FileAsyncReadCallback)(void* info, void* userdata);
typedef Result (*FileAsyncCancelCallback)(void* handle, void* userdata);

// A user sound's sample source: fill data with dataLength bytes of the sound's format.
// setposition hears where a user stream is to go on from (a channel's setPosition, a loop).
typedef Result (*SoundPcmReadCallback)(Sound* sound, void* data, unsigned int dataLength);
typedef Result (*SoundPcmSetPosCallback)(Sound* sound, int subSound, unsigned int position, TimeUnit positionType);

// createSound's extra information. Zero it, set cbsize to sizeof (216), fill what the mode
// needs. The size stays 216 while later fields take the reserved room.
struct CreateSoundExInfo
{
    int cbsize;
    unsigned int length;          // bytes: of the data from fileoffset on (files: 0 to the end); kOpenUser: of the sound
    unsigned int fileoffset;      // where the data starts in the file or in memory
    int numchannels;              // kOpenUser, kOpenRaw: 1..maxinputchannels
    int defaultfrequency;         // kOpenUser, kOpenRaw: Hz
    SoundFormat format;           // kOpenUser, kOpenRaw: PCM8..PCMFLOAT
    SoundType suggestedsoundtype; // 0 detects the type (see SoundType)
    unsigned int decodebuffersize;  // bytes per PCM read callback call; 0: 16384
    void* userdata;               // the new sound's user data, handed to its file callbacks
    SoundPcmReadCallback pcmreadcallback;      // kOpenUser
    SoundPcmSetPosCallback pcmsetposcallback;  // kOpenUser streams
    FileOpenCallback useropen;    // this sound's own file access: all four, or none
    FileCloseCallback userclose;
    FileReadCallback userread;
    FileSeekCallback userseek;
    uint8_t reserved[128];
};
static_assert(sizeof(CreateSoundExInfo) == 216, "callers pass 216 as cbsize");

typedef Result (*SystemCallback)(System* system, SystemCallbackType type, void* commandData1, void* commandData2);
typedef Result (*ChannelCallback)(Channel* channel, ChannelCallbackType type, void* commandData1, void* commandData2);

typedef void* (*MemoryAllocCallback)(unsigned int size, MemoryType type, const char* sourceStr);
typedef void* (*MemoryReallocCallback)(void* pointer, unsigned int size, MemoryType type, const char* sourceStr);
typedef void (*MemoryFreeCallback)(void* pointer, MemoryType type, const char* sourceStr);

// A point or direction in the listener's world: x right, y up, z forward.
struct Vector
{
    float x;
    float y;
    float z;
};

// The 3D rolloff callback: the gain for a 3D channel at a distance from the listener
// (negative or non-finite answers count as 0). Called from System::update.
typedef float (*RolloffCallback)(Channel* channel, float distance);

// What every DSP callback receives: the unit's handle and a word the unit may keep for
// itself (its create callback usually sets it). The record lives as long as the unit.
struct DSPState
{
    DSP* instance;
    void* plugindata;
    unsigned short speakermask;
};

// Callbacks answer kOk; other results are ignored (a read callback's output is used as it
// stands). inBuffer and outBuffer hold length frames of inChannels and outChannels floats,
// interleaved; outBuffer is zero-filled before the call and inBuffer is the callback's to
// read only.
typedef Result (*DSPCreateCallback)(DSPState* state);
typedef Result (*DSPReleaseCallback)(DSPState* state);
typedef Result (*DSPResetCallback)(DSPState* state);
typedef Result (*DSPReadCallback)(DSPState* state, float* inBuffer, float* outBuffer, unsigned int length,
                                  int inChannels, int outChannels);
typedef Result (*DSPSetPositionCallback)(DSPState* state, unsigned int position);
typedef Result (*DSPSetParamCallback)(DSPState* state, int index, float value);
// valueString has room for 16 characters with the terminator.
typedef Result (*DSPGetParamCallback)(DSPState* state, int index, float* value, char* valueString);

struct DSPParameterDesc
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];            // the unit ("Hz", "dB")
    const char* description;   // may be null; the caller keeps it alive
};
static_assert(sizeof(DSPParameterDesc) == 56, "the parameter description record is 56 bytes");

// createDSP's description; it is copied (parameter descriptions included). Zero it and fill
// what the unit needs: a unit without a read callback passes its input through.
struct DSPDescription
{
    char name[32];             // what getInfo answers
    unsigned int version;
    // Channels the unit generates when played as a channel's source (playDSP): 0 follows
    // the output's channel count. In the graph a unit reads and writes the output's count.
    int channels;              // 0..kMaxInputChannels
    DSPCreateCallback create;
    DSPReleaseCallback release;
    DSPResetCallback reset;    // when the unit becomes active again, and when playDSP starts it
    DSPReadCallback read;
    DSPSetPositionCallback setposition;  // Channel::setPosition on a channel playing the unit
    int numparameters;
    DSPParameterDesc* paramdesc;         // numparameters entries
    DSPSetParamCallback setparameter;
    DSPGetParamCallback getparameter;    // without it getParameter answers the value last set
    uint8_t reserved[16];
    void* userdata;            // the new unit's user data
};
static_assert(sizeof(DSPDescription) == 136, "the description record is 136 bytes");

// A 3D reverb's environment: levels in mB, times in s, references in Hz, Diffusion and
// Density in %. The reverb uses Room, RoomHF, RoomLF, DecayTime, DecayHFRatio,
// Reflections, ReflectionsDelay, Reverb, ReverbDelay, HFReference, LFReference, Diffusion
// and Density; the other fields are carried as given.
struct ReverbProperties
{
    int Instance;
    int Environment;           // the preset row - 1; -1 for none
    float EnvDiffusion;        // 0..1
    int Room;                  // -10000..0: level of the whole effect
    int RoomHF;                // -10000..0
    int RoomLF;                // -10000..0
    float DecayTime;           // 0.1..20
    float DecayHFRatio;        // 0.1..2; above 1 acts as 1
    float DecayLFRatio;        // 0.1..2
    int Reflections;           // -10000..1000, relative to Room
    float ReflectionsDelay;    // 0..0.3
    int Reverb;                // -10000..2000, relative to Room
    float ReverbDelay;         // 0..0.1
    float ModulationTime;      // 0.04..4
    float ModulationDepth;     // 0..1
    float HFReference;         // 20..20000
    float LFReference;         // 20..1000
    float Diffusion;           // 0..100
    float Density;             // 0..100
    unsigned int Flags;
};
static_assert(sizeof(ReverbProperties) == 80, "the reverb property record is 80 bytes");

// A channel's send to the global reverb.
struct ReverbChannelProperties
{
    int Room;                  // mB, -10000..1000, 0: -10000 sends nothing
};

// [SECTION] Reverb presets
// The public I3DL2 environments as property records, row 0 being no reverb at all. The
// engine's reverb filter and reverb zones select rows by number.
enum ReverbPreset : int
{
    kReverbPresetOff = 0,
    kReverbPresetGeneric,
    kReverbPresetPaddedCell,
    kReverbPresetRoom,
    kReverbPresetBathroom,
    kReverbPresetLivingRoom,
    kReverbPresetStoneRoom,
    kReverbPresetAuditorium,
    kReverbPresetConcertHall,
    kReverbPresetCave,
    kReverbPresetArena,
    kReverbPresetHangar,
    kReverbPresetCarpettedHallway,
    kReverbPresetHallway,
    kReverbPresetStoneCorridor,
    kReverbPresetAlley,
    kReverbPresetForest,
    kReverbPresetCity,
    kReverbPresetMountains,
    kReverbPresetQuarry,
    kReverbPresetPlain,
    kReverbPresetParkingLot,
    kReverbPresetSewerPipe,
    kReverbPresetUnderwater,
    kReverbPresetDrugged,
    kReverbPresetDizzy,
    kReverbPresetPsychotic,
    kReverbPresetCount,
};
extern const ReverbProperties kReverbPresets[kReverbPresetCount];

// [SECTION] Global calls

// Routes the kit's heap use to alloc/realloc/free. An allocation goes to the hooks when its
// type is kMemoryNormal or shares a bit with typeMask, otherwise to the default allocator.
// All three null restores the default. realloc may be null: the kit never resizes a block
// (growing tables allocate, copy and free).
// Allowed only while no system exists and no kit memory is held (else kErrInitialized);
// a caller-supplied pool is not supported (kErrUnsupported).
Result Memory_Initialize(void* poolMemory, int poolLength, MemoryAllocCallback alloc,
                         MemoryReallocCallback realloc, MemoryFreeCallback free, MemoryType typeMask);
// The debug level is stored and answered; the kit writes no debug output.
Result Debug_SetLevel(unsigned int level);
Result Debug_GetLevel(unsigned int* level);
// At most 16 systems live at once (kErrMemory beyond).
Result System_Create(System** system);
// Device outputs: off in every process until it turns them on, so that tests and headless
// programs stay silent whatever the machine has. While off, auto-detect plays to the null
// output and lists no devices; systems initialised afterwards follow a change.
void SetDeviceOutputs(bool enabled);
bool DeviceOutputsEnabled();

// [SECTION] System
// Before init: setOutput, setDriver, setSpeakerMode, setDSPBufferSize, setSoftwareFormat,
// setSoftwareChannels, setVirtualClock. Output pointers of getters may be null.
class System
{
public:
    Result release();                 // closes first; the handle is stale afterwards
    Result init(int maxChannels, InitFlags flags, void* extraDriverData);
    // Stops every channel (END delivered), releases every sound and group, stops the
    // mixer; the settings stay for a later init.
    Result close();
    Result update();                  // delivers callbacks on the calling thread

    Result getVersion(unsigned int* version);
    Result setCallback(SystemCallback callback);

    Result setOutput(OutputType output);
    // Before init the output asked for; after it the output in use (auto-detect answers
    // kOutputTypeAlsa or kOutputTypeNoSound, and so does a device that failed mid-run).
    Result getOutput(OutputType* output);
    // Drivers: the list the test surface set; else, for the ALSA output and for auto-detect
    // with device outputs on, the playback devices (ALSA's default device first, caps of
    // 16-bit and float samples, 48000 Hz, stereo) and last the null output (caps 0); else
    // none: driver 0 is the null output itself (caps 0, 48000 Hz, stereo) and getNumDrivers
    // answers 0. After init, selecting another device closes the one in use and opens it
    // (kErrOutputInit, and the old one again, when it does not open).
    Result getNumDrivers(int* numDrivers);
    Result getDriverInfo(int id, char* name, int nameLength, Guid* guid);
    Result getDriverCaps(int id, Caps* caps, int* controlPanelOutputRate, SpeakerMode* controlPanelSpeakerMode);
    Result setDriver(int driver);     // also after init
    Result getDriver(int* driver);

    Result setSpeakerMode(SpeakerMode speakerMode);
    Result getSpeakerMode(SpeakerMode* speakerMode);
    // bufferLength frames per block (16..16384, default 1024), numBuffers 1..16 (default 4).
    // A device plays blocks of that length and queues up to numBuffers of them.
    Result setDSPBufferSize(unsigned int bufferLength, int numBuffers);
    Result getDSPBufferSize(unsigned int* bufferLength, int* numBuffers);
    // Rate 8000..192000 (default 48000); format kSoundFormatPcmFloat; numOutputChannels 0
    // follows the speaker mode, 1..8 overrides it; maxInputChannels 1..8 (default 8);
    // resampler kDspResamplerLinear.
    Result setSoftwareFormat(int sampleRate, SoundFormat format, int numOutputChannels,
                             int maxInputChannels, DspResampler resampler);
    Result getSoftwareFormat(int* sampleRate, SoundFormat* format, int* numOutputChannels,
                             int* maxInputChannels, DspResampler* resampler, int* bits);
    // Real voices: the channels that are mixed; the rest play virtually. 0..4095, default 32.
    Result setSoftwareChannels(int numSoftwareChannels);
    Result getSoftwareChannels(int* numSoftwareChannels);

    Result getMasterChannelGroup(ChannelGroup** channelGroup);
    Result createChannelGroup(const char* name, ChannelGroup** channelGroup);
    // Opens a sound (see Opening below). nameOrData: a file name (through the file
    // system, or exinfo's own callbacks), the bytes with kOpenMemory, or nothing with
    // kOpenUser. exinfo may be null only for files.
    Result createSound(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
    // File access for every sound opened by name without callbacks of its own, on the
    // thread that opens it (the caller, the loader thread) and on the stream thread. All
    // four null restores the kit's own (the process's files). Asynchronous reads are not
    // offered (both null); blockAlign is taken and unused. Affects opens made after it.
    Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek,
                         FileAsyncReadCallback asyncRead, FileAsyncCancelCallback asyncCancel, int blockAlign);
    // How far each stream reads ahead: its file reads come in pieces of this many bytes
    // and it keeps as much decoded ahead (kTimeUnitRawBytes, kTimeUnitPcmBytes: bytes of
    // PCM16; kTimeUnitPcm: frames; kTimeUnitMs). Default 16384 raw bytes; for streams
    // opened after it.
    Result setStreamBufferSize(unsigned int fileBufferSize, TimeUnit fileBufferSizeType);
    Result getStreamBufferSize(unsigned int* fileBufferSize, TimeUnit* fileBufferSizeType);
    // The channel starts at the next block after it is unpaused (or at its start delay).
    Result playSound(ChannelIndex channelId, Sound* sound, bool paused, Channel** channel);
    // Frames mixed since init, as two 32-bit words.
    Result getDSPClock(unsigned int* high, unsigned int* low);

    // Recording (see Recording below). Drivers are the process's record-driver table.
    Result getRecordNumDrivers(int* numDrivers);
    Result getRecordDriverInfo(int id, char* name, int nameLength, Guid* guid);
    Result getRecordDriverCaps(int id, Caps* caps, int* minFrequency, int* maxFrequency);
    // Writes the driver's frames into sound (a PCM sample, ready) from frame 0 on.
    Result recordStart(int id, Sound* sound, bool loop);
    Result recordStop(int id);
    Result getRecordPosition(int id, unsigned int* position);  // frames written, in the sound
    Result isRecording(int id, bool* recording);

    // 3D. The settings are stored: the kit applies no doppler (a doppler scale of 0 asks
    // for none), distances are world units, and the rolloff scale steers only the default
    // rolloff. Finite values, doppler and rolloff at least 0, distance above 0.
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    // Listener 0 only; a null pointer keeps that value (start: at the origin, forward +z,
    // up +y).
    Result set3DListenerAttributes(int listener, const Vector* pos, const Vector* vel, const Vector* forward,
                                   const Vector* up);
    // Called for every playing 3D channel in each update, on update's thread; its answer is
    // the channel's distance gain for the blocks that follow. Null restores the default
    // rolloff, computed per block: 1 up to the min distance, then min / (min + rolloffScale
    // × (d - min)) with d held at the max distance.
    Result set3DRolloffCallback(RolloffCallback callback);

    // DSP units (see the DSP graph below). createDSP runs the description's create callback
    // before it returns; its failure is createDSP's answer.
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createDSPByType(DSPType type, DSP** dsp);
    // A channel whose source is the unit: it generates at the channel's frequency (the
    // software rate at first, at most four of its frames per output frame) and is resampled
    // like a sound; the unit's inputs are not read. The unit must not be connected anywhere
    // (kErrDspInUse) or played already.
    Result playDSP(ChannelIndex channelId, DSP* dsp, bool paused, Channel** channel);
    // A 3D reverb: active, at the origin with no area (min and max 0) and the properties of
    // kReverbPresetOff until set.
    Result createReverb(Reverb** reverb);

    // Output taps on the final mix; they work under every output type. After init only.
    // The memory sink keeps up to capacityFrames frames until read; frames that do not fit
    // are dropped and counted. 0 removes it.
    Result setMemorySink(unsigned int capacityFrames);
    Result readMemorySink(float* frames, unsigned int maxFrames, unsigned int* framesRead);
    Result getMemorySinkInfo(unsigned int* framesHeld, unsigned int* framesDropped);
    // A RIFF/WAVE file of the mix from now on, float32 or PCM16 (clamped, rounded); null
    // closes the file, as do close and release.
    Result setWavSink(const char* path, SoundFormat format);

    // Underruns of the device since init: each time it ran dry before the next block came,
    // recovered and the block played after all. 0 on the null outputs.
    Result getUnderrunCount(unsigned int* underruns);

    // Deterministic rendering (kOutputTypeNoSoundNRT): mixes count blocks on this thread.
    Result renderBlocks(int count);
    // With the virtual clock (set before init) the paced mixer thread renders only what
    // advanceClock grants; advanceClock returns once every block due has been mixed. One
    // thread advances the clock at a time.
    Result setVirtualClock(bool enabled);
    Result advanceClock(unsigned int frames);

private:
    System() = delete;
    ~System() = delete;
};

// [SECTION] Sound
class Sound
{
public:
    // Stops its channels first (END delivered); a container takes its sub-sounds with it
    // (a sub-sound alone answers kErrInvalidParam). A sound still opening has its open
    // cancelled (the loader finishes the read it is in first).
    Result release();
    // Any time: kOpenStateLoading while a non-blocking open runs, then ready or error for
    // good. percentBuffered: a stream's read-ahead; starving: a stream whose channel found
    // it empty in the last block.
    Result getOpenState(OpenState* openState, unsigned int* percentBuffered, bool* starving, bool* diskBusy);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    // The calls below answer kErrNotReady while the sound opens, and its open's failure
    // once that failed.
    // Inclusive end; both in range and start < end (kErrInvalidParam otherwise).
    Result setLoopPoints(unsigned int loopStart, TimeUnit loopStartType, unsigned int loopEnd, TimeUnit loopEndType);
    // ms rounded down; kTimeUnitPcmBytes counts the decoded PCM, kTimeUnitRawBytes the
    // bytes as stored (coded data, or a stream's range in its file).
    Result getLength(unsigned int* length, TimeUnit lengthType);
    // Coded data answers kSoundFormatImaAdpcm or kSoundFormatVorbis with 16 bits.
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    // Direct access to the PCM bytes [offset, offset + length): when the range runs past the
    // end, the rest comes in a second part from the start. Holds the sound's short lock
    // (which the mixer and the recorder take per block) until unlock. Streams and coded
    // data answer kErrUnsupported.
    Result lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2);
    Result unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    // A bank's sub-sounds (plain sounds have none); each plays like a sound opened alone
    // and lives as long as its container.
    Result getNumSubSounds(int* numSubSounds);
    Result getSubSound(int index, Sound** subSound);

private:
    Sound() = delete;
    ~Sound() = delete;
};

// [SECTION] Channel
// A channel's handle stays valid until its END has been delivered; then it is reclaimed.
class Channel
{
public:
    Result stop();                    // delivers END before it returns
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result setCallback(ChannelCallback callback);

    // Hz; negative plays a PCM sample backwards (streams and coded data: kErrUnsupported).
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    Result setVolume(float volume);         // clamped to 0..1
    Result getVolume(float* volume);
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    Result setPan(float pan);               // clamped to -1..1
    Result getPan(float* pan);
    Result setPriority(int priority);       // 0 (most important)..256
    Result getPriority(int* priority);
    Result setMode(Mode mode);              // loop and 2D/3D bits
    Result getMode(Mode* mode);
    Result setPosition(unsigned int position, TimeUnit positionType);
    Result getPosition(unsigned int* position, TimeUnit positionType);
    // DSP clock delays, sample exact; 0/0 clears one. kDelayTypeEndMs is stored only.
    Result setDelay(DelayType delayType, unsigned int delayHigh, unsigned int delayLow);
    Result getDelay(DelayType delayType, unsigned int* delayHigh, unsigned int* delayLow);
    Result setChannelGroup(ChannelGroup* channelGroup);   // null: the master group
    Result getChannelGroup(ChannelGroup** channelGroup);
    Result isPlaying(bool* isPlaying);      // true while paused; false once ended or stopped
    Result isVirtual(bool* isVirtual);

    // 3D (used while the mode has k3D). Null pointers keep the value.
    Result set3DAttributes(const Vector* pos, const Vector* vel);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);  // 0 <= min <= max
    Result set3DPanLevel(float level);      // clamped to 0..1 (start 1)
    Result set3DSpread(float angle);        // degrees, clamped to 0..360 (start 0)
    Result set3DDopplerLevel(float level);  // stored
    Result set3DConeOrientation(const Vector* orientation);  // stored
    Result get3DConeOrientation(Vector* orientation);
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getReverbProperties(ReverbChannelProperties* properties);

private:
    Channel() = delete;
    ~Channel() = delete;
};

// [SECTION] ChannelGroup
class ChannelGroup
{
public:
    // Its child groups and channels move to the master group. The master is not released.
    Result release();
    Result addGroup(ChannelGroup* group);   // re-parents group under this one
    Result getParentGroup(ChannelGroup** group);  // null for the master
    Result setVolume(float volume);         // clamped to 0..1
    Result getVolume(float* volume);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    Result setPitch(float pitch);           // at least 0
    Result getPitch(float* pitch);
    Result setAudibilityFactor(float factor);  // ranks voices only; at least 0
    Result getNumChannels(int* numChannels);
    Result getChannel(int index, Channel** channel);
    Result getNumGroups(int* numGroups);
    Result getGroup(int index, ChannelGroup** group);
    Result getName(char* name, int nameLength);

    Result getDSPHead(DSP** dsp);
    // Inserts an unconnected unit directly below the head (kErrDspInUse when it is
    // connected or played); connection: the one from the unit to the head.
    Result addDSP(DSP* dsp, DSPConnection** connection);

private:
    ChannelGroup() = delete;
    ~ChannelGroup() = delete;
};

// [SECTION] DSP
class DSP
{
public:
    // Stops a channel that plays the unit (END delivered), disconnects it and runs its
    // release callback. A group's units, the output unit and "SFX Reverb" belong to the kit
    // (kErrInvalidParam).
    Result release();
    Result getSystemObject(System** system);

    // input's output feeds this unit's input (kErrDspConnection when that makes a loop).
    // Connecting the same pair twice makes two paths.
    Result addInput(DSP* input, DSPConnection** connection);
    Result disconnectAll(bool inputs, bool outputs);
    // Takes the unit out of the graph and connects each of its inputs to each of its
    // outputs in its place (at the product of the two connections' mixes).
    Result remove();
    Result getNumInputs(int* numInputs);
    // In the order they were connected; either pointer may be null.
    Result getInput(int index, DSP** input, DSPConnection** inputConnection);
    Result getOutput(int index, DSP** output, DSPConnection** outputConnection);

    // An inactive unit is not processed: it gives silence and reads none of its inputs,
    // so channels and units that only feed it stand still. A bypassed unit passes its
    // input through.
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);

    // Values are clamped into the parameter's range; NaN and infinities answer
    // kErrInvalidFloat, an index past the last parameter kErrInvalidParam.
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value, char* valueString, int valueStringLength);
    // name: 32 bytes with the terminator. Units describe no configuration dialog (0, 0).
    Result getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

private:
    DSP() = delete;
    ~DSP() = delete;
};

// [SECTION] DSPConnection
class DSPConnection
{
public:
    // Scales what passes along the connection; any finite value (negative inverts).
    Result setMix(float volume);
    Result getMix(float* volume);

private:
    DSPConnection() = delete;
    ~DSPConnection() = delete;
};

// [SECTION] Reverb
// A reverb zone: full inside minDistance of its position, none beyond maxDistance, linear
// between. The active zones' properties, weighted by the listener's position, drive the
// global "SFX Reverb" unit.
class Reverb
{
public:
    Result release();
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);  // 0 <= min <= max
    Result setProperties(const ReverbProperties* properties);  // clamped into range
    Result setActive(bool active);

private:
    Reverb() = delete;
    ~Reverb() = delete;
};

// [SECTION] Mix model
// Per block of bufferLength frames at the software rate, into a float buffer of the output
// channel count (interleaved), summed over the real voices in channel-slot order:
// - gain = channel volume × the volumes of its group and every parent group; a mute on the
//   channel or on any of those groups makes it 0. The audibility factor never enters it.
// - pan (linear balance): left = 1 − max(pan, 0), right = 1 + min(pan, 0); both 1 at 0.
// - 3D (mode k3D): each side's gain is (1 − panLevel) × its 2D pan gain + panLevel ×
//   rolloff × its 3D gain. The 3D gains pan by the source's azimuth in listener space
//   (s = sin of the angle from forward towards the listener's right, up × forward, so a
//   source behind pans like its mirror in front): left = sqrt((1 − s) / 2), right =
//   sqrt((1 + s) / 2), then spread / 360 of the way towards sqrt(1/2) each. A source at
//   the listener counts as in front. Where pan does not apply (3 or more channels, a mono
//   output) the 3D gain is 1. Rolloff is the callback's last answer, or the default
//   rolloff. Doppler level, cone and velocities are stored only.
// - reverb send: with an active global reverb in the graph, a channel also feeds it its
//   panned signal × 10^(Room / 2000) (its reverb properties' Room; nothing at -10000).
// - routing: a mono sound feeds output channels 0 and 1 (left, right gains); a stereo
//   sound feeds 0 with its left, 1 with its right; a sound of 3 or more channels feeds
//   channel c to output c at the plain gain (pan ignored, channels past the output
//   dropped); into a mono output every sound plays as the mean of its channels.
// - rate: step = frequency × the pitches of its groups ÷ software rate (its magnitude at
//   most 1024), over a 32.32 fixed-point position with linear interpolation between the
//   frame and the next one (the loop start after the loop end, silence after the end), so
//   integer ratios read exact samples.
// - time: a paused channel does not advance; an unpaused one starts at the next block; a
//   DSP-clock start, end or pause delay takes effect at its exact frame inside a block.
// - voices: channels rank by priority (lower first), then audibility (volume × group
//   volumes × audibility factors, higher first), then age (older first); those beyond the
//   real-voice count are virtual: not mixed, their position still advancing.
// - outputs: the block goes to the memory sink and the WAV file when set; the null output
//   discards it; the device output writes it from the mixer thread (or the caller of
//   renderBlocks), float or 16-bit (clamped, rounded) as the device takes them, and is paced
//   by the device, and by the clock too, up to the device's queue ahead of it, for devices
//   that take blocks as fast as they come. A device that fails for good (unplugged) is
//   closed with one log line and the null output takes over; the game goes on.
//
// [SECTION] DSP graph
// Per block the graph is pulled from the output unit through every active unit:
// - every channel group has a mixing unit (its channels and its child groups' heads feed
//   it), then the units added with addDSP (the one added first nearest the mixing unit),
//   then its head, which getDSPHead answers and which feeds the parent group's mixing
//   unit; the master group's head feeds the output unit, whose output is the block.
// - the global reverb "SFX Reverb" is made with the first Reverb, as an input of the
//   output unit; the channels' sends feed it wherever it is connected.
// - a unit's input is the sum of its inputs' outputs, each × its connection's mix; the
//   unit runs once per block however many outputs it has. Units read and write the
//   output's channel count in blocks of bufferLength frames.
// - a channel feeds the graph only while its group's mixing unit is pulled: under an
//   inactive or unconnected unit it does not advance.
//
// [SECTION] Opening
// - data: a file by name (exinfo's four user callbacks when set, else the system's file
//   system), memory (kOpenMemory) or none (kOpenUser). length and fileoffset cut the byte
//   range the sound reads: a range that runs past the file's end answers kErrFileEof.
// - type: kOpenRaw reads the range as PCM of exinfo's shape; otherwise RIFF WAVE, Ogg
//   Vorbis (libvorbisfile) or our bank, detected or as suggested. A bank's sub-sounds
//   are PCM16, Vorbis or IMA ADPCM, with loop points.
// - modes: kCreateSample decodes into memory (Vorbis and ADPCM to PCM16; PCM8 WAV data,
//   stored unsigned, to the kit's signed PCM8); kCreateCompressedSample keeps Vorbis and
//   ADPCM coded, each playing channel decoding its own copy (PCM stays PCM);
//   kCreateStream keeps the data in its file (or the caller's memory, which must then
//   outlive the sound) and decodes it on the stream thread, ahead by the stream buffer size; a stream plays on one channel at a time (playing it again
//   ends the first). A channel of coded data or of a stream plays forwards only, at most
//   kMaxDecodedStep frames per output frame.
// - kOpenUser: length bytes of exinfo's format; a sample is silent, or filled at open by
//   pcmreadcallback in calls of at most decodebuffersize bytes; a stream asks the
//   callback as it plays (and pcmsetposcallback where it is to go on from).
// - kNonBlocking: files, user callbacks and user PCM open on the loader thread (memory
//   data opens at once) and createSound answers kOk with a sound that reads
//   kOpenStateLoading; failures show as kOpenStateError. A callback that answers
//   kErrNotReady is asked again every 10 ms of kit time; after 30 s without progress the
//   open fails. A blocking open answers kErrNotReady at once.
// - kit time: the DSP clock (real time with the paced output, what advanceClock grants
//   with the virtual clock, the blocks renderBlocks mixed).
// - streams and the loader call file and PCM callbacks off the caller's thread. The
//   deterministic outputs (renderBlocks, the virtual clock) wait for a stream's frames;
//   in real time a stream that is not ready plays silence (starving) and its channel waits.
//
// [SECTION] Recording
// Record drivers are a process-wide table (Test_SetRecordDrivers, or the variable
// SOUNDKIT_RECORD_DRIVERS read once; default: one "Default Microphone", PCM16, 8000 to
// 48000 Hz, silent). Each driver's source makes frames at its own rate: silence, a sine or
// a sweep, a WAV file, or a callback; the recorder resamples them (linearly, as the mixer
// does) to the sound's rate, quantises them to its format and writes them from frame 0 at
// the kit clock's pace, after each mixed block, under the sound's short lock. Without loop
// the recording stops at the sound's end; with loop it wraps. recordStop ends it at once.
}  // namespace soundkit
