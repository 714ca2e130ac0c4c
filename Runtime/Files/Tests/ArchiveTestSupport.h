#pragma once
// Test support for the archive reader: a temporary folder for archive files, a reader
// that is released at the end of the test, and reading whole ranges back.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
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

    class ArchiveFixture : public fstest::TempFolderFixture
    {
    protected:
        // Writes bytes to a file of the test folder and answers its path.
        std::string Store(const std::string& bytes, const std::string& name = "archive.bin")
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
