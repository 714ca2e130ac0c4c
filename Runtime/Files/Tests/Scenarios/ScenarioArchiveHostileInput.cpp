// Hostile archives in a process of its own, so that the allocator's peak shows what the
// reader allocated: every truncation of a valid archive of each form, then 10,000 random
// byte mutations, each opened and read as far as it goes, and fed through the stream
// converter as a download would be. Passes when nothing crashed (run it under the asan
// preset too), no allocation grew the peak by 64 MiB, and every valid archive converted.
#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Tests/ArchiveTestBuilder.h"

using namespace archivetest;

namespace
{
    const char kPath[] = "mem:/hostile/archive.bin";
    const size_t kMutations = 10000;
    const size_t kAllowedGrowth = 64u << 20;

    bool Quiet(int, const char*, va_list) { return false; }

    void Store(const std::string& bytes)
    {
        FileAccessor file;
        uint64_t written = 0;
        file.Open(kPath, kFileOpenWrite);
        file.Write(bytes.size(), bytes.data(), &written);
        file.Close();
    }

    struct Tally
    {
        size_t opened = 0, refused = 0, incomplete = 0, bytesRead = 0, converted = 0;
    };

    const char kOutputPath[] = "mem:/hostile/converted.bin";

    // Rewrites every archive as LZ4 chunks, as the asset cache does.
    class CacheListener : public IArchiveStorageConverterListener
    {
    public:
        bool CreateOutput(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
        {
            return converter.OpenOutput(kOutputPath, kCompressionLz4, 131072);
        }
        bool DirectoryParsed(ArchiveStorageConverter&, ArchiveStorageReader&) override { return true; }
    };

    // The bytes as a download in pieces of 4096, converted on this thread.
    void Convert(const std::string& bytes, Tally& tally)
    {
        CacheListener listener;
        {
            ArchiveStorageConverter converter(&listener, false);
            bool failed = false;
            for (size_t at = 0; at < bytes.size() && !failed; at += 4096)
                failed = converter.Feed(bytes.data() + at, bytes.size() - at < 4096 ? bytes.size() - at : 4096) < 0;
            if (!failed && converter.Finish(nullptr))
                ++tally.converted;
        }
        GetFileSystem()->Delete(kOutputPath, false);
    }

    // Opens the stored archive and reads its nodes and the start of its data space.
    void OpenAndRead(Tally& tally)
    {
        ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
        const int result = reader->Open(kPath, 0);
        if (result == 0)
        {
            ++tally.opened;
            std::vector<char> buffer(65536);
            uint64_t read = 0;
            for (uint64_t at = 0; at < reader->GetDataSpaceSize() && at < (256u << 10); at += read)
            {
                if (!reader->Read(at, buffer.size(), buffer.data(), &read) || read == 0)
                    break;
                tally.bytesRead += read;
            }
            for (const ArchiveNode& node : reader->GetNodes())
            {
                const uint64_t size = node.size < buffer.size() ? node.size : buffer.size();
                if (size != 0 && reader->Read(node.offset, size, buffer.data(), &read))
                    tally.bytesRead += read;
            }
            reader->CloseStorage();
        }
        else
        {
            ++(result < 0 ? tally.refused : tally.incomplete);
        }
        reader->Release(kMemFile);
    }

    std::vector<std::string> ValidArchives()
    {
        const std::vector<FileSpec> files = {
            { "CAB-a/CAB-a", CompressibleData(9000, 1), 4 },
            { "CAB-a/CAB-a.resS", RandomData(700, 2), 0 },
            { "level0.assets", CompressibleData(5000, 3), 0 },
        };
        std::vector<std::string> archives;
        CurrentArchive lz4 = MakeCurrent(files, 4096, kCompressionLz4);
        lz4.blocksInfoCode = kCompressionLz4;
        archives.push_back(BuildCurrent(lz4).bytes);
        CurrentArchive streamed = MakeCurrent(files, 8192, kCompressionLzma, true);
        streamed.blocksInfoCode = kCompressionLzma;
        streamed.blocksInfoAtEnd = true;
        archives.push_back(BuildCurrent(streamed).bytes);
        CurrentArchive mixed = MakeCurrent(files, 3000, kCompressionLzma);
        mixed.blocks[1].code = kCompressionNone;
        mixed.blocks[2].code = kCompressionLz4HC;
        mixed.blocks[3].keepCompressed = false;
        archives.push_back(BuildCurrent(mixed).bytes);
        CurrentArchive web = MakeCurrent(files, 5000, kCompressionLz4);
        web.signature = "MorvaWeb";
        archives.push_back(BuildCurrent(web).bytes);
        LegacyStream legacyWeb;
        legacyWeb.files = files;
        legacyWeb.formatVersion = 5;
        archives.push_back(BuildLegacyStream(legacyWeb));
        LegacyStream raw = legacyWeb;
        raw.compressed = false;
        archives.push_back(BuildLegacyStream(raw));
        LegacyBlockForm block;
        block.files = files;
        block.blockSize = 3000;
        archives.push_back(BuildLegacyBlockForm(block));
        return archives;
    }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    CreateFileSystem();
    SetPrintfConsoleHook(&Quiet);  // hostile input logs a great deal
    GetFileSystem()->AcquireMemoryFileSystem();

    const std::vector<std::string> archives = ValidArchives();
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemFile);
    Tally valid, truncated, mutated;
    for (const std::string& archive : archives)
    {
        Store(archive);
        OpenAndRead(valid);
        Convert(archive, valid);
    }
    // "MorvaArchive" is read in place only: every other form converts.
    if (valid.opened != archives.size() || valid.converted != archives.size() - 1)
    {
        fprintf(stderr, "of %zu valid archives %zu opened and %zu converted\n", archives.size(), valid.opened,
                valid.converted);
        return 1;
    }
    const size_t baseline = allocator->GetPeakUsedBytes();

    for (const std::string& archive : archives)
    {
        for (size_t cut = 0; cut < archive.size(); ++cut)
        {
            Store(archive.substr(0, cut));
            OpenAndRead(truncated);
            Convert(archive.substr(0, cut), truncated);
        }
    }

    uint64_t state = 0x243F6A8885A308D3ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (size_t i = 0; i < kMutations; ++i)
    {
        std::string bytes = archives[i % archives.size()];
        const uint64_t changes = 1 + next() % 4;
        for (uint64_t c = 0; c < changes; ++c)
        {
            const uint64_t choice = next();
            // Half the changes land in the first 128 bytes, where the header and most
            // counts and sizes are.
            const size_t at = (choice & 1) ? (choice >> 8) % (bytes.size() < 128 ? bytes.size() : 128)
                                           : (choice >> 8) % bytes.size();
            bytes[at] = (choice & 2) ? static_cast<char>(0xFF) : static_cast<char>(choice >> 40);
        }
        Store(bytes);
        OpenAndRead(mutated);
        Convert(bytes, mutated);
    }

    GetFileSystem()->Delete("mem:/hostile", true);
    GetFileSystem()->ReleaseMemoryFileSystem();
    const size_t growth = allocator->GetPeakUsedBytes() - baseline;
    printf("truncations: %zu opened, %zu incomplete, %zu refused, %zu converted\n", truncated.opened,
           truncated.incomplete, truncated.refused, truncated.converted);
    printf("mutations: %zu opened, %zu incomplete, %zu refused, %zu bytes read, %zu converted\n", mutated.opened,
           mutated.incomplete, mutated.refused, mutated.bytesRead, mutated.converted);
    printf("peak growth: %zu bytes\n", growth);
    SetPrintfConsoleHook(nullptr);
    DestroyFileSystem();
    if (growth > kAllowedGrowth)
    {
        fprintf(stderr, "a hostile archive grew the peak by %zu bytes\n", growth);
        return 1;
    }
    return 0;
}
