#pragma once
// VideoDataProvider: the byte source a demuxer reads. Positions are relative to the start of
// the provider's range; reads past its end return what is left (possibly 0) and never reach
// outside it.
//
// VideoDataFileProvider: a byte range of a file (length 0: to the file's end), through one
// File held open from Open to destruction.
// VideoDataWebProvider: the bytes of a download, copied once the download has finished;
// a download that ended with an error, or gave nothing, makes Open fail. Open blocks while
// the transfer runs: callers open remote sources on a background job.
//
// No locks: one thread drives the media that reads a provider.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class File;

class VideoDataProvider
{
public:
    virtual ~VideoDataProvider() {}
    virtual bool Open(const char* pathOrURL, uint64_t offset, uint64_t length) = 0;
    // From the current position, which advances; the bytes read.
    virtual uint64_t Read(uint64_t size, void* destination) = 0;
    virtual uint64_t ReadAt(uint64_t position, uint64_t size, void* destination) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() = 0;
    virtual uint64_t GetPosition() = 0;
};

class VideoDataFileProvider : public VideoDataProvider
{
public:
    VideoDataFileProvider();
    ~VideoDataFileProvider() override;

    bool Open(const char* path, uint64_t offset, uint64_t length) override;
    uint64_t Read(uint64_t size, void* destination) override;
    uint64_t ReadAt(uint64_t position, uint64_t size, void* destination) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() override { return m_Length; }
    uint64_t GetPosition() override;
    const core::string& GetAbsolutePath() const { return m_AbsolutePath; }

private:
    void CloseFile();

    File* m_File;
    core::string m_AbsolutePath;
    uint64_t m_Length;
    uint64_t m_Start;
};

class WWW;

class VideoDataWebProvider : public VideoDataProvider
{
public:
    VideoDataWebProvider();
    ~VideoDataWebProvider() override;

    // Downloads url (main thread only: the download object is made here).
    bool Open(const char* url, uint64_t offset, uint64_t length) override;
    // The bytes of a download made on the main thread, waiting for its end (any thread);
    // the caller keeps and releases the request.
    bool OpenRequest(WWW& request, uint64_t offset, uint64_t length);
    uint64_t Read(uint64_t size, void* destination) override;
    uint64_t ReadAt(uint64_t position, uint64_t size, void* destination) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() override { return m_Data.size(); }
    uint64_t GetPosition() override { return m_Position; }

private:
    dynamic_array<uint8_t> m_Data;
    uint64_t m_Position;
};

// A provider over bytes the caller keeps alive (tests, fuzzing).
class VideoDataMemoryProvider : public VideoDataProvider
{
public:
    VideoDataMemoryProvider(const uint8_t* data, uint64_t size) : m_Data(data), m_Size(size), m_Position(0) {}

    bool Open(const char*, uint64_t, uint64_t) override { return m_Data != nullptr || m_Size == 0; }
    uint64_t Read(uint64_t size, void* destination) override;
    uint64_t ReadAt(uint64_t position, uint64_t size, void* destination) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() override { return m_Size; }
    uint64_t GetPosition() override { return m_Position; }

private:
    const uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_Position;
};
