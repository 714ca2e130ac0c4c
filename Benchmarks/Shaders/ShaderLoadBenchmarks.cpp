// Loading a shader whose form carries four platform parts of 1 MiB each (decompressed):
// the read keeps and decompresses only the running device's part. Measured as MB/s of that
// part against LZ4_decompress_safe alone on the same compressed bytes (the aim: at least
// 0.8 of it). "live_allocs" is the change in live engine allocations across the timed loop
// (0: the compressed lists are freed before each read returns).
#include <benchmark/benchmark.h>

#include <lz4.h>

#include <random>
#include <string>

#include "Benchmarks/Shaders/LiveAllocations.h"
#include "Benchmarks/Shaders/ShaderBenchClasses.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace
{
    constexpr size_t kPartBytes = 1024 * 1024;

    using shaderbench::LiveAllocations;

    class RendererDevice : public GfxDeviceNull
    {
    public:
        explicit RendererDevice(int renderer) { m_Renderer = renderer; }
    };

    // Program-like text: identifiers, operators and numbers, compressing about as code does.
    std::vector<uint8_t> ProgramText(size_t size, uint32_t seed)
    {
        static const char* const kWords[] = {"vec4 ", "float ", "uniform ", "tmp", " = ", " * ", " + ",
                                             "texture(", "_MainTex", ", uv", ");\n", "mul(", "normalize(",
                                             "dot(", "xyz", ".w", "if (", "} else {\n", "return ", "0.5"};
        std::mt19937 random(seed);
        std::vector<uint8_t> out;
        out.reserve(size);
        while (out.size() < size)
        {
            std::string word = kWords[random() % 20];
            if (random() % 4 == 0)
                word += std::to_string(random() % 1000);
            for (char c : word)
            {
                if (out.size() < size)
                    out.push_back((uint8_t)c);
            }
        }
        return out;
    }

    struct Fixture
    {
        dynamic_array<uint8_t> bytes{kMemDefault};
        dynamic_array<uint8_t> chosenPart{kMemDefault};
        uint32_t chosenLength = 0;

        Fixture()
        {
            shaderbench::StartClasses();
            shaderkit::ShaderBuilder builder("Bench/FourParts");
            builder.Pass("P");
            // One entry whose code fills the part: the blob is 1 MiB decompressed.
            shaderkit::VariantSpec variant;
            variant.programType = 2;
            variant.code = ProgramText(kPartBytes - 64, 7);
            builder.Variant(kProgramVertex, variant);
            builder.Platform(5).Platform(9).Platform(15).Platform(14);
            Shader* shader = builder.Build();
            shaderkit::WriteShaderBytes(*shader, false, bytes);
            ShaderPlatformLists lists;
            builder.MakePlatformLists(lists);
            chosenLength = lists.decompressedLengths[1];
            chosenPart.resize_without_fill(lists.compressedLengths[1], true);
            memcpy(chosenPart.data(), lists.compressedBlob.data() + lists.offsets[1], chosenPart.size());
            DeleteObjectInternal(shader);
        }
    };

    Fixture& GetFixture()
    {
        static Fixture fixture;
        return fixture;
    }

    void ShaderReadChosenPart(benchmark::State& state)
    {
        Fixture& fixture = GetFixture();
        RendererDevice device(11);  // OpenGL ES 3: platform 9, the second part
        SetGfxDevice(&device);
        Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
        ReadObjectFromMemory(*shader, fixture.bytes);  // the blob's capacity, once
        const int64_t before = LiveAllocations();
        for (auto _ : state)
        {
            ReadObjectFromMemory(*shader, fixture.bytes);
            benchmark::DoNotOptimize(shader->GetPlatformBlob().data());
        }
        state.counters["live_allocs"] = (double)(LiveAllocations() - before);
        state.counters["part_bytes"] = (double)shader->GetPlatformBlob().size();
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.chosenLength);
        DeleteObjectInternal(shader);
        SetGfxDevice(nullptr);
    }
    BENCHMARK(ShaderReadChosenPart)->Unit(benchmark::kMicrosecond);

    void Lz4DecompressSafeAlone(benchmark::State& state)
    {
        Fixture& fixture = GetFixture();
        std::vector<char> out(fixture.chosenLength);
        for (auto _ : state)
        {
            const int n = LZ4_decompress_safe((const char*)fixture.chosenPart.data(), out.data(),
                                              (int)fixture.chosenPart.size(), (int)out.size());
            benchmark::DoNotOptimize(n);
        }
        state.counters["ratio"] = (double)fixture.chosenLength / (double)fixture.chosenPart.size();
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.chosenLength);
    }
    BENCHMARK(Lz4DecompressSafeAlone)->Unit(benchmark::kMicrosecond);
}
