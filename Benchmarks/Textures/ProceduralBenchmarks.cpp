// Procedural textures, measured where they meet the main thread and the disk:
// - BM_ReadCachedOutput: one cached 1024 x 1024 RGBA32 output (full mip chain) read back
//   through the cache reader (header checks, the LZ4 block decoded from the mapped file
//   into engine memory), beside
//   BM_ReadRawBytes, which reads as many bytes as the output has from a plain file into a
//   fresh buffer. Both files stay in the page cache, so the ratio is the reader's own cost.
//   /0 pixels like a generated output (smooth gradients, 4 bits of noise); /1 noise only,
//   which LZ4 cannot shrink; /2 the gradients alone, flat areas LZ4 shrinks a great deal.
// - BM_UpdateUploading40Outputs: the main-thread cost of the one Update that takes 40
//   delivered outputs (256 x 256 RGBA32, full chain, one per material) and uploads them on
//   the null device; the deliveries are queued outside the timing.
#include <benchmark/benchmark.h>

#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Platform/Substance/SubstancePackage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Lz4Compression.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceCache.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    constexpr int kCachedSide = 1024;
    constexpr int kUploadSide = 256;

    // The object model and the procedural system, once for the process, on the null device.
    SubstanceSystem& System()
    {
        static GfxDeviceNull device;
        static SubstanceSystem* system = [] {
            GetGraphicsCaps().npotSupport = 2;
            GetGraphicsCaps().maxTextureSize = 16384;
            SetGfxDevice(&device);
            StartObjectModel();
            return GetSubstanceSystem();
        }();
        return *system;
    }

    enum PixelKind { kGenerated, kNoise, kFlat };

    std::vector<uint8_t> Pixels(int side, int kind)
    {
        const size_t size = GetMipChainSize(side, side, kTexFormatRGBA32, CalculateMipMapCount(side, side));
        std::vector<uint8_t> pixels(size);
        uint32_t state = 0x9E3779B9u;
        for (size_t i = 0; i < size; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const size_t texel = i / 4, x = texel % (size_t)side, y = texel / (size_t)side;
            const uint8_t gradient = (uint8_t)((x + y * (i % 4 + 1)) / 4 & 0xF0);
            pixels[i] = kind == kNoise ? (uint8_t)(state >> 24) : kind == kFlat ? gradient : (uint8_t)(gradient | (state >> 28));
        }
        return pixels;
    }

    std::string TempPath(const char* name)
    {
        return (std::filesystem::temp_directory_path() / (std::string("morva_procedural_bench_") +
                                                          std::to_string(getpid()) + "_" + name))
            .string();
    }

    // The cache file of one output in the reader's format, and the raw file of as many bytes.
    struct Files
    {
        std::string cached, raw;
        size_t bytes = 0;
        explicit Files(int kind)
            : cached(TempPath((std::to_string(kind) + ".cache").c_str())), raw(TempPath((std::to_string(kind) + ".raw").c_str()))
        {
            const std::vector<uint8_t> pixels = Pixels(kCachedSide, kind);
            bytes = pixels.size();
            Lz4Compressor compressor;
            std::vector<uint8_t> block(compressor.GetMaxCompressedSize(bytes));
            size_t compressed = block.size();
            compressor.Compress(pixels.data(), bytes, block.data(), compressed);
            const SubstanceOutputDescription description = {kCachedSide, kCachedSide, kSubstanceFormatRGBA8, 8, 0, 0};
            uint8_t header[kSubstanceCacheHeaderSize];
            const uint32_t words[3] = {kSubstanceCacheMagic, (uint32_t)compressed, (uint32_t)bytes};
            memcpy(header, &words[0], 4);
            memcpy(header + 4, &description, 8);
            memcpy(header + 12, &words[1], 8);
            File file;
            file.Open(cached.c_str(), kFileOpenWrite);
            file.Write(header, sizeof(header));
            file.Write(block.data(), compressed);
            file.Close();
            File plain;
            plain.Open(raw.c_str(), kFileOpenWrite);
            plain.Write(pixels.data(), bytes);
            plain.Close();
        }
        ~Files()
        {
            std::error_code ignored;
            std::filesystem::remove(cached, ignored);
            std::filesystem::remove(raw, ignored);
        }
    };

    Files& FilesOf(int64_t kind)
    {
        static Files generated(kGenerated), noisy(kNoise), flat(kFlat);
        return kind == kNoise ? noisy : kind == kFlat ? flat : generated;
    }

    void BM_ReadCachedOutput(benchmark::State& state)
    {
        SubstanceSystem& system = System();
        const Files& files = FilesOf(state.range(0));
        const core::string path(files.cached.c_str());
        ProceduralOutputDesc output;
        output.textureID = 1;
        for (auto _ : state)
        {
            std::map<InstanceID, SubstanceOutputData> outputs;
            if (!ReadCacheFile(system, path, outputs, output))
            {
                state.SkipWithError("the cache file was refused");
                break;
            }
            benchmark::DoNotOptimize(outputs[1].pixels);
            system.FreeEngineMemory(outputs[1].pixels);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)files.bytes);
    }
    BENCHMARK(BM_ReadCachedOutput)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

    void BM_ReadRawBytes(benchmark::State& state)
    {
        System();  // the file system and memory manager, also when run alone
        const Files& files = FilesOf(state.range(0));
        for (auto _ : state)
        {
            File file;
            file.Open(files.raw.c_str(), kFileOpenRead);
            void* bytes = AllocateWithLabel(files.bytes, 16, kMemTempAlloc, kAllocateOptionMayFail, __FILE__, __LINE__);
            if (file.ReadAt(0, bytes, files.bytes) != files.bytes)
                state.SkipWithError("short read");
            benchmark::DoNotOptimize(bytes);
            FreeWithLabel(bytes, kMemTempAlloc);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)files.bytes);
    }
    BENCHMARK(BM_ReadRawBytes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

    // 40 materials of one output each, loaded to wait (nothing generated at load).
    struct Materials
    {
        std::vector<ProceduralMaterial*> materials;
        Materials()
        {
            SubstancePackagePrototype prototype;
            prototype.name = "Bench";
            prototype.inputs.push_back(SubstancePackageInput{11, kSubstanceInputInteger2, "$outputsize", {8, 8, 0, 0}});
            prototype.outputs.push_back(SubstancePackageOutput{21, 1});
            SubstancePackage package;
            package.prototypes.push_back(prototype);
            const std::vector<uint8_t> bytes = WriteSubstancePackage(package);
            SubstanceArchive* archive = Create<SubstanceArchive>();
            archive->GetData()->packageData.resize_without_fill(bytes.size());
            memcpy(archive->GetData()->packageData.data(), bytes.data(), bytes.size());
            archive->AwakeAfterLoad(4);
            for (int i = 0; i < SubstanceSystem::kUploadsPerUpdate; ++i)
            {
                ProceduralMaterial* material = Create<ProceduralMaterial>();
                material->SetSubstancePackage(archive);
                material->GetProceduralData().prototypeName = "Bench";
                material->SetLoadingBehavior(kProceduralLoadingDoNothing);
                ProceduralTexture* texture = Create<ProceduralTexture>();
                ProceduralOutputDesc& description = texture->GetDescriptionForLoading();
                description.substanceTextureUID = (uint64_t)21 << 32 | 21u;
                description.type = 1;
                description.format = 1;
                texture->SetSubstanceMaterial(material->GetInstanceID());
                texture->AwakeAfterLoad(4);
                material->GetTextures().push_back(PPtr<ProceduralTexture>(texture));
                material->AwakeAfterLoad(4);
                materials.push_back(material);
            }
        }
        template<class T>
        static T* Create()
        {
            Object* object = Object::CreateInstanceOfType(TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
            object->Reset();
            return static_cast<T*>(object);
        }
    };

    void BM_UpdateUploading40Outputs(benchmark::State& state)
    {
        SubstanceSystem& system = System();
        static Materials set;
        const std::vector<uint8_t> pixels = Pixels(kUploadSide, kGenerated);
        const SubstanceOutputDescription description = {kUploadSide, kUploadSide, kSubstanceFormatRGBA8, 8, 0, 0};
        for (auto _ : state)
        {
            state.PauseTiming();
            for (ProceduralMaterial* material : set.materials)
            {
                SubstanceCommand command = SubstanceCommand::Make(kSubstanceCommandOutput);
                command.material = material->GetInstanceID();
                command.texture = material->GetTextures()[0].GetInstanceID();
                command.output.pixels = system.AllocateEngineMemory(pixels.size(), 16);
                memcpy(command.output.pixels, pixels.data(), pixels.size());
                command.output.description = description;
                system.PushResult(command, true);
                material->AddPendingGenerations(1);
            }
            state.ResumeTiming();
            system.Update(true);
            state.PauseTiming();
            if (system.GetDeliveredMaterialCount() != 0)
                state.SkipWithError("not every delivery was uploaded");
            while (system.IsBusy())
                system.Update(true);  // the fence after the uploads
            state.ResumeTiming();
        }
        state.SetItemsProcessed((int64_t)state.iterations() * SubstanceSystem::kUploadsPerUpdate);
    }
    BENCHMARK(BM_UpdateUploading40Outputs)->Unit(benchmark::kMicrosecond);
}
