/*
 * Serves a video container's bytes from a range of a file, a completed download or a memory block
 * through the same calls: Read advances a position, ReadAt takes an explicit one, and Seek sets
 * the position for the next Read. Positions count from the start of the range, and reads are cut
 * at its end, so a short or zero count is how a caller learns that the data ran out. The file
 * source keeps its position in the open file, while the other two keep their own. The default
 * OpenProvider for media that read only paths is here too.
 */
#include "Runtime/Video/Media/VideoDataProvider.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Network/WWW/WWW.h"
#include "Runtime/Video/Media/VideoClipMedia.h"

namespace
{
    // Bytes of a range of length that a read of size at position may take.
    uint64_t VideoRangeRemaining(uint64_t length, uint64_t position, uint64_t size)
    {
        if (position >= length)
            return 0;
        // Comparing with the remainder avoids position + size, which could wrap for huge sizes.
        // With length 100 and position 90, a read of 20 gets 10.
        return size < length - position ? size : length - position;
    }
}  // namespace

// [SECTION] A file's range
VideoDataFileProvider::VideoDataFileProvider() : m_File(nullptr), m_AbsolutePath(kMemVideo), m_Length(0), m_Start(0)
{
}

VideoDataFileProvider::~VideoDataFileProvider()
{
    CloseFile();
}

// Safe to repeat: the pointer is nulled after deletion, so the destructor can follow a failed Open
// that already closed the file.
void VideoDataFileProvider::CloseFile()
{
    if (m_File == nullptr)
        return;
    m_File->Close();
    MORVA_DELETE(m_File, kMemVideo);
    m_File = nullptr;
}

bool VideoDataFileProvider::Open(const char* path, uint64_t offset, uint64_t length)
{
    CloseFile();
    m_Length = 0;
    m_File = MORVA_NEW(File, kMemVideo)();
    const core::string absolute = PathToAbsolutePath(path);
    if (!m_File->Open(absolute.c_str(), kFileOpenRead))
    {
        // Drops the unopened File so that m_File is null, which the other methods take to mean
        // closed.
        CloseFile();
        return false;
    }
    const uint64_t fileLength = m_File->GetFileLength();
    // Zero length means up to the end of the file: offset 200 in 1000 bytes gives 800. An offset
    // at or past the end gives an empty range, and Open still succeeds.
    if (length == 0)
        length = offset < fileLength ? fileLength - offset : 0;
    m_Length = length;
    m_Start = offset;
    m_AbsolutePath = absolute;
    Seek(0);
    return true;
}

uint64_t VideoDataFileProvider::Read(uint64_t size, void* destination)
{
    if (m_File == nullptr)
        return 0;
    const uint64_t n = VideoRangeRemaining(m_Length, GetPosition(), size);
    return n == 0 ? 0 : m_File->Read(destination, n);
}

uint64_t VideoDataFileProvider::ReadAt(uint64_t position, uint64_t size, void* destination)
{
    if (m_File == nullptr)
        return 0;
    const uint64_t n = VideoRangeRemaining(m_Length, position, size);
    if (n == 0)
        return 0;
    return m_File->ReadAt(m_Start + position, destination, n);
}

bool VideoDataFileProvider::Seek(uint64_t position)
{
    if (m_File == nullptr)
        return false;
    // The zero-byte read is there only to move the file's position, which Read and GetPosition
    // then use.
    m_File->ReadAt(m_Start + position, nullptr, 0);
    return true;
}

uint64_t VideoDataFileProvider::GetPosition()
{
    if (m_File == nullptr)
        return 0;
    const uint64_t position = m_File->GetPosition();
    // The clamp keeps the unsigned subtraction from wrapping when the file stands before the
    // range.
    return position > m_Start ? position - m_Start : 0;
}

// [SECTION] A download's bytes
VideoDataWebProvider::VideoDataWebProvider() : m_Data(kMemVideo), m_Position(0)
{
}

VideoDataWebProvider::~VideoDataWebProvider()
{
}

bool VideoDataWebProvider::Open(const char* url, uint64_t offset, uint64_t length)
{
    m_Position = 0;
    m_Data.clear();
    WWW* request = WWW::Create(url, nullptr, -1, WWWHeaderMap(), false, Hash128(), 0);
    if (request == nullptr)
        return false;
    const bool opened = OpenRequest(*request, offset, length);
    // The request can go now, since OpenRequest copied the wanted bytes into m_Data.
    request->Release();
    return opened;
}

bool VideoDataWebProvider::OpenRequest(WWW& request, uint64_t offset, uint64_t length)
{
    m_Position = 0;
    m_Data.clear();
    // The bytes a request holds when it returns are only a prefix: wait for the end, and
    // take nothing from a download that failed.
    request.BlockUntilDone();
    core::string error;
    if (!request.GetError(error))
    {
        dynamic_array<uint8_t> bytes(kMemVideo);
        request.CopyData(bytes);
        const uint64_t total = bytes.size();
        // An offset past the end is pulled back to it, giving an empty result. With 1000 bytes,
        // offset 900 and length 300, 100 bytes are kept.
        const uint64_t start = offset < total ? offset : total;
        const uint64_t count = length == 0 ? total - start : VideoRangeRemaining(total, start, length);
        m_Data.resize_without_fill((size_t)count);
        if (count != 0)
            memcpy(m_Data.data(), bytes.data() + start, (size_t)count);
    }
    // Swapping with a temporary gives up storage that clear() may have kept from an earlier
    // download.
    if (m_Data.empty())
        dynamic_array<uint8_t>(kMemVideo).swap(m_Data);
    // An empty range counts as failure even when the download succeeded, unlike the file source.
    return !m_Data.empty();
}

uint64_t VideoDataWebProvider::ReadAt(uint64_t position, uint64_t size, void* destination)
{
    const uint64_t n = VideoRangeRemaining(m_Data.size(), position, size);
    if (n == 0)
        return 0;
    memcpy(destination, m_Data.data() + position, (size_t)n);
    return n;
}

uint64_t VideoDataWebProvider::Read(uint64_t size, void* destination)
{
    const uint64_t n = ReadAt(m_Position, size, destination);
    // Advances by the bytes delivered, not those asked for, so a short read leaves the position at
    // the end.
    m_Position += n;
    return n;
}

bool VideoDataWebProvider::Seek(uint64_t position)
{
    // Any position is accepted; one past the end makes later reads return 0.
    m_Position = position;
    return true;
}

// [SECTION] Bytes in memory
uint64_t VideoDataMemoryProvider::ReadAt(uint64_t position, uint64_t size, void* destination)
{
    const uint64_t n = VideoRangeRemaining(m_Size, position, size);
    if (n == 0)
        return 0;
    memcpy(destination, m_Data + position, (size_t)n);
    return n;
}

uint64_t VideoDataMemoryProvider::Read(uint64_t size, void* destination)
{
    const uint64_t n = ReadAt(m_Position, size, destination);
    m_Position += n;
    return n;
}

bool VideoDataMemoryProvider::Seek(uint64_t position)
{
    m_Position = position;
    return true;
}

// [SECTION] The media's default: paths only
bool VideoClipMedia::OpenProvider(VideoDataProvider* provider, const char*, const MediaAttributes*)
{
    // The provider is owned by this call even when refused, so the caller must not use or delete
    // it afterwards.
    if (provider != nullptr)
        MORVA_DELETE(provider, kMemVideo);
    return false;
}
