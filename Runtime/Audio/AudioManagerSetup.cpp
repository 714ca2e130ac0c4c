// The audio manager's sound system: the kit's memory and file hooks, the set-up of the
// system and its output, the channel-group tree with the clock-counting master unit, the
// global reverb's place, close and restart, the configuration-changed notification, the
// kit's system callback and the output drivers.
#include <new>
#include <string.h>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEffect.h"
#include "Runtime/Audio/AudioKitHooks.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    const char kAudioSetupFile[] = "Runtime/Audio/AudioManager";

    // Timestamps and thread display in the kit's debug output.
    constexpr unsigned int kKitDebugLevel = 0x09000000;
    // Given to the kit in raw bytes, that is, in encoded file data and not in playing time.
    constexpr unsigned int kStreamBufferBytes = 64000;
    constexpr int kSoftwareMaxInputChannels = 8;
    // Depths 0 and 1 still deliver the notification; a third nested one is refused.
    constexpr int kMaxConfigurationCallbackDepth = 2;
    constexpr int kDriverNameLength = 64;
    constexpr int kDSPNameLength = 32;
    // The kit's system callback type 7 carries no second command word.
    constexpr int kSystemCallbackTypeSingleCommand = 7;

    // The session category the output starts with.
    enum SessionCategory : int32_t
    {
        kSessionCategoryMixWithOthers = 1,
        kSessionCategoryMuteOthers = 2,
        kSessionCategoryRecording = 4,
    };

    // Shared by the set-up code and the master unit's processing, hence its atomic fields. It is
    // static, so it outlasts each restart of the sound system.
    constinit EffectHostRecord s_EffectHostRecord{};
    // The program's WAV file for the mix; empty for none.
    constexpr size_t kOutputWavPathLength = 4096;
    // OpenOutput reads the path at each opening, so it also holds for the openings after a
    // restart.
    constinit char s_OutputWavPath[kOutputWavPathLength] = {};

    // The parentheses around the kit's function name would keep a function-like macro called
    // ErrorString from being expanded here.
    const char* KitText(soundkit::Result result) { return (soundkit::ErrorString)(result); }

    // SelectOutputDriver takes an all-zero identifier as a request for driver 0.
    bool IsZeroGuid(const soundkit::Guid& guid)
    {
        return guid.data1 == 0 && guid.data2 == 0 && guid.data3 == 0 && memcmp(guid.data4, "\0\0\0\0\0\0\0\0", 8) == 0;
    }

    bool SameGuid(const soundkit::Guid& a, const soundkit::Guid& b)
    {
        return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 && memcmp(a.data4, b.data4, 8) == 0;
    }

    // [SECTION] The master unit: counts the frames it processes and passes them on.
    int MasterDSPProcess(AudioEffectState* state, float* inBuffer, float* outBuffer, unsigned int length, int inChannels,
                         int outChannels)
    {
        // CreateMasterDSP hands over the host record when it creates the unit; here it comes back
        // as the effect's data.
        EffectHostRecord* host = static_cast<EffectHostRecord*>(state->effectdata);
        // A block of 1024 frames moves the clock on by 1024, whatever the channel count. Relaxed
        // order is enough because the count publishes no other data.
        host->dspClock.fetch_add(length, std::memory_order_relaxed);
        // The unit sits in the master group's chain, so without this copy the mix would not reach
        // its output.
        CopyAudioBlock(inBuffer, outBuffer, length, inChannels, outChannels);
        return 0;
    }

    // Collects the loaded objects of one type first and then visits them. The list holds plain
    // pointers, so a visit must not destroy an object that is still to come.
    template<class T>
    void ForEachLoaded(void (*visit)(T&))
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<T>(), objects);
        for (Object* object : objects)
            visit(*static_cast<T*>(object));
    }
}

EffectHostRecord& GetEffectHostRecord() { return s_EffectHostRecord; }

// [SECTION] Memory hooks
MemLabelIdentifier AudioKitMemoryLabel(soundkit::MemoryType type)
{
    static_assert(kMemFMOD == 30 && kMemFMODStream == 31 && kMemFMODSample == 32 && kMemFMODExtraDSP == 33,
                  "the kit's labels are 30 to 33");
    // Only the low 16 bits choose the label, so flags in the upper bits make no difference: a
    // stream buffer type with bit 16 set still gets the stream label.
    switch (type & 0xFFFFu)
    {
        case soundkit::kMemoryStreamFile:
        case soundkit::kMemoryStreamDecode: return kMemFMODStream;
        case soundkit::kMemorySampleData: return kMemFMODSample;
        case soundkit::kMemoryDspBuffer: return kMemFMODExtraDSP;
        default: return kMemFMOD;
    }
}

// Blocks are aligned to 16 bytes. The may-fail option leaves it to the kit to deal with a failed
// allocation.
void* AudioKitAllocate(unsigned int size, soundkit::MemoryType type, const char* sourceStr)
{
    return AllocateWithLabel(size, 16, AudioKitMemoryLabel(type), kAllocateOptionMayFail, sourceStr, 0);
}

// The label is worked out from the type again, so the kit must pass the type the block was
// allocated with.
void* AudioKitReallocate(void* pointer, unsigned int size, soundkit::MemoryType type, const char* sourceStr)
{
    return ReallocateWithLabel(pointer, size, 16, AudioKitMemoryLabel(type), kAllocateOptionMayFail, sourceStr, 0);
}

// Uses the same mapping as the allocation, so that a block is given back under the label it was
// taken from.
void AudioKitFree(void* pointer, soundkit::MemoryType type, const char*)
{
    FreeWithLabel(pointer, AudioKitMemoryLabel(type));
}

// [SECTION] File hooks
soundkit::Result AudioKitFileOpen(const char* name, int, unsigned int* fileSize, void** handle, void**)
{
    if (name == nullptr || fileSize == nullptr || handle == nullptr)
        return soundkit::kErrInvalidParam;
    // The accessor is built in place in labelled memory, so whoever ends its life must call the
    // destructor and then free the memory with the same label, as the failure path below and
    // AudioKitFileClose do.
    void* memory = AllocateWithLabel(sizeof(FileAccessor), alignof(FileAccessor), kMemAudio, kAllocateOptionMayFail, __FILE__, __LINE__);
    if (memory == nullptr)
        return soundkit::kErrMemory;
    FileAccessor* accessor = new (memory) FileAccessor();
    if (!accessor->Open(PathToAbsolutePath(name).c_str(), kFileOpenRead))
    {
        accessor->~FileAccessor();
        FreeWithLabel(memory, kMemAudio);
        return soundkit::kErrFileNotFound;
    }
    // The kit takes a 32-bit size, so a larger one is capped and not cut to its low bits: a file
    // of 5368709120 bytes is reported as 4294967295, where a plain cast would give 1073741824.
    const uint64_t size = accessor->GetSize();
    *fileSize = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned int)size;
    *handle = accessor;
    return soundkit::kOk;
}

// The accessor is destroyed and freed even when closing fails, so the handle must not be used
// again after either answer.
soundkit::Result AudioKitFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return soundkit::kErrFileBad;
    FileAccessor* accessor = static_cast<FileAccessor*>(handle);
    // The result is kept in a local because the accessor is gone by the time it is returned.
    const bool closed = accessor->Close();
    accessor->~FileAccessor();
    FreeWithLabel(accessor, kMemAudio);
    return closed ? soundkit::kOk : soundkit::kErrFileBad;
}

soundkit::Result AudioKitFileRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void*)
{
    if (handle == nullptr)
        return soundkit::kErrInternal;
    FileAccessor* accessor = static_cast<FileAccessor*>(handle);
    uint64_t read = 0;
    const bool readOk = accessor->Read(sizeBytes, buffer, &read);
    // The file layer answers false for a read that finds nothing more: that is the end of
    // the file, not a broken one.
    const bool atEnd = !readOk && read == 0 && accessor->GetEntry().m_ErrorCode == kFileErrorNone;
    if (!readOk && !atEnd)
        return soundkit::kErrFileBad;
    if (bytesRead != nullptr)
        *bytesRead = (unsigned int)read;
    // A short read reports the end of the file along with the bytes it did get: when 4096 are
    // asked for and the read succeeds with 1000, bytesRead is 1000 and the result is the
    // end-of-file code.
    return read < sizeBytes ? soundkit::kErrFileEof : soundkit::kOk;
}

soundkit::Result AudioKitFileSeek(void* handle, unsigned int position, void*)
{
    if (handle == nullptr)
        return soundkit::kErrInternal;
    // The position counts from the start of the file. Widening the unsigned value to 64 bits keeps
    // positions above 2 GiB positive.
    return static_cast<FileAccessor*>(handle)->Seek((int64_t)position, kFileSeekBegin) ? soundkit::kOk : soundkit::kErrFileBad;
}

// [SECTION] Set-up
bool AudioManager::CheckFMODResult(soundkit::Result result, const char* message)
{
    if (result == soundkit::kOk)
        return true;
    // Only a failure is recorded; a later success leaves the last error text and code in place.
    m_LastErrorText = KitText(result);
    m_LastErrorResult = result;
    ErrorString(Format("%s%s", message, m_LastErrorText.c_str()).c_str());
    return false;
}

// Records the result as CheckFMODResult does, but logs nothing.
void AudioManager::SetLastSoundError(soundkit::Result result)
{
    m_LastErrorText = KitText(result);
    m_LastErrorResult = result;
}

// Serves both the first opening and a restart. It creates the system if there is none, sets the
// callbacks, opens the output, then builds the master unit, the groups, the reverb's place and the
// sound layer. The order matters, since the later steps read what the earlier ones set up.
bool AudioManager::OpenSoundSystem()
{
    // Set below once no output could be opened, so that later calls return here at once.
    if (m_DisableAudio)
        return false;

    unsigned int level = 0;
    if (soundkit::Debug_GetLevel(&level) == soundkit::kOk && level != kKitDebugLevel &&
        soundkit::Debug_SetLevel(kKitDebugLevel) == soundkit::kErrUnsupported)
        ErrorString("This version of FMOD does not support debug output. Please rebuild Morva with the Debug (-D postfixed) "
                    "version of the FMOD libraries, or turn off the FMOD logging switches.");

    // CloseSoundSystem closes the system but keeps the object, so a restart skips this block and
    // goes on with the memory and file hooks installed the first time.
    if (m_FMODSystem == nullptr)
    {
        // Refused while the kit holds memory from before; its own allocator serves then.
        soundkit::Memory_Initialize(nullptr, 0, &AudioKitAllocate, &AudioKitReallocate, &AudioKitFree, soundkit::kMemoryAll);
        if (!CheckFMODResult(soundkit::System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
        {
            // The other methods take a null pointer to mean that there is no sound system, so it
            // must be null after a failed creation.
            m_FMODSystem = nullptr;
            return false;
        }
        FMOD_REPORT_IF_FAILED(kAudioSetupFile,
                              m_FMODSystem->setFileSystem(&AudioKitFileOpen, &AudioKitFileClose, &AudioKitFileRead, &AudioKitFileSeek,
                                                          nullptr, nullptr, -1),
                              "m_FMODSystem->setFileSystem(FMODFileOpen, FMODFileClose, FMODFileRead, FMODFileSeek, NULL, NULL, -1)");
    }

    unsigned int version = 0;
    FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->getVersion(&version), "m_FMODSystem->getVersion(&version)");
    if (!CheckFMODResult(m_FMODSystem->setStreamBufferSize(kStreamBufferBytes, soundkit::kTimeUnitRawBytes),
                         "FMOD failed to initialize ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->setCallback(&AudioManager::SystemCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    // The audio sources measure their own distance rolloff.
    if (!CheckFMODResult(m_FMODSystem->set3DRolloffCallback(&AudioSource::RolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return false;

    if (!OpenOutput())
    {
        // Must run before the release and while the pointer is still set: CloseSoundSystem does
        // nothing for a null system.
        CloseSoundSystem();
        FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->release(), "m_FMODSystem->release()");
        m_FMODSystem = nullptr;
        m_DisableAudio = true;
        return false;
    }

    if (!CheckFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), "FMOD failed to setup channel groups ... "))
        return false;

    EffectHostRecord& host = GetEffectHostRecord();
    int rate = 0;
    // The rate is read back and not taken from the settings, because OpenOutput may have fallen
    // back to the kit's own rate.
    FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr),
                          "m_FMODSystem->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
    host.sampleRate.store(rate, std::memory_order_relaxed);
    unsigned int bufferLength = 0;
    FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr),
                          "m_FMODSystem->getDSPBufferSize(&bufferlength, NULL)");
    host.dspBufferLength.store(bufferLength, std::memory_order_relaxed);
    // The clock has to be set before the master unit exists. Stored later, it could overwrite
    // frames the unit had already counted.
    host.dspClock.store(GetDSPClock(), std::memory_order_relaxed);

    // The answer is not tested: without the unit the set-up goes on, and the clock is not advanced
    // by processing.
    CreateMasterDSP();
    if (!CreateChannelGroups())
        return false;
    // Walks the inputs of the master group, so it comes after the unit and the groups have been
    // attached to it.
    RerouteGlobalReverb();
    TakeSettingsAsApplied();

    // The layer gets the new system without a manager first, so the system is already in place
    // while the SoundManager is being constructed.
    InstallSoundLayer(nullptr, m_FMODSystem);
    if (m_SoundManager == nullptr)
        m_SoundManager = MORVA_NEW(SoundManager, kMemAudio)();
    InstallSoundLayer(m_SoundManager, m_FMODSystem);
    return true;
}

// Builds a one-function effect and puts it into the master group's chain, where the whole mix
// passes through it.
bool AudioManager::CreateMasterDSP()
{
    AudioEffectDefinition definition;
    // Zeroing leaves the callbacks that are not set below null. It also ends the name, since the
    // copy stops one byte before the end of the field.
    memset(&definition, 0, sizeof(definition));
    definition.structsize = sizeof(AudioEffectDefinition);
    definition.paramstructsize = sizeof(AudioEffectParameterDefinition);
    strncpy(definition.name, "MasterDSP", sizeof(definition.name) - 1);
    definition.process = &MasterDSPProcess;
    {
        // The handle lives only for this block. The unit outlives it in m_MasterDSP until
        // CloseSoundSystem releases it.
        AudioEffectHandle handle(definition);
        m_MasterDSP = handle.CreateDSP(m_FMODSystem, &GetEffectHostRecord(), nullptr);
    }
    if (m_MasterDSP == nullptr)
        return false;
    FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr),
                          "m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)");
    return true;
}

// Builds two branches under the master: FX_IgnoreVol holding FX_UseVol, and NoFX_IgnoreVol holding
// NoFX_UseVol. A volume set on a UseVol group therefore leaves the channels directly in its parent
// alone, while one set on the parent reaches both. The chain stops at the first failure; the
// groups made so far stay in their members, where CloseSoundSystem finds them.
bool AudioManager::CreateChannelGroups()
{
    const char kMessage[] = "FMOD failed to setup channel groups ... ";
    return CheckFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVol), kMessage) &&
           CheckFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVol), kMessage) &&
           CheckFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVol), kMessage) &&
           CheckFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVol), kMessage) &&
           CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVol), kMessage) &&
           CheckFMODResult(m_ChannelGroup_FX_IgnoreVol->addGroup(m_ChannelGroup_FX_UseVol), kMessage) &&
           CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVol), kMessage) &&
           CheckFMODResult(m_ChannelGroup_NoFX_IgnoreVol->addGroup(m_ChannelGroup_NoFX_UseVol), kMessage);
}

// Chooses the driver, speaker mode, buffer size, rate and voice counts and then initialises the
// system. The kit wants these formats fixed before init, so new settings of this kind need a close
// and another opening. On failure it answers false and leaves the tidying to OpenSoundSystem.
bool AudioManager::OpenOutput()
{
    CheckConsistency();

    // Each opening looks for a device afresh (an earlier one may have found none and taken
    // the null output), where the program lets the mix reach devices at all.
    if (soundkit::DeviceOutputsEnabled())
        FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->setOutput(soundkit::kOutputTypeAutoDetect),
                              "m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_AUTODETECT)");
    int driverCount = 0;
    // A failed count is treated as no driver, which leads to the null output below and not to a
    // failed opening.
    if (!CheckFMODResult(m_FMODSystem->getNumDrivers(&driverCount), "FMOD failed to get number of drivers ... "))
        driverCount = 0;
    if (driverCount == 0 &&
        !CheckFMODResult(m_FMODSystem->setOutput(soundkit::kOutputTypeNoSound), "FMOD failed to initialize nosound device ... "))
        return false;

    int driver = 0;
    FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->getDriver(&driver), "m_FMODSystem->getDriver(&driver)");
    soundkit::SpeakerMode controlPanelMode = soundkit::kSpeakerModeStereo;
    if (!CheckFMODResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, &controlPanelMode),
                         "FMOD failed to get driver capabilities ... "))
        return false;
    m_ControlPanelSpeakerMode = controlPanelMode;

    // The test below lowers only the applied mode: a 5.1 default on a stereo device is applied as
    // stereo, while m_DefaultSpeakerMode keeps 5.1 for an opening with a better device.
    TakeSettingsAsApplied();
    // The matrix-encoded mode plays over two speakers: it is kept whatever the driver has.
    if (m_ControlPanelSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != soundkit::kSpeakerModeMatrix5Point1)
        m_Applied.speakerMode = m_ControlPanelSpeakerMode;

    const PlayerSettings* player = GetPlayerSettingsIfExists();
    // Without player settings both flags are false, and the output mixes with other programs.
    const bool recording = player != nullptr && player->prepareIOSForRecording;
    const bool muteOthers = player != nullptr && player->muteOtherAudioSources;
    // Recording wins over muting in the category, but muting still clears mixWithOthers: with both
    // set the category is 4 and mixWithOthers is 0.
    m_SessionData.category = recording ? kSessionCategoryRecording : (muteOthers ? kSessionCategoryMuteOthers : kSessionCategoryMixWithOthers);
    m_SessionData.forceSpeakerOutput = 0;
    m_SessionData.mixWithOthers = muteOthers ? 0 : 1;

    soundkit::Result result = m_FMODSystem->setSpeakerMode((soundkit::SpeakerMode)m_Applied.speakerMode);
    if (result != soundkit::kOk)
    {
        WarningString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        result = m_FMODSystem->setSpeakerMode(soundkit::kSpeakerModeStereo);
    }
    if (!CheckFMODResult(result, "FMOD failed to set speaker mode ... "))
        return false;

    // Read once, before the first call that sets a size. At a later opening the kit would answer
    // with the size set the time before, and the default would be lost.
    if (m_DefaultDSPBufferLength == 0)
        FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->getDSPBufferSize(&m_DefaultDSPBufferLength, nullptr),
                              "m_FMODSystem->getDSPBufferSize(&m_DefaultDSPBufferLength, NULL)");
    int numBuffers = 0;
    if (!CheckFMODResult(m_FMODSystem->getDSPBufferSize(nullptr, &numBuffers), "FMOD failed to get number of DSP buffers"))
        return false;
    // A setting of 0 means the kit's default length. The number of buffers goes back as the kit
    // reported it.
    const unsigned int bufferLength = m_DSPBufferSize != 0 ? (unsigned int)m_DSPBufferSize : m_DefaultDSPBufferLength;
    if (!CheckFMODResult(m_FMODSystem->setDSPBufferSize(bufferLength, numBuffers), "FMOD failed to set DSP Buffer size ... "))
        return false;

    int rate = 0;
    soundkit::SoundFormat format = soundkit::kSoundFormatPcmFloat;
    soundkit::DspResampler resampler = soundkit::kDspResamplerLinear;
    // The format and resampler are read only to be passed back unchanged, since the setter takes
    // them together with the rate.
    if (!CheckFMODResult(m_FMODSystem->getSoftwareFormat(&rate, &format, nullptr, nullptr, &resampler, nullptr),
                         "FMOD failed to get driver capabilities ... "))
        return false;
    // A rate of 0 leaves the choice to the kit. If the requested rate is refused as an invalid
    // parameter, the call is repeated with the kit's own; other errors are not retried.
    const int requestedRate = m_Applied.sampleRate != 0 ? m_Applied.sampleRate : rate;
    result = m_FMODSystem->setSoftwareFormat(requestedRate, format, 0, kSoftwareMaxInputChannels, resampler);
    if (result == soundkit::kErrInvalidParam)
        result = m_FMODSystem->setSoftwareFormat(rate, format, 0, kSoftwareMaxInputChannels, resampler);
    if (!CheckFMODResult(result, "FMOD failed to get driver capabilities ... "))
        return false;

    // This is how many voices are really mixed. The larger set of channels that can be playing at
    // once is the virtual count given to init.
    if (!CheckFMODResult(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... "))
        return false;

    // The session data is passed by address and is a member, so it stays in place after this
    // method returns.
    result = m_FMODSystem->init(m_VirtualVoiceCount, soundkit::kInitNormal, &m_SessionData);
    if (result != soundkit::kOk)
    {
        ErrorString("FMOD failed to initialize the output device, attempting to initialize the null output.");
        FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->setOutput(soundkit::kOutputTypeNoSound),
                              "m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND)");
        // A device that cannot be opened does not end audio: with the null output the system still
        // runs, only unheard.
        result = m_FMODSystem->init(m_VirtualVoiceCount, soundkit::kInitNormal, &m_SessionData);
    }
    if (!CheckFMODResult(result, "FMOD failed to initialize ... "))
        return false;
    // A WAV file that cannot be written is only logged; the output is open by then and the method
    // still succeeds.
    if (s_OutputWavPath[0] != '\0')
    {
        result = m_FMODSystem->setWavSink(s_OutputWavPath, soundkit::kSoundFormatPcm16);
        if (result != soundkit::kOk)
            ErrorString(Format("The mix could not be written to \"%s\" (%s)", s_OutputWavPath, KitText(result)).c_str());
    }
    return true;
}

// Moves the kit's reverb units from beside the master group's head to a place below it, so that
// their output passes through the master's chain like the rest of the mix. Each failed query
// before the loop returns with the graph untouched.
void AudioManager::RerouteGlobalReverb()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->update(), "m_FMODSystem->update()");
    soundkit::DSP* dspMaster = nullptr;
    soundkit::DSP* dspMasterParent = nullptr;
    soundkit::DSP* dspTarget = nullptr;
    int numInputs = 0;
    if (FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster),
                              "m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)") != soundkit::kOk ||
        dspMaster == nullptr)
        return;
    // The parent is the unit the master head feeds; the reverb units are looked for among its
    // inputs.
    if (FMOD_REPORT_IF_FAILED(kAudioSetupFile, dspMaster->getOutput(0, &dspMasterParent, nullptr),
                              "dspMaster->getOutput(0, &dspMasterParent, NULL)") != soundkit::kOk ||
        dspMasterParent == nullptr)
        return;
    if (FMOD_REPORT_IF_FAILED(kAudioSetupFile, dspMaster->getInput(0, &dspTarget, nullptr), "dspMaster->getInput(0, &dspTarget, NULL)") !=
            soundkit::kOk ||
        dspTarget == nullptr)
        return;
    // The call is made on the old dspTarget and writes the next unit into the same variable, so
    // the target ends up two levels below the master head.
    if (FMOD_REPORT_IF_FAILED(kAudioSetupFile, dspTarget->getInput(0, &dspTarget, nullptr), "dspTarget->getInput(0, &dspTarget, NULL)") !=
            soundkit::kOk ||
        dspTarget == nullptr)
        return;
    if (FMOD_REPORT_IF_FAILED(kAudioSetupFile, dspMasterParent->getNumInputs(&numInputs), "dspMasterParent->getNumInputs(&numInputs)") !=
        soundkit::kOk)
        return;
    // Moving an input renumbers those after it: n stays while one is moved.
    for (int n = 0; n < numInputs; ++n)
    {
        soundkit::DSP* dspToBeRerouted = nullptr;
        if (FMOD_REPORT_IF_FAILED(kAudioSetupFile, dspMasterParent->getInput(n, &dspToBeRerouted, nullptr),
                                  "dspMasterParent->getInput(n, &dspToBeRerouted, NULL)") != soundkit::kOk ||
            dspToBeRerouted == nullptr)
            continue;
        char namebuf[kDSPNameLength] = {};
        if (FMOD_REPORT_IF_FAILED(kAudioSetupFile, dspToBeRerouted->getInfo(namebuf, nullptr, nullptr, nullptr, nullptr),
                                  "dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)") != soundkit::kOk)
            continue;
        // Units are told apart by name alone, so the master head and other inputs of the parent
        // stay where they are.
        if (strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // Only the outputs are cut. The reverb keeps its inputs, so whatever feeds it still does
        // after the move.
        FMOD_REPORT_IF_FAILED(kAudioSetupFile, dspToBeRerouted->disconnectAll(false, true), "dspToBeRerouted->disconnectAll(false, true)");
        FMOD_REPORT_IF_FAILED(kAudioSetupFile, dspTarget->addInput(dspToBeRerouted, nullptr), "dspTarget->addInput(dspToBeRerouted, NULL)");
        // With the inputs A, reverb, B and n at 1, the move leaves A, B. Stepping back to 0 lets
        // the loop's increment return to 1, which is now B, and the count falls from 3 to 2.
        --n;
        --numInputs;
    }
}

// [SECTION] Close and restart
namespace
{
    // These small functions give member calls the plain function form that ForEachLoaded takes.
    void ReleaseSourceGroups(AudioSource& source) { source.ReleaseChannelGroups(); }
    void ReleaseListenerFilters(AudioListener& listener) { listener.ReleaseFilterDSPs(); }
    void ReleaseZoneReverb(AudioReverbZone& zone) { zone.ReleaseReverb(); }
    void AwakeSourceAgain(AudioSource& source) { source.AwakeAfterLoad(0); }

    // Keeps the bypass state in the filter record that the unit carries as user data, for
    // RestoreFilterBypass to read after the restart. A behaviour without a unit has nothing to
    // save, so none is created here.
    void SaveFilterBypass(ManagedBehaviour& behaviour)
    {
        soundkit::DSP* dsp = behaviour.GetAudioFilterDSP();
        if (dsp == nullptr)
            return;
        void* userData = nullptr;
        FMOD_REPORT_IF_FAILED(kAudioSetupFile, dsp->getUserData(&userData), "result = dsp->getUserData((void**)&customFilter)");
        if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData))
            FMOD_REPORT_IF_FAILED(kAudioSetupFile, dsp->getBypass(&filter->m_SavedBypassState),
                                  "result = dsp->getBypass(&customFilter->m_SavedBypassState)");
    }

    void RestoreFilterBypass(ManagedBehaviour& behaviour)
    {
        // Unlike the saving step this one may create the unit, because the former ones belonged to
        // the closed system.
        soundkit::DSP* dsp = behaviour.GetOrCreateAudioFilterDSP();
        if (dsp == nullptr)
            return;
        void* userData = nullptr;
        const soundkit::Result result = dsp->getUserData(&userData);
        FMOD_REPORT_IF_FAILED(kAudioSetupFile, result, "result = dsp->getUserData((void**)&customFilter)");
        AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
        // With no filter record to read, the bypass follows the behaviour: a disabled one is
        // bypassed, an enabled one is heard.
        if (result != soundkit::kOk || filter == nullptr)
            FMOD_REPORT_IF_FAILED(kAudioSetupFile, dsp->setBypass(!behaviour.GetEnabled()), "dsp->setBypass(!behaviour->GetEnabled())");
        else
            FMOD_REPORT_IF_FAILED(kAudioSetupFile, dsp->setBypass(filter->m_SavedBypassState),
                                  "dsp->setBypass(customFilter->m_SavedBypassState)");
    }
}

// Lets everything that holds kit objects go before the system is closed, and clears the members so
// that OpenSoundSystem can fill them again. The system object itself is closed but not released,
// and m_FMODSystem stays set.
void AudioManager::CloseSoundSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    // The bypass states come first, while the units they are read from still exist.
    ForEachLoaded<ManagedBehaviour>(&SaveFilterBypass);
    ForEachLoaded<AudioSource>(&ReleaseSourceGroups);
    ForEachLoaded<AudioListener>(&ReleaseListenerFilters);
    ForEachLoaded<AudioReverbZone>(&ReleaseZoneReverb);
    {
        dynamic_array<Object*> mixers(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<AudioMixer>(), mixers);
        for (Object* mixer : mixers)
            ReleaseMixerRuntime(static_cast<AudioMixer*>(mixer));
    }

    // The list holds the members' addresses so that the loop can also clear them. After a set-up
    // that stopped halfway some are null and are skipped.
    soundkit::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVol, &m_ChannelGroup_NoFX_IgnoreVol, &m_ChannelGroup_FX_UseVol,
                                         &m_ChannelGroup_NoFX_UseVol};
    for (soundkit::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            FMOD_REPORT_IF_FAILED(kAudioSetupFile, (*group)->release(), "channelGroup->release()");
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_MasterDSP->release(), "m_MasterDSP->release()");
    m_MasterDSP = nullptr;
    // The master group belongs to the system and was not created here, so it is forgotten and not
    // released.
    m_ChannelGroup_FMODMaster = nullptr;

    if (m_SoundManager != nullptr)
    {
        // The manager is deleted while the system is still open, and the layer is emptied before
        // the close, so neither is left with a closed system.
        MORVA_DELETE(m_SoundManager, kMemAudio);
        m_SoundManager = nullptr;
    }
    InstallSoundLayer(nullptr, nullptr);
    FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->close(), "m_FMODSystem->close()");
}

// Closes and opens the system, then has the loaded objects build their kit side again: sources,
// listeners, script filters and reverb zones. It does nothing if no system was ever created.
void AudioManager::RestartSoundSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    CloseSoundSystem();
    OpenSoundSystem();
    ForEachLoaded<AudioSource>(&AwakeSourceAgain);
    {
        // Listeners and zones come from the manager's own lists, not from a search through the
        // loaded objects.
        SafeListIterator<ListNode<AudioListener>> listeners(m_Listeners);
        while (ListNode<AudioListener>* node = listeners.Next())
            node->GetData()->AttachFilterDSPs();
    }
    ForEachLoaded<ManagedBehaviour>(&RestoreFilterBypass);
    {
        SafeListIterator<ListNode<AudioReverbZone>> zones(m_ReverbZones);
        while (ListNode<AudioReverbZone>* node = zones.Next())
            node->GetData()->ActivateReverb();
    }
    // Without this flag the call below would return at once. The device flag is left as it is, so
    // scripts hear true only if a device change was noted before the restart.
    m_ConfigurationChanged = true;
    NotifyConfigurationChanged();
}

void AudioManager::NotifyConfigurationChanged()
{
    if (!m_ConfigurationChanged)
        return;
    // Both flags are copied or cleared before the callbacks run. A callback that changes the
    // configuration sets them again, and clearing them afterwards would lose that change.
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_ConfigurationChanged = false;
    m_DeviceWasChanged = false;
    // The value before the increment is the nesting so far: the outer call sees 0, one made from
    // its callback sees 1, and the next sees 2 and is refused.
    const int depth = m_ConfigurationCallbackDepth++;
    if (depth < kMaxConfigurationCallbackDepth)
    {
        // The engine's own listeners are told before the scripts.
        GetEngineCallbacks().audioConfigurationReset.Invoke();
        // Without the managed runtime no script can listen.
        if (IsScriptingRuntimeReady())
        {
            ScriptingInvocation invocation(GetAudioManagedClassLookup()->audioSettings_InvokeOnAudioConfigurationChanged);
            invocation.AddBoolean(deviceWasChanged);
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(exception);
        }
    }
    else
    {
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have "
                    "been aborted after two recursions. Use the deviceWasChanged argument to only call "
                    "AudioSettings.SetConfiguration in response to device changes.");
    }
    // The count was raised before the test, so it is lowered after the refused call as well.
    --m_ConfigurationCallbackDepth;
}

// [SECTION] The system callback
soundkit::Result AudioManager::SystemCallback(soundkit::System* system, soundkit::SystemCallbackType type, void*,
                                               void* commandData2)
{
    if (type == soundkit::kSystemCallbackTypeDeviceListChanged)
    {
        int drivers = 0;
        const soundkit::Result result = system->getNumDrivers(&drivers);
        if (result != soundkit::kOk)
            return result;
        // With no driver left there is nothing to switch to, so the present output stays as it is.
        if (drivers == 0)
            return soundkit::kOk;
        // The callback is static and gets no manager from the kit, and it can come when none
        // exists.
        AudioManager* manager = GetAudioManagerIfExists();
        if (manager == nullptr)
            return soundkit::kOk;
        // A copy is passed because SelectOutputDriver may write m_OutputDeviceGUID while it still
        // uses the pointer it was given.
        const soundkit::Guid wanted = manager->m_OutputDeviceGUID;
        soundkit::Result failure = soundkit::kOk;
        if (manager->SelectOutputDriver(&wanted, failure))
        {
            // Set here as well because SelectOutputDriver raises no flags when it picks driver 0
            // or finds the wanted driver already active. The notification itself is left to
            // NotifyConfigurationChanged.
            manager->m_ConfigurationChanged = true;
            manager->m_DeviceWasChanged = true;
        }
        else
        {
            WarningString(Format("Default audio device was changed, but the audio system failed to initialize it (%s). Attempting to "
                                 "reset sound system.",
                                 KitText(failure))
                              .c_str());
            // The reset is only requested, since closing the system here would pull it away from
            // under its own callback.
            manager->m_ResetRequested = true;
        }
        return soundkit::kOk;
    }
    if ((int)type == kSystemCallbackTypeSingleCommand)
        return commandData2 != nullptr ? soundkit::kErrInvalidParam : soundkit::kOk;
    return soundkit::kOk;
}

// [SECTION] Devices
bool AudioManager::SelectOutputDriver(const soundkit::Guid* guid)
{
    soundkit::Result failure = soundkit::kOk;
    return SelectOutputDriver(guid, failure);
}

// Test the returned value and not only the failure code: without a system, or when no driver has
// the identifier, the answer is false while the code stays at success.
bool AudioManager::SelectOutputDriver(const soundkit::Guid* guid, soundkit::Result& failure)
{
    failure = soundkit::kOk;
    if (m_FMODSystem == nullptr)
        return false;
    // Choosing the default also forgets the remembered device, even if the kit then refuses driver
    // 0.
    if (guid == nullptr || IsZeroGuid(*guid))
    {
        memset(&m_OutputDeviceGUID, 0, sizeof(m_OutputDeviceGUID));
        failure = m_FMODSystem->setDriver(0);
        return failure == soundkit::kOk;
    }
    int count = 0;
    int current = -1;
    failure = m_FMODSystem->getNumDrivers(&count);
    if (failure == soundkit::kOk)
        failure = m_FMODSystem->getDriver(&current);
    if (failure != soundkit::kOk)
        return false;
    char name[kDriverNameLength];
    soundkit::Guid found;
    // The wanted driver is already active: nothing is switched and no change flag is raised.
    if (m_FMODSystem->getDriverInfo(current, name, kDriverNameLength, &found) == soundkit::kOk && SameGuid(found, *guid))
        return true;
    for (int i = 0; i < count; ++i)
    {
        // The search goes by identifier because a driver's index can shift when devices come and
        // go.
        if (m_FMODSystem->getDriverInfo(i, name, kDriverNameLength, &found) != soundkit::kOk || !SameGuid(found, *guid))
            continue;
        const soundkit::Result result = m_FMODSystem->setDriver(i);
        if (result == soundkit::kOk)
        {
            failure = soundkit::kOk;
            m_ConfigurationChanged = true;
            m_DeviceWasChanged = true;
            // Remembered only after the switch has worked, so the device-list callback asks again
            // for a device that was really selected.
            m_OutputDeviceGUID = *guid;
            return true;
        }
        failure = result;
        // The output could not start on the new driver, so the former one is put back and the
        // search ends. After other errors the search goes on, and the last error is the one
        // reported.
        if (result == soundkit::kErrOutputInit)
        {
            FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->setDriver(current), "m_FMODSystem->setDriver(currentdriver)");
            return false;
        }
    }
    return false;
}

// Only stores the preference; a running recording is not touched. GetRecordDeviceIndex uses it for
// a name that is not in its map.
void AudioManager::SetRecordDeviceGUID(const soundkit::Guid* guid)
{
    if (guid == nullptr)
        memset(&m_RecordDeviceGUID, 0, sizeof(m_RecordDeviceGUID));
    else
        m_RecordDeviceGUID = *guid;
}

// A failed query answers the same as a null output that was really chosen, so callers cannot tell
// the two apart.
soundkit::OutputType AudioManager::GetActiveOutput()
{
    soundkit::OutputType output = soundkit::kOutputTypeNoSound;
    if (m_FMODSystem == nullptr || m_FMODSystem->getOutput(&output) != soundkit::kOk)
        return soundkit::kOutputTypeNoSound;
    return output;
}

// [SECTION] Output choice
void AudioManager::SetOutputChoice(bool deviceOutputs, const char* wavPath)
{
    // Neither choice touches a running system: OpenOutput reads both, so they count from the next
    // opening on.
    soundkit::SetDeviceOutputs(deviceOutputs);
    const size_t length = wavPath != nullptr ? strlen(wavPath) : 0;
    // The buffer must also hold the terminator: a path of 4095 bytes fits, one of 4096 is refused
    // and the stored path is emptied. The device choice above is kept in either case.
    if (length >= kOutputWavPathLength)
    {
        ErrorString(Format("The WAV file's path is longer than %d bytes; the mix is not written", (int)kOutputWavPathLength - 1).c_str());
        s_OutputWavPath[0] = '\0';
        return;
    }
    // The extra byte is the terminator. For a null path it is the only byte copied, which stores
    // an empty path and so turns the WAV file off.
    memcpy(s_OutputWavPath, wavPath != nullptr ? wavPath : "", length + 1);
}

const char* AudioManager::GetOutputWavPath() { return s_OutputWavPath; }

// Zero stands for no system and for a failed query as well as for no drivers.
int32_t AudioManager::GetOutputDriverCount()
{
    if (m_FMODSystem == nullptr)
        return 0;
    int numDrivers = 0;
    if (FMOD_REPORT_IF_FAILED(kAudioSetupFile, m_FMODSystem->getNumDrivers(&numDrivers), "m_FMODSystem->getNumDrivers(&numDrivers)") !=
        soundkit::kOk)
        return 0;
    return numDrivers;
}
