// Video decoding on one thread: 720p VP8 frames (written at start with the test writer)
// decoded and converted to RGBA by the WebM/VP8 media, beside a plain loop handing the same
// frames to libvpx (decode only). Aim: the media at least 0.9 times as fast (its extra work
// is the demux and the conversion). The processor's YCbCr to RGBA conversion beside libyuv's
// I420ToABGR on the same 720p planes (speed only; the values differ): aim within 4 times.

#include <benchmark/benchmark.h>

#include <stdint.h>

#include <vector>

#include <libyuv/convert_argb.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Video/Decode/VideoColorConversion.h"
#include "Runtime/Video/Media/VP8VideoMedia.h"
#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Runtime/Video/Tests/WebMTestWriter.h"

namespace video_benchmarks
{
constexpr int kVideoBenchWidth = 1280;
constexpr int kVideoBenchHeight = 720;
constexpr int kVideoBenchFrames = 30;

// The clip and its frames, made once.
const webmtest::WebMFile& Clip()
{
    // Static, so the encoding runs once, on first use, and both decode benchmarks work on the same
    // frames. References into the clip stay valid until the program exits.
    static const webmtest::WebMFile clip = [] {
        webmtest::WebMSpec spec;
        spec.width = kVideoBenchWidth;
        spec.height = kVideoBenchHeight;
        spec.frames = kVideoBenchFrames;
        spec.keyFrameEvery = kVideoBenchFrames;
        spec.framesPerCluster = kVideoBenchFrames;
        spec.defaultDuration = 40000000;
        spec.cues = false;
        return webmtest::WriteWebM(spec);
    }();
    return clip;
}

void BM_MediaDecodeAndConvert720p(benchmark::State& state)
{
    const webmtest::WebMFile& clip = Clip();
    VP8VideoMedia media;
    media.OpenProvider(MORVA_NEW(VideoDataMemoryProvider, kMemVideo)(clip.bytes.data(), clip.bytes.size()), "bench.webm", nullptr);
    // Allocated once and reused, which keeps the allocation out of the timing.
    ImageBuffer image(kVideoBenchWidth, kVideoBenchHeight, kTexFormatRGBA32);
    int64_t decoded = 0;
    for (auto _ : state)
    {
        // Checked before decoding, so the clip is rewound after its 30th frame. The rewind is
        // inside the timed loop and its cost is spread over the frames of one pass.
        if (media.GetCurrentFrame() >= kVideoBenchFrames)
            media.RestartAtBeginning();
        benchmark::DoNotOptimize(media.DecodeNextFrameRGBA(&image));
        ++decoded;
    }
    state.SetItemsProcessed(decoded);
}
BENCHMARK(BM_MediaDecodeAndConvert720p)->Unit(benchmark::kMillisecond);

void BM_PlainLibvpxDecode720p(benchmark::State& state)
{
    const std::vector<std::vector<uint8_t>>& frames = Clip().videoFrames;
    vpx_codec_ctx_t codec;
    // The fields are threads, width and height; the leading 1 keeps libvpx on a single thread.
    vpx_codec_dec_cfg_t config = {1, kVideoBenchWidth, kVideoBenchHeight};
    vpx_codec_dec_init(&codec, vpx_codec_vp8_dx(), &config, 0);
    size_t next = 0;
    int64_t decoded = 0;
    for (auto _ : state)
    {
        const std::vector<uint8_t>& frame = frames[next];
        // Frames must go in order, as a VP8 inter frame builds on earlier ones. After index 29
        // this wraps to 0, the stream's opening key frame, so the same codec context can carry on
        // without being set up again.
        next = (next + 1) % frames.size();
        vpx_codec_decode(&codec, frame.data(), (unsigned int)frame.size(), nullptr, 0);
        // A null iterator starts the enumeration of frames from the last decode call. The image
        // returned belongs to the codec, so nothing is freed here.
        vpx_codec_iter_t iterator = nullptr;
        benchmark::DoNotOptimize(vpx_codec_get_frame(&codec, &iterator));
        ++decoded;
    }
    vpx_codec_destroy(&codec);
    state.SetItemsProcessed(decoded);
}
BENCHMARK(BM_PlainLibvpxDecode720p)->Unit(benchmark::kMillisecond);

// A 4:2:0 picture with tightly packed rows: 921,600 luma bytes, and 230,400 bytes (640 by 360) for
// each chroma plane.
struct BenchPlanes
{
    // y has to be declared first: members are initialised in declaration order, and u and v take
    // their sizes from it.
    std::vector<uint8_t> y, u, v;
    BenchPlanes() : y(kVideoBenchWidth * kVideoBenchHeight), u(y.size() / 4), v(y.size() / 4)
    {
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = (uint8_t)(i * 7);
        for (size_t i = 0; i < u.size(); ++i)
        {
            u[i] = (uint8_t)(i * 3);
            // The subtraction wraps as unsigned and the cast keeps the low byte: i = 60 gives 255
            // - 300 = -45, stored as 211.
            v[i] = (uint8_t)(255 - i * 5);
        }
    }
};

void BM_ConvertYCbCrToRGBA720p(benchmark::State& state)
{
    BenchPlanes planes;
    ImageBuffer image(kVideoBenchWidth, kVideoBenchHeight, kTexFormatRGBA32);
    YCbCrConverter converter;
    // The converter is given bare pointers into planes, which therefore has to stay alive and
    // unresized through the loop.
    converter.y = planes.y.data();
    converter.cb = planes.u.data();
    converter.cr = planes.v.data();
    // Strides are in bytes: 1280 for a luma row and 640 for a chroma row, matching the packed
    // planes.
    converter.yStride.stride = kVideoBenchWidth;
    converter.cbStride.stride = converter.crStride.stride = kVideoBenchWidth / 2;
    for (auto _ : state)
    {
        ConvertYCbCrToRGBA(converter, image);
        benchmark::DoNotOptimize(image.GetImageData());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertYCbCrToRGBA720p)->Unit(benchmark::kMicrosecond);

void BM_LibyuvI420ToABGR720p(benchmark::State& state)
{
    BenchPlanes planes;
    std::vector<uint8_t> out((size_t)kVideoBenchWidth * kVideoBenchHeight * 4);
    for (auto _ : state)
    {
        // libyuv names formats by their little-endian word, so ABGR lies in memory as R, G, B, A,
        // the same channel order as RGBA32 bytes.
        libyuv::I420ToABGR(planes.y.data(), kVideoBenchWidth, planes.u.data(), kVideoBenchWidth / 2, planes.v.data(),
                           kVideoBenchWidth / 2, out.data(), kVideoBenchWidth * 4, kVideoBenchWidth, kVideoBenchHeight);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibyuvI420ToABGR720p)->Unit(benchmark::kMicrosecond);
}  // namespace video_benchmarks

MORVA_BENCHMARK_MAIN()
