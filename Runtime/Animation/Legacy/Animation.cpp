// The legacy Animation component: its lifecycle, states, playing, queueing, layer sync,
// the per-frame update, sampling and culling by renderer visibility.
#include "Runtime/Animation/Components/Animation.h"

#include <string.h>

#include <algorithm>
#include <limits>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
    const char kLegacyClipWarning[] = "The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.";
    const char kDefaultClipMissing[] = "Default clip could not be found in attached animations list.";
    const char kStateNotAttached[] =
        "The animation state %s could not be played because it is not attached to the animation component!\n"
        "You have to provide an animation state that is attached to the same animation component.";
    // Load, activation and instantiation awakes play the default clip.
    const int kAnimationPlayOnAwakeModes = 0x0D;
    // Fades of this length or shorter switch at once in CrossFade, so 0.001 is still immediate and
    // 0.002 is a real fade.
    const float kAnimationImmediateCrossFade = 0.001f;
    // The comparisons are strict: a state of weight exactly 0.0001 does not cause a sample, and a
    // synced layer whose weights sum to no more than this keeps its own times.
    const float kAnimationContributionThreshold = 0.0001f;
    // A state that stopped this update is sampled once more just above the threshold.
    const float kAnimationLastFrameWeight = 0.0001001f;

    // Without a time manager the clock reads 0, so states can still be created and updated.
    double AnimationEngineTime()
    {
        const TimeManager* time = GetTimeManagerIfExists();
        return time != nullptr ? time->GetTime() : 0.0;
    }

    bool AnimationStopsByItself(int32_t mode) { return mode == kWrapModeDefault || mode == kWrapModeOnce; }

    // Depth first through the whole hierarchy below the transform, taking at most one renderer
    // from each GameObject. The recursion goes as deep as the hierarchy.
    void CollectCullingRenderers(Transform& transform, dynamic_array<Renderer*>& renderers)
    {
        if (Renderer* renderer = transform.GetGameObject().QueryComponent<Renderer>())
            renderers.push_back(renderer);
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            CollectCullingRenderers(transform.GetChild(i), renderers);
    }

    // Highest layer first; within a layer by name, descending bytes (a longer name after an
    // equal prefix is the greater).
    bool AnimationStateSortsBefore(const AnimationState* a, const AnimationState* b)
    {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        // strcmp compares unsigned bytes, so within a layer "walk" sorts before "Run". Equal names
        // give false both ways, as the sort requires.
        return strcmp(a->GetName().c_str(), b->GetName().c_str()) > 0;
    }
}

// [SECTION] Object and component overrides
Animation::Animation(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_AffectedTransforms(kMemAnimation), m_CullingRenderers(kMemAnimation),
      m_BoundCurves(kMemAnimation), m_States(kMemAnimation), m_ManagerNode(this), m_SyncedLayers(kMemAnimation),
      m_Queue(kMemAnimation)
{
}

// Renderers hold this object as the user data of their callback, so the registrations must go
// before the memory does. DestroyStates may already have run in CleanupBeforeDestroy; a second run
// finds empty lists.
Animation::~Animation()
{
    StopListeningToRenderers();
    m_BoundCurves.clear();
    DestroyStates();
}

void Animation::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    StopListeningToRenderers();
    // With no states yet there is nothing to cull; BuildStates does this step itself once it has
    // created them.
    if (m_CullingType == kAnimationBasedOnRenderers && !m_States.empty())
        RecomputeCulling();
    const GameObject* gameObject = GetGameObjectPtr();
    if ((mode & kAnimationPlayOnAwakeModes) != 0 && m_PlayAutomatically && gameObject != nullptr &&
        gameObject->IsActiveInHierarchy() && IsWorldPlaying())
        PlayDefault(kPlayStopAll);
}

// States go first, then the list node, so that the manager no longer reaches this component while
// the base class tears down.
void Animation::CleanupBeforeDestroy()
{
    DestroyStates();
    m_ManagerNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

// States stay in the list, only stopped, so they can be played again after reactivation. Queued
// clones are just flagged here; UpdateAnimation is what deletes them.
void Animation::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    for (AnimationState* state : m_States)
        state->Stop();
    // Clones waiting in the queue would otherwise stay in the list for good.
    for (QueuedAnimation& entry : m_Queue)
        entry.state->SetFlag(AnimationState::kDestroyNextUpdate, true);
    m_Queue.clear();
    if (!m_BoundCurves.empty())
        ClearBoundCurves();
}

// Recomputes the list membership from scratch: the node is unlinked first and linked again only if
// the conditions hold. Calling it after a change of visibility or states therefore also serves to
// take the component off its list.
void Animation::AddToManager()
{
    m_ManagerNode.RemoveFromList();
    LegacyAnimationManager* manager = GetLegacyAnimationManager();
    const GameObject* gameObject = GetGameObjectPtr();
    if (manager == nullptr || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (!IsWorldPlaying())
    {
        // Outside play mode the enabled flag, culling and the presence of states are not
        // consulted, and the frame list is used even when m_AnimatePhysics is set.
        manager->GetFrameList().push_front(m_ManagerNode);
        return;
    }
    // m_Visible only matters for culling types other than kAnimationAlwaysAnimate.
    const bool notCulled = m_Visible || m_CullingType == kAnimationAlwaysAnimate;
    if (GetEnabled() && notCulled && !m_States.empty())
        (m_AnimatePhysics ? manager->GetFixedList() : manager->GetFrameList()).push_front(m_ManagerNode);
}

void Animation::RemoveFromManager() { m_ManagerNode.RemoveFromList(); }

// [SECTION] States and playing
void Animation::DestroyStates()
{
    // m_States owns every state, queued clones included. The queue holds plain pointers to the
    // same objects, so it has to be emptied together with the list.
    for (AnimationState* state : m_States)
        MORVA_DELETE(state, kMemAnimation);
    m_States.clear();
    m_Queue.clear();
    m_ActiveStateCount = 0;
}

bool Animation::OwnsState(const AnimationState& state) const
{
    return std::find(m_States.begin(), m_States.end(), &state) != m_States.end();
}

// Creates the states lazily, on the first call that needs them, and does nothing while any state
// exists. Null and non-legacy clips are skipped, so positions in m_States need not match those in
// m_Animations.
void Animation::BuildStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    DestroyStates();
    m_States.reserve(m_Animations.size());
    const double now = AnimationEngineTime();
    const GameObject* gameObject = GetGameObjectPtr();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            WarningStringObject(Format(kLegacyClipWarning, clip->GetName(), gameObject != nullptr ? gameObject->GetName() : "").c_str(),
                                clip->GetInstanceID());
            continue;
        }
        AnimationState* state = MORVA_NEW(AnimationState, kMemAnimation)();
        // The clip's own wrap mode wins; the component's applies only where the clip leaves it at
        // the default.
        state->Init(clip->GetName(), clip, clip->m_WrapMode != kWrapModeDefault ? clip->m_WrapMode : m_WrapMode, false, now);
        m_States.push_back(state);
    }
    if (m_CullingType == kAnimationBasedOnRenderers)
        RecomputeCulling();
    m_DirtyFlags |= kDirtyRebind;
    AddToManager();
}

AnimationState* Animation::FindStateByClip(AnimationClip* clip)
{
    BuildStates();
    // The first match in list order wins, so when several states share a clip the current sorting
    // decides which one is returned.
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

bool Animation::PlayDefault(int32_t playMode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    AnimationState* state = FindStateByClip(clip);
    if (state == nullptr)
    {
        LogMessage(kDefaultClipMissing, 0, "", 0, kLogModeLog, GetInstanceID());
        return false;
    }
    Play(*state, playMode);
    return true;
}

void Animation::Play(AnimationState& state, int32_t playMode)
{
    // A queued play waits for the states of its own layer to run out, with no overlap. Other modes
    // switch immediately, because a fade length of 0 is below the cross-fade limit.
    if (playMode == kPlayQueued)
        QueueCrossFade(state, false, kPlayStopSameLayer, 0.0f);
    else
        CrossFade(state, playMode, true, 0.0f);
}

// Brings the target to full weight and takes the competing states out: those of its layer, or of
// all layers for kPlayStopAll. Immediate switches set weights directly, others start fades that
// later updates carry out.
void Animation::CrossFade(AnimationState& target, int32_t playMode, bool clearQueue, float fadeLength)
{
    // Written as a negated comparison so that a NaN length also counts as immediate.
    const bool immediate = !(fadeLength > kAnimationImmediateCrossFade);
    const bool allLayers = playMode == kPlayStopAll;
    bool met = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            // The loop doubles as the ownership check: the target always passes the layer test, so
            // met stays false only if it is not in m_States.
            met = true;
            state->SetEnabled(true);
            if (immediate)
            {
                state->SetWeight(1.0f);
                // An earlier fade could still be running on this state; left set, these flags
                // would let it go on changing the weight or stop the state.
                state->SetFlag(AnimationState::kFading | AnimationState::kStopWhenFaded | AnimationState::kAutoFadeOutRunning, false);
            }
            else
                state->SetFade(false, 1.0f, fadeLength);
            state->SetFadeOutLength(fadeLength);
        }
        else if (immediate)
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
        else
            state->SetFade(true, 0.0f, fadeLength);
    }
    if (clearQueue)
    {
        // The index moves on only when an entry stays, since erasing shifts the next one into the
        // current place. The clone leaves the queue before it is flagged, so no queue entry is
        // left pointing at a state that the next update deletes.
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (allLayers || queued->GetLayer() == target.GetLayer())
            {
                m_Queue.erase(m_Queue.begin() + i);
                queued->Stop();
                queued->SetFlag(AnimationState::kDestroyNextUpdate, true);
                continue;
            }
            ++i;
        }
    }
    if (!met)
        ErrorStringObject(Format(kStateNotAttached, target.GetName().c_str()).c_str(), GetInstanceID());
}

// Plays a clone, so the source state can go on playing while the same animation waits its turn.
// The clone belongs to m_States and the returned pointer is valid only until an update removes it.
AnimationState* Animation::QueueCrossFade(AnimationState& state, bool startNow, int32_t playMode, float fadeLength)
{
    BuildStates();
    // Ownership is tested by address. BuildStates comes first because the list may still be empty.
    if (!OwnsState(state))
    {
        ErrorStringObject(Format(kStateNotAttached, state.GetName().c_str()).c_str(), GetInstanceID());
        return nullptr;
    }
    AnimationState* clone = state.CloneForQueue();
    clone->SetFlag(AnimationState::kAutoCleanup, true);
    m_States.push_back(clone);
    m_DirtyFlags |= kDirtyResort;
    if (startNow)
        CrossFade(*clone, playMode, true, fadeLength);
    else
        m_Queue.push_back(QueuedAnimation{playMode, fadeLength, clone});
    return clone;
}

// Longest time left among the enabled states, for one layer and for all. A state at 1.7 of a clip
// ending at 2.0 has 0.3 left; a state that does not stop by itself counts as infinite, so entries
// behind it wait until it is disabled. With nothing enabled both results are 0.
void Animation::ComputeRemainingTimes(int32_t layer, float& inLayer, float& inAllLayers) const
{
    inLayer = 0.0f;
    inAllLayers = 0.0f;
    for (const AnimationState* state : m_States)
    {
        if (!state->IsEnabled())
            continue;
        const float remaining = AnimationStopsByItself(state->GetWrapMode())
                                    ? (float)(state->GetRangeEnd() - state->GetTime())
                                    : std::numeric_limits<float>::infinity();
        inAllLayers = std::max(inAllLayers, remaining);
        if (state->GetLayer() == layer)
            inLayer = std::max(inLayer, remaining);
    }
}

// Starts each queued entry once its fade length covers the time left: with 0.25 left, a fade of
// 0.3 starts and one of 0.2 waits.
bool Animation::ProcessQueue()
{
    // A negative value means not computed yet. Computed times are never below 0, so the two cannot
    // be confused.
    float inLayer = -1.0f;
    float inAllLayers = -1.0f;
    int32_t cachedLayer = -1;
    bool started = false;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the entry is erased before its values are used.
        const QueuedAnimation entry = m_Queue[i];
        const int32_t layer = entry.state->GetLayer();
        if (entry.playMode == kPlayStopAll ? inAllLayers < 0.0f : (layer != cachedLayer || inLayer < 0.0f))
        {
            ComputeRemainingTimes(layer, inLayer, inAllLayers);
            cachedLayer = layer;
        }
        const float remaining = entry.playMode == kPlayStopAll ? inAllLayers : inLayer;
        if (entry.fadeLength >= remaining)
        {
            m_Queue.erase(m_Queue.begin() + i);
            // The queue must not be cleared here, or starting one entry would discard those
            // waiting behind it.
            CrossFade(*entry.state, entry.playMode, false, entry.fadeLength);
            started = true;
            // The started state is now enabled and changes the times left. Of two entries with
            // fade 0 in an idle layer, the first starts and the second is then measured against
            // it.
            inLayer = inAllLayers = -1.0f;
            continue;
        }
        ++i;
    }
    return started;
}

// Gives all states of a layer a common normalised time and speed, the weighted mean over them. Two
// states of equal weight and speed 1, lengths 2 and 4, both at time 1, average (0.5 + 0.25) / 2 =
// 0.375 in both: their times become 0.75 and 1.5, and so do their effective speeds.
void Animation::SyncLayer(int32_t layer)
{
    float speedSum = 0.0f;
    float timeSum = 0.0f;
    float weightSum = 0.0f;
    // A clip without length has no normalised time to share.
    auto takesPart = [layer](const AnimationState* s) { return s->IsEnabled() && s->GetLayer() == layer && s->GetRangeEnd() > 0.0f; };
    for (const AnimationState* state : m_States)
    {
        if (!takesPart(state))
            continue;
        // Negative weights count as 0, so they cannot pull the mean outside the range of the
        // others.
        const float weight = std::max(state->GetWeight(), 0.0f);
        const float length = state->GetRangeEnd();
        speedSum += weight * state->GetSpeed() / length;
        timeSum += weight * (float)state->GetTime() / length;
        weightSum += weight;
    }
    if (!(weightSum > kAnimationContributionThreshold))
        return;
    for (AnimationState* state : m_States)
    {
        if (!takesPart(state))
            continue;
        const float length = state->GetRangeEnd();
        state->SetEffectiveSpeed(speedSum / weightSum * length);
        state->SetTime(timeSum / weightSum * length);
    }
}

void Animation::UpdateAnimation(double time)
{
    // Layers are synced before the states advance, so that this update already uses the shared
    // speeds.
    for (int32_t layer : m_SyncedLayers)
        SyncLayer(layer);

    bool needsSample = false;
    dynamic_array<AnimationState*> stopped(kMemTempAlloc);
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->IsEnabled() && state->Update(*this, time) && !state->HasFlag(AnimationState::kDestroyNextUpdate))
            stopped.push_back(state);
        // Asked after Update, so a state that has just stopped does not count here; it gets its
        // sample through the stopped list.
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > kAnimationContributionThreshold)
            needsSample = true;
        m_DirtyFlags |= state->TakeDirtyBits();
        if (state->HasFlag(AnimationState::kDestroyNextUpdate))
        {
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            m_States.erase(m_States.begin() + i);
            MORVA_DELETE(state, kMemAnimation);
            m_DirtyFlags |= kDirtyResort;
            m_ActiveStateCount = 0;
            continue;
        }
        ++i;
    }
    // Runs after the removal loop, because CrossFade walks m_States, and before the stopped states
    // are set aside, so the weights restored later include what a started entry did to them.
    if (ProcessQueue())
        needsSample = true;

    struct SetAside
    {
        AnimationState* state;
        float wrappedTime;
        float weight;
    };
    dynamic_array<SetAside> lastFrames(kMemTempAlloc);
    for (AnimationState* state : stopped)
    {
        // The real time and weight are kept while the state is posed at its stop time with a tiny
        // weight. That weight lets the final pose through where nothing else contributes, yet
        // hardly shows in a blend with playing states.
        lastFrames.push_back(SetAside{state, state->GetWrappedTime(), state->GetWeight()});
        state->SetWrappedTime(state->GetSavedStopTime());
        state->SetWeight(kAnimationLastFrameWeight);
        state->SetFlag(AnimationState::kEnabled, true);
        needsSample = true;
    }
    if (!needsSample)
        return;
    Sample();
    for (const SetAside& entry : lastFrames)
    {
        // Undoes the temporary values, leaving the state disabled as its stop had left it.
        entry.state->SetWeight(entry.weight);
        entry.state->SetWrappedTime(entry.wrappedTime);
        entry.state->SetFlag(AnimationState::kEnabled, false);
    }
}

bool Animation::ValidateBindings()
{
    for (const LegacyBoundCurve& bound : m_BoundCurves)
    {
        // A destroyed target no longer resolves from its ID to the same pointer. One stale target
        // drops all bindings, and the loop must end there, as the list it walks has been cleared.
        if (bound.target != nullptr && Object::IDToPointer(bound.targetInstanceID) != bound.target)
        {
            ClearBoundCurves();
            return false;
        }
    }
    return true;
}

void Animation::SortStates()
{
    // Stable, so states equal in layer and name keep their relative order between sorts.
    std::stable_sort(m_States.begin(), m_States.end(), &AnimationStateSortsBefore);
    m_DirtyFlags &= ~kDirtyResort;
    m_ActiveStateCount = 0;
}

void Animation::Sample()
{
    // The order matters: stale targets are dropped before anything is written through them, and
    // binding and sorting are brought up to date before the active states are collected.
    ValidateBindings();
    if ((m_DirtyFlags & kDirtyRebind) != 0)
        BindCurves();
    if ((m_DirtyFlags & kDirtyResort) != 0)
        SortStates();
    if (m_BoundCurves.empty())
        return;
    // Three outcomes: false takes the general path, true with active states the masked one, and
    // true with none skips straight to the additive pass.
    if (!CollectActiveStates())
        BlendGeneral();
    else if (m_ActiveStateCount > 0)
        BlendMasked();
    BlendAdditive();
    NotifyAffectedTransforms();
}

void Animation::NotifyAffectedTransforms()
{
    const int flags = m_TransformChangeMask | (m_AnimatePhysics ? kAnimatedPassThrough : 0);
    for (Transform* transform : m_AffectedTransforms)
        transform->MarkChanged(flags);
}

// [SECTION] Culling
void Animation::StopListeningToRenderers()
{
    // IDs are kept instead of pointers, so a renderer destroyed meanwhile resolves to null and is
    // skipped.
    for (InstanceID id : m_CullingRenderers)
        if (Object* renderer = Object::IDToPointer(id))
            renderer->RemoveEvent(&OnRendererEvent, this);
    m_CullingRenderers.clear();
}

bool Animation::AnyCullingRendererVisible() const
{
    for (InstanceID id : m_CullingRenderers)
    {
        const Renderer* renderer = dynamic_cast<Renderer*>(Object::IDToPointer(id));
        if (renderer != nullptr && renderer->IsVisibleFlagSet())
            return true;
    }
    return false;
}

void Animation::RecomputeCulling()
{
    // Old registrations go first, otherwise a renderer found again would be registered twice.
    // Without any renderer the component counts as invisible.
    StopListeningToRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (root != nullptr)
    {
        dynamic_array<Renderer*> renderers(kMemTempAlloc);
        CollectCullingRenderers(*root, renderers);
        for (Renderer* renderer : renderers)
        {
            m_CullingRenderers.push_back(renderer->GetInstanceID());
            renderer->AddEvent(&OnRendererEvent, this);
        }
    }
    SetVisible(AnyCullingRendererVisible());
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsWorldPlaying())
        return;
    // Must be read before AddToManager, which unlinks the node and may link it again.
    const bool wasListed = IsInManagerList();
    AddToManager();
    // A component that has just joined a list is updated at once, so its pose is current without
    // waiting for the manager's next pass.
    if (!wasListed && IsInManagerList())
        UpdateAnimation(AnimationEngineTime());
}

void Animation::OnRendererEvent(void* userData, Object* renderer, int eventKind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (eventKind)
    {
    case kObjectEventBecameVisible:
        // One visible renderer is enough, so no scan is needed.
        animation.SetVisible(true);
        break;
    case kObjectEventBecameInvisible:
        // Others may still be visible, so the whole list is asked.
        animation.SetVisible(animation.AnyCullingRendererVisible());
        break;
    case kObjectEventWillDestroy:
    {
        // The dying renderer leaves the list before the scan, which could otherwise still find it
        // and count it as visible. Order in the list has no meaning, so the last entry fills the
        // gap.
        dynamic_array<InstanceID>& list = animation.m_CullingRenderers;
        InstanceID* found = std::find(list.begin(), list.end(), renderer->GetInstanceID());
        if (found != list.end())
        {
            *found = list.back();
            list.pop_back();
        }
        animation.SetVisible(animation.AnyCullingRendererVisible());
        break;
    }
    default:
        break;
    }
}
