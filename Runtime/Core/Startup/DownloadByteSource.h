#pragma once
// [SECTION] DownloadByteSource: the bytes of a download as they arrive, for a clip that plays
// or decodes them (IAudio::CreateAudioClipFromStream). The downloader appends on its own
// thread; readers bracket every query with Lock and Unlock, and the received bytes stay
// where they are while locked. Allocated by the downloader in the audio label; the clip
// that takes it frees it with that label.

#include <stdint.h>

class DownloadByteSource
{
public:
    virtual ~DownloadByteSource() = default;
    // The whole body has arrived.
    virtual bool IsDone() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The body's length as announced; what has arrived so far and how much of it there is.
    virtual uint32_t GetExpectedSize() = 0;
    virtual const uint8_t* GetReceivedData() = 0;
    virtual uint32_t GetAvailableSize() = 0;
};
