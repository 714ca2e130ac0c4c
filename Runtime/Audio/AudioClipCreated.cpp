// Clips that do not come from an asset: script clips with their PCM callbacks, downloads
// read through the file callbacks, and the microphone's clip (AudioClip.h).
#include <string.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/DownloadByteSource.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

// The batched build puts this file beside the clip's own: its helpers keep their own
// namespace.
namespace createdclips
{
    const char kCreatedClipFile[] = "Runtime/Audio/AudioClip";
    constexpr unsigned int kDownloadDecodeBufferBytes = 16384;
    // Bytes of one sample of a script clip's 32-bit floats.
    constexpr uint64_t kScriptSampleBytes = sizeof(float);
    // The largest sound a script may ask for: the kit's lengths are 32-bit, the rest of the
    // engine's byte counts signed.
    constexpr uint64_t kLargestSoundBytes = 0x7FFFFFFF;

    // Held by a PCM callback while it finds its clip and copies what it needs of it, and by
    // the clip's clean-up while it cuts the sounds off: a clip never goes while a callback
    // holds it, and a callback runs its script without it. Nothing else is locked inside.
    constinit Mutex s_CallbackClipLock;

    // The clip of a kit sound's user data; null when the data is no sound instance's or the
    // clip has gone.
    AudioClip* ClipOfSound(soundkit::Sound* sound)
    {
        // The returned pointer holds only while the caller keeps s_CallbackClipLock. The user data
        // is checked in steps, sound, then instance, then clip, because any of them may be
        // missing. The instance stores a plain SampleClip, so the class is tested before the
        // downcast.
        void* userData = nullptr;
        if (sound == nullptr || sound->getUserData(&userData) != soundkit::kOk)
            return nullptr;
        const SoundHandle::Instance* instance = SoundUserDataGeneric<SoundHandle::Instance>::OwnerOf(userData);
        SampleClip* clip = instance != nullptr ? instance->GetSampleClip() : nullptr;
        return clip != nullptr && clip->Is<AudioClip>() ? static_cast<AudioClip*>(clip) : nullptr;
    }

    // A kit thread calls managed code only once it is attached to the clip's domain.
    void AttachToDomain(ScriptingDomainPtr domain)
    {
        // The domain is null when the callbacks were resolved without a scripting runtime, and
        // then there is nothing to attach to. Nothing here detaches the thread again, so a kit
        // thread that calls back repeatedly normally stops at this test.
        if (Thread::CurrentThreadIsMainThread() || ScriptingThreadIsAttached() || domain == nullptr)
            return;
        ScriptingThreadAttach(domain);
    }

    // What a PCM callback calls: the clip's managed wrapper (null: nothing to call) and the
    // managed method, found and copied under the callback lock.
    struct CallbackTarget
    {
        ScriptingObjectPtr wrapper = nullptr;
        ScriptingMethod method;
        int32_t instanceID = 0;
    };
    // kCallbackClipFound does not promise something to call: a clip whose method or wrapper is
    // null also gets it, with target.wrapper left null. The callbacks answer that case with kOk
    // and run no script, while the other two values make them return an error.
    enum CallbackClip
    {
        kCallbackNoClip,
        kCallbackNotLegacy,  // reported
        kCallbackClipFound,
    };

    // The thread is attached to the clip's domain before it holds the wrapper, so that the
    // collector sees the wrapper on its stack once the clip has let go of it.
    CallbackClip ResolveCallbackTarget(soundkit::Sound* sound, bool reader, const char* callback, CallbackTarget& target)
    {
        {
            Mutex::AutoLock lock(s_CallbackClipLock);
            AudioClip* clip = ClipOfSound(sound);
            if (clip == nullptr)
                return kCallbackNoClip;
            // Copied before the record is tested, because the report after the lock is released
            // must not touch the clip any more.
            target.instanceID = clip->GetInstanceID();
            if (const AudioClip::LegacyData* legacy = clip->GetLegacyData())
            {
                target.method = reader ? legacy->readerMethod : legacy->positionMethod;
                // The wrapper stays null here, which is how the callbacks learn that there is no
                // script to run. The thread is not attached for nothing either.
                if (target.method.IsNull())
                    return kCallbackClipFound;
                AttachToDomain(legacy->domain);
                target.wrapper = clip->GetManagedWrapper().LoadStrongObject();
                return kCallbackClipFound;
            }
        }
        // Logged without the lock: the log may reach anything.
        ErrorStringObject(Format("Trying to call %s on non-legacy AudioClip!", callback).c_str(), target.instanceID);
        return kCallbackNotLegacy;
    }

    // Drops a reference to a download's bytes; the last one frees them.
    void ReleaseSource(DownloadByteSource* source)
    {
        // Release answers true for the last reference, and the source is deleted on the spot, so a
        // caller must not touch it afterwards or still hold its lock.
        if (source != nullptr && source->Release())
            MORVA_DELETE(source, kMemAudio);
    }

    // Bytes bracketed by the source's own lock.
    class SourceLock
    {
    public:
        // Holding the lock through an object means that the early returns of the file callbacks
        // unlock as well. Copying is deleted because a copy would unlock a second time.
        explicit SourceLock(DownloadByteSource& source) : m_Source(source) { m_Source.Lock(); }
        ~SourceLock() { m_Source.Unlock(); }
        SourceLock(const SourceLock&) = delete;
        SourceLock& operator=(const SourceLock&) = delete;

    private:
        DownloadByteSource& m_Source;
    };

    bool IsTrackerType(int32_t type)
    {
        return type == soundkit::kSoundTypeIt || type == soundkit::kSoundTypeMod || type == soundkit::kSoundTypeS3m ||
               type == soundkit::kSoundTypeXm;
    }

    // Extensions must be written in lower case: GuessAudioType lowers only the URL's letters
    // before it compares.
    struct ExtensionType
    {
        const char* extension;
        int32_t type;
    };
    const ExtensionType kExtensionTypes[] = {
        {"ogg", soundkit::kSoundTypeOggVorbis}, {"mp2", soundkit::kSoundTypeMpeg}, {"mp3", soundkit::kSoundTypeMpeg},
        {"wav", soundkit::kSoundTypeWav},       {"it", soundkit::kSoundTypeIt},    {"xm", soundkit::kSoundTypeXm},
        {"s3m", soundkit::kSoundTypeS3m},       {"mod", soundkit::kSoundTypeMod},
    };
}  // namespace createdclips

// [SECTION] The record
AudioClip::LegacyData& AudioClip::ProduceLegacyData()
{
    // The existence of the record is what makes a clip IsLegacy and turns CreateSound away from
    // the plain asset path. An existing record is kept, so initializing a clip again changes its
    // fields and does not start from the defaults.
    if (m_LegacyData == nullptr)
        m_LegacyData = MORVA_NEW(LegacyData, kMemAudio)();
    return *m_LegacyData;
}

AudioClip* AudioClip::Construct()
{
    return static_cast<AudioClip*>(Object::CreateInstanceOfType(::TypeOf<AudioClip>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void AudioClip::ResolveScriptCallbacks()
{
    // The record is made before the runtime is tested, so it exists even when the methods and the
    // domain stay null. PCM callbacks of such a clip answer kOk and leave the kit's buffer alone.
    LegacyData& legacy = ProduceLegacyData();
    // Without the managed runtime no script can read.
    if (!IsScriptingRuntimeReady())
        return;
    legacy.domain = ScriptingDomainGet();
    const AudioManagedClassLookup* lookup = GetAudioManagedClassLookup();
    legacy.readerMethod = lookup->audioClip_InvokePCMReaderCallback_Internal;
    legacy.positionMethod = lookup->audioClip_InvokePCMSetPositionCallback_Internal;
    // Made here, on the main thread, before a kit thread needs them: the callbacks only read
    // the wrapper.
    GetOrCreateManagedWrapper(this);
    // Called for its effect, the result is not needed here: ScriptPCMReadCallback takes the same
    // buffers from the manager on a kit thread.
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->GetScriptSampleBuffers();
}

void AudioClip::CutOffKitCallbacks()
{
    // Taking the lock is the wait: a callback that is copying its target finishes first, and one
    // that comes later finds the cleared pointer in ClipOfSound. A callback already running its
    // script is not waited for, as it works from its own copies.
    Mutex::AutoLock lock(createdclips::s_CallbackClipLock);
    if (WeakPtr<SampleClip>::SharedData* anchor = GetWeakPtrAnchor())
        anchor->ClearTarget();
}

void AudioClip::DropDownloadSource()
{
    // The pointer is cleared after the release, so a second call does nothing. hasDownloadSource
    // stays set, so CreateSound still treats the clip as a download and answers its current sound.
    // A file the kit has open holds its own reference, so the bytes outlive this call until that
    // file is closed.
    if (m_LegacyData == nullptr || m_LegacyData->downloadSource == nullptr)
        return;
    createdclips::ReleaseSource(m_LegacyData->downloadSource);
    m_LegacyData->downloadSource = nullptr;
}

void ReleaseDownloadSource(DownloadByteSource* source)
{
    createdclips::ReleaseSource(source);
}

// [SECTION] Script clips
bool AudioClip::InitFromScript(const char* name, int32_t lengthSamples, int16_t channels, int32_t frequency, bool stream)
{
    // Tested before anything is changed, so a refused clip keeps its sound and its fields.
    if (IsAudioDisabledForClips())
        return false;
    LegacyData& legacy = ProduceLegacyData();
    ReleaseSound();
    m_Frequency = frequency;
    m_Channels = channels;
    // Matches kSoundFormatPcmFloat below and the four bytes per sample that CreateScriptSound
    // counts with.
    m_BitsPerSample = 32;
    legacy.createdByScript = true;
    legacy.lengthSamples = lengthSamples;
    legacy.stream = stream;
    legacy.format = soundkit::kSoundFormatPcmFloat;
    SetName(name);
    ResolveScriptCallbacks();
    // Comes last because opening reads the name, channels, frequency and format set above, and the
    // kit's callbacks need the methods and the domain. The answer is true even when the kit
    // refuses the sound: that is reported in CreateScriptSound and leaves m_Sound empty.
    m_Sound = CreateSound();
    return true;
}

SoundHandle AudioClip::CreateScriptSound()
{
    soundkit::CreateSoundExInfo exinfo;
    // Fields not set below must be zero, since the kit reads zero as not given. cbsize tells it
    // how large the structure is.
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.numchannels = m_Channels;
    exinfo.defaultfrequency = m_Frequency;
    exinfo.format = (soundkit::SoundFormat)m_LegacyData->format;
    exinfo.suggestedsoundtype = (soundkit::SoundType)m_LegacyData->audioType;
    exinfo.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
    exinfo.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    // A stream asks the PCM callback for data as it plays, whereas a sample is filled through the
    // callback when it is opened.
    const soundkit::Mode mode = soundkit::kOpenUser | soundkit::kLoopNormal | soundkit::k3D | soundkit::kSoftware |
                                (m_LegacyData->stream ? soundkit::kCreateStream : soundkit::kCreateSample);
    // Scripts ask for any length: the product is checked before it becomes the kit's 32 bits.
    const uint64_t bytes = (uint64_t)(m_LegacyData->lengthSamples > 0 ? m_LegacyData->lengthSamples : 0) *
                           (uint64_t)(m_Channels > 0 ? m_Channels : 0) * createdclips::kScriptSampleBytes;
    // Stands when the size test below refuses the length, so an oversized clip goes through the
    // same report as a failed open. For two channels 268435455 frames make 2147483640 bytes and
    // pass; one frame more makes 2147483648 and is refused.
    soundkit::Result result = soundkit::kErrInvalidParam;
    if (bytes <= createdclips::kLargestSoundBytes)
    {
        // The cast loses nothing after the test. One second of stereo at 44100 Hz gives 44100 × 2
        // × 4 = 352800 bytes.
        exinfo.length = (unsigned int)bytes;
        SoundManager* manager = GetSoundManager();
        result = manager != nullptr ? manager->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this) : soundkit::kErrUninitialized;
    }
    if (result != soundkit::kOk)
    {
        m_Sound.Release();
        FMODErrorReport(createdclips::kCreatedClipFile, __LINE__,
                        "GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this)", result);
    }
    return m_Sound;
}

SoundHandle AudioClip::CreateSound()
{
    // The order of the tests picks the kind of clip: no record means an asset, then a download,
    // then a script clip, and a record with neither flag is the microphone's. The asset, script
    // and microphone paths work on m_Sound itself, while a newly opened download is only returned
    // and the caller has to keep it.
    if (IsAudioDisabledForClips())
        return SoundHandle();
    if (m_LegacyData == nullptr)
    {
        LoadSound();
        return m_Sound;
    }
    LegacyData& legacy = *m_LegacyData;
    if (legacy.hasDownloadSource)
    {
        DownloadByteSource* source = legacy.downloadSource;
        // The bytes have been dropped or were never given, so nothing can be opened again and the
        // current sound is the answer.
        if (source == nullptr)
            return m_Sound;
        // The state is read in a short scope of its own, so that the lock is free before the sound
        // is opened: the file callbacks lock the source themselves.
        bool done = false;
        {
            createdclips::SourceLock lock(*source);
            done = source->IsDone();
        }
        // The body is not complete yet.
        if (!legacy.downloadStream && !done)
            return SoundHandle();
        // A streamed download gets here before its body is complete. If not a single byte has
        // arrived, DownloadFileOpen answers kErrNotReady and the open fails for now.
        SoundHandle::Instance* instance = OpenDownloadSound(source, legacy.audioType, legacy.format, m_Frequency, m_Channels,
                                                            legacy.downloadStream, legacy.downloadCompressed);
        SoundManager* manager = GetSoundManager();
        // No handle can take over the new instance without a manager, so it is deleted here and
        // not leaked.
        if (manager == nullptr)
        {
            DeleteInstance(instance);
            return SoundHandle();
        }
        return manager->GetHandleFromFMODSound(instance, 0, this);
    }
    if (legacy.createdByScript)
        return CreateScriptSound();
    // The microphone's clip: nothing to load.
    LoadSound();
    return m_Sound;
}

// [SECTION] Downloads
int32_t GuessAudioType(const char* url)
{
    if (url == nullptr)
        return soundkit::kSoundTypeUnknown;
    // The last slash is cut off first, so a dot in a folder name is no extension: "v1.2/track" has
    // none. For "Music/Theme.OGG" the component is "Theme.OGG", the extension "OGG", and it
    // matches "ogg". Whatever follows the last dot counts as the extension, so "a.ogg?x=1" yields
    // "ogg?x=1" and stays unknown.
    const char* component = strrchr(url, '/');
    component = component != nullptr ? component + 1 : url;
    const char* dot = strrchr(component, '.');
    if (dot == nullptr)
        return soundkit::kSoundTypeUnknown;
    const char* extension = dot + 1;
    for (const createdclips::ExtensionType& entry : createdclips::kExtensionTypes)
    {
        const size_t length = strlen(entry.extension);
        // Equal lengths are required, so that "mod" does not match the start of a longer
        // extension. It also keeps the loop below inside both strings.
        if (strlen(extension) != length)
            continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i)
        {
            // Only A to Z are lowered, by hand, so the result does not depend on the locale.
            const char c = extension[i] >= 'A' && extension[i] <= 'Z' ? (char)(extension[i] - 'A' + 'a') : extension[i];
            same = c == entry.extension[i];
        }
        if (same)
            return entry.type;
    }
    return soundkit::kSoundTypeUnknown;
}

bool IsStreamableURL(const char* url)
{
    const int32_t type = GuessAudioType(url);
    return type != soundkit::kSoundTypeUnknown && type != soundkit::kSoundTypeMpeg;
}

bool AudioClip::InitFromDownload(DownloadByteSource* source, const char* url, bool movie, bool stream, bool compressed,
                                 int32_t audioType)
{
    LegacyData& legacy = ProduceLegacyData();
    // Without a source there is no type to determine, and the clip becomes a download without
    // bytes.
    if (source != nullptr)
    {
        // A type given by the caller wins, and the URL is looked at only for kSoundTypeUnknown.
        // Both refusals below return before the source is stored, so the reference stays with the
        // caller.
        legacy.audioType = audioType != soundkit::kSoundTypeUnknown ? audioType : GuessAudioType(url);
        if (legacy.audioType == soundkit::kSoundTypeUnknown)
        {
            ErrorStringObject(
                Format("Unable to determine the audio type from the URL (%s) . Please specify the type.", url != nullptr ? url : "").c_str(),
                GetInstanceID());
            return false;
        }
        if (stream && createdclips::IsTrackerType(legacy.audioType))
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can "
                              "play.",
                              GetInstanceID());
            return false;
        }
    }
    // The reference is taken over without a Retain. DropDownloadSource gives it back.
    legacy.downloadSource = source;
    legacy.hasDownloadSource = true;
    legacy.downloadStream = stream;
    legacy.downloadCompressed = compressed;
    legacy.movie = movie;
    // The result is dropped on purpose of the contract: a body that is still arriving has no sound
    // yet unless it streams, and that is no failure. The sound can be opened by a later Reload.
    Reload();
    return true;
}

SoundHandle::Instance* AudioClip::OpenDownloadSound(DownloadByteSource* source, int32_t type, int32_t format, int32_t frequency,
                                                    int32_t channels, bool stream, bool compressed)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return nullptr;
    soundkit::CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.format = (soundkit::SoundFormat)format;
    exinfo.decodebuffersize = createdclips::kDownloadDecodeBufferBytes;
    exinfo.suggestedsoundtype = (soundkit::SoundType)type;
    exinfo.numchannels = channels;
    exinfo.defaultfrequency = frequency;
    // With these four set the kit reads the sound through them and opens no file by name.
    // DownloadFileOpen makes the state that the other three receive.
    exinfo.useropen = &DownloadFileOpen;
    exinfo.userclose = &DownloadFileClose;
    exinfo.userread = &DownloadFileRead;
    exinfo.userseek = &DownloadFileSeek;
    soundkit::Mode mode = soundkit::kSoftware | soundkit::k3D | soundkit::kLoopOff;
    mode |= type == soundkit::kSoundTypeMpeg ? soundkit::kMpegSearch : soundkit::kIgnoreTags;
    // Streaming wins over compression: with both flags set the mode is kCreateStream. compressed
    // only decides whether a fully loaded sample stays coded in memory.
    mode |= stream ? soundkit::kCreateStream : (compressed ? soundkit::kCreateCompressedSample : soundkit::kCreateSample);
    // Raw data has no header, so the kit must take format, channels and frequency from exinfo.
    if (type == soundkit::kSoundTypeRaw)
        mode |= soundkit::kOpenRaw;
    SoundHandle::Instance* instance = nullptr;
    // The name argument is the source's address and not text, and it comes back as name in
    // DownloadFileOpen. Nothing on the way may read it as a string.
    const soundkit::Result result =
        CreateSoundInstance(&instance, reinterpret_cast<const char*>(source), mode, this, 0, 0, &exinfo);
    if (result != soundkit::kOk)
    {
        manager->SetLastSoundError(result);
        return nullptr;
    }
    return instance;
}

// [SECTION] The microphone
bool AudioClip::TakeSound(SoundHandle::Instance* instance)
{
    if (IsAudioDisabledForClips())
        return false;
    // The record is made but neither createdByScript nor hasDownloadSource is set, which is what
    // leads CreateSound to its last branch for this clip.
    ProduceLegacyData();
    // The old sound goes before the manager is looked up, so a false answer from here on leaves
    // the clip without its former sound.
    ReleaseSound();
    ResolveScriptCallbacks();
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return false;
    m_Sound = manager->GetHandleFromFMODSound(instance, 0, this);
    return !m_Sound.IsNull();
}

// [SECTION] The PCM callbacks (kit threads)
soundkit::Result AudioClip::ScriptPCMReadCallback(soundkit::Sound* sound, void* data, unsigned int length)
{
    createdclips::CallbackTarget target;
    const createdclips::CallbackClip found = createdclips::ResolveCallbackTarget(
        sound, true, "static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)", target);
    // Also the way out for a sound whose clip has gone: the end of file tells the kit that no more
    // data will come.
    if (found != createdclips::kCallbackClipFound)
        return soundkit::kErrFileEof;
    AudioManager* manager = GetAudioManagerIfExists();
    // A null wrapper covers a clip without a reader method too. The kit's buffer is left untouched
    // and the sound goes on.
    if (manager == nullptr || target.wrapper == nullptr || data == nullptr)
        return soundkit::kOk;
    ScriptSampleBuffers& buffers = *manager->GetScriptSampleBuffers();
    // Held until the samples are copied out, since the array is shared: another clip's callback
    // would clear or overwrite it in between. Script readers therefore run one at a time.
    Mutex::AutoLock lock(buffers.GetPCMReaderLock());
    // length is in bytes: 16384 bytes ask for 4096 floats across all channels. A remainder of
    // fewer than four bytes is not written.
    const int32_t floats = (int32_t)(length / sizeof(float));
    ScriptingArrayPtr array = buffers.GetPCMReaderArray(floats);
    if (array == nullptr)
        return soundkit::kOk;
    float* samples = static_cast<float*>(ScriptingArrayElementAddress(array, sizeof(float), 0));
    // A clip without a reader leaves the array as it was: it must not hear another clip's
    // samples.
    memset(samples, 0, (size_t)floats * sizeof(float));
    ScriptingInvocation invocation(target.wrapper, target.method);
    invocation.AddArray(array);
    invocation.logContext = target.instanceID;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(exception);
    // After a throw the kit's buffer stays as it was (silence).
    if (exception == nullptr)
        memcpy(data, samples, (size_t)floats * sizeof(float));
    return soundkit::kOk;
}

soundkit::Result AudioClip::ScriptPCMSetPositionCallback(soundkit::Sound* sound, int, unsigned int position, soundkit::TimeUnit)
{
    createdclips::CallbackTarget target;
    const createdclips::CallbackClip found = createdclips::ResolveCallbackTarget(
        sound, false, "static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, FMOD_TIMEUNIT)",
        target);
    // A sound without a clip cannot be positioned by a script, so the kit is told that the seek
    // failed.
    if (found != createdclips::kCallbackClipFound)
        return soundkit::kErrFileCouldNotSeek;
    if (target.wrapper == nullptr)
        return soundkit::kOk;
    // No reader lock is taken, because this call passes a plain integer and does not use the
    // shared sample array. The position goes to the script in the unit the kit used, without
    // conversion.
    ScriptingInvocation invocation(target.wrapper, target.method);
    invocation.AddInt((int32_t)position);
    invocation.logContext = target.instanceID;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(exception);
    return soundkit::kOk;
}

// [SECTION] Download files (kit threads)
soundkit::Result DownloadFileOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    // Undoes the cast in OpenDownloadSound, where the source's address was passed as the name.
    DownloadByteSource* source = reinterpret_cast<DownloadByteSource*>(const_cast<char*>(name));
    if (source == nullptr)
        return soundkit::kErrInvalidParam;
    uint32_t expected = 0;
    {
        createdclips::SourceLock lock(*source);
        // Returns before the Retain below, so a failed open leaves no reference behind and needs
        // no close.
        if (source->GetAvailableSize() == 0)
            return soundkit::kErrNotReady;
        expected = source->GetExpectedSize();
    }
    // The open file keeps the bytes alive until the kit closes it.
    source->Retain();
    DownloadFileHandle* file = MORVA_NEW(DownloadFileHandle, kMemAudio)();
    file->source = source;
    file->expectedSize = expected;
    // The kit is told the expected size and not what has arrived, so a streamed download has its
    // full length from the start.
    if (fileSize != nullptr)
        *fileSize = expected;
    if (userData != nullptr)
        *userData = file;
    // The handle is the source and the user data is the file state. DownloadFileClose relies on
    // this split: it frees the state through one and drops the reference through the other.
    if (handle != nullptr)
        *handle = source;
    return soundkit::kOk;
}

soundkit::Result DownloadFileClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return soundkit::kErrInvalidParam;
    if (DownloadFileHandle* file = static_cast<DownloadFileHandle*>(userData))
        MORVA_DELETE(file, kMemAudio);
    // Gives back the reference taken in DownloadFileOpen. No SourceLock is held here, because the
    // last reference deletes the source together with its lock.
    createdclips::ReleaseSource(static_cast<DownloadByteSource*>(handle));
    return soundkit::kOk;
}

soundkit::Result DownloadFileRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData)
{
    DownloadFileHandle* file = static_cast<DownloadFileHandle*>(userData);
    if (handle == nullptr || file == nullptr)
        return soundkit::kErrInvalidParam;
    // Set before the data is looked at, so that the kErrNotReady return below also reports zero
    // bytes.
    if (bytesRead != nullptr)
        *bytesRead = 0;
    createdclips::SourceLock lock(*file->source);
    const uint32_t available = file->source->GetAvailableSize();
    // Guards the unsigned subtraction below: with 1000 bytes there and a position of 1200, left
    // would wrap to 4294967096 and the copy would run far past the data.
    if (available < file->position)
        return soundkit::kErrNotReady;
    const uint32_t left = available - file->position;
    // With 10000 bytes there, a position of 8000 and 4096 asked for, left and count are 2000. The
    // position moves to 10000 and the answer is kErrFileEof. The size and the data pointer are
    // read under one lock, so they belong together.
    const uint32_t count = left < sizeBytes ? left : sizeBytes;
    if (count > 0 && buffer != nullptr)
        memcpy(buffer, file->source->GetReceivedData() + file->position, count);
    if (bytesRead != nullptr)
        *bytesRead = count;
    file->position += count;
    return count < sizeBytes ? soundkit::kErrFileEof : soundkit::kOk;
}

soundkit::Result DownloadFileSeek(void* handle, unsigned int position, void* userData)
{
    DownloadFileHandle* file = static_cast<DownloadFileHandle*>(userData);
    if (handle == nullptr || file == nullptr)
        return soundkit::kErrInvalidParam;
    createdclips::SourceLock lock(*file->source);
    // The exact end is allowed, and a read from there gives zero bytes and kErrFileEof. With 3000
    // of 5000 expected bytes there, 3000 is accepted and 3001 is refused. A refused seek leaves
    // the old position in place.
    if (position > file->source->GetAvailableSize() || position > file->expectedSize)
        return soundkit::kErrFileCouldNotSeek;
    file->position = position;
    return soundkit::kOk;
}
