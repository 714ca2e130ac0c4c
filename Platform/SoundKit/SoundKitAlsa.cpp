// The device output over ALSA: the playback devices the driver list shows, opening one at the
// kit's rate, channel count and block sizes (float samples where the device takes them, else
// 16-bit), writing the mixed blocks with underruns recovered and counted, and the
// process-wide switch that lets auto-detect reach a device at all.
#include <alsa/asoundlib.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <new>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    constinit std::atomic<bool> s_DeviceOutputs{false};

    constinit Mutex s_DeviceListLock;
    constinit DeviceEntry s_Devices[kMaxDevices] = {};
    constinit int s_DeviceCount = 0;
    constinit bool s_DevicesListed = false;

    const char kDefaultDeviceId[] = "default";
    const char kDefaultDeviceName[] = "Default audio device";
    // The null output's own entry at the end of the list; an identifier apart from every
    // device's (those are hashes of their ALSA names with the top bit of data1 set).
    constexpr Guid kNullOutputGuid = {0x4E554C4C, 0x4F55, 0x5450, {0x55, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

    // libasound prints what fails on standard error as it goes; the kit reports failures
    // itself, once, through the engine's log.
    void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

    void QuietAlsa()
    {
        static const bool quiet = [] {
            snd_lib_error_set_handler(&DropAlsaMessage);
            return true;
        }();
        (void)quiet;
    }

    void CopyText(char* out, size_t size, const char* text)
    {
        size_t length = strlen(text);
        if (length >= size)
            length = size - 1;
        memcpy(out, text, length);
        out[length] = '\0';
    }

    // A stable identifier from the ALSA name (FNV-1a, 128 bits from two 64-bit runs).
    Guid DeviceGuid(const char* id)
    {
        uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
        for (const char* p = id; *p != '\0'; ++p)
        {
            a = (a ^ (uint8_t)*p) * 0x100000001b3ull;
            b = (b ^ (uint8_t)*p) * 0x100000001b3ull;
            b ^= b >> 29;
        }
        Guid guid;
        guid.data1 = (uint32_t)(a >> 32) | 0x80000000u;
        guid.data2 = (uint16_t)(a >> 16);
        guid.data3 = (uint16_t)a;
        for (int i = 0; i < 8; ++i)
            guid.data4[i] = (uint8_t)(b >> (8 * i));
        return guid;
    }

    void AddDevice(const char* id, const char* name)
    {
        if (s_DeviceCount >= kMaxDevices - 1)  // the last place is the null output's
            return;
        DeviceEntry& entry = s_Devices[s_DeviceCount++];
        CopyText(entry.id, sizeof(entry.id), id);
        CopyText(entry.name, sizeof(entry.name), name);
        entry.guid = DeviceGuid(id);
        entry.nullOutput = false;
    }

    // ALSA's hints name each device, describe it in lines ("card name\nits use") and say
    // which way it plays (none: both ways).
    void ListHintedDevices()
    {
        void** hints = nullptr;
        if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr)
            return;
        for (void** hint = hints; *hint != nullptr; ++hint)
        {
            char* id = snd_device_name_get_hint(*hint, "NAME");
            char* description = snd_device_name_get_hint(*hint, "DESC");
            char* direction = snd_device_name_get_hint(*hint, "IOID");
            const bool plays = direction == nullptr || strcmp(direction, "Output") == 0;
            // The default device leads the list; ALSA's own discarding device would only
            // repeat the null output.
            if (id != nullptr && plays && strcmp(id, kDefaultDeviceId) != 0 && strcmp(id, "null") != 0)
            {
                char name[kDeviceNameLength];
                CopyText(name, sizeof(name), description != nullptr ? description : id);
                if (char* newline = strchr(name, '\n'))
                    *newline = '\0';
                AddDevice(id, name);
            }
            else if (id != nullptr && strcmp(id, kDefaultDeviceId) == 0 && description != nullptr)
            {
                CopyText(s_Devices[0].name, sizeof(s_Devices[0].name), description);
                if (char* newline = strchr(s_Devices[0].name, '\n'))
                    *newline = '\0';
            }
            free(id);
            free(description);
            free(direction);
        }
        snd_device_name_free_hint(hints);
    }

    void ListDevicesLocked()
    {
        QuietAlsa();
        s_DeviceCount = 0;
        AddDevice(kDefaultDeviceId, kDefaultDeviceName);
        ListHintedDevices();
        DeviceEntry& null = s_Devices[s_DeviceCount++];
        CopyText(null.id, sizeof(null.id), "");
        CopyText(null.name, sizeof(null.name), "Null output");
        null.guid = kNullOutputGuid;
        null.nullOutput = true;
        s_DevicesListed = true;
    }

    int16_t ToDevicePcm16(float value)
    {
        if (!(value > -1.0f))
            value = value == value ? -1.0f : 0.0f;
        else if (value > 1.0f)
            value = 1.0f;
        return (int16_t)lrintf(value * 32767.0f);
    }

    void Reason(char* out, size_t size, const char* what, int error)
    {
        snprintf(out, size, "%s: %s", what, snd_strerror(error));
    }
}  // namespace

struct DeviceOutput
{
    snd_pcm_t* pcm = nullptr;
    SoundFormat format = kSoundFormatPcmFloat;
    unsigned int channels = 0;
    unsigned int bufferFrames = 0;
    int16_t* scratch = nullptr;  // a block of PCM16 for devices without float samples
    unsigned int scratchFrames = 0;
};

// [SECTION] The switch
bool DeviceOutputsOn() { return s_DeviceOutputs.load(std::memory_order_acquire); }

// [SECTION] Devices
void RefreshDevices()
{
    Mutex::AutoLock lock(s_DeviceListLock);
    ListDevicesLocked();
}

int DeviceCount()
{
    Mutex::AutoLock lock(s_DeviceListLock);
    if (!s_DevicesListed)
        ListDevicesLocked();
    return s_DeviceCount;
}

bool ReadDevice(int index, DeviceEntry* entry)
{
    Mutex::AutoLock lock(s_DeviceListLock);
    if (!s_DevicesListed)
        ListDevicesLocked();
    if (index < 0 || index >= s_DeviceCount)
        return false;
    *entry = s_Devices[index];
    return true;
}

// [SECTION] Output
DeviceOutput* OpenDeviceOutput(const char* id, int rate, int channels, unsigned int blockFrames, int blocks, char* reason,
                               size_t reasonSize)
{
    QuietAlsa();
    snd_pcm_t* pcm = nullptr;
    int error = snd_pcm_open(&pcm, id, SND_PCM_STREAM_PLAYBACK, 0);
    if (error < 0)
    {
        Reason(reason, reasonSize, "open", error);
        return nullptr;
    }
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    SoundFormat format = kSoundFormatPcmFloat;
    snd_pcm_uframes_t period = blockFrames;
    snd_pcm_uframes_t buffer = (snd_pcm_uframes_t)blockFrames * (snd_pcm_uframes_t)blocks;
    const char* step = "hardware parameters";
    if ((error = snd_pcm_hw_params_any(pcm, hw)) >= 0 &&
        (error = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) >= 0)
    {
        if (snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_FLOAT_LE) < 0)
        {
            format = kSoundFormatPcm16;
            error = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE);
            step = "sample format";
        }
        // The rate and channel count are the mix's: ALSA converts where the device differs.
        if (error >= 0)
        {
            snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
            step = "channel count";
            error = snd_pcm_hw_params_set_channels(pcm, hw, (unsigned int)channels);
        }
        if (error >= 0)
        {
            step = "rate";
            error = snd_pcm_hw_params_set_rate(pcm, hw, (unsigned int)rate, 0);
        }
        if (error >= 0)
        {
            step = "block sizes";
            snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
            error = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
        }
        if (error >= 0)
        {
            step = "hardware parameters";
            error = snd_pcm_hw_params(pcm, hw);
        }
    }
    if (error >= 0)
    {
        snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
        snd_pcm_hw_params_get_buffer_size(hw, &buffer);
        // Playback starts with the first block, so a slow start never leaves it silent.
        snd_pcm_sw_params_t* sw;
        snd_pcm_sw_params_alloca(&sw);
        step = "software parameters";
        if ((error = snd_pcm_sw_params_current(pcm, sw)) >= 0 &&
            (error = snd_pcm_sw_params_set_start_threshold(pcm, sw, period)) >= 0 &&
            (error = snd_pcm_sw_params_set_avail_min(pcm, sw, period)) >= 0)
            error = snd_pcm_sw_params(pcm, sw);
    }
    if (error >= 0)
    {
        step = "prepare";
        error = snd_pcm_prepare(pcm);
    }
    DeviceOutput* out = nullptr;
    if (error >= 0)
    {
        void* memory = KitAllocate(sizeof(DeviceOutput), kMemoryNormal, "System::init");
        out = memory != nullptr ? new (memory) DeviceOutput() : nullptr;
        if (out != nullptr && format == kSoundFormatPcm16)
        {
            out->scratch = KitAllocateArray<int16_t>((size_t)blockFrames * (size_t)channels, kMemoryDspBuffer, "System::init");
            out->scratchFrames = blockFrames;
            if (out->scratch == nullptr)
            {
                out->~DeviceOutput();
                KitFree(out, "System::init");
                out = nullptr;
            }
        }
        if (out == nullptr)
        {
            CopyText(reason, reasonSize, "out of memory");
            snd_pcm_close(pcm);
            return nullptr;
        }
    }
    else
    {
        Reason(reason, reasonSize, step, error);
        snd_pcm_close(pcm);
        return nullptr;
    }
    out->pcm = pcm;
    out->format = format;
    out->channels = (unsigned int)channels;
    out->bufferFrames = (unsigned int)buffer;
    return out;
}

void CloseDeviceOutput(DeviceOutput* out)
{
    if (out == nullptr)
        return;
    // What is still queued is dropped: closing never waits on the device.
    snd_pcm_drop(out->pcm);
    snd_pcm_close(out->pcm);
    KitFree(out->scratch, "System::close");
    out->~DeviceOutput();
    KitFree(out, "System::close");
}

unsigned int DeviceOutputBufferFrames(const DeviceOutput* out) { return out->bufferFrames; }
SoundFormat DeviceOutputFormat(const DeviceOutput* out) { return out->format; }

bool WriteDeviceOutput(DeviceOutput* out, const float* block, unsigned int frames, std::atomic<uint32_t>& underruns,
                       char* reason, size_t reasonSize)
{
    const uint8_t* data = reinterpret_cast<const uint8_t*>(block);
    size_t frameBytes = (size_t)out->channels * sizeof(float);
    if (out->format == kSoundFormatPcm16)
    {
        if (frames > out->scratchFrames)
            frames = out->scratchFrames;
        for (size_t i = 0; i < (size_t)frames * out->channels; ++i)
            out->scratch[i] = ToDevicePcm16(block[i]);
        data = reinterpret_cast<const uint8_t*>(out->scratch);
        frameBytes = (size_t)out->channels * sizeof(int16_t);
    }
    snd_pcm_uframes_t left = frames;
    while (left > 0)
    {
        snd_pcm_sframes_t written = snd_pcm_writei(out->pcm, data, left);
        if (written >= 0)
        {
            data += (size_t)written * frameBytes;
            left -= (snd_pcm_uframes_t)written;
            continue;
        }
        if (written == -EINTR || written == -EAGAIN)
            continue;
        // An underrun (the device ran dry) or a suspend: prepared again, the block written
        // anew. Anything else, or a failed recovery, ends the device.
        if (written == -EPIPE)
            underruns.fetch_add(1, std::memory_order_relaxed);
        int recovered = written == -EPIPE || written == -ESTRPIPE ? snd_pcm_recover(out->pcm, (int)written, 1) : (int)written;
        if (recovered < 0)
        {
            Reason(reason, reasonSize, "write", recovered);
            return false;
        }
    }
    return true;
}
}  // namespace detail

void SetDeviceOutputs(bool enabled)
{
    detail::s_DeviceOutputs.store(enabled, std::memory_order_release);
}

bool DeviceOutputsEnabled() { return detail::DeviceOutputsOn(); }
}  // namespace soundkit
