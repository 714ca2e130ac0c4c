/*
 * Builds an empty video asset and moves its fields to and from serialized data. One Transfer
 * template states the field order once, for whichever transfer functions the closing macro
 * instantiates.
 */
#include "Runtime/Video/VideoClip.h"

#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(VideoClip, 329);

VideoClip::VideoClip(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_Format(kVideoMediaUndetermined), m_ProxyWidth(0), m_ProxyHeight(0), m_FrameCount(0),
      m_FrameRate(0.0), m_OriginalPath(kMemVideo), m_Width(0), m_Height(0), m_HasSplitAlpha(false),
      m_AudioChannelCount(kMemVideo), m_AudioSampleRate(kMemVideo)
{
}

VideoClip::~VideoClip()
{
}

template<class TransferFunction>
void VideoClip::Transfer(TransferFunction& transfer)
{
    // The base class fields come first, and the order from here on is the stored layout: moving a
    // line or dropping an Align shifts the later fields in data that is read back by position.
    Super::Transfer(transfer);
    transfer.Transfer(m_OriginalPath, "m_OriginalPath", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_ProxyWidth, "m_ProxyWidth", kHideInEditorMask);
    transfer.Transfer(m_ProxyHeight, "m_ProxyHeight", kHideInEditorMask);
    transfer.Transfer(m_Width, "Width", kHideInEditorMask);
    transfer.Transfer(m_Height, "Height", kHideInEditorMask);
    transfer.Transfer(m_FrameRate, "m_FrameRate", kHideInEditorMask);
    transfer.Transfer(m_FrameCount, "m_FrameCount", kHideInEditorMask);
    transfer.Transfer(m_Format, "m_Format", kHideInEditorMask);
    transfer.Transfer(m_AudioChannelCount, "m_AudioChannelCount", kHideInEditorMask);
    // Channel counts are 16-bit, so an odd number of tracks ends off a four-byte boundary: three
    // tracks fill 6 bytes and need 2 of padding.
    transfer.Align();
    transfer.Transfer(m_AudioSampleRate, "m_AudioSampleRate", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_AudioLanguage, "m_AudioLanguage", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_ExternalResources, "m_ExternalResources");
    transfer.Transfer(m_HasSplitAlpha, "m_HasSplitAlpha");
}

MORVA_IMPLEMENT_TRANSFERS(VideoClip)
