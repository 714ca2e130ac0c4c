#pragma once
// VideoClip (class 329): the asset of one imported video. It holds no pixels or samples: the
// encoded media lies in a byte range of a resource file (m_ExternalResources); the clip keeps
// what the import recorded about it (sizes, rate, frame count, format, audio track layout,
// split alpha). The video player reads a clip to create a playback; nothing runs after load.
//
// Serialized after NamedObject, every field with meta flag 1 up to the resource: the original
// path, the proxy size, Width and Height (no "m_" prefix), the rate, the frame count, the
// format, the three per-track arrays (each padded to 4), then m_ExternalResources and
// m_HasSplitAlpha (flags 0, one byte, no pad). A stored clip without m_Format keeps 6.
//
// The track count is the length of m_AudioChannelCount alone; the three arrays are independent.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Managers/StreamedResource.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"

class VideoClip : public NamedObject
{
    MORVA_OBJECT_CLASS(VideoClip, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 329 };
    typedef LabelledVector<core::string, kMemVideo> LanguageList;

    VideoClip(MemLabelIdentifier label, CreationMode mode);

    int32_t GetFormat() const { return m_Format; }
    void SetFormat(int32_t format) { m_Format = format; }
    uint32_t GetProxyWidth() const { return m_ProxyWidth; }
    uint32_t GetProxyHeight() const { return m_ProxyHeight; }
    void SetProxySize(uint32_t width, uint32_t height)
    {
        m_ProxyWidth = width;
        m_ProxyHeight = height;
    }
    uint64_t GetFrameCount() const { return m_FrameCount; }
    void SetFrameCount(uint64_t count) { m_FrameCount = count; }
    double GetFrameRate() const { return m_FrameRate; }
    void SetFrameRate(double rate) { m_FrameRate = rate; }
    const core::string& GetOriginalPath() const { return m_OriginalPath; }
    void SetOriginalPath(const core::string& path) { m_OriginalPath = path; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    void SetSize(uint32_t width, uint32_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    bool GetHasSplitAlpha() const { return m_HasSplitAlpha; }
    void SetHasSplitAlpha(bool value) { m_HasSplitAlpha = value; }
    dynamic_array<uint16_t>& GetAudioChannelCounts() { return m_AudioChannelCount; }
    const dynamic_array<uint16_t>& GetAudioChannelCounts() const { return m_AudioChannelCount; }
    dynamic_array<uint32_t>& GetAudioSampleRates() { return m_AudioSampleRate; }
    const dynamic_array<uint32_t>& GetAudioSampleRates() const { return m_AudioSampleRate; }
    LanguageList& GetAudioLanguages() { return m_AudioLanguage; }
    const LanguageList& GetAudioLanguages() const { return m_AudioLanguage; }
    // What the player uses as the clip's number of audio tracks.
    uint16_t GetAudioTrackCount() const { return (uint16_t)m_AudioChannelCount.size(); }
    StreamedResource& GetExternalResources() { return m_ExternalResources; }
    const StreamedResource& GetExternalResources() const { return m_ExternalResources; }

protected:
    ~VideoClip() override;

private:
    int32_t m_Format;
    uint32_t m_ProxyWidth;
    uint32_t m_ProxyHeight;
    uint64_t m_FrameCount;
    double m_FrameRate;
    core::string m_OriginalPath;
    uint32_t m_Width;
    uint32_t m_Height;
    bool m_HasSplitAlpha;
    dynamic_array<uint16_t> m_AudioChannelCount;
    dynamic_array<uint32_t> m_AudioSampleRate;
    LanguageList m_AudioLanguage;
    StreamedResource m_ExternalResources;
};
