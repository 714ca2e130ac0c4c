// Copying a 64 MiB file: CopyFileOrDirectory against a bare read/write loop with the same
// 64 KiB buffer (the target: at most 1.1 times its time), and std::filesystem::copy_file
// (which may copy inside the kernel) for reference. Two engine variants: between two
// handlers (the engine's own buffered loop through accessors) and on one handler (handed
// to the local handler's Copy).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"

namespace
{
    // The file is exactly 1024 buffers long, so the loop that writes the source ends precisely at
    // kFileSize. A buffer size that does not divide it would make the source longer than the size
    // CheckCopied accepts.
    const size_t kFileSize = 64u << 20;
    const size_t kBufferSize = 64u << 10;

    // A second local handler for the paths below its prefix, so that a copy crosses handlers.
    class PrefixLocalHandler : public LocalFileSystemPosix
    {
    public:
        explicit PrefixLocalHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}
        // Compares only the first m_Prefix.size() characters. With the prefix root + "/other/",
        // the path root + "/other/destination.bin" is claimed and root + "/source.bin" is not. The
        // closing slash keeps out siblings such as "/other2"; an empty prefix would claim every
        // path.
        bool IsPathHandled(const char* path) const override
        {
            return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
        }

    private:
        std::string m_Prefix;
    };

    // The source file, made once per process, and the folders around it.
    struct CopyFiles
    {
        CopyFiles()
        {
            // mkdtemp writes the folder's real name over the X's, so the pattern has to be a
            // writable array and not a pointer to a literal.
            char pattern[] = "/tmp/morva_copy_bench_XXXXXX";
            root = mkdtemp(pattern);
            source = root + "/source.bin";
            destination = root + "/destination.bin";
            std::filesystem::create_directory(root + "/other");
            otherDestination = root + "/other/destination.bin";

            std::vector<char> block(kBufferSize);
            uint32_t state = 0x9E3779B9u;
            const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (size_t written = 0; written < kFileSize; written += block.size())
            {
                for (char& c : block)
                {
                    // A linear congruential generator modulo 2^32. The top byte is taken because
                    // the low bits of such a generator repeat after very short periods. The state
                    // runs on from block to block, so the blocks are not copies of each other.
                    state = state * 1664525u + 1013904223u;
                    c = static_cast<char>(state >> 24);
                }
                if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                    abort();
            }
            close(fd);
        }
        ~CopyFiles()
        {
            // The error_code overload reports a failure without throwing; an exception leaving a
            // destructor would end the process.
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
        std::string root, source, destination, otherDestination;
    };

    // The static is built on the first call, and the benchmarks here make that call ahead of their
    // timed loop, so writing 64 MiB is not measured. Its destructor removes the folder when the
    // process exits normally.
    CopyFiles& Files()
    {
        static CopyFiles files;
        return files;
    }

    void EnsureFileSystem()
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
    }

    // Compares the size only, not the contents. On a missing file this file_size overload returns
    // the largest uintmax_t instead of throwing, which also differs from kFileSize and marks the
    // run as failed.
    void CheckCopied(benchmark::State& state, const std::string& path)
    {
        std::error_code error;
        if (std::filesystem::file_size(path, error) != kFileSize)
            state.SkipWithError("the copy is incomplete");
    }

    // The source lies outside the mounted prefix and the destination below it, which is what makes
    // the copy cross handlers. The handler lives on this stack frame, so it must be unmounted
    // before the function returns.
    void BM_CopyFileOrDirectory_AcrossHandlers(benchmark::State& state)
    {
        EnsureFileSystem();
        CopyFiles& files = Files();
        PrefixLocalHandler other(files.root + "/other/");
        GetFileSystem()->Mount(&other);
        for (auto _ : state)
        {
            FileSystemEntry from(files.source.c_str());
            FileSystemEntry to(files.otherDestination.c_str());
            if (!CopyFileOrDirectory(from, to, 0))
                state.SkipWithError("CopyFileOrDirectory failed");
        }
        GetFileSystem()->Unmount(&other);
        CheckCopied(state, files.otherDestination);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    }

    // Nothing is mounted here, and both paths lie outside the other benchmark's prefix. The
    // entries are built inside the loop, so their cost counts towards the copy, as it does across
    // handlers.
    void BM_CopyFileOrDirectory_OneHandler(benchmark::State& state)
    {
        EnsureFileSystem();
        CopyFiles& files = Files();
        for (auto _ : state)
        {
            FileSystemEntry from(files.source.c_str());
            FileSystemEntry to(files.destination.c_str());
            if (!CopyFileOrDirectory(from, to, 0))
                state.SkipWithError("CopyFileOrDirectory failed");
        }
        CheckCopied(state, files.destination);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    }

    void BM_BareReadWriteLoop(benchmark::State& state)
    {
        CopyFiles& files = Files();
        std::vector<char> buffer(kBufferSize);
        for (auto _ : state)
        {
            const int in = open(files.source.c_str(), O_RDONLY);
            // From the second iteration on the destination exists already; O_TRUNC empties it, so
            // that each pass writes the whole file again.
            const int out = open(files.destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ssize_t got;
            // read returns 0 at the end of the file and -1 on an error, and both end the loop.
            // Only the bytes actually read are written, so a short read is copied correctly.
            while ((got = read(in, buffer.data(), buffer.size())) > 0)
            {
                if (write(out, buffer.data(), static_cast<size_t>(got)) != got)
                {
                    state.SkipWithError("short write");
                    // Leaves the inner loop only, so both descriptors are still closed.
                    break;
                }
            }
            close(out);
            close(in);
        }
        CheckCopied(state, files.destination);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    }

    void BM_StdFilesystemCopyFile(benchmark::State& state)
    {
        CopyFiles& files = Files();
        for (auto _ : state)
        {
            std::error_code error;
            // Without overwrite_existing, copy_file reports an error when the destination exists,
            // as it does after the first iteration.
            std::filesystem::copy_file(files.source, files.destination,
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (error)
                state.SkipWithError("copy_file failed");
        }
        CheckCopied(state, files.destination);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    }
}

// Wall-clock time is used because a thread waiting for the disk uses no CPU time. At 40 ms a copy,
// the two-second minimum would give about 50 iterations.
BENCHMARK(BM_BareReadWriteLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CopyFileOrDirectory_AcrossHandlers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CopyFileOrDirectory_OneHandler)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StdFilesystemCopyFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
