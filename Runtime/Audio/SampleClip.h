#pragma once
// SampleClip (class 271): the sound asset's data and its handle on the sound layer; its
// transfers write only the name. First cut: what the sound layer reads of a clip (its
// resource, compression format, length and frequency, the preload setting), its handle,
// the weak-pointer anchor through which sounds point back to it, and its link in the
// sound manager's list of modified clips, with the operations the sound layer calls.

#include <stdint.h>

#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

class SampleClip : public NamedObject
{
    MORVA_OBJECT_CLASS(SampleClip, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 271 };
    // Codecs the sound layer tests for.
    enum : int32_t
    {
        kCompressionPCM = 0,
        kCompressionWithEncoderDelay = 7,  // the first 2112 decoded frames are the encoder's delay
    };
    static constexpr unsigned int kEncoderDelayFrames = 2112;

    SampleClip(MemLabelIdentifier label, CreationMode mode);

    // Leaves the modified-clip list and clears the anchor, so that sounds find no clip.
    void CleanupBeforeDestroy() override;

    const StreamedResource& GetResource() const { return m_Resource; }
    int32_t GetCompressionFormat() const { return m_CompressionFormat; }
    WeakPtr<SampleClip>::SharedData* GetWeakPtrAnchor() const { return m_WeakPtrAnchor; }

    // Releases m_Sound when it is that very handle's sound.
    void ReleaseSoundIfSame(const SoundHandle& handle);
    // Play mode ended for a preloaded clip: it leaves the modified-clip list and a clip
    // loaded from a file is read again, which undoes changed samples.
    void RevertModified();
    // Play mode ended for a clip loaded on demand: its sound is unloaded.
    void UnloadAfterPlayMode();

    int32_t m_Frequency;           // Hz
    float m_Length;                // seconds
    SoundHandle m_Sound;
    bool m_PreloadAudioData;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat;
    ListNode<SampleClip> m_ModifiedClipNode;

protected:
    ~SampleClip() override;

private:
    WeakPtr<SampleClip>::SharedData* m_WeakPtrAnchor;
};
