#pragma once
// AudioReverbZone (class 167): a sphere of reverb in the scene. While enabled it owns one
// kit 3D reverb at its game object's position, full inside m_MinDistance and gone beyond
// m_MaxDistance; the kit weighs the zones by the listener's position. The audio manager
// keeps enabled zones in its zone list, moves them every frame, releases their reverbs when
// the sound system shuts down and activates them again after a restart.
//
// Properties: presets 0..26 are the rows of the kit's table (soundkit::kReverbPresets);
// any other number (27 is the user preset) sends the zone's own fields over row 0's other
// values. ApplyPreset copies a preset's values into the fields at construction, Reset and
// AwakeAfterLoad, so edits of a zone with a preset do not survive a load.

#include <stdint.h>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class AudioReverbZone : public Behaviour
{
    MORVA_OBJECT_CLASS(AudioReverbZone, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 167 };
    static constexpr int32_t kDefaultPreset = soundkit::kReverbPresetGeneric;
    static constexpr int32_t kUserPreset = soundkit::kReverbPresetCount;

    AudioReverbZone(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object and behaviour overrides
    void CheckConsistency() override;
    void Reset() override;
    // The base's awake, then ApplyPreset and UpdateReverb.
    void AwakeAfterLoad(int mode) override;
    // Releases the reverb and leaves the manager's list.
    void CleanupBeforeDestroy() override;
    // Per frame from the manager: the reverb follows the game object.
    void Update() override;
    // ActivateReverb, then joins the manager's list.
    void AddToManager() override;
    // The reverb turns inactive (kept); leaves the list.
    void RemoveFromManager() override;

    // [SECTION] The reverb
    // The preset's row, or the user properties for any other number.
    soundkit::ReverbProperties GetReverbProperties(int32_t preset) const;
    // A preset's values into the fields; nothing for the user preset.
    void ApplyPreset();
    // Makes (or reuses) the kit reverb, turns it on and sends position and properties.
    virtual void ActivateReverb();
    // Position and properties to the reverb when there is one.
    void UpdateReverb();
    // The sound system shuts down: the kit reverb is released.
    virtual void ReleaseReverb();
    soundkit::Reverb* GetFMODReverb() const { return m_FMODReverb; }

    ListNode<AudioReverbZone> m_Node;  // in the manager's enabled zones
    float m_MinDistance;
    float m_MaxDistance;
    int32_t m_ReverbPreset;
    int32_t m_Room;          // mB
    int32_t m_RoomHF;        // mB
    int32_t m_RoomLF;        // mB
    float m_DecayTime;       // s
    float m_DecayHFRatio;
    int32_t m_Reflections;   // mB
    float m_ReflectionsDelay;  // s
    int32_t m_Reverb;        // mB
    float m_ReverbDelay;     // s
    float m_HFReference;     // Hz
    float m_LFReference;     // Hz
    float m_Diffusion;       // %
    float m_Density;         // %

protected:
    ~AudioReverbZone() override {}

private:
    void RestoreDefaults();
    bool SendPosition();

    soundkit::Reverb* m_FMODReverb;
};
