#pragma once
// A memory file system mounted under a prefix for one test, with a writer of whole files
// and a capture of the engine log and the kit's errors.

#include <string>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Memory/MemoryFileSystem.h"

namespace gi_test
{
    class MountedMemoryFiles
    {
    public:
        explicit MountedMemoryFiles(const char* prefix) : m_Files(prefix) { GetFileSystem()->Mount(&m_Files); }
        ~MountedMemoryFiles() { GetFileSystem()->Unmount(&m_Files); }
        MountedMemoryFiles(const MountedMemoryFiles&) = delete;
        MountedMemoryFiles& operator=(const MountedMemoryFiles&) = delete;

        bool Put(const std::string& path, const std::vector<uint8_t>& bytes)
        {
            FileAccessor accessor;
            if (!accessor.Open(path.c_str(), kFileOpenWrite))
                return false;
            uint64_t written = 0;
            const bool ok = bytes.empty() || accessor.Write(bytes.size(), bytes.data(), &written);
            return accessor.Close() && ok && written == bytes.size();
        }

    private:
        MemoryFileSystem m_Files;
    };

    using LogCapture = threads_test::LogCapture;
}
