#pragma once
// [SECTION] MorvaGeoStream: the GI kit's input stream over an open FileAccessor, with one
// 4096-byte cache. Reads that fit inside one aligned 4096-byte window go through the cache;
// a read straddling a window boundary goes straight to the file. Any failed read or write
// clears the ok flag for good; later reads still run. The end-of-data flag is set once a
// read reaches the end of the file. The accessor stays open and belongs to the caller; the
// destructor writes out pending bytes of a write. Lives on a loader's stack; one thread.

#include <stdint.h>

#include "Platform/GIKit/GIKit.h"

class FileAccessor;

class MorvaGeoStream : public gikit::IGeoStream
{
public:
    static constexpr uint64_t kCacheSize = 4096;

    explicit MorvaGeoStream(FileAccessor& accessor);
    ~MorvaGeoStream() override;
    MorvaGeoStream(const MorvaGeoStream&) = delete;
    MorvaGeoStream& operator=(const MorvaGeoStream&) = delete;

    size_t Read(void* buffer, size_t elementSize, size_t count) override;
    int64_t Tell() override { return int64_t(m_Position); }
    bool Seek(int64_t position) override;
    bool IsEof() override { return m_EndOfData != 0; }
    bool IsOk() override { return m_Ok != 0; }
    size_t Write(const void* buffer, size_t elementSize, size_t count) override;
    int64_t BytesLeft() override;

    uint64_t GetCacheStart() const { return m_CacheStart; }
    uint64_t GetCacheLength() const { return m_CacheLength; }

private:
    bool FlushPending();

    FileAccessor* m_Accessor;
    uint8_t m_Ok;
    uint8_t m_EndOfData;
    uint64_t m_Position;
    uint64_t m_CacheStart;
    uint64_t m_CacheLength;
    bool m_CacheHoldsWrites;  // the cache holds bytes still to be written
    uint8_t m_Cache[kCacheSize];
};
