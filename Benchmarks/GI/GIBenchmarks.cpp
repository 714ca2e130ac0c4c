// The GI data stream and the meta-pass post-processing against their plain yardsticks:
// MorvaGeoStream reading a 64 MiB file in 16-byte and 4 KiB pieces beside fread with the
// same pieces (aim: within 1.5x), and DilateAndDownsample of a 512 x 512 image (one
// dilation pass, one halving) beside a plain 2 x 2 box-average loop (aim: within 3x).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/GIMetaPassImage.h"
#include "Runtime/GI/Enlighten/MorvaGeoStream.h"

namespace
{
    constexpr size_t kGIBenchFileSize = 64u << 20;

    const std::string& BenchFile()
    {
        // The lambda runs once, on the first call. mkstemp creates and opens the file and puts the
        // final name into the array, which is why the name is copied only afterwards.
        static const std::string path = [] {
            char name[] = "/tmp/morva_gi_bench_XXXXXX";
            const int fd = mkstemp(name);
            std::vector<uint8_t> block(1 << 20);
            // The bytes run 0, 31, 62 and so on modulo 256 and repeat every 256 bytes. 1 MiB is a
            // multiple of that, so the pattern continues unbroken across the 64 blocks.
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = uint8_t(i * 31);
            for (size_t written = 0; written < kGIBenchFileSize; written += block.size())
                if (write(fd, block.data(), block.size()) != ssize_t(block.size()))
                    abort();
            close(fd);
            return std::string(name);
        }();
        return path;
    }

    // Each iteration opens the file anew and so reads from its start. The piece size must divide
    // the file size, or the last read would pass the end: 16 bytes give 4,194,304 reads, 4096
    // bytes give 16,384.
    void BM_GeoStreamRead(benchmark::State& state)
    {
        const size_t piece = size_t(state.range(0));
        std::vector<uint8_t> buffer(piece);
        for (auto _ : state)
        {
            FileAccessor accessor;
            if (!accessor.Open(BenchFile().c_str(), kFileOpenRead))
                state.SkipWithError("cannot open");
            MorvaGeoStream stream(accessor);
            for (size_t done = 0; done < kGIBenchFileSize; done += piece)
                stream.Read(buffer.data(), piece, 1);
            benchmark::DoNotOptimize(buffer.data());
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kGIBenchFileSize));
    }
    BENCHMARK(BM_GeoStreamRead)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

    void BM_FreadYardstick(benchmark::State& state)
    {
        const size_t piece = size_t(state.range(0));
        std::vector<uint8_t> buffer(piece);
        for (auto _ : state)
        {
            FILE* file = fopen(BenchFile().c_str(), "rb");
            for (size_t done = 0; done < kGIBenchFileSize; done += piece)
                fread(buffer.data(), piece, 1, file);
            fclose(file);
            benchmark::DoNotOptimize(buffer.data());
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kGIBenchFileSize));
    }
    BENCHMARK(BM_FreadYardstick)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

    constexpr int kGIBenchImageSize = 512;

    // Texel 1000, for example, gets 232, 125, 15 and alpha 0, since 1000 is a multiple of 10. As
    // 512 leaves 2 when divided by 10, the uncovered texels move two columns to the left with each
    // row and do not form vertical lines.
    std::vector<uint8_t> MetaPassImage()
    {
        std::vector<uint8_t> image(size_t(kGIBenchImageSize) * kGIBenchImageSize * 4);
        for (size_t i = 0; i < image.size() / 4; ++i)
        {
            uint8_t* t = &image[i * 4];
            t[0] = uint8_t(i);
            t[1] = uint8_t(i >> 3);
            t[2] = uint8_t(i >> 6);
            t[3] = (i % 10) == 0 ? 0 : 255;  // every tenth texel uncovered
        }
        return image;
    }

    void BM_DilateAndDownsample(benchmark::State& state)
    {
        const std::vector<uint8_t> image = MetaPassImage();
        // Halving both sides leaves a quarter of the texels: 256 x 256 x 4 = 262,144 bytes.
        std::vector<uint8_t> out(image.size() / 4);
        for (auto _ : state)
        {
            DilateAndDownsample(image.data(), kGIBenchImageSize, kGIBenchImageSize, 1, 1, out.data(), nullptr);
            benchmark::DoNotOptimize(out.data());
        }
    }
    BENCHMARK(BM_DilateAndDownsample)->Unit(benchmark::kMicrosecond);

    // Takes the same image as BM_DilateAndDownsample but gives uncovered texels the same weight as
    // covered ones: a block with one of them gets alpha (0 + 3 * 255) / 4 = 191.
    void BM_BoxAverageYardstick(benchmark::State& state)
    {
        const std::vector<uint8_t> image = MetaPassImage();
        std::vector<uint8_t> out(image.size() / 4);
        const int w = kGIBenchImageSize;
        for (auto _ : state)
        {
            for (int y = 0; y < w / 2; ++y)
                for (int x = 0; x < w / 2; ++x)
                    for (int c = 0; c < 4; ++c)
                    {
                        // a is the block's upper left texel and b the one below it; adding 4 steps
                        // to the right neighbour. For x = 3, y = 1, c = 0, a is 4120, b is 6168
                        // and the output index is 1036.
                        const size_t a = (size_t(2 * y) * w + 2 * x) * 4 + c;
                        const size_t b = a + size_t(w) * 4;
                        // The bytes are added as int, so the largest sum, 1020, does not overflow;
                        // the division rounds down.
                        out[(size_t(y) * (w / 2) + x) * 4 + c] = uint8_t((image[a] + image[a + 4] + image[b] + image[b + 4]) / 4);
                    }
            // Nothing else reads the output, so without this the compiler could drop the loops.
            benchmark::DoNotOptimize(out.data());
        }
    }
    BENCHMARK(BM_BoxAverageYardstick)->Unit(benchmark::kMicrosecond);
}

// No benchmark above creates the global file system itself, so its creation is handed to main
// here.
MORVA_BENCHMARK_MAIN_AFTER(CreateFileSystem())
