#pragma once
// Test support for the archives: a temporary folder for archive files, a reader that is
// released at the end of the test, reading whole ranges back, and archives written with
// the engine's own writer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Tests/ArchiveTestBuilder.h"
#include "Runtime/Files/Tests/FileSystemTestSupport.h"

namespace archivetest
{
    // One reference to a new reader, given back at the end of the scope.
    class ReaderHandle
    {
    public:
        explicit ReaderHandle(ArchiveStorageReader::DecompressorFactory factory = nullptr)
            : m_Reader(MORVA_NEW(ArchiveStorageReader, kMemFile)(factory))
        {
        }
        ~ReaderHandle() { m_Reader->Release(kMemFile); }
        ReaderHandle(const ReaderHandle&) = delete;
        ReaderHandle& operator=(const ReaderHandle&) = delete;

        ArchiveStorageReader* operator->() const { return m_Reader; }
        ArchiveStorageReader& operator*() const { return *m_Reader; }

    private:
        ArchiveStorageReader* m_Reader;
    };

    // size bytes from offset, or "<failed>" when the read answers false.
    inline std::string ReadRange(ArchiveStorageReader& reader, uint64_t offset, uint64_t size)
    {
        std::string bytes(size, '\0');
        uint64_t read = 0;
        if (!reader.Read(offset, size, bytes.data(), &read))
            return "<failed>";
        bytes.resize(read);
        return bytes;
    }

    // The files end to end in one run of chunks (code 0: stored) and one node each, written
    // by the engine's writer to path; false when the writer failed.
    inline bool WriteArchiveFile(const std::string& path, const std::vector<FileSpec>& files,
                                 int code = kCompressionLz4, uint32_t chunk = 131072, bool blocksInfoFirst = true)
    {
        ArchiveStorageWriter writer;
        if (!writer.Open(path.c_str(), blocksInfoFirst) || !writer.BeginBlock(false, code, 1, chunk))
            return false;
        uint64_t offset = 0;
        for (const FileSpec& file : files)
        {
            if (!writer.AddData(file.data.data(), file.data.size()) ||
                !writer.AddNode(file.path.c_str(), file.flags, offset, file.data.size()))
                return false;
            offset += file.data.size();
        }
        return writer.Finish(nullptr);
    }

    // Archives live in the memory file system (acquired for the test) unless a test puts
    // them on disk in its temporary folder.
    class ArchiveFixture : public fstest::TempFolderFixture
    {
    protected:
        void SetUp() override
        {
            fstest::TempFolderFixture::SetUp();
            GetFileSystem()->AcquireMemoryFileSystem();
        }
        void TearDown() override
        {
            // Handlers a test mounted are gone with its body: unmount them before any lookup.
            fstest::TempFolderFixture::TearDown();
            GetFileSystem()->Delete("mem:/archives", true);
            GetFileSystem()->ReleaseMemoryFileSystem();
        }

        // Writes bytes to mem:/archives/<name> and answers the path.
        std::string Store(const std::string& bytes, const std::string& name = "archive.bin")
        {
            const std::string path = "mem:/archives/" + name;
            FileAccessor file;
            uint64_t written = 0;
            EXPECT_TRUE(file.Open(path.c_str(), kFileOpenWrite));
            EXPECT_TRUE(file.Write(bytes.size(), bytes.data(), &written));
            EXPECT_EQ(bytes.size(), written);
            file.Close();
            return path;
        }
        std::string StoreOnDisk(const std::string& bytes, const std::string& name = "archive.bin")
        {
            MakeFile(name, bytes);
            return Path(name);
        }
        int OpenBytes(ArchiveStorageReader& reader, const std::string& bytes, uint64_t start = 0)
        {
            return reader.Open(Store(bytes).c_str(), start);
        }
    };
}
