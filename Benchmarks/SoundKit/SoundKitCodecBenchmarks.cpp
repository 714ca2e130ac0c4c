// Vorbis decoding: the kit's decode on load (createSound of an Ogg in memory as a sample)
// and a coded sample played through the mixer, against a plain ov_read loop over the same
// file with the same libvorbis. The aim is 0.9 × the plain loop's speed or better (the
// frames_per_s counters side by side). The decode on load keeps frames × channels × 2
// bytes of PCM: sample_bytes_per_frame_channel is what the kit's memory grew by for the
// sample, per frame and channel (2 when nothing else is kept).
#include <math.h>
#include <string.h>
#include <vorbis/vorbisfile.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitTest.h"
#include "Tools/SoundBankWriter/SoundBankWriter.h"

namespace
{
constexpr int kCodecRate = 44100;
constexpr unsigned int kCodecFrames = kCodecRate * 10;
constexpr int kCodecChannels = 2;

const std::vector<uint8_t>& Music()
{
    static const std::vector<uint8_t> ogg = [] {
        std::vector<float> samples((size_t)kCodecFrames * kCodecChannels);
        for (unsigned int n = 0; n < kCodecFrames; ++n)
            for (int c = 0; c < kCodecChannels; ++c)
                samples[(size_t)n * kCodecChannels + c] =
                    (float)(0.3 * sin(2.0 * M_PI * (220.0 + 110.0 * c) * n / kCodecRate) + 0.1 * sin(0.37 * n));
        return soundbank::EncodeVorbis(samples.data(), kCodecFrames, kCodecChannels, kCodecRate, 0.5f);
    }();
    return ogg;
}

struct MemoryOgg
{
    const std::vector<uint8_t>* bytes;
    size_t position;
};

size_t ReadOgg(void* out, size_t size, size_t count, void* data)
{
    MemoryOgg& f = *static_cast<MemoryOgg*>(data);
    size_t n = size * count;
    if (n > f.bytes->size() - f.position)
        n = f.bytes->size() - f.position;
    memcpy(out, f.bytes->data() + f.position, n);
    f.position += n;
    return n;
}

int SeekOgg(void* data, ogg_int64_t offset, int whence)
{
    MemoryOgg& f = *static_cast<MemoryOgg*>(data);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (int64_t)f.position : (int64_t)f.bytes->size();
    if (base + offset < 0 || base + offset > (int64_t)f.bytes->size())
        return -1;
    f.position = (size_t)(base + offset);
    return 0;
}

long TellOgg(void* data) { return (long)static_cast<MemoryOgg*>(data)->position; }

void ReportFrames(benchmark::State& state)
{
    state.counters["frames_per_s"] = benchmark::Counter((double)kCodecFrames, benchmark::Counter::kIsIterationInvariantRate);
}

// The yardstick: open and ov_read to the end into one PCM16 buffer.
void PlainOvRead(benchmark::State& state)
{
    const std::vector<uint8_t>& ogg = Music();
    std::vector<int16_t> pcm((size_t)kCodecFrames * kCodecChannels);
    for (auto _ : state)
    {
        MemoryOgg file{&ogg, 0};
        OggVorbis_File vf;
        ov_callbacks callbacks = {ReadOgg, SeekOgg, nullptr, TellOgg};
        if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        {
            state.SkipWithError("vorbisfile refused the stream");
            return;
        }
        size_t done = 0;
        int section = 0;
        for (;;)
        {
            const size_t room = (pcm.size() - done) * 2;
            long n = ov_read(&vf, reinterpret_cast<char*>(pcm.data() + done), (int)(room < 65536 ? room : 65536), 0, 2, 1,
                             &section);
            if (n <= 0)
                break;
            done += (size_t)n / 2;
        }
        ov_clear(&vf);
        benchmark::DoNotOptimize(pcm.data());
    }
    ReportFrames(state);
}
BENCHMARK(PlainOvRead)->Unit(benchmark::kMillisecond);

soundkit::System* CodecSystem()
{
    using namespace soundkit;
    System* system = nullptr;
    if (System_Create(&system) != kOk || system->setOutput(kOutputTypeNoSoundNRT) != kOk ||
        system->setSoftwareFormat(kCodecRate, kSoundFormatPcmFloat, 0, 8, kDspResamplerLinear) != kOk ||
        system->init(32, kInitNormal, nullptr) != kOk)
        return nullptr;
    return system;
}

soundkit::Sound* OpenOgg(soundkit::System* system, soundkit::Mode mode)
{
    using namespace soundkit;
    const std::vector<uint8_t>& ogg = Music();
    CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = (unsigned int)ogg.size();
    Sound* sound = nullptr;
    return system->createSound(reinterpret_cast<const char*>(ogg.data()), kOpenMemory | mode, &exinfo, &sound) == kOk ? sound
                                                                                                                        : nullptr;
}

// createSound of the Ogg as a sample: detection, the headers, the decode into PCM16.
void KitDecodeOnLoad(benchmark::State& state)
{
    using namespace soundkit;
    System* system = CodecSystem();
    if (system == nullptr)
    {
        state.SkipWithError("no system");
        return;
    }
    uint64_t grew = 0;
    for (auto _ : state)
    {
        MemoryStats before, after;
        Memory_GetStats(&before);
        Sound* sound = OpenOgg(system, kCreateSample);
        Memory_GetStats(&after);
        if (sound == nullptr)
        {
            state.SkipWithError("the kit refused the stream");
            break;
        }
        grew = after.currentBytes - before.currentBytes;
        sound->release();
    }
    ReportFrames(state);
    state.counters["sample_bytes_per_frame_channel"] = (double)grew / ((double)kCodecFrames * kCodecChannels);
    system->release();
}
BENCHMARK(KitDecodeOnLoad)->Unit(benchmark::kMillisecond);

// A coded sample played at its own rate through the deterministic output: the channel's
// decoder and the mix of the decoded frames.
void KitCodedSamplePlayback(benchmark::State& state)
{
    using namespace soundkit;
    System* system = CodecSystem();
    Sound* sound = system != nullptr ? OpenOgg(system, kCreateCompressedSample) : nullptr;
    if (sound == nullptr)
    {
        state.SkipWithError("no sound");
        return;
    }
    const int blocks = (int)(kCodecFrames / 1024);
    for (auto _ : state)
    {
        Channel* channel = nullptr;
        system->playSound(kChannelFree, sound, false, &channel);
        system->renderBlocks(blocks);
        channel->stop();
    }
    ReportFrames(state);
    system->release();
}
BENCHMARK(KitCodedSamplePlayback)->Unit(benchmark::kMillisecond);
}  // namespace
