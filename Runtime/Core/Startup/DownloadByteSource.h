#pragma once
// [SECTION] DownloadByteSource: the bytes of a download as they arrive, for a clip that plays
// or decodes them (IAudio::CreateAudioClipFromStream). The downloader appends on its own
// thread; readers bracket every query with Lock and Unlock, and the received bytes stay
// where they are while locked. Allocated by the downloader in the audio label.
//
// References: the source starts with one, which the downloader hands to the clip; every
// file the sound kit has open on it holds one more, so that a stream still reading after its
// clip has gone reads live bytes. A downloader that goes on appending after the hand-over
// keeps a reference of its own. Whoever drops the last one frees the source (audio label).

#include <stdint.h>

class DownloadByteSource
{
public:
    virtual ~DownloadByteSource() = default;
    void Retain() { __atomic_add_fetch(&m_References, 1, __ATOMIC_RELAXED); }
    // True for the last reference: the caller frees the source.
    bool Release() { return __atomic_sub_fetch(&m_References, 1, __ATOMIC_ACQ_REL) == 0; }

    // The whole body has arrived.
    virtual bool IsDone() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The body's length as announced; what has arrived so far and how much of it there is.
    virtual uint32_t GetExpectedSize() = 0;
    virtual const uint8_t* GetReceivedData() = 0;
    virtual uint32_t GetAvailableSize() = 0;

private:
    int32_t m_References = 1;
};
