/*
 * Keeps a media stream's properties as plain values, with range-checked access to a list of audio
 * tracks. CopyFrom reads its source through the abstract getters, so another implementation can
 * fill this one, and Clone is an allocation followed by CopyFrom. The media kind is not a stored
 * value: a virtual method answers it, so it follows the class of the object and CopyFrom does not
 * carry it over. Setting the picture size also resets the display rectangle, so a caller wanting a
 * different rectangle sets it afterwards.
 */
#include "Runtime/Video/Media/MediaAttributes.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"

// The display rectangle starts at -1 in its four fields, which tells it apart from one set to (0,
// 0, 0, 0). The pixel aspect starts at 1:1 and the track list empty.
SimpleMediaAttributes::SimpleMediaAttributes()
    : m_Integer(0), m_Width(0), m_Height(0), m_DisplayX(-1), m_DisplayY(-1), m_DisplayWidth(-1), m_DisplayHeight(-1),
      m_AspectX(1.0f), m_AspectY(1.0f), m_FrameRate(0.0), m_Unsigned(0), m_FrameCount(0), m_PixelFormat(kVideoPixelOpaque),
      m_First(1), m_Second(2)
{
}

SimpleMediaAttributes::~SimpleMediaAttributes()
{
}

void SimpleMediaAttributes::CopyFrom(const MediaAttributes& other)
{
    m_Integer = other.GetIntegerAttribute();
    // Written straight into the fields: going through SetSize would replace the display rectangle
    // with (0, 0, width, height).
    other.GetSize(m_Width, m_Height);
    other.GetDisplayRect(m_DisplayX, m_DisplayY, m_DisplayWidth, m_DisplayHeight);
    other.GetPixelAspect(m_AspectX, m_AspectY);
    m_FrameRate = other.GetFrameRate();
    m_Unsigned = other.GetUnsignedAttribute();
    m_FrameCount = other.GetFrameCount();
    m_PixelFormat = other.GetPixelFormat();
    m_First = other.GetFirstIntegerAttribute();
    m_Second = other.GetSecondIntegerAttribute();
    const uint16_t count = other.GetAudioTrackCount();
    // The list is resized first because the loop below indexes m_Tracks directly, without the
    // range check the setters make.
    SetAudioTrackCount(count);
    for (uint16_t track = 0; track < count; ++track)
    {
        m_Tracks[track].channels = other.GetAudioChannelCount(track);
        m_Tracks[track].sampleRate = other.GetAudioSampleRate(track);
        m_Tracks[track].language = other.GetAudioLanguage(track);
    }
}

MediaAttributes* SimpleMediaAttributes::Clone(MemLabelIdentifier label) const
{
    SimpleMediaAttributes* copy = MORVA_NEW(SimpleMediaAttributes, label)();
    copy->CopyFrom(*this);
    return copy;
}

void SimpleMediaAttributes::GetSize(uint32_t& width, uint32_t& height) const
{
    width = m_Width;
    height = m_Height;
}

void SimpleMediaAttributes::SetSize(uint32_t width, uint32_t height)
{
    m_Width = width;
    m_Height = height;
    SetDisplayRect(0, 0, (int32_t)width, (int32_t)height);
}

void SimpleMediaAttributes::GetDisplayRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    x = m_DisplayX;
    y = m_DisplayY;
    width = m_DisplayWidth;
    height = m_DisplayHeight;
}

void SimpleMediaAttributes::SetDisplayRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_DisplayX = x;
    m_DisplayY = y;
    m_DisplayWidth = width;
    m_DisplayHeight = height;
}

void SimpleMediaAttributes::GetPixelAspect(float& x, float& y) const
{
    x = m_AspectX;
    y = m_AspectY;
}

void SimpleMediaAttributes::SetPixelAspect(float x, float y)
{
    m_AspectX = x;
    m_AspectY = y;
}

int SimpleMediaAttributes::GetMediaKind() const
{
    return kVideoMediaUndetermined;
}

void SimpleMediaAttributes::SetAudioTrackCount(uint16_t count)
{
    // Shrinking drops the tracks past count; growing keeps the ones already set.
    m_Tracks.resize(count);
}

void SimpleMediaAttributes::SetAudioChannelCount(uint16_t track, uint16_t channels)
{
    if (track < m_Tracks.size())
        m_Tracks[track].channels = channels;
}

uint16_t SimpleMediaAttributes::GetAudioChannelCount(uint16_t track) const
{
    return track < m_Tracks.size() ? m_Tracks[track].channels : 0;
}

void SimpleMediaAttributes::SetAudioSampleRate(uint16_t track, uint32_t rate)
{
    if (track < m_Tracks.size())
        m_Tracks[track].sampleRate = rate;
}

uint32_t SimpleMediaAttributes::GetAudioSampleRate(uint16_t track) const
{
    return track < m_Tracks.size() ? m_Tracks[track].sampleRate : 0;
}

void SimpleMediaAttributes::SetAudioLanguage(uint16_t track, const core::string& language)
{
    if (track < m_Tracks.size())
        m_Tracks[track].language = language;
}

core::string SimpleMediaAttributes::GetAudioLanguage(uint16_t track) const
{
    return track < m_Tracks.size() ? m_Tracks[track].language : core::string(kMemString);
}

MediaAttributes* VP8MediaAttributes::Clone(MemLabelIdentifier label) const
{
    // Allocated as its own class: the inherited Clone would make a SimpleMediaAttributes, whose
    // kind is kVideoMediaUndetermined instead of kVideoMediaWebM.
    VP8MediaAttributes* copy = MORVA_NEW(VP8MediaAttributes, label)();
    copy->CopyFrom(*this);
    return copy;
}

int VP8MediaAttributes::GetMediaKind() const
{
    return kVideoMediaWebM;
}
