#pragma once
// MediaAttributes: the record of what a media stream is (picture size, display rectangle,
// pixel aspect, frame rate and count, pixel format, audio tracks). A media owns one and
// fills it when it opens; the clip playback and the outputs read it; a caller hands one in
// to ask for a pixel format. SimpleMediaAttributes holds the values (kind 6);
// VP8MediaAttributes differs only in its kind (4) and in what it clones into.
//
// The three integer attributes and the unsigned one are stored, copied and cloned but read
// by nothing here. Per-track setters ignore a track outside the list; getters answer 0 or "".
// No locks: the one thread driving the media uses them.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/CoreString.h"

// The pixel formats of a media's pictures.
enum VideoPixelFormat : int
{
    kVideoPixelOpaque = 0,
    kVideoPixelAlpha = 1,
    kVideoPixelRequestNoSplitAlpha = 2,  // what the clip playback asks for without split alpha
    kVideoPixelSplitAlpha = 3,           // colour and alpha side by side, twice as wide
};

inline bool VideoPixelFormatHasAlpha(int format)
{
    return format == kVideoPixelAlpha || format == kVideoPixelSplitAlpha;
}

class MediaAttributes
{
public:
    virtual ~MediaAttributes() {}

    virtual void CopyFrom(const MediaAttributes& other) = 0;
    virtual MediaAttributes* Clone(MemLabelIdentifier label) const = 0;
    virtual int32_t GetIntegerAttribute() const = 0;
    virtual void SetIntegerAttribute(int32_t value) = 0;
    virtual void GetSize(uint32_t& width, uint32_t& height) const = 0;
    // Also sets the display rectangle to (0, 0, width, height).
    virtual void SetSize(uint32_t width, uint32_t height) = 0;
    virtual void GetDisplayRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const = 0;
    virtual void SetDisplayRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void GetPixelAspect(float& x, float& y) const = 0;
    virtual void SetPixelAspect(float x, float y) = 0;
    virtual float GetFrameRate() const = 0;
    virtual void SetFrameRate(float rate) = 0;
    virtual int GetMediaKind() const = 0;
    virtual uint32_t GetUnsignedAttribute() const = 0;
    virtual void SetUnsignedAttribute(uint32_t value) = 0;
    virtual uint64_t GetFrameCount() const = 0;
    virtual void SetFrameCount(uint64_t count) = 0;
    virtual int GetPixelFormat() const = 0;
    virtual void SetPixelFormat(int format) = 0;
    virtual int32_t GetFirstIntegerAttribute() const = 0;
    virtual void SetFirstIntegerAttribute(int32_t value) = 0;
    virtual int32_t GetSecondIntegerAttribute() const = 0;
    virtual void SetSecondIntegerAttribute(int32_t value) = 0;
    // New tracks have 0 channels, rate 0 and no language.
    virtual void SetAudioTrackCount(uint16_t count) = 0;
    virtual uint16_t GetAudioTrackCount() const = 0;
    virtual void SetAudioChannelCount(uint16_t track, uint16_t channels) = 0;
    virtual uint16_t GetAudioChannelCount(uint16_t track) const = 0;
    virtual void SetAudioSampleRate(uint16_t track, uint32_t rate) = 0;
    virtual uint32_t GetAudioSampleRate(uint16_t track) const = 0;
    virtual void SetAudioLanguage(uint16_t track, const core::string& language) = 0;
    virtual core::string GetAudioLanguage(uint16_t track) const = 0;
};

class SimpleMediaAttributes : public MediaAttributes
{
public:
    SimpleMediaAttributes();
    ~SimpleMediaAttributes() override;

    void CopyFrom(const MediaAttributes& other) override;
    MediaAttributes* Clone(MemLabelIdentifier label) const override;
    int32_t GetIntegerAttribute() const override { return m_Integer; }
    void SetIntegerAttribute(int32_t value) override { m_Integer = value; }
    void GetSize(uint32_t& width, uint32_t& height) const override;
    void SetSize(uint32_t width, uint32_t height) override;
    void GetDisplayRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override;
    void SetDisplayRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetPixelAspect(float& x, float& y) const override;
    void SetPixelAspect(float x, float y) override;
    float GetFrameRate() const override { return (float)m_FrameRate; }
    void SetFrameRate(float rate) override { m_FrameRate = rate; }
    int GetMediaKind() const override;
    uint32_t GetUnsignedAttribute() const override { return m_Unsigned; }
    void SetUnsignedAttribute(uint32_t value) override { m_Unsigned = value; }
    uint64_t GetFrameCount() const override { return m_FrameCount; }
    void SetFrameCount(uint64_t count) override { m_FrameCount = count; }
    int GetPixelFormat() const override { return m_PixelFormat; }
    void SetPixelFormat(int format) override { m_PixelFormat = format; }
    int32_t GetFirstIntegerAttribute() const override { return m_First; }
    void SetFirstIntegerAttribute(int32_t value) override { m_First = value; }
    int32_t GetSecondIntegerAttribute() const override { return m_Second; }
    void SetSecondIntegerAttribute(int32_t value) override { m_Second = value; }
    void SetAudioTrackCount(uint16_t count) override;
    uint16_t GetAudioTrackCount() const override { return (uint16_t)m_Tracks.size(); }
    void SetAudioChannelCount(uint16_t track, uint16_t channels) override;
    uint16_t GetAudioChannelCount(uint16_t track) const override;
    void SetAudioSampleRate(uint16_t track, uint32_t rate) override;
    uint32_t GetAudioSampleRate(uint16_t track) const override;
    void SetAudioLanguage(uint16_t track, const core::string& language) override;
    core::string GetAudioLanguage(uint16_t track) const override;

private:
    struct Track
    {
        uint16_t channels = 0;
        uint32_t sampleRate = 0;
        core::string language{kMemVideo};
    };

    int32_t m_Integer;
    uint32_t m_Width;
    uint32_t m_Height;
    int32_t m_DisplayX;
    int32_t m_DisplayY;
    int32_t m_DisplayWidth;
    int32_t m_DisplayHeight;
    float m_AspectX;
    float m_AspectY;
    double m_FrameRate;
    uint32_t m_Unsigned;
    uint64_t m_FrameCount;
    int32_t m_PixelFormat;
    int32_t m_First;
    int32_t m_Second;
    LabelledVector<Track, kMemVideo> m_Tracks;
};

class VP8MediaAttributes : public SimpleMediaAttributes
{
public:
    MediaAttributes* Clone(MemLabelIdentifier label) const override;
    int GetMediaKind() const override;
};
