/*
 * Wraps sound-kit effect units as components whose serialized fields are the unit's settings. The
 * base class runs the unit's life: AddToManager creates it when a sound system runs, writes the
 * fields and lifts the bypass, RemoveFromManager only bypasses it, and CleanupBeforeDestroy
 * releases it. Each subclass gives its unit type to the base constructor and sends its fields
 * through SetDSPParameter from ApplyParameters. The low-pass filter also supplies a distance curve
 * and the mapping from level to cutoff, and the reverb filter lets a preset overwrite its fields
 * before they are sent.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

// Each number equals the class's kClassID in the header; change the two together.
MORVA_ATTACH_CLASS(AudioFilter, 181);
MORVA_ATTACH_CLASS(AudioChorusFilter, 166);
MORVA_ATTACH_CLASS(AudioDistortionFilter, 170);
MORVA_ATTACH_CLASS(AudioEchoFilter, 168);
MORVA_ATTACH_CLASS(AudioHighPassFilter, 165);
MORVA_ATTACH_CLASS(AudioLowPassFilter, 169);
MORVA_ATTACH_CLASS(AudioReverbFilter, 164);

namespace
{
const char kAudioFilterFile[] = "Runtime/Audio/AudioFilter";

// The system of a running, enabled sound system, else null.
soundkit::System* FilterSoundSystem()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && !manager->IsAudioDisabled() ? manager->GetFMODSystem() : nullptr;
}

// Below the bound → the bound, above → the bound; NaN passes.
template<class T>
void ClampField(T& value, T low, T high)
{
    // Both comparisons are false for a NaN, so neither branch touches it.
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}
}  // namespace

// [SECTION] AudioFilter

AudioFilter::AudioFilter(MemLabelIdentifier label, CreationMode mode, int32_t dspType)
    : Behaviour(label, mode), m_DSPType(dspType), m_DSP(nullptr)
{
}

// Stores nothing of its own: the unit type is fixed by the constructors, and the unit exists only
// at run time.
template<class TransferFunction>
void AudioFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(AudioFilter)
MORVA_EXPORT_TRANSFER_TEMPLATE(AudioFilter)

void AudioFilter::CleanupBeforeDestroy()
{
    ReleaseDSP();
    Super::CleanupBeforeDestroy();
}

void AudioFilter::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // A unit that already exists still holds the values from before the load, so the fields are
    // sent again.
    Update();
}

void AudioFilter::GetOrCreateDSP()
{
    soundkit::System* system = FilterSoundSystem();
    if (system == nullptr || m_DSP != nullptr || m_DSPType == kNoDSPType)
        return;
    // Starts as null, so a failed create that writes nothing leaves m_DSP null and a later call
    // tries again.
    soundkit::DSP* dsp = nullptr;
    FMOD_REPORT_IF_FAILED(kAudioFilterFile, system->createDSPByType((soundkit::DSPType)m_DSPType, &dsp),
                          "GetAudioManager().GetFMODSystem()->createDSPByType(m_Type, &m_DSP)");
    m_DSP = dsp;
    if (m_DSP == nullptr)
        return;
    // A unit made while the component is disabled lets sound through unprocessed until
    // AddToManager lifts the bypass.
    FMOD_REPORT_IF_FAILED(kAudioFilterFile, m_DSP->setBypass(!GetEnabled()), "m_DSP->setBypass(!GetEnabled())");
    // A unit made again after a restart of the sound system starts from the kit's defaults.
    ApplyParameters();
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    FMOD_REPORT_IF_FAILED(kAudioFilterFile, m_DSP->release(), "m_DSP->release()");
    // Cleared even when the release reports an error, so a repeated call does nothing and
    // GetOrCreateDSP can make a new unit.
    m_DSP = nullptr;
}

void AudioFilter::AddToManager()
{
    if (FilterSoundSystem() == nullptr)
        return;
    GetOrCreateDSP();
    // GetOrCreateDSP writes the parameters only into a unit it has just made. For one kept from an
    // earlier enable, this call brings in the fields that changed while the component was off.
    Update();
    // The bypass comes off last, so the unit does not start processing with stale parameters.
    if (m_DSP != nullptr)
        FMOD_REPORT_IF_FAILED(kAudioFilterFile, m_DSP->setBypass(false), "m_DSP->setBypass(false)");
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        FMOD_REPORT_IF_FAILED(kAudioFilterFile, m_DSP->setBypass(true), "m_DSP->setBypass(true)");
}

void AudioFilter::SetDSPParameter(int index, float value)
{
    if (m_DSP != nullptr)
        FMOD_REPORT_IF_FAILED(kAudioFilterFile, m_DSP->setParameter(index, value), "m_DSP->setParameter(index, value)");
}

// [SECTION] AudioChorusFilter

AudioChorusFilter::AudioChorusFilter(MemLabelIdentifier label, CreationMode mode)
    : AudioFilter(label, mode, soundkit::kDSPTypeChorus),
      m_DryMix(0.5f), m_WetMix1(0.5f), m_WetMix2(0.5f), m_WetMix3(0.5f), m_Delay(40.0f), m_Rate(0.8f), m_Depth(0.03f)
{
}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampField(m_DryMix, 0.0f, 1.0f);
    ClampField(m_WetMix1, 0.0f, 1.0f);
    ClampField(m_WetMix2, 0.0f, 1.0f);
    ClampField(m_WetMix3, 0.0f, 1.0f);
    ClampField(m_Delay, 0.1f, 100.0f);
    ClampField(m_Rate, 0.0f, 20.0f);
    ClampField(m_Depth, 0.0f, 1.0f);
}

// Repeats the constructor's defaults, so a changed default has to be entered in both places.
void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

MORVA_IMPLEMENT_TRANSFERS(AudioChorusFilter)

void AudioChorusFilter::ApplyParameters()
{
    // The feedback stays at the unit's own value.
    SetDSPParameter(soundkit::kDSPChorusDryMix, m_DryMix);
    SetDSPParameter(soundkit::kDSPChorusWetMix1, m_WetMix1);
    SetDSPParameter(soundkit::kDSPChorusWetMix2, m_WetMix2);
    SetDSPParameter(soundkit::kDSPChorusWetMix3, m_WetMix3);
    SetDSPParameter(soundkit::kDSPChorusDelay, m_Delay);
    SetDSPParameter(soundkit::kDSPChorusRate, m_Rate);
    SetDSPParameter(soundkit::kDSPChorusDepth, m_Depth);
}

// [SECTION] AudioDistortionFilter

AudioDistortionFilter::AudioDistortionFilter(MemLabelIdentifier label, CreationMode mode)
    : AudioFilter(label, mode, soundkit::kDSPTypeDistortion), m_DistortionLevel(0.5f)
{
}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampField(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

MORVA_IMPLEMENT_TRANSFERS(AudioDistortionFilter)

void AudioDistortionFilter::ApplyParameters()
{
    SetDSPParameter(soundkit::kDSPDistortionLevel, m_DistortionLevel);
}

// [SECTION] AudioEchoFilter

AudioEchoFilter::AudioEchoFilter(MemLabelIdentifier label, CreationMode mode)
    : AudioFilter(label, mode, soundkit::kDSPTypeEcho), m_Delay(500), m_DecayRatio(0.5f), m_DryMix(1.0f), m_WetMix(1.0f)
{
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // ClampField needs one type for the value and its bounds, and these bounds are signed, so the
    // clamp runs on a signed copy. A stored 3000000000 turns negative in the cast and ends as 10,
    // while 6000 ends as 5000.
    int32_t delay = (int32_t)m_Delay;
    ClampField(delay, kMinDelay, kMaxDelay);
    m_Delay = (uint32_t)delay;
    ClampField(m_DecayRatio, 0.0f, 1.0f);
    ClampField(m_DryMix, 0.0f, 1.0f);
    ClampField(m_WetMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_DryMix = m_WetMix = 1.0f;
}

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    // Wet comes before dry here, the reverse of the field order in the class; the stored layout
    // depends on this sequence.
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

MORVA_IMPLEMENT_TRANSFERS(AudioEchoFilter)

void AudioEchoFilter::ApplyParameters()
{
    // The channel count stays at the unit's own value.
    SetDSPParameter(soundkit::kDSPEchoDelay, (float)m_Delay);
    SetDSPParameter(soundkit::kDSPEchoDecayRatio, m_DecayRatio);
    SetDSPParameter(soundkit::kDSPEchoDryMix, m_DryMix);
    SetDSPParameter(soundkit::kDSPEchoWetMix, m_WetMix);
}

// [SECTION] AudioHighPassFilter

AudioHighPassFilter::AudioHighPassFilter(MemLabelIdentifier label, CreationMode mode)
    : AudioFilter(label, mode, soundkit::kDSPTypeHighpass), m_CutoffFrequency(5000.0f), m_HighpassResonanceQ(1.0f)
{
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampField(m_CutoffFrequency, 10.0f, 22000.0f);
    ClampField(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

MORVA_IMPLEMENT_TRANSFERS(AudioHighPassFilter)

void AudioHighPassFilter::ApplyParameters()
{
    SetDSPParameter(soundkit::kDSPHighpassCutoff, m_CutoffFrequency);
    SetDSPParameter(soundkit::kDSPHighpassResonance, m_HighpassResonanceQ);
}

// [SECTION] AudioLowPassFilter

AudioLowPassFilter::AudioLowPassFilter(MemLabelIdentifier label, CreationMode mode)
    : AudioFilter(label, mode, soundkit::kDSPTypeLowpass), m_LowpassResonanceQ(1.0f), m_NeedsCurveConversion(false)
{
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampField(m_LowpassResonanceQ, 1.0f, 10.0f);
    // A curve without keys gets one at time 0 with the default level. Through CutoffForLevel that
    // level gives 10 + 21990 × 0.22727273, about 5007.7 Hz.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
    {
        const Curve::KeyframeType key(0.0f, kDefaultLevel);
        m_LowpassLevelCustomCurve.AssignSorted(&key, 1);
    }
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_LowpassResonanceQ = 1.0f;
    m_NeedsCurveConversion = false;
    m_LowpassLevelCustomCurve.RemoveKeys(0, m_LowpassLevelCustomCurve.GetKeyCount());
    // Sees the emptied curve and puts the default key back, so the keys must be removed first.
    CheckConsistency();
}

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Only a note is taken here: the conversion needs the max distance of another component,
        // so AwakeAfterLoad does the work.
        if (transfer.IsStoredVersionAtMost(2))
            m_NeedsCurveConversion = true;
    }
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}

MORVA_IMPLEMENT_TRANSFERS(AudioLowPassFilter)

void AudioLowPassFilter::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!m_NeedsCurveConversion || GetGameObjectPtr() == nullptr)
        return;
    const AudioSource* source = GetGameObject().QueryComponent<AudioSource>();
    // Old key times are distances in world units: with a max distance of 50, a key at 25 moves to
    // 0.5. A max distance of 0 would divide by zero, so the times then stay as read.
    if (source != nullptr && source->GetMaxDistance() > 0.0f)
        m_LowpassLevelCustomCurve.ScaleTime(1.0f / source->GetMaxDistance());
}

// The frequency is passed on without a clamp and is not kept in a field, so a newly made unit has
// the kit's cutoff until the next call.
void AudioLowPassFilter::SetCutoffFrequency(float hz)
{
    SetDSPParameter(soundkit::kDSPLowpassCutoff, hz);
}

// Linear between the two cutoffs: a level of 0.5 gives 10 + 21990 × 0.5 = 11005 Hz, and 1 or more
// gives 22000. A NaN fails both comparisons and also ends at 22000.
float AudioLowPassFilter::CutoffForLevel(float level)
{
    if (level < 0.0f)
        return kMinCutoff;
    return kMinCutoff + (kMaxCutoff - kMinCutoff) * (level < 1.0f ? level : 1.0f);
}

// At 25 of a max distance of 50 the curve is read at 0.5. A single key is a constant, so its value
// is returned directly; without a positive max distance there is no normalized distance to
// evaluate at.
float AudioLowPassFilter::LevelAtDistance(float distance, float maxDistance) const
{
    const Curve& curve = m_LowpassLevelCustomCurve;
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (maxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / maxDistance);
    return curve.GetKey(0).value;
}

void AudioLowPassFilter::ApplyParameters()
{
    SetDSPParameter(soundkit::kDSPLowpassResonance, m_LowpassResonanceQ);
}

// [SECTION] AudioReverbFilter

AudioReverbFilter::AudioReverbFilter(MemLabelIdentifier label, CreationMode mode)
    : AudioFilter(label, mode, soundkit::kDSPTypeSfxReverb)
{
    // The initializer list sets none of this class's fields, so a field added later must also be
    // set in RestoreDefaults or it starts undefined.
    RestoreDefaults();
}

void AudioReverbFilter::RestoreDefaults()
{
    m_DryLevel = m_Room = m_RoomHF = m_RoomLF = 0.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_LFReference = 250.0f;
    m_ReverbPreset = kUserPreset;
}

// Levels are in hundredths of a decibel, so -10000 is -100 dB. The preset number is left to
// ApplyPreset, which ignores numbers outside the table.
void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampField(m_DryLevel, -10000.0f, 0.0f);
    ClampField(m_Room, -10000.0f, 0.0f);
    ClampField(m_RoomHF, -10000.0f, 0.0f);
    ClampField(m_DecayTime, 0.1f, 20.0f);
    ClampField(m_DecayHFRatio, 0.1f, 2.0f);
    ClampField(m_ReflectionsLevel, -10000.0f, 1000.0f);
    ClampField(m_ReverbLevel, -10000.0f, 2000.0f);
    ClampField(m_ReverbDelay, 0.0f, 0.1f);
    ClampField(m_Diffusion, 0.0f, 100.0f);
    ClampField(m_Density, 0.0f, 100.0f);
    ClampField(m_HFReference, 20.0f, 20000.0f);
    ClampField(m_RoomLF, -10000.0f, 0.0f);
    ClampField(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    RestoreDefaults();
}

template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    // Transferred near the end, while in the kit's parameter order it follows the reflections
    // level; the stored order and the kit's order are independent.
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

MORVA_IMPLEMENT_TRANSFERS(AudioReverbFilter)

void AudioReverbFilter::ApplyPreset()
{
    // Negative numbers would index before the table: they keep the fields, as the user
    // preset does.
    if (m_ReverbPreset < 0 || m_ReverbPreset >= kUserPreset)
        return;
    // The row's values replace the fields themselves, so a later switch to the user preset starts
    // from the last preset's sound.
    const soundkit::ReverbProperties& preset = soundkit::kReverbPresets[m_ReverbPreset];
    m_Room = (float)preset.Room;
    m_RoomHF = (float)preset.RoomHF;
    m_RoomLF = (float)preset.RoomLF;
    m_ReflectionsLevel = (float)preset.Reflections;
    m_ReverbLevel = (float)preset.Reverb;
    m_DecayTime = preset.DecayTime;
    m_DecayHFRatio = preset.DecayHFRatio;
    m_ReverbDelay = preset.ReverbDelay;
    m_HFReference = preset.HFReference;
    m_LFReference = preset.LFReference;
    m_Diffusion = preset.Diffusion;
    m_Density = preset.Density;
}

void AudioReverbFilter::ApplyParameters()
{
    // Must come before the array is built, since it changes the fields the array copies.
    ApplyPreset();
    // A value's place in this list is its parameter index in the kit: m_DryLevel goes to 0,
    // m_DecayTime to 3 and m_LFReference to 13. Swapped entries would compile and reach the wrong
    // parameters.
    const float values[soundkit::kDSPSfxReverbParameterCount] = {
        m_DryLevel, m_Room,        m_RoomHF,    m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
        m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF, m_LFReference};
    for (int index = 0; index < soundkit::kDSPSfxReverbParameterCount; ++index)
        SetDSPParameter(index, values[index]);
}
