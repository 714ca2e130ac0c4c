/*
 * Keeps the kit's listener 0 in step with a game object's transform and puts the object's filter
 * units into the FX_IgnoreVol channel group. AddToManager records the position, joins the
 * manager's list, attaches the units and sends the first attributes. After that, Update and
 * FixedUpdate both go through UpdateIfMode, which lets just the one that fits the cached velocity
 * mode call UpdateListenerAttributes. Each call there takes the velocity from m_LastPosition and
 * then moves it on.
 */
#include "Runtime/Audio/AudioListener.h"

#include <math.h>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(AudioListener, 81, &AudioListener::InitializeClass, nullptr, nullptr);

namespace
{
const char kAudioListenerFile[] = "Runtime/Audio/AudioListener";
// Shorter directions count as none.
constexpr float kMinDirectionLength = 0.00001f;

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = sqrtf(SqrMagnitude(v));
    // A length of 0 or NaN fails the test, so a degenerate axis gives a zero vector and no
    // division by zero.
    return length > kMinDirectionLength ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// The cast holds because the callback is registered for the AudioListener type. The added
// component is not examined; the units are simply attached again.
void OnListenerDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(receiver)->AttachFilterDSPs();
}
}  // namespace

AudioListener::AudioListener(MemLabelIdentifier label, CreationMode mode)
    : AudioBehaviour(label, mode),
      m_Node(this),
      m_LastPosition(0.0f, 0.0f, 0.0f),
      m_Velocity(0.0f, 0.0f, 0.0f),
      m_VelocityUpdateMode(kVelocityUpdateUnknown)
{
    m_WorldToLocal.SetIdentity();
}

void AudioListener::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<AudioListener>(), EngineMessages::OnDidAddComponent,
                                                &OnListenerDidAddComponent, nullptr);
}

// [SECTION] Behaviour overrides

void AudioListener::AddToManager()
{
    // Velocity comes from the displacement since m_LastPosition, so without this an object first
    // enabled at (100, 0, 0) would seem to jump from the origin.
    if (Transform* transform = GetGameObject().QueryTransform())
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->AddListener(this);
    AttachFilterDSPs();
    UpdateListenerAttributes();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveListener(this);
    else
        m_Node.RemoveFromList();
}

void AudioListener::UpdateIfMode(VelocityUpdateMode mode)
{
    // The mode is worked out at the first update that has a game object and then kept, so later
    // changes to the object are not looked at here.
    if (m_VelocityUpdateMode == kVelocityUpdateUnknown && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = GetVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == mode)
        UpdateListenerAttributes();
}

void AudioListener::Update()
{
    UpdateIfMode(kVelocityUpdateDynamic);
}

void AudioListener::FixedUpdate()
{
    UpdateIfMode(kVelocityUpdateFixed);
}

// [SECTION] Operations

void AudioListener::UpdateListenerAttributes()
{
    Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    m_WorldToLocal = transform->GetWorldToLocalMatrix();
    m_Velocity = VelocityFromDisplacement(position, m_LastPosition);
    const Vector3f up = NormalizedOrZero(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    const Vector3f forward = NormalizedOrZero(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager != nullptr && manager->GetFMODSystem() != nullptr)
    {
        const soundkit::Vector kitPosition = {position.x, position.y, position.z};
        const soundkit::Vector kitVelocity = {m_Velocity.x, m_Velocity.y, m_Velocity.z};
        const soundkit::Vector kitForward = {forward.x, forward.y, forward.z};
        const soundkit::Vector kitUp = {up.x, up.y, up.z};
        FMOD_REPORT_IF_FAILED(kAudioListenerFile,
                              manager->GetFMODSystem()->set3DListenerAttributes(0, &kitPosition, &kitVelocity, &kitForward, &kitUp),
                              "GetAudioManager().GetFMODSystem()->set3DListenerAttributes(0, &pos, &vel, &forward, &up)");
    }
    // Set only after the velocity is computed from the old value, and outside the system check, so
    // the listener tracks its motion without sound too.
    m_LastPosition = position;
    // The listener has no distance: the curve's first key decides; without keys the
    // cutoff stays as it is.
    AudioLowPassFilter* filter = GetGameObject().QueryComponent<AudioLowPassFilter>();
    if (filter != nullptr && filter->GetDSP() != nullptr && filter->m_LowpassLevelCustomCurve.GetKeyCount() > 0)
        filter->SetCutoffFrequency(AudioLowPassFilter::CutoffForLevel(filter->m_LowpassLevelCustomCurve.GetKey(0).value));
}

void AudioListener::AttachFilterDSPs()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr || GetGameObjectPtr() == nullptr)
        return;
    dynamic_array<soundkit::DSP*> dsps(kMemTempAlloc);
    CollectGameObjectFilterDSPs(GetGameObject(), dsps, true);
    for (soundkit::DSP* dsp : dsps)
    {
        // A unit may still be in a chain from an earlier attach, so it is taken out before it is
        // added again.
        FMOD_REPORT_IF_FAILED(kAudioListenerFile, dsp->remove(), "dsp->remove()");
        FMOD_REPORT_IF_FAILED(kAudioListenerFile, manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr),
                              "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}

void AudioListener::ReleaseFilterDSPs()
{
    // Without a game object there are no filters to find. The listener itself stays in the
    // manager's list.
    if (GetGameObjectPtr() != nullptr)
        ReleaseGameObjectFilterDSPs(GetGameObject());
}
