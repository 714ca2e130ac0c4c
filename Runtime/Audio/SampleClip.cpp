/*
 * Carries a sound asset through its life, from an empty PCM description to the end of play mode
 * and destruction. The constructor creates the anchor that weak pointers share, and
 * CleanupBeforeDestroy lets go of the sound, the list link and the anchor, in that order, ahead of
 * the destructor. Load state queries look at the audio settings before the sound. Of the two calls
 * for the end of play mode, RevertModified works through the persistent manager and
 * UnloadAfterPlayMode through the sound manager, and both pass over a manager that does not exist.
 */
#include "Runtime/Audio/SampleClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(SampleClip, 271);

SampleClip::SampleClip(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode),
      m_Frequency(0),
      m_Channels(0),
      m_BitsPerSample(0),
      m_IsTrackerFormat(false),
      m_Length(0.0f),
      m_LoadType(kDecompressOnLoad),
      m_SubsoundIndex(0),
      m_PreloadAudioData(true),
      m_LoadInBackground(false),
      m_Legacy3D(false),
      m_CompressionFormat(kCompressionPCM),
      m_ModifiedClipNode(this),
      m_WeakPtrAnchor(WeakPtr<SampleClip>::SharedData::Create(this, kMemAudio))
{
}

SampleClip::~SampleClip()
{
    // Null once CleanupBeforeDestroy has run, so the clip's reference to the anchor is given up
    // once on either path.
    if (m_WeakPtrAnchor != nullptr)
    {
        m_WeakPtrAnchor->ClearTarget();
        m_WeakPtrAnchor->Release();
    }
}

void SampleClip::CleanupBeforeDestroy()
{
    // The handle goes on the main thread; the destructor may run on another.
    m_Sound.Release();
    m_ModifiedClipNode.RemoveFromList();
    if (m_WeakPtrAnchor != nullptr)
    {
        // Cleared before it is released: holders of the shared data may outlive the clip and must
        // find no target.
        m_WeakPtrAnchor->ClearTarget();
        m_WeakPtrAnchor->Release();
        m_WeakPtrAnchor = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

template<class TransferFunction>
void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(SampleClip)
MORVA_EXPORT_TRANSFER_TEMPLATE(SampleClip)

bool IsAudioDisabledForClips()
{
    const AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && manager->IsAudioDisabled();
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (IsAudioDisabledForClips())
        return SoundHandle::kLoadStateNone;
    // Called by name to get the plain pointer, which can be tested for null before use.
    const SoundHandleAPI* sound = m_Sound.operator->();
    return sound != nullptr ? sound->GetLoadState() : SoundHandle::kLoadStateNone;
}

void SampleClip::ReleaseSoundIfSame(const SoundHandle& handle)
{
    // Compared by shared block, so a clip that has been given another sound since then keeps it.
    if (m_Sound.SharesBlockWith(handle))
        m_Sound.Release();
}

void SampleClip::RevertModified()
{
    // The link goes for a clip without a file too; such a clip is otherwise left as it is.
    m_ModifiedClipNode.RemoveFromList();
    if (IsPersistent())
    {
        if (PersistentManager* persistent = GetPersistentManager())
            persistent->ReloadFromDisk(this);
    }
}

void SampleClip::UnloadAfterPlayMode()
{
    if (SoundHandleAPI* sound = m_Sound.operator->())
    {
        const SoundHandle::LoadState state = sound->GetLoadState();
        // Loaded and failed are the settled states. In another state the clip still gets unloaded
        // below, after the warning.
        if (state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
            WarningStringObject("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, "
                                "some scripts may be doing too many dynamic load/unload operations which will negatively "
                                "affect performance.",
                                GetInstanceID());
    }
    if (SoundManager* manager = GetSoundManager())
        manager->UnloadClip(this);
}
