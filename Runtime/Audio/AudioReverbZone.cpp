/*
 * Gives a game object a reverb that acts around its position between a minimum and a maximum
 * distance. The settings live in the zone's fields, which a built-in preset overwrites and the
 * user preset leaves alone. Joining the manager creates or reactivates the sound system's reverb
 * object and sends it everything; after that, each Update sends only the position and distances.
 * Leaving the manager just switches the reverb off, and it is released when the zone is cleaned
 * up. Failed sound calls are reported and the code carries on.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

MORVA_ATTACH_CLASS(AudioReverbZone, 167);

namespace
{
const char kAudioReverbZoneFile[] = "Runtime/Audio/AudioReverbZone";
// Every field of the serialized form is marked so in the type tree.
constexpr int kZoneFieldFlags = 0x4;
constexpr float kDefaultMinDistance = 10.0f;
constexpr float kDefaultMaxDistance = 15.0f;

// The manager of a sound system that is running and enabled, else null.
AudioManager* ZoneAudioManager()
{
    // The three tests run in this order because the last two need a manager. Callers that get a
    // pointer can use GetFMODSystem without testing it again.
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && !manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr ? manager : nullptr;
}

template<class T>
void ClampZoneField(T& value, T low, T high)
{
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}
}  // namespace

AudioReverbZone::AudioReverbZone(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_Node(this), m_FMODReverb(nullptr)
{
    // Shared with Reset, so a new zone and a reset one start from the same values.
    RestoreDefaults();
}

void AudioReverbZone::RestoreDefaults()
{
    m_MinDistance = kDefaultMinDistance;
    m_MaxDistance = kDefaultMaxDistance;
    // Has to be set before ApplyPreset, which reads it to choose the values to copy.
    m_ReverbPreset = kDefaultPreset;
    ApplyPreset();
}

// [SECTION] Object and behaviour overrides

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    // The minimum is corrected first because the maximum is then held against it: -5 and -2 become
    // 0 and 0, while 20 and 15 become 20 and 20.
    if (m_MinDistance < 0.0f)
        m_MinDistance = 0.0f;
    if (m_MaxDistance < m_MinDistance)
        m_MaxDistance = m_MinDistance;
    // The preset number itself is not clamped; one outside the built-in range is handled as the
    // user preset wherever it is read.
    ClampZoneField(m_Room, -10000, 0);
    ClampZoneField(m_RoomHF, -10000, 0);
    ClampZoneField(m_RoomLF, -10000, 0);
    ClampZoneField(m_DecayTime, 0.1f, 20.0f);
    ClampZoneField(m_DecayHFRatio, 0.1f, 2.0f);
    ClampZoneField(m_Reflections, -10000, 1000);
    ClampZoneField(m_ReflectionsDelay, 0.0f, 0.3f);
    ClampZoneField(m_Reverb, -10000, 2000);
    ClampZoneField(m_ReverbDelay, 0.0f, 0.1f);
    ClampZoneField(m_HFReference, 1000.0f, 20000.0f);
    ClampZoneField(m_LFReference, 20.0f, 1000.0f);
    ClampZoneField(m_Diffusion, 0.0f, 100.0f);
    ClampZoneField(m_Density, 0.0f, 100.0f);
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    RestoreDefaults();
}

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    // The calls set the sequence in which the fields are transferred. m_LFReference and m_RoomLF
    // come last here, unlike in the other field lists of this class, so sorting them to match
    // would change that sequence.
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kZoneFieldFlags);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kZoneFieldFlags);
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset", kZoneFieldFlags);
    transfer.Transfer(m_Room, "m_Room", kZoneFieldFlags);
    transfer.Transfer(m_RoomHF, "m_RoomHF", kZoneFieldFlags);
    transfer.Transfer(m_DecayTime, "m_DecayTime", kZoneFieldFlags);
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio", kZoneFieldFlags);
    transfer.Transfer(m_Reflections, "m_Reflections", kZoneFieldFlags);
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay", kZoneFieldFlags);
    transfer.Transfer(m_Reverb, "m_Reverb", kZoneFieldFlags);
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay", kZoneFieldFlags);
    transfer.Transfer(m_HFReference, "m_HFReference", kZoneFieldFlags);
    transfer.Transfer(m_Diffusion, "m_Diffusion", kZoneFieldFlags);
    transfer.Transfer(m_Density, "m_Density", kZoneFieldFlags);
    transfer.Transfer(m_LFReference, "m_LFReference", kZoneFieldFlags);
    transfer.Transfer(m_RoomLF, "m_RoomLF", kZoneFieldFlags);
}

MORVA_IMPLEMENT_TRANSFERS(AudioReverbZone)

void AudioReverbZone::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // For a built-in preset the loaded reverb values are replaced by the preset's own; only a user
    // preset keeps what was stored. This must come before UpdateReverb so that the fields and the
    // reverb agree.
    ApplyPreset();
    UpdateReverb();
}

void AudioReverbZone::CleanupBeforeDestroy()
{
    // Release and unlinking both come before the base class cleanup and need no manager, so they
    // also happen when the manager is already gone.
    ReleaseReverb();
    m_Node.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void AudioReverbZone::Update()
{
    // Sends the position and distances but not the reverb properties; a changed property reaches
    // the sound system through UpdateReverb.
    if (ZoneAudioManager() != nullptr)
        SendPosition();
}

void AudioReverbZone::AddToManager()
{
    // The reverb is set up before the zone is listed, so the reroute inside ActivateReverb runs
    // while the manager has not yet been given this zone. The zone is listed even if audio is
    // disabled and no reverb was made.
    ActivateReverb();
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->AddReverbZone(this);
}

void AudioReverbZone::RemoveFromManager()
{
    // Switched off but kept, so that adding the zone again reuses the object instead of creating
    // another.
    if (m_FMODReverb != nullptr)
        FMOD_REPORT_IF_FAILED(kAudioReverbZoneFile, m_FMODReverb->setActive(false), "m_FMODReverb->setActive(false)");
    // With no manager to take the zone off its list, the node unlinks itself.
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveReverbZone(this);
    else
        m_Node.RemoveFromList();
}

// [SECTION] The reverb

soundkit::ReverbProperties AudioReverbZone::GetReverbProperties(int32_t preset) const
{
    // The upper limit is exclusive: kUserPreset and anything beyond it, like a negative number,
    // falls through to the zone's own fields.
    if (preset >= 0 && preset < kUserPreset)
        return soundkit::kReverbPresets[preset];
    // Starting from the "off" preset gives a defined value to any property that has no field in
    // the zone.
    soundkit::ReverbProperties properties = soundkit::kReverbPresets[soundkit::kReverbPresetOff];
    properties.Room = m_Room;
    properties.RoomHF = m_RoomHF;
    properties.RoomLF = m_RoomLF;
    properties.DecayTime = m_DecayTime;
    properties.DecayHFRatio = m_DecayHFRatio;
    properties.Reflections = m_Reflections;
    properties.ReflectionsDelay = m_ReflectionsDelay;
    properties.Reverb = m_Reverb;
    properties.ReverbDelay = m_ReverbDelay;
    properties.HFReference = m_HFReference;
    properties.LFReference = m_LFReference;
    properties.Diffusion = m_Diffusion;
    properties.Density = m_Density;
    return properties;
}

void AudioReverbZone::ApplyPreset()
{
    // For the user preset GetReverbProperties would only hand back these same fields, so there is
    // nothing to copy.
    if (m_ReverbPreset < 0 || m_ReverbPreset >= kUserPreset)
        return;
    const soundkit::ReverbProperties properties = GetReverbProperties(m_ReverbPreset);
    // Because the values are copied into the fields, a later switch to the user preset starts from
    // the last preset applied.
    m_Room = properties.Room;
    m_RoomHF = properties.RoomHF;
    m_RoomLF = properties.RoomLF;
    m_DecayTime = properties.DecayTime;
    m_DecayHFRatio = properties.DecayHFRatio;
    m_Reflections = properties.Reflections;
    m_ReflectionsDelay = properties.ReflectionsDelay;
    m_Reverb = properties.Reverb;
    m_ReverbDelay = properties.ReverbDelay;
    m_HFReference = properties.HFReference;
    m_LFReference = properties.LFReference;
    m_Diffusion = properties.Diffusion;
    m_Density = properties.Density;
}

bool AudioReverbZone::SendPosition()
{
    if (m_FMODReverb == nullptr)
        return false;
    // A zone without a game object or a transform is placed at the origin.
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const soundkit::Vector kitPosition = {position.x, position.y, position.z};
    FMOD_REPORT_IF_FAILED(kAudioReverbZoneFile, m_FMODReverb->set3DAttributes(&kitPosition, m_MinDistance, m_MaxDistance),
                          "m_FMODReverb->set3DAttributes(&pos, m_MinDistance, m_MaxDistance)");
    // True means that a reverb exists, not that the call above succeeded.
    return true;
}

void AudioReverbZone::UpdateReverb()
{
    // Also serves as the null test for m_FMODReverb, which is used below without another check.
    if (!SendPosition())
        return;
    const soundkit::ReverbProperties properties = GetReverbProperties(m_ReverbPreset);
    FMOD_REPORT_IF_FAILED(kAudioReverbZoneFile, m_FMODReverb->setProperties(&properties),
                          "m_FMODReverb->setProperties(&GetReverbProperties(m_ReverbPreset))");
}

void AudioReverbZone::ActivateReverb()
{
    AudioManager* manager = ZoneAudioManager();
    if (manager == nullptr)
        return;
    // Only the first activation creates the object; later ones find the one that RemoveFromManager
    // left switched off.
    if (m_FMODReverb == nullptr)
    {
        // The local starts as null, so if creation fails without writing to it the member stays
        // null and the steps below that need a reverb are skipped.
        soundkit::Reverb* reverb = nullptr;
        FMOD_REPORT_IF_FAILED(kAudioReverbZoneFile, manager->GetFMODSystem()->createReverb(&reverb),
                              "GetAudioManager().GetFMODSystem()->createReverb(&m_FMODReverb)");
        m_FMODReverb = reverb;
    }
    if (m_FMODReverb != nullptr)
        FMOD_REPORT_IF_FAILED(kAudioReverbZoneFile, m_FMODReverb->setActive(true), "m_FMODReverb->setActive(true)");
    // Runs even when no reverb could be created.
    manager->RerouteGlobalReverb();
    UpdateReverb();
    // Comes last so that this system update already sees the active state, position and properties
    // set above.
    FMOD_REPORT_IF_FAILED(kAudioReverbZoneFile, manager->GetFMODSystem()->update(), "GetAudioManager().GetFMODSystem()->update()");
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_FMODReverb == nullptr)
        return;
    FMOD_REPORT_IF_FAILED(kAudioReverbZoneFile, m_FMODReverb->release(), "m_FMODReverb->release()");
    // Cleared so that a second release does nothing and a later activation creates a new reverb
    // instead of using the released one.
    m_FMODReverb = nullptr;
}
