// The audio source's 3D side: position and velocity per frame or fixed step, the distance
// rolloff the kit asks for, pan level, spread and pan from the curves, the reverb send
// and the doppler pitch.
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/VideoAudioChannel.h"

#include <math.h>
#include <string.h>

#include "Runtime/Audio/AudioEffect.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

// A declaration is enough here: the component is passed on to IPhysics by reference, and its
// members are not touched.
class Rigidbody;

// callText is written by hand and handed to the report beside the expression, so it may name
// variables differently from the code around it.
#define CALLBACKS_REPORT(expression, callText) FMOD_REPORT_IF_FAILED(kAudioSourceCallbacksFile, expression, callText)

namespace
{
const char kAudioSourceCallbacksFile[] = "Runtime/Audio/AudioSource.Callbacks";
// The logarithmic rolloff never divides by less.
constexpr float kMinRolloffDistance = 0.000001f;
// The doppler pitch never drops to 0 or below.
constexpr float kMinDopplerPitch = 0.000001f;
// Mix levels of the reverb send: above 1 a boost of up to 0.1, below a level in dB.
constexpr float kReverbBoostMixLimit = 1.1f;
constexpr float kReverbRoomPerBoost = 10000.0f;
constexpr float kReverbRoomPerDecade = 2000.0f;

// A NaN fails both comparisons and comes back unchanged.
float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

float DistanceBetween(const Vector3f& a, const Vector3f& b)
{
    return sqrtf(SqrMagnitude(a - b));
}

// Null without a manager or without a listener. Callers then work with a distance of 0 and leave
// the doppler factor at 1.
AudioListener* FirstListener()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? manager->GetFirstListener() : nullptr;
}

soundkit::Vector KitVector(const Vector3f& v)
{
    return soundkit::Vector{v.x, v.y, v.z};
}
}  // namespace

// [SECTION] Updates

void AudioSource::Update3DIfMode(VelocityUpdateMode mode)
{
    // The mode is looked up on the first call that finds a game object and then kept. Update asks
    // for the dynamic mode and FixedUpdate for the fixed one, so a source is moved by one of the
    // two and not twice.
    if (m_VelocityUpdateMode == kVelocityUpdateUnknown && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = GetVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == mode && IsActiveAndEnabled())
        Update3DAllChannels();
}

void AudioSource::Update()
{
    Update3DIfMode(kVelocityUpdateDynamic);
}

void AudioSource::FixedUpdate()
{
    Update3DIfMode(kVelocityUpdateFixed);
}

void AudioSource::Update3DAllChannels()
{
    for (ListNode<OneShot>* node = m_OneShots.front(); node != nullptr; node = m_OneShots.next(*node))
        Update3D(node->GetData()->channel);
    for (ListNode<VideoAudioChannel>* node = m_VideoChannels.front(); node != nullptr; node = m_VideoChannels.next(*node))
        Update3D(node->GetData()->m_Channel);
    // Update3D returns at once on a null handle, so an idle main channel needs no check here.
    Update3D(m_Channel);
}

// Sends one channel its place and speed, then lets the distance to the first listener drive
// filter, panning, reverb send and pitch. The steps share m_SpatializerData, so their order
// matters.
void AudioSource::Update3D(SoundChannel& handle)
{
    if (handle.IsNull() || GetGameObjectPtr() == nullptr)
        return;
    SoundChannelInstance& channel = *handle.operator->();
    bool playing = false;
    // Just an invalid handle ends the update. A channel that is not playing yet goes on, so it has
    // its place before it is heard.
    if (channel.GetFMODChannel() != nullptr && channel.GetFMODChannel()->isPlaying(&playing) == soundkit::kErrInvalidHandle)
        return;
    Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    Vector3f velocity;
    // A rigidbody's own velocity is preferred. Other objects get one from the way covered since
    // m_LastPosition, which is therefore overwritten only after this use.
    Morva::Component* body = GetGameObject().QueryComponentByType(::TypeOf<Rigidbody>());
    IPhysics* physics = GetIPhysics();
    if (body != nullptr && physics != nullptr)
        velocity = physics->GetBodyVelocity(*reinterpret_cast<Rigidbody*>(body));
    else
        velocity = VelocityFromDisplacement(position, m_LastPosition);
    const soundkit::Vector kitPosition = KitVector(position);
    const soundkit::Vector kitVelocity = KitVector(velocity);
    channel.set3DAttributes(&kitPosition, &kitVelocity);

    AudioListener* listener = FirstListener();
    const float distance = listener != nullptr ? DistanceBetween(position, listener->GetPosition()) : 0.0f;
    ApplyLowPassCurve(distance);
    Apply3DPanning(channel, distance);
    ApplyReverbZoneMix(channel, distance);
    ApplyDopplerPitch(channel, position, velocity, distance);
    UpdateSpatializerMatrices();
    m_LastPosition = position;
    // Comes after Apply3DPanning because SetVolume reads the spatial blend stored there, and it
    // reaches the source's other channels too.
    SetVolume(m_Volume);
}

// [SECTION] Attenuation

float AudioSource::EvaluateOverDistance(const Curve& curve, float distance) const
{
    // Curve time runs from 0 to 1 over m_MaxDistance: with a maximum of 500, a distance of 125
    // reads the curve at 0.25. No keys give 0, and a single key gives its value at any distance.
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (m_MaxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / m_MaxDistance);
    return curve.GetKey(0).value;
}

// Gain from 0 to 1 for a distance in world units. An unknown mode leaves it at 1.
float AudioSource::GetRolloffAttenuation(float distance) const
{
    float attenuation = 1.0f;
    switch (m_RolloffMode)
    {
        case kRolloffLogarithmic:
        {
            AudioManager* manager = GetAudioManagerIfExists();
            const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
            // The scale stretches only the part beyond the minimum distance. With a minimum of 1,
            // a scale of 2 and a distance of 5 this gives 1 + 2 * 4 = 9, so the gain is 1/9
            // instead of 1/5.
            if (scale != 1.0f && distance > m_MinDistance)
                distance = m_MinDistance + scale * (distance - m_MinDistance);
            // Inside the minimum distance the ratio exceeds 1 and the clamp at the end brings it
            // back to full gain. A minimum distance of 0 gives 0.
            attenuation = m_MinDistance / fmaxf(distance, kMinRolloffDistance);
            break;
        }
        case kRolloffLinear:
        {
            const float range = m_MaxDistance - m_MinDistance;
            // With 1 and 500 as limits, a distance of 250.5 gives 249.5 / 499 = 0.5.
            // SetMaxDistance allows both limits to be equal, and the range test avoids that
            // division by zero.
            attenuation = range > 0.0f ? (m_MaxDistance - distance) / range : 1.0f;
            break;
        }
        case kRolloffCustom:
            attenuation = m_MaxDistance > 0.0f ? m_RolloffCustomCurve.Evaluate(distance / m_MaxDistance) : 1.0f;
            break;
        default:
            break;
    }
    return Clamp01(attenuation);
}

// Measures the distance afresh on each call, so the kit's callback and SetVolume get the same
// rolloff. A spatializer with its own attenuation callback may replace the result.
float AudioSource::GetDistanceAttenuation() const
{
    AudioListener* listener = FirstListener();
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    const float distance =
        listener != nullptr && transform != nullptr ? DistanceBetween(transform->GetPosition(), listener->GetPosition()) : 0.0f;
    float attenuation = GetRolloffAttenuation(distance);
    if (m_SpatializerDSP == nullptr || m_SpatializerData == nullptr || m_SpatializerData->distanceattenuationcallback == nullptr)
        return attenuation;
    void* state = nullptr;
    CALLBACKS_REPORT(m_SpatializerDSP->getUserData(&state), "m_SpatializerDSP->getUserData((void**)&state)");
    // Starts as the plain rolloff, so a callback that returns 0 without writing an output changes
    // nothing. Any other return value discards what it wrote.
    float output = attenuation;
    if (state != nullptr &&
        m_SpatializerData->distanceattenuationcallback(static_cast<AudioEffectState*>(state), distance, attenuation, &output) == 0)
        attenuation = output;
    return attenuation;
}

// The kit calls this with just a channel, so the source is found through the channel's user data.
// Returning 1 leaves the volume alone; sources with a spatializer get that, because SetVolume
// already applies their distance gain and it would count twice.
float AudioSource::RolloffCallback(soundkit::Channel* channel, float)
{
    void* userData = nullptr;
    if (channel == nullptr || channel->getUserData(&userData) != soundkit::kOk)
        return 1.0f;
    SoundChannelInstance* instance = SoundUserDataGeneric<SoundChannelInstance>::OwnerOf(userData);
    if (instance == nullptr || instance->m_AudioSource == nullptr || instance->m_AudioSource->m_SpatializerDSP != nullptr)
        return 1.0f;
    // The source measures its own distance to the first listener.
    return instance->m_AudioSource->GetDistanceAttenuation();
}

// [SECTION] Low-pass, panning, reverb send, doppler

void AudioSource::ApplyLowPassCurve(float distance)
{
    // The filter is optional; its own level over distance sets the cutoff, and the maximum
    // distance is passed along for that.
    AudioLowPassFilter* filter = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<AudioLowPassFilter>() : nullptr;
    if (filter != nullptr)
        filter->SetCutoffFrequency(AudioLowPassFilter::CutoffForLevel(filter->LevelAtDistance(distance, m_MaxDistance)));
}

void AudioSource::Apply3DPanning(SoundChannelInstance& channel, float distance)
{
    const float blend = Clamp01(EvaluateOverDistance(m_PanLevelCustomCurve, distance));
    const float spread = Clamp01(EvaluateOverDistance(m_SpreadCustomCurve, distance));
    const float pan = m_Pan2D < -1.0f ? -1.0f : (m_Pan2D > 1.0f ? 1.0f : m_Pan2D);
    // A spatializer pans by itself.
    const bool spatialized = m_SpatializerDSP != nullptr;
    // With a spatializer the kit gets a neutral level and pan, while the real values go into the
    // spatializer's data below.
    channel.set3DPanLevel(spatialized ? 0.0f : blend);
    // The curve holds 0 to 1 and the kit takes degrees: 0.25 becomes 90.
    channel.set3DSpread(spread * 360.0f);
    channel.setPan(spatialized ? 0.0f : pan);
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->spatialblend = blend;
        m_SpatializerData->spread = spread * 360.0f;
        m_SpatializerData->stereopan = pan;
    }
}

void AudioSource::UpdateSpatializerMatrices()
{
    if (m_SpatializerDSP == nullptr || m_SpatializerData == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr)
        return;
    Matrix4x4f source;
    transform->GetLocalToWorldMatrix(source);
    AudioListener* listener = FirstListener();
    // Without a listener both matrices are filled from the source.
    const Matrix4x4f& listenerMatrix = listener != nullptr ? listener->GetWorldToLocalMatrix() : source;
    memcpy(m_SpatializerData->sourcematrix, source.m_Data, sizeof(m_SpatializerData->sourcematrix));
    memcpy(m_SpatializerData->listenermatrix, listenerMatrix.m_Data, sizeof(m_SpatializerData->listenermatrix));
}

// Needs an existing spatializer, which SetVolume checks before the call. The gain sits on the
// connection into the unit, so it acts before the spatializer processes the sound.
void AudioSource::SetSpatializerInputGain(float gain)
{
    soundkit::DSPConnection* connection = nullptr;
    CALLBACKS_REPORT(m_SpatializerDSP->getInput(0, nullptr, &connection), "m_SpatializerDSP->getInput(0, NULL, &dspCon)");
    if (connection != nullptr)
        CALLBACKS_REPORT(connection->setMix(gain), "dspCon->setMix(gain)");
}

// Turns a linear mix into a room level. A mix of 0.5 gives log10(0.5) * 2000, cut to -602; 1 gives
// 0; 1.0625 gives 0.0625 * 10000 = 625. At 0 or below the logarithm has no usable value, so the
// send is switched off.
int AudioSource::ReverbRoomForMix(float mix)
{
    if (mix > kReverbBoostMixLimit)
        return kReverbRoomMax;
    if (mix > 1.0f)
        return (int)((mix - 1.0f) * kReverbRoomPerBoost);
    if (mix > 0.0f)
        return (int)(log10f(mix) * kReverbRoomPerDecade);
    return kReverbRoomOff;
}

void AudioSource::ApplyReverbZoneMix(SoundChannelInstance& channel, float distance)
{
    soundkit::ReverbChannelProperties properties = {};
    // The current properties are read first so that setting them back changes the room level
    // alone.
    channel.getReverbProperties(&properties);
    properties.Room = kReverbRoomOff;
    if (m_SpatializerDSP == nullptr && !m_BypassReverbZones)
        properties.Room = ReverbRoomForMix(EvaluateOverDistance(m_ReverbZoneMixCustomCurve, distance));
    channel.setReverbProperties(&properties);
}

// Positive closingSpeed here means moving apart and lowers the pitch. At a tenth of kSpeedOfSound,
// with both doppler values at 1, the pitch is 0.9; a blend of 0.5 brings it halfway back to 0.95.
float AudioSource::DopplerFactor(float blend, float dopplerFactor, float dopplerLevel, float closingSpeed)
{
    const float pitch = fmaxf((kSpeedOfSound - dopplerFactor * dopplerLevel * closingSpeed) / kSpeedOfSound, kMinDopplerPitch);
    return 1.0f - blend + blend * pitch;
}

void AudioSource::ApplyDopplerPitch(SoundChannelInstance& channel, const Vector3f& position, const Vector3f& velocity, float distance)
{
    const float blend = Clamp01(EvaluateOverDistance(m_PanLevelCustomCurve, distance));
    float factor = 1.0f;
    AudioListener* listener = FirstListener();
    if (listener != nullptr && blend > 0.0f && m_DopplerLevel > 0.0f)
    {
        const Vector3f apart = position - listener->GetPosition();
        const float d = sqrtf(SqrMagnitude(apart));
        // Relative velocity projected on the line from listener to source. At the same spot that
        // line has no direction, so the speed counts as 0 instead of dividing by zero.
        const float closing = d > 0.0f ? Dot(velocity - listener->GetVelocity(), apart) / d : 0.0f;
        factor = DopplerFactor(blend, GetAudioManager().GetDopplerFactor(), m_DopplerLevel, closing);
    }
    // Kept apart from the channel's own pitch, so SetPitch and the doppler can change without
    // overwriting each other. It is written even when it is 1, which clears an earlier shift.
    channel.m_DopplerPitch = factor;
    channel.UpdatePitch();
}

// Reads the cone direction of the one-shots and the main channel and sends the same value again.
// Video channels are left out.
void AudioSource::RefreshConeOrientation()
{
    soundkit::Vector vec = {};
    for (ListNode<OneShot>* node = m_OneShots.front(); node != nullptr; node = m_OneShots.next(*node))
    {
        SoundChannel& channel = node->GetData()->channel;
        if (channel.IsNull())
            continue;
        CALLBACKS_REPORT(channel->get3DConeOrientation(&vec), "(*it)->channel->get3DConeOrientation(&vec)");
        CALLBACKS_REPORT(channel->set3DConeOrientation(&vec), "(*it)->channel->set3DConeOrientation(&vec)");
    }
    if (m_Channel.IsNull())
        return;
    CALLBACKS_REPORT(m_Channel->get3DConeOrientation(&vec), "m_Channel->get3DConeOrientation(&vec)");
    CALLBACKS_REPORT(m_Channel->set3DConeOrientation(&vec), "m_Channel->set3DConeOrientation(&vec)");
}
