// 3D: the settings, the listener, the channels' 3D values, the rolloff callback's round in
// System::update, and the panning the mixer asks for per block.
#include <math.h>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    // Turns listener and channel positions into left and right gains and distance gains, and holds
    // the handle-checked setters and getters that feed them. The setters check their arguments
    // first, then resolve the handle, then store into the SystemImpl or ChannelSlot, so a refused
    // call changes nothing. Listener() builds an axis frame from the stored vectors and PanGains3D
    // places a channel within it. Distance gain comes either from DefaultRolloff or from the user
    // callback, whose results UpdateRolloff writes to distanceGain.
    constexpr float kHalfPower = 0.70710678f;  // sqrt(1/2): each side's gain when centred

    float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // Operand order sets the sign: swapping a and b negates the result, which in Listener() would
    // exchange left and right.
    Vector Cross(const Vector& a, const Vector& b)
    {
        return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    bool Normalise(Vector& v)
    {
        float length = sqrtf(Dot(v, v));
        // Written as a negated test so that a NaN length is also refused, and the division never
        // sees a near-zero length.
        if (!(length > 1e-6f))
        {
            v = Vector{0.0f, 0.0f, 0.0f};
            return false;
        }
        v = Vector{v.x / length, v.y / length, v.z / length};
        return true;
    }

    // Null passes because the attribute setters read it as "leave this value alone"; a caller that
    // needs a vector must test for null first.
    bool FiniteVector(const Vector* v)
    {
        return v == nullptr || (IsFinite(v->x) && IsFinite(v->y) && IsFinite(v->z));
    }

    // Resolves a channel handle for the length of a scope. A null slot covers both a handle with
    // no system behind it and one ChannelFor rejects, so callers need a single test. The slot
    // pointer should not outlive this object.
    struct Channel3DAccess
    {
        // Must stay declared before slot: members initialise in declaration order, and slot's
        // initialiser reads lock.
        HandleLock lock;
        ChannelSlot* slot;
        explicit Channel3DAccess(const Channel* handle)
            : lock(handle, kHandleChannel),
              slot(lock.System() != nullptr ? lock.System()->ChannelFor(lock.Bits()) : nullptr)
        {
        }
    };
}  // namespace

float DistanceBetween(const Vector& a, const Vector& b)
{
    Vector d{a.x - b.x, a.y - b.y, a.z - b.z};
    return sqrtf(Dot(d, d));
}

ListenerFrame SystemImpl::Listener() const
{
    ListenerFrame frame;
    frame.position = listenerPosition;
    frame.forward = listenerForward;
    // With up (0,1,0) and forward (0,0,1) this gives (1,0,0), so +x is to the right. Neither input
    // needs unit length, since the result is normalised below.
    frame.right = Cross(listenerUp, listenerForward);
    // Fails when forward is zero or parallel to up. Both axes then become zero, which PanGains3D
    // turns into a centred sound.
    if (!Normalise(frame.forward) || !Normalise(frame.right))
        frame.forward = frame.right = Vector{0.0f, 0.0f, 0.0f};
    return frame;
}

// Inverse-distance gain. With minDistance 1, maxDistance 10 and rolloffScale 1, distance 4 gives 1
// / (1 + 3) = 0.25, while 50 is held at 10 and gives 0.1: past maxDistance the gain stops falling
// but does not reach zero.
float SystemImpl::DefaultRolloff(const ChannelSlot& c, float distance) const
{
    if (distance <= c.minDistance)
        return 1.0f;
    // Without this, a zero minDistance with a zero rolloffScale would divide 0 by 0 below.
    if (c.minDistance <= 0.0f)
        return 0.0f;
    float d = distance < c.maxDistance ? distance : c.maxDistance;
    return c.minDistance / (c.minDistance + rolloffScale * (d - c.minDistance));
}

void PanGains3D(const ListenerFrame& listener, const ChannelSlot& c, float* left, float* right)
{
    const Vector rel{c.position3D.x - listener.position.x, c.position3D.y - listener.position.y,
                     c.position3D.z - listener.position.z};
    const float x = Dot(rel, listener.right);
    const float z = Dot(rel, listener.forward);
    const float across = sqrtf(x * x + z * z);
    // Sine of the angle from straight ahead, so front and back pan alike. A source at the
    // listener, or directly above, has no direction and takes 0, the centre.
    const float s = across > 1e-6f ? x / across : 0.0f;
    // Keeps l² + r² at 1: s = 0 gives 0.707 on both sides, s = 1 gives 0 and 1.
    float l = sqrtf((1.0f - s) * 0.5f);
    float r = sqrtf((1.0f + s) * 0.5f);
    // Spread blends each side towards the centred gain: at 360 degrees direction no longer
    // matters, and at 180 a source hard right gets about 0.354 and 0.854.
    const float w = c.spread / 360.0f;
    *left = l + (kHalfPower - l) * w;
    *right = r + (kHalfPower - r) * w;
}

// Works in three steps: list the playing 3D channels under stateLock, call the user's callback
// with the lock released, then retake it to store each gain.
void SystemImpl::UpdateRolloff()
{
    RolloffCallback callback;
    int count = 0;
    {
        Mutex::AutoLock lock(stateLock);
        // rollingOff turns away a round started while another is running, such as from inside the
        // callback, which would overwrite rolloffList under the outer loop.
        if (!initialised || rollingOff || rolloffCallback == nullptr)
            return;
        rollingOff = true;
        // The local copy serves the whole round; a callback set meanwhile takes effect from the
        // next one.
        callback = rolloffCallback;
        for (int i = 0; i < maxChannels; ++i)
        {
            const ChannelSlot& c = channels[i];
            if (c.state != kSlotPlaying || (c.mode & k3D) == 0)
                continue;
            rolloffList[count++] = RolloffEntry{i, c.generation, DistanceBetween(c.position3D, listenerPosition)};
        }
    }
    for (int i = 0; i < count; ++i)
    {
        RolloffEntry entry;
        {
            Mutex::AutoLock lock(stateLock);
            // The system may have been shut down while the lock was free, so this is tested again
            // before the list or the channels are touched.
            if (!initialised)
                return;
            entry = rolloffList[i];
        }
        float gain = callback(MakeHandle<Channel>(kHandleChannel, registrySlot, (uint32_t)entry.slot, entry.generation),
                              entry.distance);
        // A NaN, infinite or negative answer becomes silence; gains above 1 are kept.
        if (!IsFinite(gain) || gain < 0.0f)
            gain = 0.0f;
        Mutex::AutoLock lock(stateLock);
        if (!initialised)
            return;
        ChannelSlot& c = channels[entry.slot];
        // The callback may have outlasted the sound. A changed generation means the slot now
        // belongs to another one, which must not inherit this gain.
        if (c.generation == entry.generation && c.state != kSlotFree)
            c.distanceGain = gain;
    }
    Mutex::AutoLock lock(stateLock);
    rollingOff = false;
}
}  // namespace detail

using namespace detail;

// [SECTION] System
Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    SOUNDKIT_FAULT_POINT("System::set3DSettings");
    if (!IsFinite(dopplerScale) || !IsFinite(distanceFactor) || !IsFinite(rolloffScale))
        return kErrInvalidFloat;
    // A zero distanceFactor is refused, but a zero rolloffScale is allowed and makes
    // DefaultRolloff flat for any positive minDistance.
    if (dopplerScale < 0.0f || distanceFactor <= 0.0f || rolloffScale < 0.0f)
        return kErrInvalidParam;
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    s->dopplerScale = dopplerScale;
    s->distanceFactor = distanceFactor;
    s->rolloffScale = rolloffScale;
    return kOk;
}

Result System::set3DListenerAttributes(int listener, const Vector* pos, const Vector* vel, const Vector* forward,
                                       const Vector* up)
{
    SOUNDKIT_FAULT_POINT("System::set3DListenerAttributes");
    if (listener < 0 || listener >= kMaxListeners)
        return kErrInvalidParam;
    if (!FiniteVector(pos) || !FiniteVector(vel) || !FiniteVector(forward) || !FiniteVector(up))
        return kErrInvalidFloat;
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    // Each null argument keeps its stored value, so a caller can move the listener without
    // restating its orientation.
    if (pos != nullptr)
        s->listenerPosition = *pos;
    if (vel != nullptr)
        s->listenerVelocity = *vel;
    if (forward != nullptr)
        s->listenerForward = *forward;
    if (up != nullptr)
        s->listenerUp = *up;
    return kOk;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    SOUNDKIT_FAULT_POINT("System::set3DRolloffCallback");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    // Null is accepted and makes UpdateRolloff return without writing any gains.
    s->rolloffCallback = callback;
    return kOk;
}

// [SECTION] Channel
Result Channel::set3DAttributes(const Vector* pos, const Vector* vel)
{
    SOUNDKIT_FAULT_POINT("Channel::set3DAttributes");
    if (!FiniteVector(pos) || !FiniteVector(vel))
        return kErrInvalidFloat;
    Channel3DAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (pos != nullptr)
        a.slot->position3D = *pos;
    if (vel != nullptr)
        a.slot->velocity3D = *vel;
    return kOk;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    SOUNDKIT_FAULT_POINT("Channel::set3DMinMaxDistance");
    if (!IsFinite(minDistance) || !IsFinite(maxDistance))
        return kErrInvalidFloat;
    // Equal distances are allowed and give a gain of 1 everywhere if positive. DefaultRolloff
    // relies on this order to keep its divisor positive.
    if (minDistance < 0.0f || maxDistance < minDistance)
        return kErrInvalidParam;
    Channel3DAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    a.slot->minDistance = minDistance;
    a.slot->maxDistance = maxDistance;
    return kOk;
}

Result Channel::set3DPanLevel(float level)
{
    SOUNDKIT_FAULT_POINT("Channel::set3DPanLevel");
    if (!IsFinite(level))
        return kErrInvalidFloat;
    Channel3DAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    // Out-of-range levels are clamped and still return kOk, unlike the distances above.
    a.slot->panLevel = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    return kOk;
}

Result Channel::set3DSpread(float angle)
{
    SOUNDKIT_FAULT_POINT("Channel::set3DSpread");
    if (!IsFinite(angle))
        return kErrInvalidFloat;
    Channel3DAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    // The clamp keeps the blend weight in PanGains3D within 0 to 1.
    a.slot->spread = angle < 0.0f ? 0.0f : (angle > 360.0f ? 360.0f : angle);
    return kOk;
}

Result Channel::set3DDopplerLevel(float level)
{
    SOUNDKIT_FAULT_POINT("Channel::set3DDopplerLevel");
    if (!IsFinite(level))
        return kErrInvalidFloat;
    Channel3DAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    // Only the lower end is limited; levels above 1 are stored as given.
    a.slot->dopplerLevel = level < 0.0f ? 0.0f : level;
    return kOk;
}

Result Channel::set3DConeOrientation(const Vector* orientation)
{
    SOUNDKIT_FAULT_POINT("Channel::set3DConeOrientation");
    // Has to come before FiniteVector, which lets null through to the dereference below.
    if (orientation == nullptr)
        return kErrInvalidParam;
    if (!FiniteVector(orientation))
        return kErrInvalidFloat;
    Channel3DAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    // Stored without normalising, so get3DConeOrientation returns the same length that was passed.
    a.slot->cone = *orientation;
    return kOk;
}

Result Channel::get3DConeOrientation(Vector* orientation)
{
    SOUNDKIT_FAULT_POINT("Channel::get3DConeOrientation");
    if (orientation == nullptr)
        return kErrInvalidParam;
    Channel3DAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    *orientation = a.slot->cone;
    return kOk;
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    SOUNDKIT_FAULT_POINT("Channel::setReverbProperties");
    if (properties == nullptr)
        return kErrInvalidParam;
    Channel3DAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    int room = properties->Room;
    // A Room of 1500 is stored as 1000, so getReverbProperties can return a different value from
    // the one set.
    a.slot->reverbRoom = room < kMillibelSilence ? kMillibelSilence : (room > 1000 ? 1000 : room);
    return kOk;
}

Result Channel::getReverbProperties(ReverbChannelProperties* properties)
{
    SOUNDKIT_FAULT_POINT("Channel::getReverbProperties");
    if (properties == nullptr)
        return kErrInvalidParam;
    Channel3DAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    // Only Room is written; the caller's other fields keep what they held.
    properties->Room = a.slot->reverbRoom;
    return kOk;
}
}  // namespace soundkit
