#pragma once
// AudioListener (class 81): the ear of the scene. While enabled it is in the audio
// manager's listener list (in the order listeners were enabled); each frame, or each fixed
// step when a Rigidbody on its game object or an ancestor moves it, it sends its position,
// velocity and orientation to the kit as listener 0. Sources measure their distance,
// doppler and spatializer input against the first listener of the list. The filter units
// of its game object process what plays through the FX_IgnoreVol group.
//
// Without a sound system it still follows its position and velocity and sends nothing.

#include <stdint.h>

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class AudioListener : public AudioBehaviour
{
    MORVA_OBJECT_CLASS(AudioListener, AudioBehaviour)
public:
    enum { kClassID = 81 };
    AudioListener(MemLabelIdentifier label, CreationMode mode);
    static void InitializeClass();

    // [SECTION] Behaviour overrides
    // Registers, attaches the filters, sends the attributes (velocity 0).
    void AddToManager() override;
    // Unregisters; nothing reaches the kit.
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;

    // [SECTION] Operations
    // Position, velocity since the last update, orientation; listener 0 of the kit.
    void UpdateListenerAttributes();
    // The filter units of its game object join the FX_IgnoreVol group (also after a restart).
    virtual void AttachFilterDSPs();
    // The sound system shuts down: the filter units of its game object are released.
    virtual void ReleaseFilterDSPs();

    // What sources read: as of the last attribute update.
    const Vector3f& GetPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    int32_t GetVelocityUpdateModeState() const { return m_VelocityUpdateMode; }

    ListNode<AudioListener> m_Node;  // in the manager's listeners, in the order they were enabled

protected:
    ~AudioListener() override {}

private:
    void UpdateIfMode(VelocityUpdateMode mode);

    Vector3f m_LastPosition;
    Vector3f m_Velocity;
    int32_t m_VelocityUpdateMode;  // VelocityUpdateMode
    Matrix4x4f m_WorldToLocal;
};
