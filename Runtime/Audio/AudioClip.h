#pragma once
// AudioClip (class 83): the sound asset. It serializes SampleClip's fields, decides how an
// asset's sound is opened (mode, effective load type, one playback per instance for
// streams), opens it on the loading thread when it is preloaded, hands out channels, answers
// the scripts' queries and copies float samples out of and into its sound.
//
// Where to look
//   [SECTION] Asset clips      open mode, loading, channels, release (AudioClip.cpp)
//   [SECTION] Properties       what scripts read, asset clips from their fields
//   [SECTION] Created clips    script, download and microphone clips (AudioClipCreated.cpp)
//   [SECTION] Download files   the kit's file callbacks over a download's bytes
//
// Clips that do not come from an asset carry a record (LegacyData): a script's clip
// (AudioClip.Create: a user sound of 32-bit floats, filled by SetData or by the script's PCM
// reader), a download's clip (read through the file callbacks over a DownloadByteSource) and
// the microphone's clip (the recording sound). Their queries answer from the sound.
//
// Threads. Main thread, apart from AwakeAfterLoadThreaded (the loading thread: it only opens
// the sound and keeps it as the pending sound) and the kit callbacks below, which find their
// clip through the sound's weak pointer (cleared on the main thread before the clip goes).
// The PCM callbacks attach their thread to the scripting domain of the clip's start and share
// the audio manager's script sample buffers under the reader lock.
//
// Audio disabled (AudioManager): nothing is opened, channels are empty, the getters answer
// the serialized fields and sample access answers false.

#include <stdint.h>

#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class DownloadByteSource;

class AudioClip : public SampleClip
{
    MORVA_OBJECT_CLASS(AudioClip, SampleClip)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 83 };

    // The record of a clip that did not come from an asset (created on first need, freed
    // with the clip).
    struct LegacyData
    {
        int32_t audioType = soundkit::kSoundTypeUnknown;  // suggested to the kit (0: detect)
        int32_t format = soundkit::kSoundFormatNone;      // of user data (0: the kit's choice)
        bool createdByScript = false;
        int32_t lengthSamples = 0;    // frames per channel of a script clip
        bool stream = true;           // a script clip opens as a stream rather than a sample
        DownloadByteSource* downloadSource = nullptr;  // one reference, the clip's
        bool hasDownloadSource = false;
        ScriptingDomainPtr domain = nullptr;           // the kit's threads attach to it
        ScriptingMethod readerMethod;                  // InvokePCMReaderCallback_Internal
        ScriptingMethod positionMethod;                // InvokePCMSetPositionCallback_Internal
        bool downloadStream = false;  // plays while it arrives
        bool downloadCompressed = false;
        bool movie = false;           // kept; nothing reads it
    };

    AudioClip(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object overrides
    // Cuts the kit's callbacks off the clip (a sound may play on after its handle goes),
    // releases the sound and the clip's reference to the download's bytes, then SampleClip's
    // clean-up.
    void CleanupBeforeDestroy() override;
    // Loading thread: a preloaded clip that is not streamed opens its sound as the pending
    // sound.
    void AwakeAfterLoadThreaded() override;
    // Takes the pending sound into the sound layer; a clip not prepared on the loading
    // thread loads here when it is preloaded and not streamed.
    void AwakeAfterLoad(int mode) override;

    // [SECTION] Asset clips
    // The kit mode of an asset's sound; a tracker module that asks for background loading
    // is reported (it loads blocking). report false: the same without the report.
    soundkit::Mode GetOpenMode(bool report = true) const;
    // m_LoadType as opened: short streams of at most two channels are kept coded in memory,
    // coded clips of three or more channels kept in memory are streamed instead.
    int32_t GetEffectiveLoadType() const;
    // The handle flags: streams (and coded tracker modules) play once per instance.
    uint32_t GetStreamKind() const;
    // Opens the asset's sound into m_Sound (a clip without a resource path keeps its handle).
    void LoadSound();
    // Before a source plays it: loads a clip with no sound yet; a clip that is not preloaded
    // joins the modified-clip list, so that play mode's end unloads it. Always true.
    bool PrepareForPlay();
    // A playback of the sound (loaded first when there is none), starting at the DSP clock
    // startTime when it is not 0. Empty while audio is disabled or without a sound.
    SoundChannel CreateChannel(bool paused, uint64_t startTime = 0);
    // Empties m_Sound; an asset's instances of the resource are unloaded with it.
    void ReleaseSound();
    // Opens the sound again by the clip's kind; whether the clip has a sound afterwards.
    bool Reload();
    // The sound by the clip's kind: the asset's, a download's (empty until its body is
    // complete, unless it streams), a script clip's user sound, the microphone's own.
    SoundHandle CreateSound();

    // [SECTION] Properties: the native side of the managed AudioClip's getters.
    float get_length() const;    // seconds
    int32_t get_samples() const; // frames per channel; an asset's m_Length × m_Frequency, truncated
    int32_t get_channels() const;
    int32_t get_frequency() const;
    // Interleaved floats of frames frames from the frame offset on (offset 0 or more). A
    // successful write enters the clip into the modified-clip list.
    bool GetSamples(float* data, unsigned int frames, int32_t offsetSamples);
    bool SetSamples(const float* data, unsigned int frames, int32_t offsetSamples);

    // [SECTION] Created clips (AudioClipCreated.cpp)
    bool IsLegacy() const { return m_LegacyData != nullptr; }
    const LegacyData* GetLegacyData() const { return m_LegacyData; }
    // A new empty clip (base-object label, a new instance ID) for AudioClip.Create.
    static AudioClip* Construct();
    // A script clip of 32-bit floats: lengthSamples frames of channels channels at
    // frequency, streamed or a sample; false while audio is disabled.
    bool InitFromScript(const char* name, int32_t lengthSamples, int16_t channels, int32_t frequency, bool stream);
    // A download's clip over its bytes (the clip takes the given reference unless it answers
    // false); audioType 0 is guessed from the URL. Refused without a known type and for
    // streamed tracker modules.
    bool InitFromDownload(DownloadByteSource* source, const char* url, bool movie, bool stream, bool compressed, int32_t audioType);
    // The microphone's clip: the recording instance becomes its sound.
    bool TakeSound(SoundHandle::Instance* instance);
    // The scripting domain of now and the clip's two managed callbacks.
    void ResolveScriptCallbacks();

    // The kit's callbacks of a script clip's sound (any thread).
    static soundkit::Result ScriptPCMReadCallback(soundkit::Sound* sound, void* data, unsigned int length);
    static soundkit::Result ScriptPCMSetPositionCallback(soundkit::Sound* sound, int subSound, unsigned int position,
                                                         soundkit::TimeUnit unit);

protected:
    ~AudioClip() override;

private:
    LegacyData& ProduceLegacyData();
    // Waits for the PCM callbacks that hold the clip; later ones find no clip.
    void CutOffKitCallbacks();
    void DropDownloadSource();
    SoundHandle CreateScriptSound();
    // A download's sound through the file callbacks; null when it cannot be opened (the
    // audio manager keeps the kit's result).
    SoundHandle::Instance* OpenDownloadSound(DownloadByteSource* source, int32_t type, int32_t format, int32_t frequency,
                                             int32_t channels, bool stream, bool compressed);

    LegacyData* m_LegacyData;
    SoundHandle::Instance* m_PendingSound;  // opened on the loading thread, not integrated yet
};

// [SECTION] URL typing
// The audio type of a URL's last path component's extension (ASCII lower case, compared
// whole): ogg, mp2/mp3, wav, it, xm, s3m, mod; 0 for anything else.
int32_t GuessAudioType(const char* url);
// A known type that the kit can play while it arrives (not MPEG).
bool IsStreamableURL(const char* url);

// [SECTION] Download files
// The kit opens a download by the byte source's address in place of a name; the open
// callback makes the file handle (the user data of the other three) and takes a reference
// to the source, which the close drops. Every access to the source is bracketed by its Lock
// and Unlock.
struct DownloadFileHandle
{
    void* reserved = nullptr;
    DownloadByteSource* source = nullptr;
    uint32_t position = 0;
    uint32_t expectedSize = 0;
};
// Drops a reference to a download's bytes; the last one frees them (audio label).
void ReleaseDownloadSource(DownloadByteSource* source);
// kErrNotReady while nothing has arrived.
soundkit::Result DownloadFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
soundkit::Result DownloadFileClose(void* handle, void* userData);
// kErrNotReady when the position is past what has arrived; kErrFileEof with the bytes it
// could copy when fewer than asked are there.
soundkit::Result DownloadFileRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData);
// kErrFileCouldNotSeek past what has arrived or past the expected size.
soundkit::Result DownloadFileSeek(void* handle, unsigned int position, void* userData);
