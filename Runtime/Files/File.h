#pragma once
// [SECTION] File: an open file owned on the heap, for long-lived readers (video, textures,
// asset bundles, the cache). Closed when constructed; between a successful Open and
// Close (or destruction) it owns its entry and accessor (resource memory label). Reads
// and writes move the position forward by the bytes they moved.

#include <stdint.h>

class FileAccessor;
class FileSystemEntry;

enum FileOpenFlags : uint32_t
{
    // A failed open is tried again 0.2 s later, five attempts in all (a file another
    // process is still creating).
    kFileOpenRetry = 2,
};

class File
{
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // mode: FileOpenMode; flags: FileOpenFlags. The path form completes the path first.
    // Whatever was open before is closed.
    bool Open(const FileSystemEntry& entry, int mode, uint32_t flags = 0);
    bool Open(const char* path, int mode, uint32_t flags = 0);
    // Logs when the handler's close fails; true when nothing was open.
    bool Close();

    // Bytes read; the position becomes position + bytes read.
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    uint64_t Read(void* buffer, uint64_t size);
    // True only when every byte was written.
    bool Write(const void* buffer, uint64_t size);
    // On the file's own entry: the lock holds its own stream until operation 8.
    bool Lock(int operation);
    uint64_t GetFileLength();
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    uint64_t GetPosition() const { return m_Position; }

private:
    void Release();

    FileSystemEntry* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
};
