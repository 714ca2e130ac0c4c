/*
 * Turns a mixer constant into a live tree of kit channel groups and effect units and drives it
 * frame by frame. Create builds the tree and runs a first Update. Each Update advances the
 * snapshot transition, blends all values into currentValues, flags those that differ from the last
 * pass and pushes only these to the faders and the kit, then decides whether the mixer may sleep.
 * Transitions and overrides merely change inputs and clear valuesAtRest, so they are heard at the
 * next Update. Indices from the constant are followed unchecked, so it must have passed validation
 * and must outlive the runtime.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include <math.h>
#include <memory>
#include <new>
#include <string.h>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace audiomixer
{
namespace
{
const char kRuntimeFile[] = "Runtime/Audio/mixer/AudioMixerRuntime.cpp";
// Results above this, or below 0, are logged as "Unknown error." instead of being passed to the
// kit's text lookup.
constexpr int kLastKitErrorText = 95;
constexpr uint32_t kEffectStateMuted = 1u << 2;  // the effect state's muted bit
constexpr int kDefaultSampleRate = 48000;
constexpr int kDefaultOutputChannels = 8;
// Marks an exposed parameter without an override, so -infinity itself can't be used as an
// override. It also seeds previousValues, which makes the first pass flag every finite value as
// changed.
constexpr float kNoOverride = -INFINITY;

// Logs a failure and hands the result back unchanged, so a call can be wrapped in place, even
// inside a condition.
soundkit::Result CheckKit(soundkit::Result result, int line)
{
    if (result != soundkit::kOk)
    {
        const char* text = result >= 0 && result <= kLastKitErrorText ? (soundkit::ErrorString)(result) : "Unknown error.";
        PrintfConsole("FMOD error in %s line %d: code=%s (%d)\n", kRuntimeFile, line, text, (int)result);
    }
    return result;
}
// A macro so that __LINE__ is the line of the failing call and not one inside CheckKit.
#define MIXER_KIT_CHECK(expression) CheckKit((expression), __LINE__)

// Null means either a count of 0 or a refused allocation. Elements are value-constructed: plain
// numbers and pointers become 0, while a class with default member values gets those.
template<class T>
T* AllocateZeroed(kinetra::memory::Allocator& allocator, size_t count)
{
    if (count == 0)
        return nullptr;
    T* memory = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T)));
    if (memory != nullptr)
        std::uninitialized_value_construct_n(memory, count);
    return memory;
}

void Free(kinetra::memory::Allocator& allocator, void* memory)
{
    if (memory != nullptr)
        allocator.Deallocate(memory);
}

bool HasIndex(uint32_t index) { return index != kNoIndex; }

// Bypassed when silent, or switched off, but internal units only as a silent send.
bool ShouldBypass(const AudioMixerConstant& constant, const EffectConstant& effect, float wetLevel)
{
    // Any of three switches counts as off: silence, the group's bypassEffects, or the effect's own
    // bypass.
    const bool off = wetLevel == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
    // Kit and plugin units (type 0 and up) follow every switch. Of the negative types only a send
    // can be bypassed, and only by silence: a send at wet 0.5 in a group with bypassEffects keeps
    // running, at wet 0 it stops, and a fader is never bypassed here, since that would drop the
    // group's volume.
    return off && (effect.type >= 0 || (wetLevel == 0.0f && effect.type == kEffectSend));
}

// Asks the unit first and calls setBypass only on a difference. If the query fails, current stays
// false, so then only a request to bypass gets through.
void SyncBypass(soundkit::DSP* unit, bool bypass)
{
    bool current = false;
    MIXER_KIT_CHECK(unit->getBypass(&current));
    if (current != bypass)
        MIXER_KIT_CHECK(unit->setBypass(bypass));
}

soundkit::DSP* CreateHostUnit(const AudioEffectDefinition& definition, soundkit::System* system, void* effectData, float* sideChain)
{
    AudioEffectHandle handle(definition);
    return handle.CreateDSP(system, effectData, sideChain);
}

// The registered plug-in definition with exactly this name, or null.
AudioEffectHandle* FindPluginEffect(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The registry is fetched again for each lookup. If two definitions share a name, the first in
    // registry order wins.
    size_t count = 0;
    AudioEffectHandle* const* handles = UpdateAudioEffectRegistry(count);
    for (size_t i = 0; i < count; ++i)
        if (strncmp(handles[i]->GetDefinition().name, name, sizeof(handles[i]->GetDefinition().name)) == 0)
            return handles[i];
    return nullptr;
}

// Units join a group's chain in the order of these calls, so Create's loop order decides the
// chain. The group must not be null.
void AttachUnit(soundkit::DSP* unit, soundkit::ChannelGroup* group)
{
    MIXER_KIT_CHECK(group->addDSP(unit, nullptr));
}

float TransitionValue(uint32_t type, float a, float b, float t)
{
    // Besides saving work, this keeps equal infinities from giving NaN through b - a.
    if (a == b)
        return b;
    // From -80 to 0 at t = 0.25, linear gives -60, smoothstep -67.5 (factor 0.15625), square -75,
    // square root -40, jump at start 0 and jump at end -80.
    switch (type)
    {
        case kTransitionLinear: return a + t * (b - a);
        case kTransitionSmoothstep:
        {
            const float u = fminf(fmaxf(t, 0.0f), 1.0f);
            return a + (3.0f * u * u - 2.0f * u * u * u) * (b - a);
        }
        case kTransitionSquare: return a + t * t * (b - a);
        case kTransitionSquareRoot: return a + sqrtf(t) * (b - a);
        // At t = 0 the old value still holds; any real progress switches to the new one.
        case kTransitionJumpAtStart: return t > 1e-9f ? b : a;
        case kTransitionJumpAtEnd: return t >= 1.0f ? b : a;
        // Not reached with a validated constant, since validation accepts only known transition
        // types.
        default: return 0.0f;
    }
}
}

// Builds in order of dependence: channel groups, side-chain slices, effect units, VU faders, dry
// paths, then the values. Returns null when the runtime record itself can't be allocated; a unit
// or group the kit refuses is logged and left null, and the later passes test for that.
AudioMixerRuntime* AudioMixerRuntime::Create(const AudioMixerConstant& constant, soundkit::System* system,
                                             kinetra::memory::Allocator& allocator, int32_t startSnapshot, bool suspendEnabled)
{
    AudioMixerRuntime* runtime = AllocateZeroed<AudioMixerRuntime>(allocator, 1);
    if (runtime == nullptr)
        return nullptr;
    const uint32_t groupCount = constant.groupCount;
    const uint32_t effectCount = constant.effectCount;
    runtime->groupChannelGroups = AllocateZeroed<soundkit::ChannelGroup*>(allocator, groupCount);
    runtime->vuFaderUnits = AllocateZeroed<soundkit::DSP*>(allocator, groupCount);
    runtime->embeddedFaderStates = AllocateZeroed<FaderState>(allocator, groupCount);
    runtime->vuFaderStates = AllocateZeroed<FaderState>(allocator, groupCount);
    runtime->effectRecords = AllocateZeroed<EffectUnitRecord>(allocator, effectCount);
    runtime->groupMuted = AllocateZeroed<uint8_t>(allocator, groupCount);
    // Kept as a plain pointer and read later by ConnectOutput and SetSuspended, so the constant
    // may be freed only after Destroy.
    runtime->constant = &constant;

    // A permanently muted group. GetGroupChannelGroup hands it out in place of a muted group, and
    // the master hangs below it until ConnectOutput is called.
    MIXER_KIT_CHECK(system->createChannelGroup("MuteGroup", &runtime->muteGroup));
    if (runtime->muteGroup != nullptr)
        MIXER_KIT_CHECK(runtime->muteGroup->setMute(true));

    int sampleRate = kDefaultSampleRate;
    int channels = kDefaultOutputChannels;
    if (MIXER_KIT_CHECK(system->getSoftwareFormat(&sampleRate, nullptr, &channels, nullptr, nullptr, nullptr)) != soundkit::kOk)
    {
        // Both are set again because a failing call may already have written one of them.
        sampleRate = kDefaultSampleRate;
        channels = kDefaultOutputChannels;
    }
    // Stays 0 if the query fails; the slices then have length 0, no side-chain buffer is allocated
    // and the sends get no unit.
    unsigned int bufferLength = 0;
    MIXER_KIT_CHECK(system->getDSPBufferSize(&bufferLength, nullptr));

    for (uint32_t i = 0; i < groupCount; ++i)
    {
        FaderState& vu = runtime->vuFaderStates[i];
        // Only the master's VU state is initialised and marked here; an embedded fader state is
        // initialised when its fader effect is created.
        if (i == 0)
        {
            InitFaderState(vu, (uint32_t)sampleRate);
            vu.flags.fetch_or(kFaderMaster, std::memory_order_relaxed);
        }
        // Each group's VU fader starts out as the one that applies the volume. A fader effect in
        // the group takes this over further down.
        vu.flags.fetch_or(kFaderApplyGain, std::memory_order_relaxed);
        const char* name = constant.GetGroupName(i);
        MIXER_KIT_CHECK(system->createChannelGroup(name != nullptr ? name : "", &runtime->groupChannelGroups[i]));
    }
    // Without an output the whole tree is silent, because its root sits under the muted group.
    if (groupCount != 0 && runtime->muteGroup != nullptr && runtime->groupChannelGroups[0] != nullptr)
        MIXER_KIT_CHECK(runtime->muteGroup->addGroup(runtime->groupChannelGroups[0]));
    // A separate pass, since a parent may have a higher index than its child and must exist before
    // the child is added. It starts at 1 because group 0 has parent index -1.
    for (uint32_t i = 1; i < groupCount; ++i)
    {
        soundkit::ChannelGroup* parent = runtime->groupChannelGroups[constant.groups[i].parentConstantIndex];
        if (parent != nullptr && runtime->groupChannelGroups[i] != nullptr)
            MIXER_KIT_CHECK(parent->addGroup(runtime->groupChannelGroups[i]));
    }

    // One slice of the side-chain buffers per side-chain target, in effect order.
    const size_t sliceLength = (size_t)channels * bufferLength;
    runtime->sideChainBuffers = AllocateZeroed<float>(allocator, constant.numSideChainBuffers * sliceLength);
    std::vector<AudioEffectHandle*> plugins(effectCount, nullptr);
    size_t nextSlice = 0;
    // All targets get their slices before any unit is created, because a send may come earlier in
    // the list than the effect it feeds. The plugin handles found here are reused by the creation
    // pass.
    for (uint32_t e = 0; e < effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        bool target = effect.type == kEffectDuckVolume || effect.type == kEffectReceive;
        if (effect.type >= kEffectFirstPlugin)
        {
            plugins[e] = FindPluginEffect(constant.GetPluginEffectName((uint32_t)(effect.type - kEffectFirstPlugin)));
            target = plugins[e] != nullptr && plugins[e]->IsSideChainTarget();
        }
        // Slices are handed out without gaps: an effect that isn't a target uses none. Targets
        // beyond numSideChainBuffers keep a null buffer.
        if (target && runtime->sideChainBuffers != nullptr && nextSlice < constant.numSideChainBuffers)
            runtime->effectRecords[e].sideChainBuffer = runtime->sideChainBuffers + sliceLength * nextSlice++;
    }

    for (uint32_t e = 0; e < effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectUnitRecord& record = runtime->effectRecords[e];
        soundkit::ChannelGroup* group = runtime->groupChannelGroups[effect.groupConstantIndex];
        record.unit = nullptr;
        // Serves only the failure message, except for kit units, where it is also the type asked
        // for: 1 stands for internal units and 0 for plugins.
        int requestedType = 1;
        bool reportMissing = true;
        const AudioEffectDefinition* internal = nullptr;
        // The unit receives a pointer into effectRecords (a fader, into embeddedFaderStates), so
        // these arrays must stay in place until Destroy has released the units.
        void* effectData = &record;
        switch (effect.type)
        {
            case kEffectDuckVolume: internal = &DuckVolumeEffectDefinition(); break;
            case kEffectReceive: internal = &ReceiveEffectDefinition(); break;
            case kEffectSend:
                // The target's buffer is the test, not just its index. A send without a usable
                // target gets no unit, and this is not reported as an error.
                if (HasIndex(effect.sendTargetEffectIndex) && runtime->effectRecords[effect.sendTargetEffectIndex].sideChainBuffer != nullptr)
                {
                    // Borrowed from the target: the send's record reaches the same slice, which is
                    // freed once, as part of sideChainBuffers.
                    record.sideChainBuffer = runtime->effectRecords[effect.sendTargetEffectIndex].sideChainBuffer;
                    internal = &SendEffectDefinition();
                }
                else
                    reportMissing = false;
                break;
            case kEffectFader:
            {
                FaderState& fader = runtime->embeddedFaderStates[effect.groupConstantIndex];
                internal = &FaderEffectDefinition();
                effectData = &fader;
                InitFaderState(fader, (uint32_t)sampleRate);
                fader.flags.fetch_or(kFaderApplyGain, std::memory_order_relaxed);
                // The embedded fader now applies the volume, so the VU fader must not, or the gain
                // would count twice.
                runtime->vuFaderStates[effect.groupConstantIndex].flags.fetch_and(~(uint32_t)kFaderApplyGain, std::memory_order_relaxed);
                break;
            }
            default: break;
        }
        if (internal != nullptr)
        {
            // A send writes into its target's buffer; only side-chain targets own one.
            float* sideChain = effect.type == kEffectSend || effect.type == kEffectFader ? nullptr : record.sideChainBuffer;
            record.unit = CreateHostUnit(*internal, system, effectData, sideChain);
            if (record.unit != nullptr && group != nullptr)
            {
                // Bypassed before joining the chain and switched on at the end of Create, once the
                // connections and start values are in place.
                MIXER_KIT_CHECK(record.unit->setBypass(true));
                AttachUnit(record.unit, group);
            }
        }
        else if (effect.type == kEffectMixerUnit || (effect.type >= kEffectFirstKitType && effect.type <= kEffectLastKitType))
        {
            // Kit effects carry the kit's own type number; only the mixer unit, stored as -1,
            // needs translating.
            requestedType = effect.type == kEffectMixerUnit ? soundkit::kDSPTypeMixer : effect.type;
            if (system->createDSPByType((soundkit::DSPType)requestedType, &record.unit) == soundkit::kOk && record.unit != nullptr)
                AttachUnit(record.unit, group);
            else
            {
                // Later passes take a non-null unit as usable, so nothing may remain here after a
                // failed call.
                record.unit = nullptr;
                ErrorString("Could not initialise internal audio effect");
            }
        }
        else if (effect.type >= kEffectFirstPlugin)
        {
            requestedType = 0;
            const char* name = constant.GetPluginEffectName((uint32_t)(effect.type - kEffectFirstPlugin));
            AudioEffectHandle* plugin = plugins[e];
            if (plugin == nullptr)
            {
                ErrorString(Format("Audio effect %s could not be found. Check that the project contains the correct native audio "
                                         "plugin libraries and that the importer settings are set up correctly.",
                                         name != nullptr ? name : "")
                                .c_str());
                // Skips the general message below, as the missing plugin has just been reported by
                // name. The record's unit stays null.
                continue;
            }
            record.unit = plugin->CreateDSP(system, nullptr, record.sideChainBuffer);
            if (record.unit == nullptr)
                ErrorString(Format("Audio effect %s could not be found. Check that the project contains the correct native audio "
                                         "plugin libraries and that the importer settings are set up correctly.",
                                         plugin->GetDefinition().name)
                                .c_str());
            else
                AttachUnit(record.unit, group);
        }
        if (record.unit == nullptr && reportMissing)
            ErrorString(Format("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to "
                                     "support it.\n",
                                     requestedType)
                            .c_str());
    }

    // Runs after all effects are attached, so the VU fader is the last unit added to its group.
    for (uint32_t i = 0; i < groupCount; ++i)
    {
        FaderState& vu = runtime->vuFaderStates[i];
        // A group whose volume sits in a fader effect needs no VU unit. The master keeps one
        // regardless, because SuspendQuietMixer reads the level from its state.
        if ((vu.flags.load(std::memory_order_relaxed) & (kFaderApplyGain | kFaderMaster)) == 0)
            continue;
        soundkit::DSP* unit = CreateHostUnit(VUFaderEffectDefinition(), system, &vu, nullptr);
        if (unit != nullptr && runtime->groupChannelGroups[i] != nullptr)
        {
            MIXER_KIT_CHECK(unit->setBypass(true));
            AttachUnit(unit, runtime->groupChannelGroups[i]);
        }
        runtime->vuFaderUnits[i] = unit;
    }

    // Wet-mixed units get a dry path from their input straight to the unit after them.
    for (uint32_t e = 0; e < effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectUnitRecord& record = runtime->effectRecords[e];
        record.wetConnection = nullptr;
        record.dryConnection = nullptr;
        // Start level until the first Update stores the real one; an effect without a unit counts
        // as silent.
        record.wetLevel.store(record.unit != nullptr ? 1.0f : 0.0f, std::memory_order_relaxed);
        // Internal side-chain effects get no dry path and no wet connection; their wet level lives
        // only in the record.
        if (record.unit == nullptr || !HasIndex(effect.wetMixLevelIndex) || effect.type == kEffectDuckVolume ||
            effect.type == kEffectReceive || effect.type == kEffectSend)
            continue;
        // For a chain A, unit, B this finds A and B, keeps the connection from unit to B as the
        // wet one, and adds a dry one from A to B. The neighbours come from the kit's real chain,
        // so every unit must already be attached.
        soundkit::DSP* input = nullptr;
        soundkit::DSP* output = nullptr;
        if (MIXER_KIT_CHECK(record.unit->getInput(0, &input, nullptr)) != soundkit::kOk ||
            MIXER_KIT_CHECK(record.unit->getOutput(0, &output, &record.wetConnection)) != soundkit::kOk || input == nullptr ||
            output == nullptr)
            continue;
        MIXER_KIT_CHECK(output->addInput(input, &record.dryConnection));
    }

    const int32_t snapshotCount = (int32_t)constant.snapshotCount;
    // With 3 snapshots, -1 becomes 0 and 7 becomes 2. With none, the upper clamp yields -1, which
    // the next step lifts to 0.
    runtime->targetSnapshot = startSnapshot < 0 ? 0 : (startSnapshot >= snapshotCount ? snapshotCount - 1 : startSnapshot);
    if (runtime->targetSnapshot < 0)
        runtime->targetSnapshot = 0;
    runtime->valueCount = constant.GetValueCount();
    runtime->fromValues = AllocateZeroed<float>(allocator, runtime->valueCount);
    runtime->currentValues = AllocateZeroed<float>(allocator, runtime->valueCount);
    runtime->previousValues = AllocateZeroed<float>(allocator, runtime->valueCount);
    runtime->changedFlags = AllocateZeroed<uint8_t>(allocator, runtime->valueCount);
    runtime->exposedOverrides = AllocateZeroed<float>(allocator, constant.exposedParameterCount);
    // The start values come from snapshot 0 even when another one is the target; with progress at
    // 1 the first Update lands on the target anyway. Without snapshots valueCount is 0 and nothing
    // is read.
    for (uint64_t i = 0; i < runtime->valueCount; ++i)
    {
        runtime->previousValues[i] = kNoOverride;
        runtime->fromValues[i] = constant.snapshots[0].values[i];
    }
    for (uint32_t k = 0; k < constant.exposedParameterCount; ++k)
        runtime->exposedOverrides[k] = kNoOverride;
    // A finished transition: Update takes the target's values at once.
    runtime->transitionProgress = 1.0f;
    runtime->transitionDuration = 0.0f;

    // Must come before the first Update, which may bypass silent effects again; afterwards it
    // would undo that.
    for (uint32_t e = 0; e < effectCount; ++e)
        if (runtime->effectRecords[e].unit != nullptr)
            MIXER_KIT_CHECK(runtime->effectRecords[e].unit->setBypass(false));
    for (uint32_t i = 0; i < groupCount; ++i)
        if (runtime->vuFaderUnits[i] != nullptr)
            MIXER_KIT_CHECK(runtime->vuFaderUnits[i]->setBypass(false));

    // Without this flag SuspendQuietMixer never puts the mixer to sleep, though it still wakes it.
    if (suspendEnabled && groupCount != 0)
        runtime->vuFaderStates[0].flags.fetch_or(kFaderTrackSuspend, std::memory_order_relaxed);

    // Pushes every start value to the kit before the caller sees the runtime. The duration is 0,
    // so the zero deltaTime doesn't matter.
    Update(constant, *runtime, system, 0.0f, kInitialSuspendThreshold);
    return runtime;
}

namespace
{
bool UpdateMixerValues(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, float progress);
void PushChangedMixerValues(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);
void SuspendQuietMixer(AudioMixerRuntime& runtime, const AudioMixerConstant& constant, float suspendThreshold);
}  // namespace

void AudioMixerRuntime::Update(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, soundkit::System*, float deltaTime,
                               float suspendThreshold)
{
    // A duration of 0 or less finishes at once and avoids the division. Otherwise progress grows
    // by the elapsed share: 0.25 with 0.1 s of a 2 s transition becomes 0.30.
    float progress = runtime.transitionDuration <= 0.0f ? 1.0f : runtime.transitionProgress + deltaTime / runtime.transitionDuration;
    progress = fminf(progress, 1.0f);
    // The passes are skipped only if the last one changed nothing and progress stands still. After
    // a transition lands, one more pass typically finds no change and sets valuesAtRest; from then
    // on a frame costs only the suspend check. It has to be compared before transitionProgress is
    // overwritten.
    const bool atRest = runtime.valuesAtRest && progress == runtime.transitionProgress;
    runtime.transitionProgress = progress;
    if (!atRest)
    {
        runtime.valuesAtRest = !UpdateMixerValues(constant, runtime, progress);
        PushChangedMixerValues(constant, runtime);
    }
    // Runs even at rest, since sources start and stop independently of the mixer's values.
    SuspendQuietMixer(runtime, constant, suspendThreshold);
}

namespace
{
// The value passes run in fixed runs over unaliased arrays, which the compiler turns into
// vector code (the plain loops stay scalar); the tail runs value by value.
constexpr uint64_t kValueRun = 16;

// a + t (b - a), or b itself where a equals b (the blend of equal infinities is NaN). The
// choice is made on the bits, so the run has no branch.
inline float BlendValue(float a, float b, float t)
{
    // With two equal infinities this is NaN, which the selection below then discards.
    const float blended = a + t * (b - a);
    uint32_t target, mixed;
    memcpy(&target, &b, sizeof(target));
    memcpy(&mixed, &blended, sizeof(mixed));
    // The unsigned wrap turns 1 into all ones, which selects b, and leaves 0 as it is, which
    // selects the blend.
    const uint32_t same = 0u - (uint32_t)(a == b);
    const uint32_t chosen = (target & same) | (mixed & ~same);
    float result;
    memcpy(&result, &chosen, sizeof(result));
    return result;
}

// The arrays must not overlap. With 35 values, two runs cover 0 to 31 and the tail covers 32 to
// 34.
void BlendValues(const float* __restrict from, const float* __restrict to, float* __restrict current, float t, uint64_t count)
{
    uint64_t i = 0;
    for (; i + kValueRun <= count; i += kValueRun)
        for (uint64_t k = 0; k < kValueRun; ++k)
            current[i + k] = BlendValue(from[i + k], to[i + k], t);
    for (; i < count; ++i)
        current[i] = BlendValue(from[i], to[i], t);
}

// Flags where current differs from previous, then previous := current; any flag set.
bool KeepValues(const float* __restrict current, float* __restrict previous, uint8_t* __restrict changed, uint64_t count)
{
    uint8_t any = 0;
    uint64_t i = 0;
    for (; i + kValueRun <= count; i += kValueRun)
        for (uint64_t k = 0; k < kValueRun; ++k)
        {
            const float value = current[i + k];
            // NaN differs even from itself, so a NaN value is flagged on every pass and keeps the
            // mixer from coming to rest.
            const uint8_t flag = value != previous[i + k] ? 1 : 0;
            changed[i + k] = flag;
            // Gathered with an or instead of an early exit, since every value has to be flagged
            // and kept anyway.
            any |= flag;
            previous[i + k] = value;
        }
    for (; i < count; ++i)
    {
        const float value = current[i];
        const uint8_t flag = value != previous[i] ? 1 : 0;
        changed[i] = flag;
        any |= flag;
        previous[i] = value;
    }
    return any != 0;
}

// The interpolation, the overrides and the changed flags; whether any flag is set.
bool UpdateMixerValues(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, float progress)
{
    const uint64_t count = runtime.valueCount;
    float* const current = runtime.currentValues;
    const float* const from = runtime.fromValues;
    if (constant.snapshotCount != 0 && count != 0)
    {
        const SnapshotConstant& target = constant.snapshots[runtime.targetSnapshot];
        const float* const to = &target.values[0];
        // Everything is blended linearly first; the few values with a listed transition type are
        // then computed again from the same endpoints.
        BlendValues(from, to, current, progress, count);
        for (uint32_t j = 0; j < target.transitionCount; ++j)
        {
            // If a value is listed twice, the later entry wins.
            const uint32_t i = target.transitionIndices[j];
            current[i] = TransitionValue(target.transitionTypes[j], from[i], to[i], progress);
        }
    }
    // Applied after the blend so that an override beats the snapshot. Since current is rebuilt on
    // every pass, a cleared override falls back to the blend by itself. Where two parameters share
    // a value, the higher k wins.
    for (uint32_t k = 0; k < constant.exposedParameterCount; ++k)
        if (runtime.exposedOverrides[k] != kNoOverride)
            current[constant.exposedParameterIndices[k]] = runtime.exposedOverrides[k];
    // The steps after read only the flags and the current values.
    return KeepValues(current, runtime.previousValues, runtime.changedFlags, count);
}

// Changed volumes, pitches, wet levels and parameters into the faders and the kit.
void PushChangedMixerValues(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        const GroupConstant& group = constant.groups[g];
        soundkit::ChannelGroup* channelGroup = runtime.groupChannelGroups[g];
        // The flags belong to the last UpdateMixerValues pass, so this function has to follow it
        // directly.
        if (runtime.changedFlags[group.volumeIndex])
        {
            const float gain = DecibelsToGain(runtime.currentValues[group.volumeIndex]);
            // Create leaves the apply-gain flag on one of the two states: the embedded one if the
            // group has a fader effect, otherwise the VU one. The other is skipped.
            for (FaderState* fader : {&runtime.embeddedFaderStates[g], &runtime.vuFaderStates[g]})
            {
                if ((fader->flags.load(std::memory_order_relaxed) & kFaderApplyGain) == 0)
                    continue;
                fader->targetGain.store(gain, std::memory_order_relaxed);
                if (channelGroup != nullptr)
                    MIXER_KIT_CHECK(channelGroup->setAudibilityFactor(gain));
            }
        }
        // Pitch is already a ratio and goes to the kit unconverted, unlike the volume.
        if (runtime.changedFlags[group.pitchIndex] && channelGroup != nullptr)
            MIXER_KIT_CHECK(channelGroup->setPitch(runtime.currentValues[group.pitchIndex]));
    }

    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectUnitRecord& record = runtime.effectRecords[e];
        if (record.unit == nullptr)
            continue;
        if (HasIndex(effect.wetMixLevelIndex) && runtime.changedFlags[effect.wetMixLevelIndex])
        {
            const float wet = DecibelsToGain(runtime.currentValues[effect.wetMixLevelIndex]);
            // Stored even without a wet connection: internal effects, ApplyBypass and the next
            // effect's dry mix read it from the record.
            record.wetLevel.store(wet, std::memory_order_relaxed);
            if (record.wetConnection != nullptr)
            {
                MIXER_KIT_CHECK(record.wetConnection->setMix(wet));
                if (record.dryConnection != nullptr)
                {
                    // The dry path leaves from the previous unit and so misses that unit's own wet
                    // connection; its level has to be multiplied in here. With wet 0.25 after an
                    // effect at 0.5, the dry mix is 0.75 * 0.5 = 0.375. Without a dry path on the
                    // previous effect the factor stays 1.
                    float previousWet = 1.0f;
                    if (HasIndex(effect.prevEffectIndex) && runtime.effectRecords[effect.prevEffectIndex].dryConnection != nullptr)
                        previousWet = runtime.effectRecords[effect.prevEffectIndex].wetLevel.load(std::memory_order_relaxed);
                    MIXER_KIT_CHECK(record.dryConnection->setMix((1.0f - wet) * previousWet));
                }
            }
            // Silence is only known once the new level is, so the bypass state is settled here.
            SyncBypass(record.unit, ShouldBypass(constant, effect, wet));
        }
        for (uint32_t k = 0; k < effect.parameterCount; ++k)
        {
            const uint32_t index = effect.parameterIndices[k];
            if (!runtime.changedFlags[index])
                continue;
            // Parameter k of the unit takes the value at parameterIndices[k]; several parameters
            // may share one value.
            const soundkit::Result result = record.unit->setParameter((int)k, runtime.currentValues[index]);
            // An invalid float leads to no log line; other failures are reported.
            if (result != soundkit::kErrInvalidFloat)
                MIXER_KIT_CHECK(result);
        }
    }
}

void SuspendQuietMixer(AudioMixerRuntime& runtime, const AudioMixerConstant& constant, float suspendThreshold)
{
    if (constant.groupCount == 0)
        return;
    // Called on each Update while something plays, which also keeps resetting the suspend
    // countdown.
    if (AudioMixerRuntime::IsAnythingPlaying(runtime.groupChannelGroups[0]))
        AudioMixerRuntime::SetSuspended(runtime, false);
    else
    {
        FaderState& master = runtime.vuFaderStates[0];
        // Sleep needs all three: tracking switched on, the master's level below the threshold, and
        // the countdown run out.
        if ((master.flags.load(std::memory_order_relaxed) & kFaderTrackSuspend) != 0 && suspendThreshold > master.suspendLevel &&
            master.suspendCountdown.load(std::memory_order_relaxed) == 0)
        {
            // No longer 0, so the following quiet Updates don't suspend again.
            master.suspendCountdown.store(-1, std::memory_order_relaxed);
            AudioMixerRuntime::SetSuspended(runtime, true);
        }
    }
}

}  // namespace

// Needs the constant given to Create, because the array lengths come from it. Null is accepted.
void AudioMixerRuntime::Destroy(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, soundkit::System* system,
                                kinetra::memory::Allocator& allocator)
{
    if (runtime == nullptr)
        return;
    // Units go first, then the groups holding them, then a system update, and only then the
    // arrays, since the units were given pointers into those.
    for (uint32_t e = 0; e < constant.effectCount; ++e)
        if (runtime->effectRecords[e].unit != nullptr)
            MIXER_KIT_CHECK(runtime->effectRecords[e].unit->release());
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        if (runtime->vuFaderUnits[g] != nullptr)
            MIXER_KIT_CHECK(runtime->vuFaderUnits[g]->release());
        if (runtime->groupChannelGroups[g] != nullptr)
            MIXER_KIT_CHECK(runtime->groupChannelGroups[g]->release());
    }
    if (runtime->muteGroup != nullptr)
        MIXER_KIT_CHECK(runtime->muteGroup->release());
    if (system != nullptr)
        MIXER_KIT_CHECK(system->update());
    // Arrays with a count of 0 are null, which Free skips.
    for (void* array : {(void*)runtime->groupChannelGroups, (void*)runtime->vuFaderUnits, (void*)runtime->embeddedFaderStates,
                        (void*)runtime->vuFaderStates, (void*)runtime->effectRecords, (void*)runtime->fromValues,
                        (void*)runtime->currentValues, (void*)runtime->previousValues, (void*)runtime->changedFlags,
                        (void*)runtime->exposedOverrides, (void*)runtime->groupMuted, (void*)runtime->sideChainBuffers})
        Free(allocator, array);
    allocator.Deallocate(runtime);
}

void AudioMixerRuntime::FreeConstant(AudioMixerConstant* constant, kinetra::memory::Allocator& allocator)
{
    // The constant is one block (the record and its arrays).
    FreeMixerConstant(constant, allocator);
}

// The snapshot index isn't checked and must lie below the constant's snapshot count.
void AudioMixerRuntime::BeginTransition(AudioMixerRuntime& runtime, int32_t snapshot, float duration)
{
    // A new target starts from the current values, so interrupting a fade halfway at -40 continues
    // from -40 without a jump; active overrides are part of that start. The same target keeps its
    // progress and only changes speed: at 0.5 with a duration of 4 s, 2 s remain.
    if (snapshot != runtime.targetSnapshot)
    {
        if (runtime.valueCount != 0)
            memcpy(runtime.fromValues, runtime.currentValues, sizeof(float) * runtime.valueCount);
        runtime.transitionProgress = 0.0f;
        runtime.targetSnapshot = snapshot;
    }
    runtime.transitionDuration = duration;
    runtime.valuesAtRest = false;
}

int32_t AudioMixerRuntime::FindSnapshotByName(const AudioMixerConstant& constant, const char* name)
{
    return constant.FindSnapshotIndex(name);
}

int32_t AudioMixerRuntime::FindExposedParameter(const AudioMixerConstant& constant, const char* name)
{
    // Only hashes are compared and the first match wins. The result is a position among the
    // exposed parameters, as the override functions expect, not a value index.
    const uint32_t hash = MixerNameHash(name);
    for (uint32_t k = 0; k < constant.exposedParameterCount; ++k)
        if (constant.exposedParameterNames[k] == hash)
            return (int32_t)k;
    return -1;
}

// The index isn't checked, so a -1 from FindExposedParameter must be caught by the caller.
void AudioMixerRuntime::SetExposedOverride(AudioMixerRuntime& runtime, int32_t index, float value)
{
    runtime.exposedOverrides[index] = value;
    runtime.valuesAtRest = false;
}

void AudioMixerRuntime::ClearExposedOverride(AudioMixerRuntime& runtime, int32_t index)
{
    // The value drops back to the snapshot blend at the next Update, at once and without a fade.
    runtime.exposedOverrides[index] = kNoOverride;
    runtime.valuesAtRest = false;
}

void AudioMixerRuntime::ClearAllExposedOverrides(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    for (uint32_t k = 0; k < constant.exposedParameterCount; ++k)
        runtime.exposedOverrides[k] = kNoOverride;
    runtime.valuesAtRest = false;
}

int32_t AudioMixerRuntime::FindGroupByGUID(const AudioMixerConstant& constant, const GUID& guid)
{
    return constant.FindGroupIndex(guid);
}

soundkit::ChannelGroup* AudioMixerRuntime::GetGroupChannelGroup(const AudioMixerConstant& constant, const AudioMixerRuntime& runtime,
                                                                const GUID& guid)
{
    const int32_t index = FindGroupByGUID(constant, guid);
    if (index < 0)
        return nullptr;
    // Muting acts at this lookup: a source that asks now plays into the muted group, while
    // channels already in the real group are not moved.
    return runtime.groupMuted[index] ? runtime.muteGroup : runtime.groupChannelGroups[index];
}

void AudioMixerRuntime::ConnectOutput(AudioMixerRuntime& runtime, soundkit::ChannelGroup* output)
{
    // Takes the master out from under the mute group, which makes the mixer audible. A null output
    // leaves it where it is.
    if (output != nullptr && runtime.constant->groupCount != 0 && runtime.groupChannelGroups[0] != nullptr)
        MIXER_KIT_CHECK(output->addGroup(runtime.groupChannelGroups[0]));
}

// Covers the group's own effects only; child groups keep their state.
void AudioMixerRuntime::SetGroupMuted(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, uint32_t group, bool muted)
{
    runtime.groupMuted[group] = muted ? 1 : 0;
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        soundkit::DSP* unit = runtime.effectRecords[e].unit;
        if (effect.groupConstantIndex != group || effect.type < 0 || unit == nullptr)
            continue;
        void* userData = nullptr;
        if (MIXER_KIT_CHECK(unit->getUserData(&userData)) != soundkit::kOk || userData == nullptr)
            continue;
        AudioEffectState* state = static_cast<AudioEffectState*>(userData);
        // Changes just this one bit: flags of 1 become 5 when muted and 1 again when unmuted.
        state->flags = muted ? (state->flags | kEffectStateMuted) : (state->flags & ~kEffectStateMuted);
    }
}

// Update settles bypass only where a wet level changed, so a change to a bypass switch in the
// constant takes effect through this call, using the last stored wet levels.
void AudioMixerRuntime::ApplyBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        EffectUnitRecord& record = runtime.effectRecords[e];
        if (record.unit != nullptr)
            SyncBypass(record.unit, ShouldBypass(constant, constant.effects[e], record.wetLevel.load(std::memory_order_relaxed)));
    }
}

void AudioMixerRuntime::SetSuspended(AudioMixerRuntime& runtime, bool suspended)
{
    // Suspension works on the master's head unit, so without a master there is nothing to switch.
    if (runtime.constant->groupCount == 0 || runtime.groupChannelGroups[0] == nullptr)
        return;
    soundkit::DSP* head = nullptr;
    if (MIXER_KIT_CHECK(runtime.groupChannelGroups[0]->getDSPHead(&head)) != soundkit::kOk || head == nullptr)
        return;
    bool active = false;
    MIXER_KIT_CHECK(head->getActive(&active));
    // A wake request while already awake resets the countdown to one second's worth of samples,
    // 48000 at 48 kHz. As long as something plays it can't run out.
    if (active && !suspended)
    {
        soundkit::System* system = nullptr;
        int sampleRate = 0;
        if (MIXER_KIT_CHECK(head->getSystemObject(&system)) == soundkit::kOk && system != nullptr &&
            MIXER_KIT_CHECK(system->getSoftwareFormat(&sampleRate, nullptr, nullptr, nullptr, nullptr, nullptr)) == soundkit::kOk)
            runtime.vuFaderStates[0].suspendCountdown.store(sampleRate, std::memory_order_relaxed);
    }
    MIXER_KIT_CHECK(head->setActive(!suspended));
}

// Searches the group's own channels, then its children recursively, and stops at the first playing
// channel. A kit call that fails counts as not playing and isn't logged. Sources sent to the mute
// group aren't below the master and so don't keep the mixer awake.
bool AudioMixerRuntime::IsAnythingPlaying(soundkit::ChannelGroup* group)
{
    if (group == nullptr)
        return false;
    int channels = 0;
    if (group->getNumChannels(&channels) == soundkit::kOk)
        for (int i = 0; i < channels; ++i)
        {
            soundkit::Channel* channel = nullptr;
            bool playing = false;
            if (group->getChannel(i, &channel) == soundkit::kOk && channel != nullptr && channel->isPlaying(&playing) == soundkit::kOk &&
                playing)
                return true;
        }
    int groups = 0;
    if (group->getNumGroups(&groups) == soundkit::kOk)
        for (int i = 0; i < groups; ++i)
        {
            soundkit::ChannelGroup* child = nullptr;
            if (group->getGroup(i, &child) == soundkit::kOk && IsAnythingPlaying(child))
                return true;
        }
    return false;
}
}
