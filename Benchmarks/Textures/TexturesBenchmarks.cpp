// Software decoding and the blitter against the system's codecs and pixman. Decoders
// report output bytes per second ("bytes_per_second") at 2048 x 2048 on one core:
// - ETC1: ours beside the system ETC1 decoder (into RGB888, its only 8-bit form).
// - ASTC 4x4, 6x6, 8x8, 12x12: ours (adapter and copy) beside astcenc_decompress_image on a
//   cached context; the first use of a context is timed apart.
// - PVRTC 2 and 4 bits and ETC2 RGBA8 as absolute figures.
// Blitter conversions and a 2x bilinear shrink report pixels per second, beside pixman's
// composite SRC where pixman has the same operation.
#include <benchmark/benchmark.h>

#include <astcenc.h>
#include <android/ETC1/etc1.h>
#include <string.h>

#include <random>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Platform/ASTC/ASTCDecoder.h"
#include "Runtime/Textures/Decompression/TextureDecompression.h"
#include "Runtime/Textures/Image/ImageView.h"

#if MORVA_BENCH_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace
{
    // Side of the square picture every decode benchmark works on. Decoded to 4 bytes a pixel it is
    // 2048 * 2048 * 4 = 16,777,216 bytes, the amount a decoder's row counts for each pass.
    constexpr int kSize = 2048;

    // A smooth picture with some noise, so the encoders use varied modes.
    const std::vector<uint8_t>& TestPicture()
    {
        // Built on the first call and kept for the life of the process, so the encoders and the
        // blitter tests all start from the same pixels.
        static std::vector<uint8_t> rgba = [] {
            std::vector<uint8_t> p((size_t)kSize * kSize * 4);
            // The fixed seed repeats the same noise in each run, which keeps the encoded blocks,
            // and so the timings, comparable between runs.
            std::mt19937 rng(85);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    uint8_t* q = &p[((size_t)y * kSize + x) * 4];
                    // Red is the one channel with noise: 0 to 15 on top of a ramp that climbs by
                    // one every 8 pixels. The other channels are plain ramps.
                    q[0] = (uint8_t)(x / 8 + (rng() & 15));
                    q[1] = (uint8_t)(y / 8);
                    // The divisors spread the ramps over a whole byte: y / 8 ends at 2047 / 8 =
                    // 255, and (x + y) / 16 at 4094 / 16 = 255.
                    q[2] = (uint8_t)((x + y) / 16);
                    q[3] = (uint8_t)(255 - x / 8);
                }
            return p;
        }();
        return rgba;
    }

    // The test picture as ETC1 blocks, encoded by the system codec.
    std::vector<uint8_t> EncodedETC1()
    {
        std::vector<uint8_t> rgb((size_t)kSize * kSize * 3);
        const std::vector<uint8_t>& rgba = TestPicture();
        // The codec is given packed 3-byte pixels, so alpha is dropped here: pixel 10 moves from
        // bytes 40 to 42 of the RGBA picture to bytes 30 to 32.
        for (size_t i = 0; i < (size_t)kSize * kSize; ++i)
            memcpy(&rgb[i * 3], &rgba[i * 4], 3);
        // ETC1 packs each 4 x 4 block into 8 bytes, so the picture needs 512 * 512 * 8 = 2,097,152
        // bytes.
        std::vector<uint8_t> etc(etc1_get_encoded_data_size(kSize, kSize));
        etc1_encode_image(rgb.data(), kSize, kSize, 3, kSize * 3, etc.data());
        return etc;
    }

    // Every bit pattern is a valid ETC2 or PVRTC block.
    std::vector<uint8_t> RandomBlocks(size_t bytes, unsigned seed)
    {
        std::vector<uint8_t> blocks(bytes);
        // Seeded by the caller, so a benchmark decodes the same blocks in each run. Each byte
        // takes the low 8 bits of one draw.
        std::mt19937 rng(seed);
        for (uint8_t& b : blocks)
            b = (uint8_t)rng();
        return blocks;
    }

    // The encoding runs before the loop and is not timed. BM_ETC1_System decodes the same blocks,
    // because the picture and the encoder are the same for both.
    void BM_ETC1_Ours(benchmark::State& state)
    {
        const std::vector<uint8_t> etc = EncodedETC1();
        std::vector<uint8_t> out((size_t)kSize * kSize * 4);
        for (auto _ : state)
        {
            DecompressNativeTextureFormat(kTexFormatETC_RGB4, kSize, kSize, etc.data(), etc.size(), kSize, kSize, out.data());
            // Marks the output as used, so the compiler cannot drop the decode as work without a
            // reader.
            benchmark::DoNotOptimize(out.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)out.size());
    }
    BENCHMARK(BM_ETC1_Ours)->Unit(benchmark::kMillisecond);

    void BM_ETC1_System(benchmark::State& state)
    {
        const std::vector<uint8_t> etc = EncodedETC1();
        std::vector<uint8_t> out((size_t)kSize * kSize * 3);
        for (auto _ : state)
        {
            // The 3 is the bytes per pixel of the output and the last argument its row stride,
            // 2048 * 3 = 6144 bytes without padding.
            etc1_decode_image(etc.data(), out.data(), kSize, kSize, 3, kSize * 3);
            benchmark::DoNotOptimize(out.data());
        }
        // Counted as RGBA output bytes too, so the two rows compare per pixel.
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize * kSize * 4);
    }
    BENCHMARK(BM_ETC1_System)->Unit(benchmark::kMillisecond);

    void BM_ETC2_RGBA8_Ours(benchmark::State& state)
    {
        // An ETC2 RGBA8 block covers 4 x 4 pixels in 16 bytes, half of them for alpha, so 512 *
        // 512 blocks make 4 MiB of input.
        const std::vector<uint8_t> blocks = RandomBlocks((size_t)(kSize / 4) * (kSize / 4) * 16, 47);
        std::vector<uint8_t> out((size_t)kSize * kSize * 4);
        for (auto _ : state)
        {
            DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kSize, kSize, blocks.data(), blocks.size(), kSize, kSize, out.data());
            benchmark::DoNotOptimize(out.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)out.size());
    }
    BENCHMARK(BM_ETC2_RGBA8_Ours)->Unit(benchmark::kMillisecond);

    // The argument is the bits per pixel: 2 picks the 2-bit format, and any other value the 4-bit
    // one.
    void BM_PVRTC_Ours(benchmark::State& state)
    {
        const bool twoBits = state.range(0) == 2;
        // The input size depends on the format: 2048 * 2048 pixels take 1 MiB at 2 bits each and 2
        // MiB at 4 bits.
        const std::vector<uint8_t> blocks =
            RandomBlocks(GetLevelSize(kSize, kSize, twoBits ? kTexFormatPVRTC_RGBA2 : kTexFormatPVRTC_RGBA4), 30);
        std::vector<uint8_t> out((size_t)kSize * kSize * 4);
        const TextureFormat format = twoBits ? kTexFormatPVRTC_RGBA2 : kTexFormatPVRTC_RGBA4;
        for (auto _ : state)
        {
            DecompressNativeTextureFormat(format, kSize, kSize, blocks.data(), blocks.size(), kSize, kSize, out.data());
            benchmark::DoNotOptimize(out.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)out.size());
    }
    BENCHMARK(BM_PVRTC_Ours)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

    // Encodes the test picture with square blocks of the given side, using a context that lives
    // for this call only. The fastest preset keeps the setup short, since encoding is not what is
    // measured.
    std::vector<uint8_t> CompressASTC(int block)
    {
        astcenc_config config;
        astcenc_config_init(ASTCENC_PRF_LDR, (unsigned)block, (unsigned)block, 1, ASTCENC_PRE_FASTEST, 0, &config);
        astcenc_context* context = nullptr;
        astcenc_context_alloc(&config, 1, &context);
        // A copy, because astcenc_image takes its slices as non-const pointers while TestPicture
        // returns a const reference.
        std::vector<uint8_t> picture = TestPicture();
        void* slices[1] = {picture.data()};
        astcenc_image image{(unsigned)kSize, (unsigned)kSize, 1, ASTCENC_TYPE_U8, slices};
        const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        // Rounds up so that partly covered blocks at the right and bottom edges are counted. For
        // 12 x 12 blocks, (2048 + 11) / 12 = 171 a side, which covers 2052 pixels and gives 29,241
        // blocks.
        const size_t blocks = (size_t)((kSize + block - 1) / block) * (size_t)((kSize + block - 1) / block);
        // An ASTC block is 16 bytes whatever its footprint, so larger blocks mean less data: 512 *
        // 512 blocks at 4 x 4 against 171 * 171 at 12 x 12.
        std::vector<uint8_t> data(blocks * 16);
        astcenc_compress_image(context, &image, &identity, data.data(), data.size(), 0);
        astcenc_context_free(context);
        return data;
    }

    // Encodes once per block size and hands out the stored result, so both ASTC decode benchmarks
    // read identical data and repeated runs skip the slow encode. The static array has no lock, so
    // calls must come from one thread.
    const std::vector<uint8_t>& ASTCData(int block)
    {
        // Indexed directly by block side, so 12 is the largest side that fits. A larger one needs
        // a longer array as well as a case in ASTCFormat.
        static std::vector<uint8_t> cache[13];
        if (cache[block].empty())
            cache[block] = CompressASTC(block);
        return cache[block];
    }

    // Every side other than 4, 6 and 8 maps to 12 x 12, so a new benchmark argument needs its own
    // case here or the data and the format will disagree.
    TextureFormat ASTCFormat(int block)
    {
        switch (block)
        {
            case 4: return kTexFormatASTC_RGBA_4x4;
            case 6: return kTexFormatASTC_RGBA_6x6;
            case 8: return kTexFormatASTC_RGBA_8x8;
            default: return kTexFormatASTC_RGBA_12x12;
        }
    }

    void BM_ASTC_Ours(benchmark::State& state)
    {
        const int block = (int)state.range(0);
        const std::vector<uint8_t>& data = ASTCData(block);
        std::vector<uint8_t> out((size_t)kSize * kSize * 4);
        // The context's first use is timed apart (BM_ASTC_ContextCreation).
        DecompressNativeTextureFormat(ASTCFormat(block), kSize, kSize, data.data(), data.size(), kSize, kSize, out.data());
        for (auto _ : state)
        {
            DecompressNativeTextureFormat(ASTCFormat(block), kSize, kSize, data.data(), data.size(), kSize, kSize, out.data());
            benchmark::DoNotOptimize(out.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)out.size());
    }
    BENCHMARK(BM_ASTC_Ours)->Arg(4)->Arg(6)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

    void BM_ASTC_CodecDirect(benchmark::State& state)
    {
        const int block = (int)state.range(0);
        const std::vector<uint8_t>& data = ASTCData(block);
        astcenc_config config;
        // The decompress-only flag leaves out what only compression needs. It has to match
        // BM_ASTC_ContextCreation, which times this same setup for 6 x 6 blocks.
        astcenc_config_init(ASTCENC_PRF_LDR, (unsigned)block, (unsigned)block, 1, ASTCENC_PRE_FAST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
        astcenc_context* context = nullptr;
        astcenc_context_alloc(&config, 1, &context);
        std::vector<uint8_t> out((size_t)kSize * kSize * 4);
        // The image wraps the output vector without copying, so the codec writes straight into it
        // and the vector must not be resized while the image is in use.
        void* slices[1] = {out.data()};
        astcenc_image image{(unsigned)kSize, (unsigned)kSize, 1, ASTCENC_TYPE_U8, slices};
        const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        for (auto _ : state)
        {
            astcenc_decompress_image(context, data.data(), data.size(), &image, &identity, 0);
            // The reset is inside the timed loop, so its cost is part of this row.
            astcenc_decompress_reset(context);
            benchmark::DoNotOptimize(out.data());
        }
        astcenc_context_free(context);
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)out.size());
    }
    BENCHMARK(BM_ASTC_CodecDirect)->Arg(4)->Arg(6)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

    // Times a whole context life, from configuration through allocation to release, for 6 x 6
    // blocks only. No picture is decoded, so no byte rate is reported.
    void BM_ASTC_ContextCreation(benchmark::State& state)
    {
        for (auto _ : state)
        {
            astcenc_config config;
            astcenc_config_init(ASTCENC_PRF_LDR, 6, 6, 1, ASTCENC_PRE_FAST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
            astcenc_context* context = nullptr;
            astcenc_context_alloc(&config, 1, &context);
            astcenc_context_free(context);
        }
    }
    BENCHMARK(BM_ASTC_ContextCreation)->Unit(benchmark::kMillisecond);

    // [SECTION] Blitter
    constexpr int kBlit = 1024;

    // Blits one square image into another, over and over. The source stays kBlit on a side, and
    // dstSize sets whether the blit converts in place of size or shrinks. Both buffers are sized
    // for 4 bytes a pixel, which also covers the 2-byte formats.
    void BlitBench(benchmark::State& state, TextureFormat from, TextureFormat to, int dstSize, int mode)
    {
        std::vector<uint8_t> src((size_t)kBlit * kBlit * 4), dst((size_t)dstSize * dstSize * 4);
        // Takes the first 4 MiB of the test picture as raw bytes and lets the view read them in
        // the source format. The rows no longer line up with the original 2048-pixel ones, which
        // does not matter for timing.
        memcpy(src.data(), TestPicture().data(), src.size());
        const int sb = GetBytesFromTextureFormat(from), db = GetBytesFromTextureFormat(to);
        ImageView s(kBlit, kBlit, kBlit * sb, from, src.data()), d(dstSize, dstSize, dstSize * db, to, dst.data());
        for (auto _ : state)
        {
            d.BlitImage(s, mode);
            benchmark::DoNotOptimize(dst.data());
        }
        // Counts destination pixels, so the half-size shrink reports 512 * 512 = 262,144 a pass
        // although its source has four times as many.
        state.SetItemsProcessed((int64_t)state.iterations() * dstSize * dstSize);
    }

    void BM_Blit_RGBA32_to_BGRA32(benchmark::State& s) { BlitBench(s, kTexFormatRGBA32, kTexFormatBGRA32, kBlit, 0); }
    void BM_Blit_RGBA32_to_RGB565(benchmark::State& s) { BlitBench(s, kTexFormatRGBA32, kTexFormatRGB565, kBlit, 0); }
    void BM_Blit_RGB565_to_ARGB32(benchmark::State& s) { BlitBench(s, kTexFormatRGB565, kTexFormatARGB32, kBlit, 0); }
    void BM_Blit_ARGB32_Bilinear_Half(benchmark::State& s) { BlitBench(s, kTexFormatARGB32, kTexFormatARGB32, kBlit / 2, 2); }
    BENCHMARK(BM_Blit_RGBA32_to_BGRA32);
    BENCHMARK(BM_Blit_RGBA32_to_RGB565);
    BENCHMARK(BM_Blit_RGB565_to_ARGB32);
    BENCHMARK(BM_Blit_ARGB32_Bilinear_Half);

#if MORVA_BENCH_HAVE_PIXMAN
    // The pixman counterpart of BlitBench, with the same source bytes and the same count of
    // destination pixels, so the rows compare directly.
    void PixmanBench(benchmark::State& state, pixman_format_code_t from, pixman_format_code_t to, int dstSize, bool bilinear)
    {
        const int sb = PIXMAN_FORMAT_BPP(from) / 8, db = PIXMAN_FORMAT_BPP(to) / 8;
        // Held as uint32_t because pixman takes its pixel storage as 32-bit words. The images only
        // borrow these vectors, so the vectors must outlive them.
        std::vector<uint32_t> src((size_t)kBlit * kBlit), dst((size_t)dstSize * dstSize);
        memcpy(src.data(), TestPicture().data(), src.size() * 4);
        pixman_image_t* s = pixman_image_create_bits(from, kBlit, kBlit, src.data(), kBlit * sb);
        pixman_image_t* d = pixman_image_create_bits(to, dstSize, dstSize, dst.data(), dstSize * db);
        if (bilinear)
        {
            pixman_transform_t t;
            // A pixman transform maps destination positions to source positions, so shrinking
            // needs a factor above one: 1024 / 512 = 2.0, and destination pixel 100 samples near
            // source pixel 200.
            pixman_transform_init_scale(&t, pixman_double_to_fixed((double)kBlit / dstSize), pixman_double_to_fixed((double)kBlit / dstSize));
            pixman_image_set_transform(s, &t);
            pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        }
        for (auto _ : state)
        {
            // With SRC and no mask the source replaces the destination whatever its alpha, which
            // makes this a pure conversion or resample with no blending.
            pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dstSize, dstSize);
            benchmark::DoNotOptimize(dst.data());
        }
        pixman_image_unref(s);
        pixman_image_unref(d);
        state.SetItemsProcessed((int64_t)state.iterations() * dstSize * dstSize);
    }
    // Pixman names channels from the high bits of the word down, so on a little-endian machine
    // a8b8g8r8 lies in memory as R, G, B, A, the order of RGBA32, and b8g8r8a8 as A, R, G, B, the
    // order of ARGB32.
    void BM_Pixman_a8b8g8r8_to_a8r8g8b8(benchmark::State& s) { PixmanBench(s, PIXMAN_a8b8g8r8, PIXMAN_a8r8g8b8, kBlit, false); }
    void BM_Pixman_a8b8g8r8_to_r5g6b5(benchmark::State& s) { PixmanBench(s, PIXMAN_a8b8g8r8, PIXMAN_r5g6b5, kBlit, false); }
    void BM_Pixman_r5g6b5_to_b8g8r8a8(benchmark::State& s) { PixmanBench(s, PIXMAN_r5g6b5, PIXMAN_b8g8r8a8, kBlit, false); }
    void BM_Pixman_Bilinear_Half(benchmark::State& s) { PixmanBench(s, PIXMAN_b8g8r8a8, PIXMAN_b8g8r8a8, kBlit / 2, true); }
    BENCHMARK(BM_Pixman_a8b8g8r8_to_a8r8g8b8);
    BENCHMARK(BM_Pixman_a8b8g8r8_to_r5g6b5);
    BENCHMARK(BM_Pixman_r5g6b5_to_b8g8r8a8);
    BENCHMARK(BM_Pixman_Bilinear_Half);
#endif
}

MORVA_BENCHMARK_MAIN()
