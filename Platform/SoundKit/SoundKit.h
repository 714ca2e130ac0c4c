#pragma once
// The sound kit: the sound system the audio module plays through. A small float mixer of
// our own: sounds hold PCM data, channels play sounds, channel groups nest and scale
// channels, and one mix per block goes to the output and its taps.
//
// Where to look
//   [SECTION] Results and constants      the numbers callers store and compare
//   [SECTION] Records and callbacks      plain records passed in and out
//   [SECTION] Global calls               memory hooks, debug level, creating a system
//   [SECTION] System / Sound / Channel / ChannelGroup
//   [SECTION] Mix model                  what the mixer does with the values set below
//
// Handles. A System*, Sound*, Channel* or ChannelGroup* is a handle, not an address: its
// bits name the kind, the system, a slot and the slot's generation. Calls decode it, so a
// handle to a released object (or a channel that has ended and been reclaimed) answers
// kErrInvalidHandle and never touches freed memory. Never dereference one.
//
// Threads. Every call is safe from any thread (but not while the same system is being
// released); one lock guards the system's tables and the mixer takes it only at the start
// and end of a block. Callbacks run on the thread that calls System::update (channel END
// and VIRTUALVOICE, the system callback) or on the thread that calls Channel::stop,
// Sound::release or System::close (END of a stopped channel), never on the mixer thread.
// Callbacks may call back into the kit.
//
// Memory. Everything the kit allocates goes through Memory_Initialize's hooks (or the
// engine's allocator under memory label 30); voices, groups and buffers are taken at init,
// createChannelGroup and createSound, never per block.

#include <stddef.h>
#include <stdint.h>

namespace soundkit
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;            // the DSP graph completes the kit later
class DSPConnection;  // a connection between two DSP units

// [SECTION] Results and constants

enum Result : int
{
    kOk = 0,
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
const char* ErrorString(int result);
constexpr int kResultTextCount = 96;

typedef uint32_t Mode;  // bits of createSound's mode and Channel::setMode
constexpr Mode kDefault = 0x0;
constexpr Mode kLoopOff = 0x1;
constexpr Mode kLoopNormal = 0x2;
constexpr Mode k2D = 0x8;
constexpr Mode k3D = 0x10;                  // stored; positional panning joins the kit later
constexpr Mode kHardware = 0x20;            // mixed in software like everything else
constexpr Mode kSoftware = 0x40;
constexpr Mode kCreateStream = 0x80;        // not built yet: createSound answers kErrUnsupported
constexpr Mode kCreateSample = 0x100;
constexpr Mode kCreateCompressedSample = 0x200;  // PCM data stays PCM
constexpr Mode kOpenUser = 0x400;           // an empty (silent) PCM sound of exinfo's shape
constexpr Mode kOpenMemory = 0x800;         // nameOrData points at the sound's bytes
constexpr Mode kOpenRaw = 0x1000;           // with kOpenMemory: headerless PCM of exinfo's shape
constexpr Mode kAccurateTime = 0x4000;
constexpr Mode kNonBlocking = 0x10000;      // memory sounds are ready at once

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
};

enum SoundType : int
{
    kSoundTypeUnknown = 0,
    kSoundTypeFsb = 8,       // the sound-bank type callers may suggest
    kSoundTypeRaw = 16,
    kSoundTypeUser = 19,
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
    kOutputTypeAutoDetect = 0,    // the paced null output: this build has no device sink
    kOutputTypeNoSound = 2,       // null output paced in real time by the mixer thread
    kOutputTypeNoSoundNRT = 4,    // no mixer thread: blocks mix on the caller in renderBlocks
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

// [SECTION] Records and callbacks

struct Guid
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// createSound's extra information. Zero it, set cbsize to sizeof (216), fill what the mode
// needs. The size stays 216 while later fields take the reserved room.
struct CreateSoundExInfo
{
    int cbsize;
    unsigned int length;          // bytes of sound data (kOpenUser: of the sound to make)
    unsigned int fileoffset;      // kOpenMemory: bytes skipped at the start of the data
    int numchannels;              // 1..maxinputchannels
    int defaultfrequency;         // Hz
    SoundFormat format;
    SoundType suggestedsoundtype; // a hint; memory PCM ignores it
    int reserved0;
    void* userdata;               // the new sound's user data
    uint8_t reserved[176];
};
static_assert(sizeof(CreateSoundExInfo) == 216, "callers pass 216 as cbsize");

// A position, velocity or direction in the listener's world.
struct Vector
{
    float x;
    float y;
    float z;
};

// A channel's levels into the global reverb, in millibels (0 full, -10000 silent).
struct ReverbChannelProperties
{
    int direct;                   // the dry path
    int room;                     // the send to the reverb
};

typedef Result (*SystemCallback)(System* system, SystemCallbackType type, void* commandData1, void* commandData2);
typedef Result (*ChannelCallback)(Channel* channel, ChannelCallbackType type, void* commandData1, void* commandData2);

typedef void* (*MemoryAllocCallback)(unsigned int size, MemoryType type, const char* sourceStr);
typedef void* (*MemoryReallocCallback)(void* pointer, unsigned int size, MemoryType type, const char* sourceStr);
typedef void (*MemoryFreeCallback)(void* pointer, MemoryType type, const char* sourceStr);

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
    Result getOutput(OutputType* output);
    // Drivers are a list the test surface sets; with none, driver 0 is the null output
    // itself (caps 0, 48000 Hz, stereo) and getNumDrivers answers 0.
    Result getNumDrivers(int* numDrivers);
    Result getDriverInfo(int id, char* name, int nameLength, Guid* guid);
    Result getDriverCaps(int id, Caps* caps, int* controlPanelOutputRate, SpeakerMode* controlPanelSpeakerMode);
    Result setDriver(int driver);     // also after init
    Result getDriver(int* driver);

    Result setSpeakerMode(SpeakerMode speakerMode);
    Result getSpeakerMode(SpeakerMode* speakerMode);
    // bufferLength frames per block (16..16384, default 1024), numBuffers 1..16 (default 4).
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
    // PCM sounds in memory: kOpenUser (silent, to be filled through lock) or kOpenMemory |
    // kOpenRaw (copied from nameOrData + fileoffset), shaped by exinfo. Files and streams
    // answer kErrUnsupported, other memory data kErrFormat: the codecs and file hooks are
    // not part of the kit yet.
    Result createSound(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
    // The channel starts at the next block after it is unpaused (or at its start delay).
    Result playSound(ChannelIndex channelId, Sound* sound, bool paused, Channel** channel);
    // Frames mixed since init, as two 32-bit words.
    Result getDSPClock(unsigned int* high, unsigned int* low);

    // Output taps on the final mix; they work under every output type. After init only.
    // The memory sink keeps up to capacityFrames frames until read; frames that do not fit
    // are dropped and counted. 0 removes it.
    Result setMemorySink(unsigned int capacityFrames);
    Result readMemorySink(float* frames, unsigned int maxFrames, unsigned int* framesRead);
    Result getMemorySinkInfo(unsigned int* framesHeld, unsigned int* framesDropped);
    // A RIFF/WAVE file of the mix from now on, float32 or PCM16 (clamped, rounded); null
    // closes the file, as do close and release.
    Result setWavSink(const char* path, SoundFormat format);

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
    Result release();                 // stops its channels first (END delivered)
    Result getOpenState(OpenState* openState, unsigned int* percentBuffered, bool* starving, bool* diskBusy);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    // Inclusive end; both in range and start < end (kErrInvalidParam otherwise).
    Result setLoopPoints(unsigned int loopStart, TimeUnit loopStartType, unsigned int loopEnd, TimeUnit loopEndType);
    Result getLength(unsigned int* length, TimeUnit lengthType);   // ms rounded down
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    // Direct access to the PCM bytes [offset, offset + length): when the range runs past the
    // end, the rest comes in a second part from the start. Holds the sound's short lock
    // (which the mixer takes per block) until unlock.
    Result lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2);
    Result unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    Result getNumSubSounds(int* numSubSounds);   // plain sounds have none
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

    Result setFrequency(float frequency);   // Hz; negative plays backwards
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

    // 3D values and the reverb send: checked, stored and answered; positional panning and
    // the reverb join the mix later. NaN or infinity answers kErrInvalidFloat.
    Result set3DAttributes(const Vector* pos, const Vector* vel);  // a null pointer keeps that value
    Result set3DMinMaxDistance(float minDistance, float maxDistance);  // 0 <= min <= max
    Result set3DPanLevel(float level);      // clamped to 0..1
    Result set3DSpread(float angle);        // degrees, clamped to 0..360
    Result set3DDopplerLevel(float level);  // at least 0
    Result set3DConeOrientation(const Vector* orientation);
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

private:
    ChannelGroup() = delete;
    ~ChannelGroup() = delete;
};

// [SECTION] Mix model
// Per block of bufferLength frames at the software rate, into a float buffer of the output
// channel count (interleaved), summed over the real voices in channel-slot order:
// - gain = channel volume × the volumes of its group and every parent group; a mute on the
//   channel or on any of those groups makes it 0. The audibility factor never enters it.
// - pan (linear balance): left = 1 − max(pan, 0), right = 1 + min(pan, 0); both 1 at 0.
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
//   discards it.
}  // namespace soundkit
