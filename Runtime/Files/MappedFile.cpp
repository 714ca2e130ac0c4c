#include "Runtime/Files/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/LocalFileSystem.h"

bool MappedFile::Map(const char* path)
{
    Unmap();
    const core::string absolute = PathToAbsolutePath(path);
    FileSystemEntry entry(absolute.c_str());
    // Only the local file system's own reads go straight to the operating system's file; a
    // handler of its own (even one built on the local one) may read differently.
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr || entry.m_AccessorHandler == nullptr ||
        entry.m_AccessorHandler != static_cast<FileAccessorHandler*>(fileSystem->GetLocalHandler()))
        return false;
    const int descriptor = open(entry.GetPath(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info;
    void* data = MAP_FAILED;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        (uint64_t)info.st_size <= (uint64_t)SIZE_MAX)
        data = mmap(nullptr, (size_t)info.st_size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    // The mapping holds the file; the descriptor is not needed past this point.
    close(descriptor);
    if (data == MAP_FAILED)
        return false;
    m_Data = static_cast<const uint8_t*>(data);
    m_Size = (uint64_t)info.st_size;
    return true;
}

void MappedFile::Unmap()
{
    if (m_Data != nullptr)
        munmap(const_cast<uint8_t*>(m_Data), (size_t)m_Size);
    m_Data = nullptr;
    m_Size = 0;
}
