#pragma once
// AudioFilter (class 181, abstract) and the six built-in filters: components beside an
// audio source or the audio listener, each wrapping one kit unit of a fixed type whose
// parameters it keeps as serialized fields. A filter only creates its unit (bypassed while
// the component is disabled) and writes its parameters; the source or listener of the game
// object collects the units of all filters in component order and chains them
// (AudioBehaviour::CollectGameObjectFilterDSPs).
//
// Rules:
// - Parameters reach the unit only through Update, which AddToManager and AwakeAfterLoad
//   run; a changed field waits for the next of them. The low-pass cutoff is the exception:
//   the source (or listener) sets it from the filter's curve every update.
// - Without a sound system, or with audio disabled, no unit is ever made and the bypass and
//   parameter calls do nothing.
// - CheckConsistency clamps each parameter into its range; a NaN passes unchanged.

#include <stdint.h>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class AudioFilter : public Behaviour
{
    MORVA_OBJECT_CLASS(AudioFilter, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 181 };
    // The type of a filter without a unit.
    static constexpr int32_t kNoDSPType = 65536;

    AudioFilter(MemLabelIdentifier label, CreationMode mode, int32_t dspType);

    // [SECTION] Object and behaviour overrides
    // Releases the unit.
    void CleanupBeforeDestroy() override;
    // The base's awake (which joins the manager when enabled and active), then Update.
    void AwakeAfterLoad(int mode) override;
    // Creates the unit when missing, writes the parameters, takes the bypass off.
    void AddToManager() override;
    // Bypasses the unit (kept for a later enable).
    void RemoveFromManager() override;
    // Writes the parameters into the unit when it exists.
    void Update() override { ApplyParameters(); }

    // [SECTION] The unit
    // Makes the unit when there is a running sound system and none yet, bypassed when the
    // component is disabled; a failure leaves it null and the filter out of every chain.
    void GetOrCreateDSP();
    soundkit::DSP* GetDSP() const { return m_DSP; }
    // Releases the unit (the sound system shuts down, or the filter goes).
    void ReleaseDSP();
    int32_t GetDSPType() const { return m_DSPType; }

protected:
    ~AudioFilter() override {}
    // Each filter's parameters, in index order.
    virtual void ApplyParameters() = 0;
    // setParameter on the unit; nothing without one.
    void SetDSPParameter(int index, float value);

private:
    int32_t m_DSPType;  // soundkit::DSPType, kNoDSPType for none
    soundkit::DSP* m_DSP;
};

class AudioChorusFilter : public AudioFilter
{
    MORVA_OBJECT_CLASS(AudioChorusFilter, AudioFilter)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 166 };
    AudioChorusFilter(MemLabelIdentifier label, CreationMode mode);
    void CheckConsistency() override;
    void Reset() override;

    float m_DryMix;
    float m_WetMix1;
    float m_WetMix2;
    float m_WetMix3;
    float m_Delay;  // ms
    float m_Rate;   // Hz
    float m_Depth;

protected:
    ~AudioChorusFilter() override {}
    void ApplyParameters() override;
};

class AudioDistortionFilter : public AudioFilter
{
    MORVA_OBJECT_CLASS(AudioDistortionFilter, AudioFilter)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 170 };
    AudioDistortionFilter(MemLabelIdentifier label, CreationMode mode);
    void CheckConsistency() override;
    void Reset() override;

    float m_DistortionLevel;

protected:
    ~AudioDistortionFilter() override {}
    void ApplyParameters() override;
};

class AudioEchoFilter : public AudioFilter
{
    MORVA_OBJECT_CLASS(AudioEchoFilter, AudioFilter)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 168 };
    static constexpr int32_t kMinDelay = 10;
    static constexpr int32_t kMaxDelay = 5000;
    AudioEchoFilter(MemLabelIdentifier label, CreationMode mode);
    // The delay is clamped as a signed number: a stored 0xFFFFFFFF becomes 10 ms.
    void CheckConsistency() override;
    void Reset() override;

    uint32_t m_Delay;  // ms
    float m_DecayRatio;
    float m_DryMix;
    float m_WetMix;

protected:
    ~AudioEchoFilter() override {}
    void ApplyParameters() override;
};

class AudioHighPassFilter : public AudioFilter
{
    MORVA_OBJECT_CLASS(AudioHighPassFilter, AudioFilter)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 165 };
    AudioHighPassFilter(MemLabelIdentifier label, CreationMode mode);
    void CheckConsistency() override;
    void Reset() override;

    float m_CutoffFrequency;  // Hz
    float m_HighpassResonanceQ;

protected:
    ~AudioHighPassFilter() override {}
    void ApplyParameters() override;
};

// The cutoff follows a curve of level (0..1) over the normalized distance to the listener
// (distance / the source's MaxDistance); the filter stores no cutoff of its own. Serialized
// version 3; data of version 2 or older stored the curve over world units and is rescaled
// by the source's MaxDistance at AwakeAfterLoad.
class AudioLowPassFilter : public AudioFilter
{
    MORVA_OBJECT_CLASS(AudioLowPassFilter, AudioFilter)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 169 };
    static constexpr int kSerializedVersion = 3;
    static constexpr float kMinCutoff = 10.0f;
    static constexpr float kMaxCutoff = 22000.0f;
    // The level of a curve without keys: 5000 Hz of 22000.
    static constexpr float kDefaultLevel = 0.22727273f;
    typedef AnimationCurve<float> Curve;

    AudioLowPassFilter(MemLabelIdentifier label, CreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    // The base's awake, then the rescaling of old data.
    void AwakeAfterLoad(int mode) override;

    // Sets the unit's cutoff when it has one.
    void SetCutoffFrequency(float hz);
    // 10 Hz for a negative level, else 10 + 21990 × min(level, 1).
    static float CutoffForLevel(float level);
    // The curve's level at a distance: evaluated at distance / maxDistance when maxDistance
    // > 0 and the curve has not exactly one key, else its first key (0 without keys).
    float LevelAtDistance(float distance, float maxDistance) const;

    Curve m_LowpassLevelCustomCurve;
    float m_LowpassResonanceQ;
    bool m_NeedsCurveConversion;  // not serialized: read from version 2 or older

protected:
    ~AudioLowPassFilter() override {}
    void ApplyParameters() override;
};

// Presets 0..26 are the rows of the kit's reverb table (soundkit::kReverbPresets); they
// overwrite every field but the dry level and the reflections delay at each Update. 27 and
// above, and negative numbers, mean the fields as they stand.
class AudioReverbFilter : public AudioFilter
{
    MORVA_OBJECT_CLASS(AudioReverbFilter, AudioFilter)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 164 };
    static constexpr int32_t kUserPreset = soundkit::kReverbPresetCount;
    AudioReverbFilter(MemLabelIdentifier label, CreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    // The preset's values into the fields (nothing for the user preset).
    void ApplyPreset();

    // In the kit's parameter order.
    float m_DryLevel;          // mB
    float m_Room;              // mB
    float m_RoomHF;            // mB
    float m_DecayTime;         // s
    float m_DecayHFRatio;
    float m_ReflectionsLevel;  // mB
    float m_ReflectionsDelay;  // s
    float m_ReverbLevel;       // mB
    float m_ReverbDelay;       // s
    float m_Diffusion;         // %
    float m_Density;           // %
    float m_HFReference;       // Hz
    float m_RoomLF;            // mB
    float m_LFReference;       // Hz
    int32_t m_ReverbPreset;

protected:
    ~AudioReverbFilter() override {}
    void ApplyParameters() override;

private:
    void RestoreDefaults();
};
