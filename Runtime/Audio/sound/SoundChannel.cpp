/*
 * Carries one playback from the moment it is requested, through the arrival of its kit channel, to
 * its end. Setters write their value into the parameter buffer first and then ask Buffer whether
 * to stop there, with a dirty mark, or to call the kit too. SetFMODChannel ends the waiting phase:
 * it ties the kit channel to the instance, then sends the marked values, followed by volume, pitch
 * and pause. The END callback deletes the instance, and the destructor tells the owning source and
 * clears the shared weak data, so outstanding handles read null. Code that may end a playback must
 * therefore let go of the raw instance pointer.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Core/Threads/MainThreadCheck.h"

// The expression is evaluated once and its result handed back, so a setter can log a failure and
// return it in one statement. The line logged is the one where the macro is used.
#define CHANNEL_REPORT(expression, callText) FMOD_REPORT_IF_FAILED(kSoundChannelFile, expression, callText)

namespace
{
    const char kSoundChannelFile[] = "Runtime/Audio/sound/SoundChannel";
    typedef SoundChannelInstance::ParameterBuffer Buffered;

    // Guards the per-type arrays and the shift in DelayBits: a type outside the range would index
    // past delayhi and delaylo.
    bool IsDelayType(soundkit::DelayType type) { return type >= soundkit::kDelayTypeEndMs && type < soundkit::kDelayTypeCount; }
    // Both halves of a delay share one mark operation. Type 2, for example, gives bits 18 and 22
    // (16 + 2 and 20 + 2). The two runs start four bits apart, so types 0 to 3 keep separate bits;
    // a fifth type would make the high run overlap the low one.
    uint32_t DelayBits(int type) { return (Buffered::kDirtyDelayHi | Buffered::kDirtyDelayLo) << type; }
    // A NaN fails both comparisons and comes back unchanged.
    float ClampChannelFloat(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }
}  // namespace

// [SECTION] Handles
SoundChannelInstance* SoundChannel::operator->() const
{
    // The pointer is null once the playback has ended and does not keep the instance alive, so it
    // should not be held across a call that can end the playback, such as Stop.
    CheckMainThread("SoundChannelInstance *SoundChannel::operator->() const");
    return m_Instance.Get();
}

// The handle returned is weak and nothing here owns the instance. It deletes itself through the
// END callback once it plays; dropping the handle neither stops nor frees it.
SoundChannel SoundChannel::Create(SoundHandle handle, bool paused)
{
    CheckMainThread("static SoundChannel SoundChannel::Create(SoundHandle, bool)");
    SoundChannelInstance* instance = MORVA_NEW_ALIGNED(SoundChannelInstance, kMemAudio, 16)(handle, paused);
    return SoundChannel(instance->m_WeakData);
}

// [SECTION] Life
SoundChannelInstance::SoundChannelInstance(SoundHandle sound, bool paused)
    : m_Buffer{},
      m_UserData(this),
      m_FMODChannel(nullptr),
      m_Sound(sound),
      m_SoundChannelsNode(this),
      m_SoundPendingNode(this),
      m_ManagerNode(this),
      m_Volume(1.0f),
      m_VolumeScale(1.0f),
      m_Pitch(1.0f),
      m_DopplerPitch(1.0f),
      m_BaseFrequency(1.0f),
      m_Paused(paused),
      m_Stopped(false),
      m_AudioSource(nullptr),
      m_IsOneShot(false),
      m_WeakData(WeakPtr<SoundChannelInstance>::SharedData::Create(this, kMemAudio))
{
    CheckMainThread("SoundChannelInstance::SoundChannelInstance(SoundHandle, bool)");
    // With no manager the instance still works, but stays out of the manager's channel list.
    if (SoundManager* manager = GetSoundManager())
        manager->m_Channels.push_front(m_ManagerNode);
}

// The order matters: the source is told while handles still resolve, then the nodes leave their
// lists so that none points at freed memory, and the weak data is cleared last of these steps.
SoundChannelInstance::~SoundChannelInstance()
{
    CheckMainThread("virtual SoundChannelInstance::~SoundChannelInstance()");
    if (AudioSource* source = m_AudioSource)
    {
        // Cleared before the call, so that anything the source does in response finds no owner
        // here and cannot be notified a second time. The handle passed on still reaches this
        // instance, because ClearTarget comes later.
        m_AudioSource = nullptr;
        source->OnChannelEnded(SoundChannel(m_WeakData));
    }
    m_SoundChannelsNode.RemoveFromList();
    m_SoundPendingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // Clearing turns the remaining handles null; Release then gives up just this instance's own
    // reference, so handles that outlive it still have shared data to read.
    m_WeakData->ClearTarget();
    m_WeakData->Release();
    m_WeakData = nullptr;
    // m_Sound goes last, and may dispose the sound.
}

// A null channel only detaches the kit channel: later settings are buffered again, and nothing
// already marked is sent.
void SoundChannelInstance::SetFMODChannel(soundkit::Channel* channel)
{
    CheckMainThread("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)");
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    soundkit::Channel* fmodchannel = channel;
    // User data goes in before the callback is installed, because the callback finds its instance
    // through it.
    CHANNEL_REPORT(fmodchannel->setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    CHANNEL_REPORT(fmodchannel->setCallback(FMODChannelCallback), "fmodchannel->setCallback(FMODChannelCallback)");
    // Read before the parameters are applied, since UpdatePitch multiplies by this value and then
    // overwrites the channel's frequency. Read afterwards, it would already contain the pitch,
    // which would then be counted twice.
    CHANNEL_REPORT(fmodchannel->getFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

// Volume, pitch and pause have no dirty bits; they live in the instance's own fields and are sent
// on each call, even when the buffer has nothing to send.
void SoundChannelInstance::ApplyBufferedParameters()
{
    CheckMainThread("void SoundChannelInstance::ApplyBufferedParameters()");
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    // Pause comes after the other values, so a channel that arrives paused is not released until
    // its settings are in place.
    UpdatePauseState();
    if (m_AudioSource != nullptr)
        m_AudioSource->UpdateEffectsActive(false);
}

void SoundChannelInstance::ParameterBuffer::Apply(soundkit::Channel* channel)
{
    CheckMainThread("void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel *)");
    // A second call with nothing newly buffered ends here, which keeps old values from being sent
    // over later direct settings.
    if (!anyBuffered || channel == nullptr)
        return;
    anyBuffered = false;
    // Sends the value when its bit is set, clearing the bit first.
    auto take = [this](uint32_t bits) {
        // The mark is dropped whether or not the kit then accepts the value; a refusal is logged
        // at the call.
        const bool set = (dirty & bits) != 0;
        dirty &= ~bits;
        return set;
    };
    if (take(kDirtyMute))
        CHANNEL_REPORT(channel->setMute(mute), "channel->setMute(mute)");
    if (take(kDirtyLoop))
        channel->setMode(loop ? soundkit::kLoopNormal : soundkit::kLoopOff);
    if (take(kDirtyPositionPCM))
        CHANNEL_REPORT(channel->setPosition(position_pcm, soundkit::kTimeUnitPcm), "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
    if (take(kDirtyGroup))
        CHANNEL_REPORT(channel->setChannelGroup(group), "channel->setChannelGroup(group)");
    if (take(kDirtyPriority))
        CHANNEL_REPORT(channel->setPriority(priority), "channel->setPriority(priority)");
    if (take(kDirtyReverbProperties))
        CHANNEL_REPORT(channel->setReverbProperties(&reverbproperties), "channel->setReverbProperties(&reverbproperties)");
    // A delay of type END_MS is kept but never sent.
    if (take(DelayBits(soundkit::kDelayTypeDspClockStart)))
        CHANNEL_REPORT(channel->setDelay(soundkit::kDelayTypeDspClockStart, delayhi[soundkit::kDelayTypeDspClockStart],
                                         delaylo[soundkit::kDelayTypeDspClockStart]),
                       "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], "
                       "delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])");
    if (take(DelayBits(soundkit::kDelayTypeDspClockEnd)))
        CHANNEL_REPORT(channel->setDelay(soundkit::kDelayTypeDspClockEnd, delayhi[soundkit::kDelayTypeDspClockEnd],
                                         delaylo[soundkit::kDelayTypeDspClockEnd]),
                       "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], "
                       "delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])");
    if (take(DelayBits(soundkit::kDelayTypeDspClockPause)))
        CHANNEL_REPORT(channel->setDelay(soundkit::kDelayTypeDspClockPause, delayhi[soundkit::kDelayTypeDspClockPause],
                                         delaylo[soundkit::kDelayTypeDspClockPause]),
                       "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], "
                       "delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])");
    if (take(kDirtyPan))
        CHANNEL_REPORT(channel->setPan(pan), "channel->setPan(pan)");
    // Position and velocity go together, when a position was set.
    if ((dirty & kDirtyPos) != 0)
    {
        // The buffer starts zeroed, so a position set without a velocity is sent with a velocity
        // of zero. Both marks go together because one kit call carries both values.
        dirty &= ~(kDirtyPos | kDirtyVel);
        CHANNEL_REPORT(channel->set3DAttributes(&pos, &vel), "channel->set3DAttributes(&pos, &vel)");
    }
    if (take(kDirtyOrientation))
        CHANNEL_REPORT(channel->set3DConeOrientation(&orientation), "channel->set3DConeOrientation(&orientation)");
    if (take(kDirtyDopplerLevel))
        CHANNEL_REPORT(channel->set3DDopplerLevel(dopplerlevel), "channel->set3DDopplerLevel(dopplerlevel)");
    if (take(kDirtyMinMaxDistance))
        CHANNEL_REPORT(channel->set3DMinMaxDistance(minDist, maxDist), "channel->set3DMinMaxDistance(minDist, maxDist)");
    if (take(kDirtyPanLevel))
        CHANNEL_REPORT(channel->set3DPanLevel(panlevel), "channel->set3DPanLevel(panlevel)");
    if (take(kDirtySpread))
        CHANNEL_REPORT(channel->set3DSpread(spread), "channel->set3DSpread(spread)");
}

// The kit knows only its own channel, so the instance is recovered from the user data that
// SetFMODChannel stored. Virtual-voice changes just refresh the source's effects; END goes on to
// destroy the instance.
soundkit::Result SoundChannelInstance::FMODChannelCallback(soundkit::Channel* channel, soundkit::ChannelCallbackType type, void*, void*)
{
    CheckMainThread("static FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL *, FMOD_CHANNEL_CALLBACKTYPE, void *, "
                    "void *)");
    soundkit::Channel* fmodchannel = channel;
    void* userData = nullptr;
    CHANNEL_REPORT(fmodchannel->getUserData((void**)&userData), "fmodchannel->getUserData((void**)&userData)");
    SoundChannelInstance* self = SoundUserDataGeneric<SoundChannelInstance>::OwnerOf(userData);
    if (self == nullptr)
        return soundkit::kOk;
    // The source's effects follow whether any of its channels is still mixed.
    if (type == soundkit::kChannelCallbackTypeVirtualVoice || type == soundkit::kChannelCallbackTypeEnd)
        if (self->m_AudioSource != nullptr)
            self->m_AudioSource->UpdateEffectsActive(false);
    if (type != soundkit::kChannelCallbackTypeEnd)
        return soundkit::kOk;
    // Detached before the deletion below, so the kit channel keeps no pointer into freed memory.
    CHANNEL_REPORT(fmodchannel->setUserData(NULL), "fmodchannel->setUserData(NULL)");
    // A stream opened from a resource is not kept once it has played: its clip lets it go.
    if (SoundHandle::Instance* sound = self->m_Sound.GetInstance())
    {
        // Both conditions must hold: the sound was created as a stream and its resource has a
        // size. This runs before the deletion because the clip compares against the handle the
        // instance still holds.
        if ((sound->m_Mode & soundkit::kCreateStream) != 0 && sound->m_Resource.m_Size != 0)
            if (SampleClip* clip = sound->GetSampleClip())
                clip->ReleaseSoundIfSame(self->m_Sound);
    }
    // The destructor tells the source that the channel ended; self must not be used after this.
    MORVA_DELETE(self, kMemAudio);
    return soundkit::kOk;
}

// The two branches cover the two live phases. An instance that is neither pending nor attached to
// a kit channel is left as it is.
void SoundChannelInstance::Stop()
{
    CheckMainThread("void SoundChannelInstance::Stop()");
    if (m_SoundPendingNode.IsInList())
    {
        // A waiting channel never starts; its owner forgets it.
        if (AudioSource* source = m_AudioSource)
        {
            // Cleared first, so the destructor does not report the end to the source again when
            // the waiting instance is finally destroyed.
            m_AudioSource = nullptr;
            source->OnChannelEnded(SoundChannel(m_WeakData));
        }
        // The instance stays in the pending list; this flag is what marks it as not to be started.
        m_Stopped = true;
    }
    if (soundkit::Channel* channel = m_FMODChannel)
    {
        // The END callback deletes this instance inside the call: nothing of it is read after.
        const soundkit::Result result = channel->stop();
        // Uses just the local result and the file constant, which stay valid even when the
        // instance was deleted inside the call.
        if (result != soundkit::kOk)
            FMODErrorReport(kSoundChannelFile, __LINE__, "m_FMODChannel->stop()", result);
    }
}

void SoundChannelInstance::Update()
{
    CheckMainThread("void SoundChannelInstance::Update()");
    if (m_FMODChannel == nullptr || !m_Buffer.IsDirty(ParameterBuffer::kDirtyPositionPCM))
        return;
    // On failure the mark stays and nothing is logged, so a sound that takes many frames to get
    // ready does not fill the log. The position sent is the latest one requested, not the one
    // first refused.
    if (m_FMODChannel->setPosition(m_Buffer.position_pcm, soundkit::kTimeUnitPcm) == soundkit::kOk)
        m_Buffer.dirty &= ~ParameterBuffer::kDirtyPositionPCM;
}

void SoundChannelInstance::UpdateVolume()
{
    CheckMainThread("void SoundChannelInstance::UpdateVolume()");
    if (m_FMODChannel == nullptr)
        return;
    // The scale counts for one-shots alone: volume 0.8 with scale 0.5 is sent as 0.4 for a
    // one-shot and as 0.8 otherwise.
    const float mixVolume = m_IsOneShot ? m_Volume * m_VolumeScale : m_Volume;
    CHANNEL_REPORT(m_FMODChannel->setVolume(mixVolume), "m_FMODChannel->setVolume(mixVolume)");
}

void SoundChannelInstance::UpdatePitch()
{
    CheckMainThread("void SoundChannelInstance::UpdatePitch()");
    if (m_FMODChannel == nullptr)
        return;
    // The factors multiply the sound's own rate: a base of 44100 with pitch 1.5 and Doppler pitch
    // 1.0 gives 66150. The base is the stored one, so repeated calls do not accumulate.
    CHANNEL_REPORT(m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency),
                   "m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    CheckMainThread("void SoundChannelInstance::UpdatePauseState()");
    if (m_FMODChannel == nullptr)
        return;
    const bool paused = m_Paused;
    CHANNEL_REPORT(m_FMODChannel->setPaused(paused), "m_FMODChannel->setPaused(paused)");
}

// [SECTION] Mirrors
bool SoundChannelInstance::Buffer(uint32_t bits)
{
    // True tells the setter to stop and answer kOk; false tells it to call the kit itself. Setters
    // store their value before calling this, since a mark without its value would send stale data.
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.anyBuffered = true;
        m_Buffer.dirty |= bits;
        return true;
    }
    // A direct setting supersedes an older mark. Without this, a position still waiting for its
    // retry in Update could be sent again after a newer one was accepted.
    m_Buffer.dirty &= ~bits;
    return false;
}

// A null argument leaves the buffered vector alone and sets no mark for it, so position and
// velocity can be set in separate calls while waiting. With a kit channel, the null is passed on
// as given.
soundkit::Result SoundChannelInstance::set3DAttributes(const soundkit::Vector* pos, const soundkit::Vector* vel)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)");
    if (pos != nullptr)
        m_Buffer.pos = *pos;
    if (vel != nullptr)
        m_Buffer.vel = *vel;
    if (Buffer((pos != nullptr ? ParameterBuffer::kDirtyPos : 0u) | (vel != nullptr ? ParameterBuffer::kDirtyVel : 0u)))
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->set3DAttributes(pos, vel), "m_FMODChannel->set3DAttributes(pos, vel)");
}

soundkit::Result SoundChannelInstance::set3DConeOrientation(soundkit::Vector* orientation)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DConeOrientation(FMOD_VECTOR *)");
    if (orientation != nullptr)
        m_Buffer.orientation = *orientation;
    // A null orientation marks no bit, but a waiting channel still answers kOk.
    if (Buffer(orientation != nullptr ? ParameterBuffer::kDirtyOrientation : 0u))
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->set3DConeOrientation(orientation), "m_FMODChannel->set3DConeOrientation(orientation)");
}

soundkit::Result SoundChannelInstance::set3DDopplerLevel(float dopplerlevel)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float)");
    m_Buffer.dopplerlevel = dopplerlevel;
    if (Buffer(ParameterBuffer::kDirtyDopplerLevel))
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->set3DDopplerLevel(dopplerlevel), "m_FMODChannel->set3DDopplerLevel(dopplerlevel)");
}

soundkit::Result SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)");
    m_Buffer.minDist = minDist;
    m_Buffer.maxDist = maxDist;
    if (Buffer(ParameterBuffer::kDirtyMinMaxDistance))
        return soundkit::kOk;
    // The kit takes 0 <= min <= max.
    minDist = minDist > 0.0f ? minDist : 0.0f;
    // Compares with the minimum already raised to zero, so the pair stays ordered: (-1, -5)
    // becomes (0, 0), and (10, 5) becomes (10, 10).
    maxDist = maxDist > minDist ? maxDist : minDist;
    return CHANNEL_REPORT(m_FMODChannel->set3DMinMaxDistance(minDist, maxDist), "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
}

soundkit::Result SoundChannelInstance::set3DPanLevel(float panlevel)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)");
    m_Buffer.panlevel = panlevel;
    if (Buffer(ParameterBuffer::kDirtyPanLevel))
        return soundkit::kOk;
    // The kit gets 1.0 for 1.3 and 0.0 for -0.2.
    panlevel = ClampChannelFloat(panlevel, 0.0f, 1.0f);
    return CHANNEL_REPORT(m_FMODChannel->set3DPanLevel(panlevel), "m_FMODChannel->set3DPanLevel(panlevel)");
}

soundkit::Result SoundChannelInstance::set3DSpread(float spread)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DSpread(float)");
    m_Buffer.spread = spread;
    if (Buffer(ParameterBuffer::kDirtySpread))
        return soundkit::kOk;
    // Clamped rather than wrapped: 400 is sent as 360, not 40.
    spread = ClampChannelFloat(spread, 0.0f, 360.0f);
    return CHANNEL_REPORT(m_FMODChannel->set3DSpread(spread), "m_FMODChannel->set3DSpread(spread)");
}

soundkit::Result SoundChannelInstance::setChannelGroup(soundkit::ChannelGroup* group)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)");
    // Just the pointer is kept, so a group set on a waiting channel must still exist when the kit
    // channel arrives and Apply hands it over.
    m_Buffer.group = group;
    if (Buffer(ParameterBuffer::kDirtyGroup))
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->setChannelGroup(group), "m_FMODChannel->setChannelGroup(group)");
}

soundkit::Result SoundChannelInstance::setDelay(soundkit::DelayType delaytype, unsigned int delayhi, unsigned int delaylo)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)");
    // The buffer has one slot per type: any other type is refused.
    if (!IsDelayType(delaytype))
        return soundkit::kErrInvalidParam;
    // Stored even when a kit channel exists, because getDelay answers from these slots.
    m_Buffer.delayhi[delaytype] = delayhi;
    m_Buffer.delaylo[delaytype] = delaylo;
    if (Buffer(DelayBits(delaytype)))
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->setDelay(delaytype, delayhi, delaylo), "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
}

soundkit::Result SoundChannelInstance::setMute(bool mute)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setMute(bool)");
    m_Buffer.mute = mute;
    if (Buffer(ParameterBuffer::kDirtyMute))
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->setMute(mute), "m_FMODChannel->setMute(mute)");
}

soundkit::Result SoundChannelInstance::setPan(float pan)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setPan(float)");
    m_Buffer.pan = pan;
    if (Buffer(ParameterBuffer::kDirtyPan))
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->setPan(pan), "m_FMODChannel->setPan(pan)");
}

soundkit::Result SoundChannelInstance::setPriority(int priority)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setPriority(int)");
    m_Buffer.priority = priority;
    if (Buffer(ParameterBuffer::kDirtyPriority))
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->setPriority(priority), "m_FMODChannel->setPriority(priority)");
}

soundkit::Result SoundChannelInstance::setReverbProperties(soundkit::ReverbChannelProperties* reverbproperties)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)");
    // The properties are copied, so the caller's structure need not outlive the call while the
    // channel waits.
    if (reverbproperties != nullptr)
        m_Buffer.reverbproperties = *reverbproperties;
    if (Buffer(reverbproperties != nullptr ? ParameterBuffer::kDirtyReverbProperties : 0u))
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->setReverbProperties(reverbproperties), "m_FMODChannel->setReverbProperties(reverbproperties)");
}

soundkit::Result SoundChannelInstance::SetPositionPCM(unsigned int position)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int)");
    m_Buffer.position_pcm = position;
    if (Buffer(ParameterBuffer::kDirtyPositionPCM))
        return soundkit::kOk;
    const soundkit::Result result = m_FMODChannel->setPosition(position, soundkit::kTimeUnitPcm);
    // A sound that is not ready yet is an expected case, so it is queued for a retry instead of
    // being logged. Buffer has just cleared the mark, which is why it has to be set again here.
    if (result == soundkit::kErrNotReady)
    {
        // Update tries again each frame.
        m_Buffer.anyBuffered = true;
        m_Buffer.Mark(ParameterBuffer::kDirtyPositionPCM);
    }
    else if (result != soundkit::kOk)
    {
        FMODErrorReport(kSoundChannelFile, __LINE__, "result", result);
    }
    // Callers cannot learn of a refusal from the result: it is either retried later or already
    // logged.
    return soundkit::kOk;
}

soundkit::Result SoundChannelInstance::SetLoop(bool loop)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::SetLoop(bool)");
    m_Buffer.loop = loop;
    if (Buffer(ParameterBuffer::kDirtyLoop))
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->setMode(loop ? soundkit::kLoopNormal : soundkit::kLoopOff),
                          "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
}

// [SECTION] Queries
soundkit::Result SoundChannelInstance::getDelay(soundkit::DelayType delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *)");
    if (!IsDelayType(delaytype))
        return soundkit::kErrInvalidParam;
    // Either output may be null to ask for one half alone. A delay that was never set reads as
    // zero, since the buffer starts zeroed.
    if (delayhi != nullptr)
        *delayhi = m_Buffer.delayhi[delaytype];
    if (delaylo != nullptr)
        *delaylo = m_Buffer.delaylo[delaytype];
    return soundkit::kOk;
}

soundkit::Result SoundChannelInstance::get3DConeOrientation(soundkit::Vector* orientation)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::get3DConeOrientation(FMOD_VECTOR *)");
    // Written before the kit is asked, so a waiting channel can answer with what was last set on
    // it.
    if (orientation != nullptr)
        *orientation = m_Buffer.orientation;
    if (m_FMODChannel == nullptr)
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->get3DConeOrientation(orientation), "m_FMODChannel->get3DConeOrientation(orientation)");
}

soundkit::Result SoundChannelInstance::getReverbProperties(soundkit::ReverbChannelProperties* reverbproperties)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)");
    if (reverbproperties != nullptr)
        *reverbproperties = m_Buffer.reverbproperties;
    if (m_FMODChannel == nullptr)
        return soundkit::kOk;
    return CHANNEL_REPORT(m_FMODChannel->getReverbProperties(reverbproperties), "m_FMODChannel->getReverbProperties(reverbproperties)");
}

soundkit::Result SoundChannelInstance::isPlaying(bool* playing)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::isPlaying(bool *)");
    // A waiting channel reports not playing although it may still start; use IsWaiting to tell it
    // from a finished one.
    if (m_FMODChannel == nullptr)
    {
        if (playing != nullptr)
            *playing = false;
        return soundkit::kOk;
    }
    return CHANNEL_REPORT(m_FMODChannel->isPlaying(playing), "m_FMODChannel->isPlaying(playing)");
}

soundkit::Result SoundChannelInstance::isVirtual(bool* isVirtual)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::isVirtual(bool *)");
    if (m_FMODChannel == nullptr)
    {
        // A waiting channel is not being mixed, so it counts as virtual.
        if (isVirtual != nullptr)
            *isVirtual = true;
        return soundkit::kOk;
    }
    return CHANNEL_REPORT(m_FMODChannel->isVirtual(isVirtual), "m_FMODChannel->isVirtual(isVirtual)");
}
