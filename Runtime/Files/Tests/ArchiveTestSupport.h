#pragma once
// Test support for the archive reader: a temporary folder for archive files, a reader
// that is released at the end of the test, and reading whole ranges back.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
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
