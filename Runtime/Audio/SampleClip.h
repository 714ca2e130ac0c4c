#pragma once
// SampleClip (class 271): the sound asset's data and its handle on the sound layer. It holds
// what the importer recorded (rate, channels, bits, length, how the sound is to be loaded,
// where its encoded bytes lie), the handle, the weak-pointer anchor through which sounds
// point back to it, and its link in the sound manager's list of modified clips, with the
// operations the sound layer calls. Its transfers write only the name: AudioClip
// (AudioClip.h), the one class derived from it, serializes the fields.

#include <stdint.h>

#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

class SampleClip : public NamedObject
{
    MORVA_OBJECT_CLASS(SampleClip, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 271 };
    // How the sound is opened (m_LoadType).
    enum LoadType : int32_t
    {
        kDecompressOnLoad = 0,    // decoded into memory when opened
        kCompressedInMemory = 1,  // kept coded in memory, decoded while playing
        kStreaming = 2,           // read from the resource file while playing
    };
    // Codecs of the stored bytes the clip and the sound layer test for (m_CompressionFormat).
    enum : int32_t
    {
        kCompressionPCM = 0,
        kCompressionWithEncoderDelay = 7,  // the first 2112 decoded frames are the encoder's delay
    };
    static constexpr unsigned int kEncoderDelayFrames = 2112;
    // Formats the kit decodes in hardware.
    static bool IsHardwareCompression(int32_t format) { return format == 4 || format == 5 || format == 8; }

    SampleClip(MemLabelIdentifier label, CreationMode mode);

    // Leaves the modified-clip list and clears the anchor, so that sounds find no clip.
    void CleanupBeforeDestroy() override;
    // The sound's load state; none while audio is disabled or without a sound.
    virtual SoundHandle::LoadState GetLoadState() const;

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
    int32_t m_Channels;
    int32_t m_BitsPerSample;       // of the imported data
    bool m_IsTrackerFormat;        // an IT, MOD, S3M or XM module
    float m_Length;                // seconds
    int32_t m_LoadType;            // LoadType
    SoundHandle m_Sound;
    int32_t m_SubsoundIndex;       // in a multi-sound resource
    bool m_PreloadAudioData;       // opened when the clip is loaded
    bool m_LoadInBackground;       // opened without blocking
    bool m_Legacy3D;               // serialized only
    StreamedResource m_Resource;   // where the encoded sound lies
    int32_t m_CompressionFormat;
    ListNode<SampleClip> m_ModifiedClipNode;

protected:
    ~SampleClip() override;

private:
    WeakPtr<SampleClip>::SharedData* m_WeakPtrAnchor;
};

// Whether the audio settings disable audio (false while there are none): clips then touch
// no sound.
bool IsAudioDisabledForClips();
