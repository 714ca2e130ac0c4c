// The microphone operations of the audio settings (AudioManager.h): recording devices by
// name and recording into new clips. The kit writes the recorded frames into the clip's
// sound on its own thread; readers use the clip's locking sample access.
#include <string.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace microphone
{
    const char kMicrophoneClipName[] = "Microphone";
    // Name buffers of the device listing and of the identifier search.
    constexpr int kDeviceNameLength = 255;
    // The search compares identifiers and ignores the text, so a shorter buffer than the listing's
    // is enough.
    constexpr int kGuidSearchNameLength = 64;
    // The largest recording: its byte count is the kit's 32-bit length.
    constexpr uint64_t kLargestRecordingBytes = 0x7FFFFFFF;

    // One row pairs a capability bit with the sample format chosen for it. The last field is the
    // size of one sample of one channel, which CreateRecordSound needs for the byte length.
    struct CapsFormat
    {
        soundkit::Caps caps;
        soundkit::SoundFormat format;
        uint32_t bytes;
    };
    // First match wins; without any, PCM16.
    const CapsFormat kCapsFormats[] = {
        {soundkit::kCapsOutputFormatPcm16, soundkit::kSoundFormatPcm16, 2},
        {soundkit::kCapsOutputFormatPcm8, soundkit::kSoundFormatPcm8, 1},
        {soundkit::kCapsOutputFormatPcm24, soundkit::kSoundFormatPcm24, 3},
        {soundkit::kCapsOutputFormatPcm32, soundkit::kSoundFormatPcm32, 4},
        {soundkit::kCapsOutputFormatPcmFloat, soundkit::kSoundFormatPcmFloat, 4},
    };
    const CapsFormat kDefaultCapsFormat = {soundkit::kCapsNone, soundkit::kSoundFormatPcm16, 2};

    // The table order is the preference: a device offering PCM8 and PCM16 gets PCM16, one offering
    // PCM24 and float gets PCM24. The reference points into constant tables, so it stays valid
    // after the return.
    const CapsFormat& FormatForCaps(soundkit::Caps caps)
    {
        for (const CapsFormat& entry : kCapsFormats)
        {
            if ((caps & entry.caps) != 0)
                return entry;
        }
        return kDefaultCapsFormat;
    }
}  // namespace microphone

void AudioManager::LogRecordError(const char* message, soundkit::Result result)
{
    ErrorString(Format("%s. result=%d (%s)", message, (int)result, (soundkit::ErrorString)(result)).c_str());
}

// Rebuilds the map from name to driver index that GetRecordDeviceIndex searches. The map is
// emptied first, so it stays empty when there is no system or no device.
std::vector<core::string> AudioManager::GetRecordDevices()
{
    m_MicrophoneDevices.clear();
    std::vector<core::string> names;
    int count = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getRecordNumDrivers(&count) != soundkit::kOk || count <= 0)
        return names;
    for (int i = 0; i < count; ++i)
    {
        char buffer[microphone::kDeviceNameLength + 1] = {};
        // A device whose query fails is still listed, with an empty name, so that a name's
        // position in the list equals its driver index.
        if (m_FMODSystem->getRecordDriverInfo(i, buffer, microphone::kDeviceNameLength, nullptr) != soundkit::kOk)
            buffer[0] = '\0';
        core::string name(buffer);
        // Names are the map's keys and must differ. Three devices called "Mic" become "Mic", "Mic
        // 1" and "Mic 2"; the third tries "Mic 1" first and finds it taken.
        for (int suffix = 1; m_MicrophoneDevices.count(name) != 0; ++suffix)
            name = Format("%s %i", buffer, suffix);
        m_MicrophoneDevices[name] = i;
        names.push_back(name);
    }
    return names;
}

// Answers -1 without a system or any device. The map is filled here only when empty, so the index
// comes from the latest listing and a device added since is not found by name until
// GetRecordDevices runs again.
int32_t AudioManager::GetRecordDeviceIndex(const core::string& name)
{
    if (m_FMODSystem == nullptr)
        return -1;
    if (m_MicrophoneDevices.empty())
        GetRecordDevices();
    if (m_MicrophoneDevices.empty())
        return -1;
    const auto found = m_MicrophoneDevices.find(name);
    if (found != m_MicrophoneDevices.end())
        return found->second;
    // The default device (an empty name) or an unknown one: the preferred one, else the first.
    int count = 0;
    if (m_FMODSystem->getRecordNumDrivers(&count) != soundkit::kOk || count <= 0)
        return 0;
    for (int i = 0; i < count; ++i)
    {
        char buffer[microphone::kGuidSearchNameLength];
        soundkit::Guid guid;
        // The identifier is uninitialised until the query succeeds, so the result must be tested
        // before the bytes are compared.
        if (m_FMODSystem->getRecordDriverInfo(i, buffer, microphone::kGuidSearchNameLength, &guid) == soundkit::kOk &&
            memcmp(&guid, &m_RecordDeviceGUID, sizeof(guid)) == 0)
            return i;
    }
    return 0;
}

// Expects an existing system and a positive length and frequency, which StartRecording checks; a
// negative value would become a huge unsigned one in the product. Answers null after logging the
// failure.
SoundHandle::Instance* AudioManager::CreateRecordSound(int32_t device, int32_t lengthSec, int32_t frequency, AudioClip* clip)
{
    soundkit::Caps caps = soundkit::kCapsNone;
    soundkit::Result result = m_FMODSystem->getRecordDriverCaps(device, &caps, nullptr, nullptr);
    if (result != soundkit::kOk)
    {
        LogRecordError("Failed to get record driver caps", result);
        return nullptr;
    }
    const microphone::CapsFormat& format = microphone::FormatForCaps(caps);
    // Scripts ask for any length: the product is checked before it becomes the kit's 32 bits.
    const uint64_t bytes = (uint64_t)frequency * (uint64_t)lengthSec * format.bytes;
    if (bytes > microphone::kLargestRecordingBytes)
    {
        LogRecordError("Failed to create sound clip for recording", soundkit::kErrInvalidParam);
        return nullptr;
    }
    soundkit::CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = (unsigned int)bytes;
    // The byte count above has no channel factor, so it is right for one channel only; another
    // count here must also enter the product.
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = frequency;
    exinfo.format = format.format;
    SoundHandle::Instance* instance = nullptr;
    // No file name is given: exinfo alone describes the length, rate and format of the sound.
    result = CreateSoundInstance(&instance, nullptr, soundkit::k3D | soundkit::kSoftware | soundkit::kOpenUser, clip, 0, 0, &exinfo);
    if (result != soundkit::kOk)
    {
        LogRecordError("Failed to create sound clip for recording", result);
        return nullptr;
    }
    return instance;
}

// Answers the instance ID of the new clip, or 0 on each failure. The clip is made first because
// the sound is created for it, and it takes the sound only once recording has started.
int32_t AudioManager::StartRecording(int32_t device, bool loop, int32_t lengthSec, int32_t frequency)
{
    if (m_FMODSystem == nullptr)
        return 0;
    if (lengthSec <= 0)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return 0;
    }
    if (frequency <= 0)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return 0;
    }
    AudioClip* clip = AudioClip::Construct();
    if (clip == nullptr)
        return 0;
    SoundHandle::Instance* instance = CreateRecordSound(device, lengthSec, frequency, clip);
    if (instance == nullptr)
    {
        DeleteObjectInternal(clip);
        return 0;
    }
    const soundkit::Result result = StartRecordingToInstance(m_FMODSystem, device, instance, loop);
    if (result != soundkit::kOk)
    {
        // The clip has not taken the sound yet, so both must be deleted here, the sound first.
        DeleteInstance(instance);
        DeleteObjectInternal(clip);
        LogRecordError("Starting Microphone failed", result);
        return 0;
    }
    clip->Reset();
    clip->TakeSound(instance);
    clip->SetName(microphone::kMicrophoneClipName);
    return clip->GetInstanceID();
}

// True means only that there is a sound system; the result of the stop itself is not passed on.
bool AudioManager::EndRecording(int32_t device)
{
    if (m_FMODSystem == nullptr)
        return false;
    m_FMODSystem->recordStop(device);
    return true;
}

bool AudioManager::IsRecording(int32_t device)
{
    bool recording = false;
    return m_FMODSystem != nullptr && m_FMODSystem->isRecording(device, &recording) == soundkit::kOk && recording;
}

// A failed query also gives 0, which a caller cannot tell from a recording at its first frame.
uint32_t AudioManager::GetRecordPosition(int32_t device)
{
    unsigned int position = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getRecordPosition(device, &position) != soundkit::kOk)
        return 0;
    return position;
}

// Without a sound system the two outputs are not written, so the caller should set them
// beforehand.
void AudioManager::GetRecordDeviceCaps(int32_t device, int32_t* minFrequency, int32_t* maxFrequency)
{
    if (m_FMODSystem == nullptr)
        return;
    soundkit::Caps caps = soundkit::kCapsNone;
    const soundkit::Result result = m_FMODSystem->getRecordDriverCaps(device, &caps, minFrequency, maxFrequency);
    if (result != soundkit::kOk)
        LogRecordError("Failed to get record driver caps", result);
}
