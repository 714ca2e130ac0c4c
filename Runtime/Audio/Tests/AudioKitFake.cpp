// The kit fake: the wrapped kit calls record themselves and then run in the kit
// (AudioTestSupport.h). Each __wrap_ function below replaces the kit call of the same
// mangled name for every caller in the test executable; __real_ reaches the kit's own.
#include <math.h>
#include <string.h>

#include <map>

#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

namespace audiotest
{
namespace
{
    // Stands between the test executable and the kit: a wrapped call notes its arguments or its
    // outcome, and the kit's own function does the work. One shared state, reached through Fake(),
    // holds the notes, the in-memory files and the switches that tests set through kitfake. Calls
    // noted through Record are kept only after StartRecording, while created sounds and suggested
    // types are kept whether or not recording is on. Sound creation is where the fake can change
    // the outcome: it may refuse a sound, or serve it from memory or as raw samples. The state
    // lasts as long as the process, so what one test sets stays for the next until Reset.
    struct FakeState
    {
        // Gates Record only; created and suggestedTypes fill up regardless.
        bool recording = false;
        std::vector<KitCall> calls;
        // Raw bytes by path. The lookup is by the exact string, so a path spelled differently goes
        // to the kit instead.
        std::map<std::string, std::vector<uint8_t>> files;
        bool refuseBankType = false;
        // One entry for each sound opened by path, in call order, with -1 where the caller gave no
        // CreateSoundExInfo.
        std::vector<int> suggestedTypes;
        // Runs after every Channel::stop while set; an empty function means no hook.
        std::function<void()> afterStop;
        bool acceptTrackers = false;
        Mutex createdLock;  // the loading thread creates sounds too
        std::vector<kitfake::CreatedSound> created;
    };

    // The function-local static is built on first use, so a wrapped call made during static
    // initialization already finds a complete state.
    FakeState& Fake()
    {
        static FakeState s_State;
        return s_State;
    }

    // The callers build args whether or not recording is on; here they are either moved into the
    // list or dropped.
    void Record(const char* name, std::vector<double> args)
    {
        FakeState& fake = Fake();
        if (fake.recording)
            fake.calls.push_back(KitCall{name, std::move(args)});
    }

    // Always adds three values. A null vector becomes three NANs, so whatever is appended next
    // keeps its index; NAN compares unequal to itself, so a test has to check for it with isnan.
    void AppendVector(std::vector<double>& args, const soundkit::Vector* v)
    {
        args.push_back(v != nullptr ? v->x : NAN);
        args.push_back(v != nullptr ? v->y : NAN);
        args.push_back(v != nullptr ? v->z : NAN);
    }
}  // namespace

namespace kitfake
{
    // Puts the fake back to its initial state, switches and hook included. Only the created list
    // is cleared under the lock, because a loading thread may be adding to it; the kit itself is
    // not touched.
    void Reset()
    {
        FakeState& fake = Fake();
        fake.recording = false;
        fake.calls.clear();
        fake.files.clear();
        fake.refuseBankType = false;
        fake.suggestedTypes.clear();
        fake.afterStop = nullptr;
        fake.acceptTrackers = false;
        Mutex::AutoLock lock(fake.createdLock);
        fake.created.clear();
    }

    // Also drops what was recorded before, so a second call in the middle of a test starts a fresh
    // list. Recording stays on until Reset.
    void StartRecording()
    {
        Fake().recording = true;
        Fake().calls.clear();
    }

    // Returns a copy, so calls made afterwards do not show up in a list already taken.
    std::vector<KitCall> Calls() { return Fake().calls; }

    std::vector<std::string> CallNames()
    {
        std::vector<std::string> names;
        for (const KitCall& call : Fake().calls)
            names.push_back(call.name);
        return names;
    }

    // Keeps the call order. The name must match in full: "set3DAttributes" finds the channel calls
    // only, since those on reverbs are recorded as "Reverb::set3DAttributes".
    std::vector<KitCall> CallsNamed(const std::string& name)
    {
        std::vector<KitCall> named;
        for (const KitCall& call : Fake().calls)
            if (call.name == name)
                named.push_back(call);
        return named;
    }

    // Stores the samples as their bytes in memory order, two per sample, so 100 samples make a
    // 200-byte file. Adding the same path again replaces the content, and may move the bytes that
    // an earlier FakeCreateSound handed to the kit.
    void AddFile(const std::string& path, const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t>& bytes = Fake().files[path];
        bytes.resize(samples.size() * sizeof(int16_t));
        memcpy(bytes.data(), samples.data(), bytes.size());
    }

    // Affects only sounds opened by path with kSoundTypeFsb suggested; memory and callback sounds
    // still reach the kit.
    void RefuseSuggestedBankType(bool refuse) { Fake().refuseBankType = refuse; }
    std::vector<int> SuggestedTypes() { return Fake().suggestedTypes; }
    void SetAfterStop(std::function<void()> hook) { Fake().afterStop = std::move(hook); }

    // The copy is made while the lock is held, so a sound created on another thread at that moment
    // is either wholly in the list or not in it.
    std::vector<CreatedSound> CreatedSounds()
    {
        Mutex::AutoLock lock(Fake().createdLock);
        return Fake().created;
    }

    // Affects only sounds read through the caller's own file callbacks; a tracker type suggested
    // for a path is not converted.
    void AcceptTrackerTypes(bool accept) { Fake().acceptTrackers = accept; }
}  // namespace kitfake

// The wrappers have C names, the kit symbols they stand for; they live in this namespace
// only for its names.
using namespace soundkit;

// One wrapped channel call: MANGLED is the kit's symbol, PARAMS its parameters after the
// channel, ARGS their names, RECORD the values kept.
#define KIT_CHANNEL_WRAP(MANGLED, NAME, PARAMS, ARGS, RECORD)       \
    extern "C" Result __real_##MANGLED(Channel* self PARAMS);       \
    extern "C" Result __wrap_##MANGLED(Channel* self PARAMS)        \
    {                                                               \
        Record(NAME, RECORD);                                       \
        return __real_##MANGLED(self ARGS);                         \
    }
// The leading comma lets the list follow "self" directly, in the declaration as well as in the
// call. Wrapping the list also carries its inner commas through KIT_CHANNEL_WRAP as one argument.
#define KIT_ARGS(...) , __VA_ARGS__

// Braces do not shield commas from the preprocessor, so a record of several values needs the
// parentheses around std::vector<double>{...}, while a single value can stand in bare braces. The
// casts are needed because list initialization rejects narrowing from bool or an integer to
// double; a float widens without one. A 32-bit value fits a double exactly, so tests can compare
// for equality.
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel7setMuteEb, "setMute", KIT_ARGS(bool mute), KIT_ARGS(mute), {(double)mute})
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel7setModeEj, "setMode", KIT_ARGS(Mode mode), KIT_ARGS(mode), {(double)mode})
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel11setPositionEjj, "setPosition", KIT_ARGS(unsigned int position, TimeUnit unit), KIT_ARGS(position, unit),
                 (std::vector<double>{(double)position, (double)unit}))
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel11setPriorityEi, "setPriority", KIT_ARGS(int priority), KIT_ARGS(priority), {(double)priority})
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel8setDelayENS_9DelayTypeEjj, "setDelay", KIT_ARGS(DelayType type, unsigned int high, unsigned int low),
                 KIT_ARGS(type, high, low), (std::vector<double>{(double)type, (double)high, (double)low}))
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel6setPanEf, "setPan", KIT_ARGS(float pan), KIT_ARGS(pan), {pan})
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel17set3DDopplerLevelEf, "set3DDopplerLevel", KIT_ARGS(float level), KIT_ARGS(level), {level})
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel19set3DMinMaxDistanceEff, "set3DMinMaxDistance", KIT_ARGS(float minDistance, float maxDistance),
                 KIT_ARGS(minDistance, maxDistance), (std::vector<double>{minDistance, maxDistance}))
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel13set3DPanLevelEf, "set3DPanLevel", KIT_ARGS(float level), KIT_ARGS(level), {level})
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel11set3DSpreadEf, "set3DSpread", KIT_ARGS(float angle), KIT_ARGS(angle), {angle})
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel9setVolumeEf, "setVolume", KIT_ARGS(float volume), KIT_ARGS(volume), {volume})
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel12setFrequencyEf, "setFrequency", KIT_ARGS(float frequency), KIT_ARGS(frequency), {frequency})
KIT_CHANNEL_WRAP(_ZN8soundkit7Channel9setPausedEb, "setPaused", KIT_ARGS(bool paused), KIT_ARGS(paused), {(double)paused})

// Calls whose arguments are pointers record what they point at.
extern "C" Result __real__ZN8soundkit7Channel15setChannelGroupEPNS_12ChannelGroupE(Channel* self, ChannelGroup* group);
// Which group was passed is not kept, only whether there was one.
extern "C" Result __wrap__ZN8soundkit7Channel15setChannelGroupEPNS_12ChannelGroupE(Channel* self, ChannelGroup* group)
{
    // 1 for a group, 0 for the master.
    Record("setChannelGroup", {group != nullptr ? 1.0 : 0.0});
    return __real__ZN8soundkit7Channel15setChannelGroupEPNS_12ChannelGroupE(self, group);
}

extern "C" Result __real__ZN8soundkit7Channel19setReverbPropertiesEPKNS_23ReverbChannelPropertiesE(Channel* self,
                                                                                                 const ReverbChannelProperties* p);
extern "C" Result __wrap__ZN8soundkit7Channel19setReverbPropertiesEPKNS_23ReverbChannelPropertiesE(Channel* self,
                                                                                                 const ReverbChannelProperties* p)
{
    // Only Room is kept. A null pointer still records one value, NAN, so the call is visible and
    // its argument count stays the same. The vector type is spelled out because the conditional
    // operator cannot take bare braced lists.
    Record("setReverbProperties", p != nullptr ? std::vector<double>{(double)p->Room} : std::vector<double>{NAN});
    return __real__ZN8soundkit7Channel19setReverbPropertiesEPKNS_23ReverbChannelPropertiesE(self, p);
}

extern "C" Result __real__ZN8soundkit7Channel15set3DAttributesEPKNS_6VectorES3_(Channel* self, const Vector* pos, const Vector* vel);
extern "C" Result __wrap__ZN8soundkit7Channel15set3DAttributesEPKNS_6VectorES3_(Channel* self, const Vector* pos, const Vector* vel)
{
    // Six values: the position at indexes 0 to 2 and the velocity at 3 to 5, also when either
    // pointer is null.
    std::vector<double> args;
    AppendVector(args, pos);
    AppendVector(args, vel);
    Record("set3DAttributes", std::move(args));
    return __real__ZN8soundkit7Channel15set3DAttributesEPKNS_6VectorES3_(self, pos, vel);
}

extern "C" Result __real__ZN8soundkit7Channel20set3DConeOrientationEPKNS_6VectorE(Channel* self, const Vector* orientation);
extern "C" Result __wrap__ZN8soundkit7Channel20set3DConeOrientationEPKNS_6VectorE(Channel* self, const Vector* orientation)
{
    std::vector<double> args;
    AppendVector(args, orientation);
    Record("set3DConeOrientation", std::move(args));
    return __real__ZN8soundkit7Channel20set3DConeOrientationEPKNS_6VectorE(self, orientation);
}

extern "C" Result __real__ZN8soundkit7Channel4stopEv(Channel* self);
extern "C" Result __wrap__ZN8soundkit7Channel4stopEv(Channel* self)
{
    // Recorded before the kit runs, so calls made by the afterStop hook come later in the list
    // than the stop that caused them.
    Record("stop", {});
    const Result result = __real__ZN8soundkit7Channel4stopEv(self);
    // The kit has already returned here, so the hook sees the channel as the stop left it. A hook
    // that stops a channel itself comes back through this wrapper and is run again, so it needs
    // its own end condition.
    if (Fake().afterStop)
        Fake().afterStop();
    return result;
}

extern "C" Result __real__ZN8soundkit5Sound13setLoopPointsEjjjj(Sound* self, unsigned int start, TimeUnit startUnit, unsigned int end,
                                                                 TimeUnit endUnit);
extern "C" Result __wrap__ZN8soundkit5Sound13setLoopPointsEjjjj(Sound* self, unsigned int start, TimeUnit startUnit, unsigned int end,
                                                                 TimeUnit endUnit)
{
    Record("setLoopPoints", {(double)start, (double)startUnit, (double)end, (double)endUnit});
    return __real__ZN8soundkit5Sound13setLoopPointsEjjjj(self, start, startUnit, end, endUnit);
}

extern "C" Result __real__ZN8soundkit6System5closeEv(System* self);
extern "C" Result __wrap__ZN8soundkit6System5closeEv(System* self)
{
    Record("close", {});
    return __real__ZN8soundkit6System5closeEv(self);
}

extern "C" Result __real__ZN8soundkit6System9setDriverEi(System* self, int driver);
extern "C" Result __wrap__ZN8soundkit6System9setDriverEi(System* self, int driver)
{
    Record("setDriver", {(double)driver});
    return __real__ZN8soundkit6System9setDriverEi(self, driver);
}

// Reverbs: the created handle, the properties' Environment, Room and RoomHF, the radii, the
// active flag.
extern "C" Result __real__ZN8soundkit6System12createReverbEPPNS_6ReverbE(System* self, Reverb** reverb);
extern "C" Result __wrap__ZN8soundkit6System12createReverbEPPNS_6ReverbE(System* self, Reverb** reverb)
{
    // The kit has to run first, since it writes the handle through the out parameter. The handle
    // is recorded as a number that can be matched with the one from Reverb::release; a user-space
    // address of up to 48 bits fits the 53 bits of a double exactly.
    const Result result = __real__ZN8soundkit6System12createReverbEPPNS_6ReverbE(self, reverb);
    Record("createReverb", {(double)(uintptr_t)(reverb != nullptr ? *reverb : nullptr)});
    return result;
}

extern "C" Result __real__ZN8soundkit6Reverb13setPropertiesEPKNS_16ReverbPropertiesE(Reverb* self, const ReverbProperties* properties);
extern "C" Result __wrap__ZN8soundkit6Reverb13setPropertiesEPKNS_16ReverbPropertiesE(Reverb* self, const ReverbProperties* properties)
{
    // Null properties leave no record at all, unlike the channel's setReverbProperties, but the
    // call still goes to the kit.
    if (properties != nullptr)
        Record("Reverb::setProperties", {(double)properties->Environment, (double)properties->Room, (double)properties->RoomHF});
    return __real__ZN8soundkit6Reverb13setPropertiesEPKNS_16ReverbPropertiesE(self, properties);
}

extern "C" Result __real__ZN8soundkit6Reverb15set3DAttributesEPKNS_6VectorEff(Reverb* self, const Vector* position, float minDistance,
                                                                             float maxDistance);
extern "C" Result __wrap__ZN8soundkit6Reverb15set3DAttributesEPKNS_6VectorEff(Reverb* self, const Vector* position, float minDistance,
                                                                             float maxDistance)
{
    // The position is passed on but not recorded, so the two radii are at indexes 0 and 1.
    Record("Reverb::set3DAttributes", {minDistance, maxDistance});
    return __real__ZN8soundkit6Reverb15set3DAttributesEPKNS_6VectorEff(self, position, minDistance, maxDistance);
}

extern "C" Result __real__ZN8soundkit6Reverb9setActiveEb(Reverb* self, bool active);
extern "C" Result __wrap__ZN8soundkit6Reverb9setActiveEb(Reverb* self, bool active)
{
    Record("Reverb::setActive", {(double)active});
    return __real__ZN8soundkit6Reverb9setActiveEb(self, active);
}

extern "C" Result __real__ZN8soundkit6Reverb7releaseEv(Reverb* self);
extern "C" Result __wrap__ZN8soundkit6Reverb7releaseEv(Reverb* self)
{
    // The address is taken as a plain number before the kit releases the object; nothing here
    // reads the reverb afterwards.
    Record("Reverb::release", {(double)(uintptr_t)self});
    return __real__ZN8soundkit6Reverb7releaseEv(self);
}

// Files by path come from memory; the sound-bank suggestion may be refused.
extern "C" Result __real__ZN8soundkit6System11createSoundEPKcjPNS_17CreateSoundExInfoEPPNS_5SoundE(System* self, const char* nameOrData,
                                                                                                  Mode mode, CreateSoundExInfo* exinfo,
                                                                                                  Sound** sound);
Result FakeCreateSound(System* self, const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
extern "C" Result __wrap__ZN8soundkit6System11createSoundEPKcjPNS_17CreateSoundExInfoEPPNS_5SoundE(System* self, const char* nameOrData,
                                                                                                  Mode mode, CreateSoundExInfo* exinfo,
                                                                                                  Sound** sound)
{
    // Runs before the record is made, so the record can hold the result; failed and refused
    // attempts are listed too. The lock is not held during creation, so a slow load on one thread
    // does not block CreatedSounds on another.
    const Result result = FakeCreateSound(self, nameOrData, mode, exinfo, sound);
    // With useropen set, the caller's callbacks do the file access, so nameOrData is not taken as
    // a path.
    const bool ownFiles = exinfo != nullptr && exinfo->useropen != nullptr;
    // The name is copied only when it is a path. With kOpenMemory it points at sound bytes that
    // need not end in a zero, and building a string from them could read past their end. The mode
    // and the info are the caller's own, because FakeCreateSound changes copies: a tracker module
    // shows up here with its tracker type, not as raw.
    kitfake::CreatedSound created{(nameOrData != nullptr && (mode & (kOpenMemory | kOpenUser)) == 0 && !ownFiles) ? nameOrData : "",
                                  mode,
                                  exinfo != nullptr ? exinfo->length : 0u,
                                  exinfo != nullptr ? (int)exinfo->format : 0,
                                  exinfo != nullptr ? exinfo->numchannels : 0,
                                  exinfo != nullptr ? exinfo->defaultfrequency : 0,
                                  exinfo != nullptr ? (int)exinfo->suggestedsoundtype : 0,
                                  exinfo != nullptr && exinfo->pcmreadcallback != nullptr,
                                  ownFiles,
                                  Thread::CurrentThreadIsMainThread(),
                                  result};
    Mutex::AutoLock lock(Fake().createdLock);
    Fake().created.push_back(created);
    return result;
}

namespace
{
bool FakeIsTrackerType(int type) { return type == kSoundTypeIt || type == kSoundTypeMod || type == kSoundTypeS3m || type == kSoundTypeXm; }

// The stand-in decoder of tracker modules: their bytes as mono PCM16 at kRate.
CreateSoundExInfo TrackerAsRaw(const CreateSoundExInfo& exinfo)
{
    // Everything not set below carries over, the caller's file callbacks included, so the module's
    // bytes are still read through them.
    CreateSoundExInfo raw = exinfo;
    raw.suggestedsoundtype = kSoundTypeRaw;
    raw.format = kSoundFormatPcm16;
    raw.numchannels = 1;
    raw.defaultfrequency = kRate;
    return raw;
}
}  // namespace

// Chooses one of several routes in order: tracker modules read through callbacks become raw
// samples, other sounds that are not paths go to the kit unchanged, a suggested bank type may be
// refused, and a path known to AddFile is served from memory. Any other path goes to the kit as it
// came.
Result FakeCreateSound(System* self, const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound)
{
    auto real = &__real__ZN8soundkit6System11createSoundEPKcjPNS_17CreateSoundExInfoEPPNS_5SoundE;
    FakeState& fake = Fake();
    // Has to come before the next test, which sends every sound with a useropen callback straight
    // to the kit.
    if (fake.acceptTrackers && exinfo != nullptr && exinfo->useropen != nullptr && FakeIsTrackerType(exinfo->suggestedsoundtype))
    {
        CreateSoundExInfo raw = TrackerAsRaw(*exinfo);
        return real(self, nameOrData, mode | kOpenRaw, &raw, sound);
    }
    if (nameOrData == nullptr || (mode & (kOpenMemory | kOpenUser)) != 0 || (exinfo != nullptr && exinfo->useropen != nullptr))
        return real(self, nameOrData, mode, exinfo, sound);
    // Noted before the refusal, so a refused attempt counts as well. With refusal on, a first try
    // with kSoundTypeFsb and a second with another type leave both types in the list, in that
    // order.
    fake.suggestedTypes.push_back(exinfo != nullptr ? (int)exinfo->suggestedsoundtype : -1);
    if (fake.refuseBankType && exinfo != nullptr && exinfo->suggestedsoundtype == kSoundTypeFsb)
        return kErrFormat;
    auto file = fake.files.find(nameOrData);
    // An added file is served only when there is a CreateSoundExInfo, which gives the offset and
    // length used below; without one the kit gets the path.
    if (file == fake.files.end() || exinfo == nullptr)
        return real(self, nameOrData, mode, exinfo, sound);
    const std::vector<uint8_t>& bytes = file->second;
    // Has to precede the subtraction, which is unsigned and would wrap for an offset past the end.
    // An empty file ends here at any offset, 0 included.
    if (exinfo->fileoffset >= bytes.size())
        return kErrFileEof;
    CreateSoundExInfo memory = *exinfo;
    const unsigned int available = (unsigned int)bytes.size() - exinfo->fileoffset;
    // A length of 0 means the rest of the file, and a longer one is cut to it. For 200 bytes at
    // offset 50, 150 are available: length 0 gives 150, 40 gives 40 and 500 gives 150.
    memory.length = exinfo->length != 0 && exinfo->length < available ? exinfo->length : available;
    memory.format = kSoundFormatPcm16;
    memory.numchannels = 1;
    memory.defaultfrequency = kRate;
    // The pointer is to the start of the stored bytes, and the offset goes along in the copied
    // info. The bytes belong to the fake and stay in place only until Reset or another AddFile for
    // this path.
    return real(self, reinterpret_cast<const char*>(bytes.data()), mode | kOpenMemory | kOpenRaw, &memory, sound);
}
}  // namespace audiotest
