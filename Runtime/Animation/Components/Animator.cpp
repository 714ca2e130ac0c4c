// The animator component at run time: its graph and output, the controller playable, the
// avatar evaluation set, the controller binding and the binding context, the bound outputs
// and the asset change messages.
#include "Runtime/Animation/Components/Animator.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Binding/ControllerBinding.h"
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/PoseTransfer.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"

// Binds an avatar, a controller and its clips to the objects they animate, and undoes that binding
// when one of them changes. Rebind and EnsureBound lead to Prepare, which clears the old state,
// builds the avatar evaluation set, creates graph, output and controller playable, binds the
// clips' curves and hands one binding context to the playable trees. Asset messages mostly just
// clear; the next EnsureBound builds again. The kPassWrite bit of m_PassFlags keeps ClearBindings
// and Prepare from touching bindings during a write pass. Parameter calls go out to
// m_ControllerPlayables, and renderer visibility decides whether the playables run or pause.
const char kAnimatorOutputName[] = "AnimatorOuput";

namespace
{
    const char kOverrideWithoutBaseError[] =
        "Could not set Runtime Animator Controller. The controller %s is an AnimatorOverrideController with no "
        "AnimatorController to override.";
    const int kUpdatePhaseFixed = 0;   // animate physics: the fixed-step phase
    const int kUpdatePhaseNormal = 3;
    const int kMaxOverrideChain = 64;  // a longer chain is taken for a loop

    // The controller an override chain finally overrides (the controller itself when it is
    // none); null when a link of the chain is missing.
    RuntimeAnimatorController* FinalController(RuntimeAnimatorController* controller)
    {
        // At most 64 links are looked at: a plain controller behind 63 overrides is found at depth
        // 63, one behind 64 overrides gives null, as does a loop.
        for (int depth = 0; controller != nullptr && depth < kMaxOverrideChain; ++depth)
        {
            AnimatorOverrideController* override = dynamic_cast<AnimatorOverrideController*>(controller);
            if (override == nullptr)
                return controller;
            controller = override->GetController();
        }
        return nullptr;
    }
}

Animator::Animator(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_BoundOutputs(label), m_ClipAllocator(label), m_AvatarAllocator(label),
      m_BindingAllocator(label), m_Recorder(label), m_ControllerPlayables(label), m_CullingRenderers(label), m_PropertyRenderers(label), m_AvatarLink(this), m_ClipLinks(this, label),
      m_ControllerLinks(this, label), m_Clips(label)
{
    // Index 3 is w in the x, y, z, w order used for rotations here. Four zeros are no valid
    // rotation, so w starts at 1, the identity.
    m_RootMotion.deltaRotation[3] = 1.0f;
    m_RootMotion.targetRotation[3] = 1.0f;
}

Animator::~Animator()
{
}

// [SECTION] Class registration
void Animator::InitializeClass()
{
    // The handlers are static, and the receiver they get is the Animator. A changed motion,
    // deleted motion or changed avatar shares one handler, since each just drops the bindings; a
    // changed controller also costs the controller playable.
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord& type = *::TypeOf<Animator>();
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyAnimatorController, &OnControllerModified, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyOverrideClip, &OnOverrideClipModified, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyMotion, &OnAssetModified, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidDeleteMotion, &OnAssetModified, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyAvatar, &OnAssetModified, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnTransformChanged, &OnTransformChangedMessage,
                                    EngineMessages::OnTransformChanged.parameterType);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidAddComponent, &OnComponentAdded,
                                    EngineMessages::OnDidAddComponent.parameterType);
    // Takes a plain function, not an instance, because ReinitializeAll finds the Animators itself.
    // CleanupClass has to pass the same function to remove it.
    GetEngineCallbacks().afterAssembliesLoaded.Register(&Animator::ReinitializeAll);
}

void Animator::CleanupClass()
{
    GetEngineCallbacks().afterAssembliesLoaded.Unregister(&Animator::ReinitializeAll);
}

void Animator::OnControllerModified(Object* receiver, int, MessageData&)
{
    // The bindings go first, because ClearBindings still walks the playable trees to unbind them.
    // The graph and its output stay, and CreateControllerPlayable puts a new playable on them at
    // the next Prepare.
    Animator& animator = *static_cast<Animator*>(receiver);
    animator.ClearBindings();
    animator.DestroyControllerPlayable();
}

void Animator::OnOverrideClipModified(Object* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->RebindOverrideClips();
}

// Nothing is rebuilt here. Several assets may change in a row at little cost, since the work waits
// for the next EnsureBound or Rebind.
void Animator::OnAssetModified(Object* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearBindings();
}

void Animator::OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    Animator& animator = *static_cast<Animator*>(receiver);
    // The root transform is cached in the evaluation memory. Without that memory there is nothing
    // to keep in step.
    if (!animator.m_EvaluationSet.m_Initialized || animator.m_EvaluationSet.m_Memory == nullptr)
        return;
    Transform* transform = animator.GetTransform();
    if (transform == nullptr)
        return;
    const int mask = data.GetData<int>();
    kinetra::xform& avatarX = animator.m_EvaluationSet.m_Memory->m_AvatarX;
    // Position and rotation are fetched in one call, but only the part whose bit is set is copied.
    // The cached value of the other part is left as it was.
    if ((mask & (kPositionChanged | kRotationChanged)) != 0)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        if ((mask & kPositionChanged) != 0)
            avatarX.t = kinetra::float3(position.x, position.y, position.z);
        if ((mask & kRotationChanged) != 0)
            avatarX.q = kinetra::float4(rotation.x, rotation.y, rotation.z, rotation.w);
    }
    if ((mask & kScaleChanged) != 0)
    {
        // The cached scale is the lossy one, so the scales of the parents are included.
        const Vector3f scale = transform->GetLossyScale();
        avatarX.s = kinetra::float3(scale.x, scale.y, scale.z);
    }
}

void Animator::ReinitializeAll()
{
    dynamic_array<Object*> animators(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<Animator>(), animators);
    for (Object* object : animators)
    {
        Animator& animator = *static_cast<Animator*>(object);
        // The bit is up only while Rebind runs, so code called from it can tell this rebind from
        // others. The mask clears that bit alone and keeps the rest of m_PassFlags.
        animator.m_PassFlags |= kPassReinitialize;
        animator.Rebind(false);
        animator.m_PassFlags &= (uint8_t)~kPassReinitialize;
    }
}

// [SECTION] Life cycle
void Animator::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Without the full flag Rebind does not ask for a new controller playable or write defaults
    // back. An inactive object gets no bindings here, because Prepare returns early for it.
    Rebind(false);
}

// Without a controller playable the graph is not started. If the playable is made later,
// CreateControllerPlayable starts the graph itself, as the component is in the manager by then.
void Animator::AddToManager()
{
    PlayableGraph* graph = GetGraph();
    if (graph != nullptr && m_ControllerPlayable != nullptr)
        graph->Play();
}

void Animator::RemoveFromManager()
{
    if (PlayableGraph* graph = GetGraph())
        graph->Stop();
}

void Animator::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The animated material values live in the renderers' property blocks: drop them.
    for (InstanceID id : m_PropertyRenderers)
        if (Object* renderer = Object::IDToPointer(id); renderer != nullptr && renderer->Is<Renderer>())
            static_cast<Renderer*>(renderer)->ClearPropertyBlock();
    // ClearBindings does not empty this list, so it is done here. CollectPropertyRenderers fills
    // it again at the next successful Prepare.
    m_PropertyRenderers.clear();
    ClearBindings();
    UnregisterCullingRenderers();
}

void Animator::CleanupBeforeDestroy()
{
    ClearBindings();
    UnregisterCullingRenderers();
    if (PlayableGraph* graph = GetGraph())
    {
        // Needs the live graph, since it detaches the output and destroys the playable through it.
        // The output then loses source and target before the graph that holds it is destroyed.
        DestroyControllerPlayable();
        if (AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(m_Output.Resolve()))
        {
            output->SetSourcePlayable(nullptr);
            output->SetTarget(nullptr);
        }
        GetDirectorManager().DestroyGraph(graph->GetHandle());
    }
    m_Graph = PlayableGraphHandle();
    m_Output = PlayableOutputHandle();
    // Outputs of other graphs let go of this target (each removes itself from the list).
    while (!m_BoundOutputs.empty())
    {
        // The size before the call shows whether the output took itself off the list. With 3
        // entries and a last output that no longer resolves, the size stays 3, so pop_back makes
        // it 2 and the loop is sure to end.
        const size_t before = m_BoundOutputs.size();
        PlayableOutput* output = m_BoundOutputs.back().output.Resolve();
        if (output != nullptr)
            output->OnTargetDestroyed(this);
        if (m_BoundOutputs.size() == before)
            m_BoundOutputs.pop_back();
    }
    Super::CleanupBeforeDestroy();
}

// [SECTION] Managed operations
RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

void Animator::SetAvatar(Avatar* avatar)
{
    // Compares references, so setting the avatar already in use costs no rebind.
    if (PPtr<Avatar>(avatar) == m_Avatar)
        return;
    m_Avatar = avatar;
    Rebind();
}

void Animator::SetSpeed(float speed)
{
    // NaN fails the comparison and stores 0 as well.
    m_Speed = speed > 0.0f ? speed : 0.0f;
    // A running controller takes the new speed at once. When there is no controller input yet,
    // EnsureBound passes m_Speed on later.
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetControllerInput() != nullptr)
        m_ControllerPlayable->GetControllerInput()->m_SpeedFactor = m_Speed;
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    const PPtr<RuntimeAnimatorController> reference(controller);
    if (reference == m_Controller)
        return;
    if (AnimatorOverrideController* override = dynamic_cast<AnimatorOverrideController*>(controller))
    {
        RuntimeAnimatorController* base = FinalController(override);
        // The check comes before m_Controller is written, so a refused override leaves the current
        // controller and its bindings in place.
        if (base == nullptr)
        {
            ErrorString(Format(kOverrideWithoutBaseError, controller->GetName()).c_str());
            return;
        }
        // Short path for two controllers that end at the same base. From override A over C to
        // override B over C, both sides give C and only the clips are exchanged; the controller
        // playable is kept. Going from A back to plain C does not get here, as C is no override,
        // and takes the Rebind below.
        if (base == FinalController(m_Controller) && m_EvaluationSet.m_AvatarConstant != nullptr)
        {
            // Stored before RebindOverrideClips runs, because that method reads the controller
            // from this member.
            m_Controller = reference;
            if (m_ControllerPlayable == nullptr)
            {
                Rebind();
                return;
            }
            // Moves the change links from the former controller to the new one; without the Clear,
            // messages of the former controller would still arrive.
            m_ControllerLinks.Clear();
            controller->GetDependents().AddMutualLink(m_ControllerLinks);
            m_ControllerPlayable->ReplaceController(controller);
            RebindOverrideClips();
            return;
        }
    }
    m_Controller = reference;
    Rebind();
}

// [SECTION] Helpers
Transform* Animator::GetTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

bool Animator::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

PlayableGraph* Animator::GetGraph() const
{
    return m_Graph.Resolve();
}

Transform& Animator::GetAvatarRoot(const kinetra::AvatarConstant* avatar) const
{
    // The transform is dereferenced without a test, so callers must know it exists: Prepare and
    // GetAvatarConstantOnDemand check it beforehand, and RebindOverrideClips gets here only when
    // already bound.
    Transform& own = *GetTransform();
    const kinetra::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr || skeleton->m_Count == 0)
        return own;
    Transform* root = FindAvatarRoot(*skeleton, avatar->m_SkeletonNameIDArray.Get(), avatar->m_SkeletonNameIDCount, own,
                                     m_HasTransformHierarchy);
    // An avatar whose root is not found in the hierarchy falls back to the Animator's own
    // transform, as does a missing or empty skeleton.
    return root != nullptr ? *root : own;
}

AnimationPlayable* Animator::GetEvaluatingPlayable(const BoundOutput& bound) const
{
    // The handle may be stale and the playable may be of another kind. The type test is what makes
    // the static_cast valid, so callers must expect null.
    Playable* playable = bound.entry.playable.Resolve();
    return playable != nullptr && playable->GetPlayableType() == kPlayableTypeAnimation
               ? static_cast<AnimationPlayable*>(playable)
               : nullptr;
}

void Animator::ApplyUpdateModeToGraph()
{
    if (PlayableGraph* graph = GetGraph())
        graph->SetUpdatePhase(m_UpdateMode == kAnimatorUpdateAnimatePhysics ? kUpdatePhaseFixed : kUpdatePhaseNormal);
}

// [SECTION] Bound outputs
void Animator::AddBoundOutput(AnimationPlayableOutput& output)
{
    // An output is listed once; adding it again changes nothing.
    for (const BoundOutput& bound : m_BoundOutputs)
        if (bound.output == output.GetHandle())
            return;
    BoundOutput bound;
    bound.output = output.GetHandle();
    FillBoundOutputEntry(bound.entry, output);
    m_BoundOutputs.push_back(bound);
    // BindController chooses between the controller's shared clip set and one of its own by the
    // number of outputs, so a binding made for the former number cannot be kept.
    ReleaseControllerBinding();
    ApplyCullingToPlayables();
    CollectControllerPlayables();
}

void Animator::RemoveBoundOutput(AnimationPlayableOutput& output)
{
    for (size_t i = 0; i < m_BoundOutputs.size(); ++i)
    {
        if (!(m_BoundOutputs[i].output == output.GetHandle()))
            continue;
        // The output that leaves carries the Animator's own playable. The pointer and the
        // controller links are let go, but the playable is not destroyed here.
        if (m_ControllerPlayable != nullptr && output.GetSourcePlayable() == m_ControllerPlayable)
        {
            m_ControllerPlayable = nullptr;
            m_ControllerLinks.Clear();
        }
        // Erasing shifts the later entries down, so the loop must end here. AddBoundOutput keeps
        // entries unique, so there is no second one to find.
        m_BoundOutputs.erase(m_BoundOutputs.begin() + i);
        break;
    }
    CollectControllerPlayables();
}

void Animator::OnOutputSourceChanged(Playable* source, int32_t port)
{
    if (IsGameObjectActive() && source != nullptr)
    {
        // An animation playable counts as the source itself. For another kind the peer on the
        // given port is taken, and a port at or beyond the input count gives null: with 2 inputs,
        // port 2 finds nothing.
        AnimationPlayable* playable = FollowPassThrough(source->GetPlayableType() == kPlayableTypeAnimation ? source
                                                        : port < source->GetInputCount()    ? source->GetInput(port).peer
                                                                                             : nullptr);
        if (playable != nullptr && playable->NeedsRebind() && IsBound() && (m_PassFlags & kPassWrite) == 0)
        {
            // Defaults go back to the objects first, so that properties the new source does not
            // animate do not keep the last values of the former one. The controller binding itself
            // is kept; only the playables are bound anew.
            WriteBackDefaults();
            UnbindPlayables();
            BindPlayables();
        }
    }
    // The entries hold the playable handles that GetEvaluatingPlayable resolves. They are refilled
    // before the context and the controller list below are computed from them.
    for (BoundOutput& bound : m_BoundOutputs)
        if (PlayableOutput* output = bound.output.Resolve())
            FillBoundOutputEntry(bound.entry, *output);
    RefreshBindingContext();
    CollectControllerPlayables();
}

void Animator::CollectBoundControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& found) const
{
    for (const BoundOutput& bound : m_BoundOutputs)
        if (AnimationPlayable* playable = GetEvaluatingPlayable(bound))
            playable->CollectControllerPlayables(found);
}

void Animator::CollectControllerPlayables()
{
    m_ControllerPlayables.clear();
    // The own playable goes in first when there is one. GetInteger, GetLayerCount, IsInTransition
    // and GetCurrentAnimatorStateInfo read index 0 and rely on this order.
    if (m_ControllerPlayable != nullptr)
        m_ControllerPlayables.push_back(m_ControllerPlayable);
    dynamic_array<AnimatorControllerPlayable*> found(kMemTempAlloc);
    CollectBoundControllerPlayables(found);
    // The own playable is normally reached through its output as well. Skipping it keeps a
    // parameter call from being applied to it twice.
    for (AnimatorControllerPlayable* controller : found)
        if (controller != m_ControllerPlayable)
            m_ControllerPlayables.push_back(controller);
    for (AnimatorControllerPlayable* controller : m_ControllerPlayables)
    {
        const kinetra::ControllerConstant* constant = controller->GetControllerConstant();
        // The maximum only grows here: controllers with 2, then 5, then 3 layers leave it at 5.
        if (constant != nullptr && constant->m_LayerCount > m_MaxLayerCount)
            m_MaxLayerCount = constant->m_LayerCount;
    }
}

const dynamic_array<PPtr<ManagedBehaviour>>* Animator::GetControllerBehaviourList() const
{
    if (m_Controller.GetInstanceID() == kInstanceIDNone || m_ControllerPlayable == nullptr)
        return nullptr;
    return m_ControllerPlayable->GetBehaviours();
}

// [SECTION] Prepare and clear
bool Animator::EnsureBound()
{
    if (!IsBound())
        Prepare();
    // Passed on at each call, because Prepare may just have created the playable and its input,
    // which SetSpeed could not reach earlier.
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetControllerInput() != nullptr)
        m_ControllerPlayable->GetControllerInput()->m_SpeedFactor = m_Speed;
    return IsBound();
}

void Animator::Prepare()
{
    // Returns before anything is cleared, so existing bindings survive a call made in a write pass
    // or on an inactive object.
    if ((m_PassFlags & kPassWrite) != 0 || !IsGameObjectActive() || GetTransform() == nullptr)
        return;
    ClearBindings();
    if (!SetupAvatarEvaluation() || m_EvaluationSet.m_AvatarConstant == nullptr)
        return;
    // The order of these steps is fixed. The playable needs the graph, BindController collects its
    // clips from the playables behind the outputs, and BindPlayables hands out what BindController
    // made. If BindController refuses, graph and playable stay for the next attempt.
    CreateGraph();
    CreateControllerPlayable();
    if (!BindController())
        return;
    BindPlayables();
    CollectPropertyRenderers();
}

void Animator::CollectPropertyRenderers()
{
    m_PropertyRenderers.clear();
    const ControllerBinding* binding = m_ControllerBinding;
    // The null test sits in the loop condition, so without a binding the list just stays empty.
    for (uint32_t i = 0; binding != nullptr && i < binding->floatBindingCount; ++i)
    {
        const BoundCurve& bound = binding->floatBindings[i];
        if (bound.kind != kRendererMaterialPropertyBinding || bound.target == nullptr || !bound.target->Is<Renderer>())
            continue;
        const InstanceID id = bound.target->GetInstanceID();
        // A renderer can have many animated material values, one record for each component. Four
        // colour components on one renderer give four records but one ID, so Deactivate clears its
        // block once.
        if (std::find(m_PropertyRenderers.begin(), m_PropertyRenderers.end(), id) == m_PropertyRenderers.end())
            m_PropertyRenderers.push_back(id);
    }
}

const kinetra::AvatarConstant* Animator::GetAvatarConstantOnDemand()
{
    Transform* own = GetTransform();
    if (own == nullptr)
        return nullptr;
    Avatar* avatar = m_Avatar;
    const kinetra::AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    // The leading :: picks the free function; the member of the same name would hide it. Unlike
    // SetupAvatarEvaluation, this path does not link the Animator to the avatar.
    return ::GetAvatarConstantOnDemand(m_EvaluationSet, constant, m_HasTransformHierarchy, GetAvatarRoot(constant), *own,
                                       m_AvatarAllocator);
}

bool Animator::SetupAvatarEvaluation()
{
    Avatar* avatar = m_Avatar;
    const kinetra::AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    // The link ties the Animator to the avatar as one of its users until ClearBindings clears it.
    // Without an avatar the set is built from a null constant.
    if (avatar != nullptr)
        avatar->GetDependents().AddUser(m_AvatarLink);
    Transform& own = *GetTransform();
    // A refused allocation leaves the set cleared: the Animator stays unbound.
    return CreateAvatarEvaluationSet(m_EvaluationSet, constant, m_HasTransformHierarchy, GetAvatarRoot(constant), own,
                                     m_AvatarAllocator);
}

void Animator::CreateGraph()
{
    // The graph is made once and outlives ClearBindings; CleanupBeforeDestroy destroys it. Later
    // calls return here, so update mode and time mode are set only at creation in this method.
    if (m_Graph.IsValid())
        return;
    PlayableGraph* graph = GetDirectorManager().CreateGraph();
    if (graph == nullptr)
        return;
    m_Graph = graph->GetHandle();
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(*graph, kAnimatorOutputName, m_Output);
    output->SetTarget(this);
    if (m_ControllerPlayable != nullptr)
        output->SetSourcePlayable(m_ControllerPlayable);
    graph->SetTimeUpdateMode(m_UpdateMode == kAnimatorUpdateUnscaledTime ? kTimeUpdateUnscaledGameTime : kTimeUpdateGameTime);
    ApplyUpdateModeToGraph();
}

void Animator::CreateControllerPlayable()
{
    RuntimeAnimatorController* controller = m_Controller;
    PlayableGraph* graph = GetGraph();
    if (controller == nullptr || graph == nullptr)
        return;
    // An existing playable is kept with its state, which is why a Rebind that is not full can
    // carry on where it was. The controller is set before the playable becomes the output's
    // source.
    if (m_ControllerPlayable == nullptr)
    {
        m_ControllerPlayable = AnimatorControllerPlayable::Create(*graph);
        m_ControllerPlayable->SetController(controller);
        if (AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(m_Output.Resolve()))
            output->SetSourcePlayable(m_ControllerPlayable);
        m_ControllerLinks.Clear();
        controller->GetDependents().AddMutualLink(m_ControllerLinks);
        CollectControllerPlayables();
    }
    // Outside the branch above on purpose: an existing playable may sit in a graph that was
    // stopped, and AddToManager does not start the graph while there is no playable.
    if (IsAddedToManager())
        graph->Play();
}

void Animator::DestroyControllerPlayable()
{
    if (m_ControllerPlayable != nullptr)
    {
        if (PlayableGraph* graph = GetGraph())
        {
            // Held in a local so that the destroy call below does not depend on the member, which
            // RemoveBoundOutput can set to null.
            AnimatorControllerPlayable* playable = m_ControllerPlayable;
            if (AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(m_Output.Resolve()))
                output->SetSourcePlayable(nullptr);
            graph->DestroyPlayable(playable->GetHandle());
        }
    }
    m_ControllerPlayable = nullptr;
    m_ControllerLinks.Clear();
    // Collected again after the pointer is null, so the list does not keep the destroyed playable.
    CollectControllerPlayables();
}

bool Animator::BindController()
{
    m_Clips.clear();
    for (const BoundOutput& bound : m_BoundOutputs)
        if (AnimationPlayable* playable = GetEvaluatingPlayable(bound))
            playable->CollectClips(m_Clips);

    RuntimeAnimatorController* controller = m_Controller;
    kinetra::ClipBindingSet* set = nullptr;
    bool owns = false;
    // With a controller and exactly one output the controller's shared set serves, and it is not
    // owned. Two outputs, or no controller, need a set built from the clips of all evaluating
    // playables. The links to playables and clips are made only for that own set.
    if (controller != nullptr && m_BoundOutputs.size() == 1)
        set = controller->GetSharedClipSet();
    else
    {
        set = kinetra::BuildClipBindingSet(m_Clips.data(), (uint32_t)m_Clips.size(), m_ClipAllocator);
        owns = set != nullptr;
        for (const BoundOutput& bound : m_BoundOutputs)
            if (AnimationPlayable* playable = GetEvaluatingPlayable(bound))
                playable->LinkDependants(m_ClipLinks);
        for (AnimationClip* clip : m_Clips)
            clip->LinkDependent(m_ClipLinks);
    }
    if (set == nullptr)
        return false;

    // Only after a new set is found, so a null set leaves the former binding alone. It must come
    // before m_ClipSet is overwritten, because it destroys the former set if that one is owned.
    ReleaseControllerBinding();
    m_ClipSet = set;
    m_OwnsClipSet = owns ? 1 : 0;
    Transform& own = *GetTransform();
    const kinetra::AvatarConstant& avatar = *m_EvaluationSet.m_AvatarConstant;
    Transform& root = GetAvatarRoot(&avatar);
    // With a transform hierarchy the curves are bound from the root; without one, the avatar's own
    // bindings stand in for the missing transforms. If neither applies, the binding stays null and
    // is refused below.
    if (m_HasTransformHierarchy)
        m_ControllerBinding = CreateControllerBinding(*set, root, avatar, m_AllowConstantClipSamplingOptimization, m_BindingAllocator);
    else if (m_EvaluationSet.m_AvatarBindings != nullptr)
        m_ControllerBinding = CreateControllerBindingNoHierarchy(*set, root, avatar, *m_EvaluationSet.m_AvatarBindings,
                                                                 m_AllowConstantClipSamplingOptimization, m_BindingAllocator);
    (void)own;
    // Worked out before the output is created, since it decides whether that output gets motion
    // data, which RefreshBindingContext later reads as generic root motion.
    const bool motion = ControllerNeedsMotionOutput(m_ApplyRootMotion, avatar, *set);
    if (m_ControllerBinding == nullptr ||
        !CreateControllerOutput(*m_EvaluationSet.m_Output, motion, *m_ControllerBinding, m_BindingAllocator))
    {
        // Refused: unbound, nothing of the binding left.
        ReleaseControllerBinding();
        return false;
    }
    // The layer buffers are sized from the context, so it has to reflect the new binding and
    // output first. Without a value constant no layer buffers are made.
    RefreshBindingContext();
    const kinetra::ValueArrayConstant* values = m_BindingContext.m_ValueConstant;
    if (values != nullptr)
        m_LayerBuffers = CreateLayerBuffers(*values, m_BindingContext.m_GenericRootMotion != 0, m_BindingContext.m_Human != 0,
                                            m_BindingContext.m_SingleLayer != 0, m_ClipAllocator);
    return true;
}

void Animator::ReleaseControllerBinding()
{
    // Reads m_Output of the evaluation set, so this method has to run before that set is
    // destroyed. ClearBindings keeps to this order.
    if (m_EvaluationSet.m_Output != nullptr)
        DestroyOutputControllerBuffers(*m_EvaluationSet.m_Output, m_BindingAllocator);
    DestroyControllerBinding(m_ControllerBinding, m_BindingAllocator);
    m_ControllerBinding = nullptr;
    // A shared set belongs to the controller and is only let go. Destroying it here would pull it
    // away from other users of the same controller.
    if (m_OwnsClipSet != 0)
        kinetra::DestroyClipBindingSet(m_ClipSet, m_ClipAllocator);
    m_ClipSet = nullptr;
    m_OwnsClipSet = 0;
    DestroyLayerBuffers(m_LayerBuffers, m_ClipAllocator);
    m_LayerBuffers = nullptr;
    // The context holds raw pointers into what was just freed, so it is rebuilt at once with those
    // members empty.
    RefreshBindingContext();
}

void Animator::RefreshBindingContext()
{
    // Built from an empty local and assigned at the end. A part that is not there keeps its
    // default and no pointer from the former context is carried over.
    AnimatorBindingContext context;
    context.m_Animator = this;
    const ControllerBinding* binding = m_ControllerBinding;
    if (binding != nullptr && binding->valueSet != nullptr)
    {
        context.m_ValueConstant = binding->valueSet->valueConstant;
        context.m_DefaultValues = binding->valueSet->values;
        // Per node three value indices, -1 for none: the layout of a transform value binding.
        context.m_SkeletonMap = reinterpret_cast<const kinetra::TransformValueBinding*>(binding->valueSet->nodeValueIndices);
        context.m_HasRootTransform = HasRootTransformCurves(*binding, false) ? 1 : 0;
    }
    context.m_ControllerBinding = binding;
    context.m_AvatarConstant = m_EvaluationSet.m_AvatarConstant;
    context.m_ClipSet = m_ClipSet;
    context.m_ClipTable = m_ClipSet != nullptr ? m_ClipSet->m_ClipBindings : nullptr;
    const kinetra::AvatarConstant* avatar = m_EvaluationSet.m_AvatarConstant;
    // An avatar counts as human only with a human skeleton of at least one node; a human record
    // with an empty skeleton is treated as generic.
    const bool human = avatar != nullptr && avatar->m_Human.Get() != nullptr && avatar->m_Human->m_Skeleton.Get() != nullptr &&
                       avatar->m_Human->m_Skeleton->m_Count > 0;
    context.m_Human = human ? 1 : 0;
    // Needs both a non-human avatar and a motion output, so a generic avatar whose controller
    // needs no motion gets 0.
    context.m_GenericRootMotion =
        !human && m_EvaluationSet.m_Output != nullptr && m_EvaluationSet.m_Output->m_MotionOutput != nullptr ? 1 : 0;
    context.m_SingleLayer = m_EvaluationSet.m_Input != nullptr ? m_EvaluationSet.m_Input->m_SingleLayer : 0;
    // One evaluating playable that is not an absolute root is enough for 0. With no evaluating
    // playables at all the value stays 1.
    bool valid = true;
    for (const BoundOutput& bound : m_BoundOutputs)
        if (AnimationPlayable* playable = GetEvaluatingPlayable(bound))
            valid = valid && playable->IsAbsoluteRoot();
    context.m_Valid = valid ? 1 : 0;
    m_BindingContext = context;
}

void Animator::BindTree(AnimationPlayable& playable, const AnimatorBindingContext& context)
{
    // The parent is bound before its inputs, and the same context reaches the whole tree. Ports
    // without an animation playable behind them are passed over.
    playable.BindAlias(context);
    for (int port = 0; port < playable.GetInputCount(); ++port)
        if (AnimationPlayable* child = playable.FindAnimationInput(port))
            BindTree(*child, context);
}

void Animator::UnbindTree(AnimationPlayable& playable)
{
    playable.Unbind();
    for (int port = 0; port < playable.GetInputCount(); ++port)
        if (AnimationPlayable* child = playable.FindAnimationInput(port))
            UnbindTree(*child);
}

void Animator::BindPlayables()
{
    RefreshBindingContext();
    for (const BoundOutput& bound : m_BoundOutputs)
    {
        AnimationPlayable* playable = GetEvaluatingPlayable(bound);
        if (playable == nullptr)
            continue;
        // Former aliases are dropped first. PrepareLayer then gives the root the layer buffers
        // before the tree below it is bound to the context.
        UnbindTree(*playable);
        playable->PrepareLayer(m_BindingContext, m_LayerBuffers);
        BindTree(*playable, m_BindingContext);
    }
    // Counted anew at each bind. DispatchBehaviourMessages reads this flag to leave early when no
    // controller has behaviours.
    m_HasStateMachineBehaviours = 0;
    for (AnimatorControllerPlayable* controller : m_ControllerPlayables)
        if (controller->HasBehaviours())
            m_HasStateMachineBehaviours = 1;
}

void Animator::UnbindPlayables()
{
    for (const BoundOutput& bound : m_BoundOutputs)
        if (AnimationPlayable* playable = GetEvaluatingPlayable(bound))
            UnbindTree(*playable);
    // The own playable may not be reachable through a bound output. When it is, it gets unbound
    // twice, so Unbind has to bear a second call.
    if (m_ControllerPlayable != nullptr)
        UnbindTree(*m_ControllerPlayable);
}

void Animator::ClearBindings()
{
    if ((m_PassFlags & kPassWrite) != 0)
        return;
    // Sent while the evaluation data still exists, so listeners can let go of it before it is
    // freed.
    InvokeEvent(kObjectEventAnimatorClearEvaluation);
    // Waits for jobs that may still be using the evaluation data. Freeing it before the fence is
    // done would pull memory from under them.
    SyncFence(m_Fence);
    ReleaseControllerBinding();
    DestroyAvatarEvaluationSet(m_EvaluationSet, m_AvatarAllocator);
    m_Clips.clear();
    UnbindPlayables();
    m_ClipLinks.Clear();
    // A component outside the manager also loses its controller playable, so its state machines
    // start anew when it comes back. One still in the manager keeps the playable and its state
    // through a clear.
    if (!IsAddedToManager() && m_Graph.IsValid())
    {
        if (PlayableGraph* graph = GetGraph())
            graph->Stop();
        DestroyControllerPlayable();
    }
    m_AvatarLink.Clear();
    RefreshBindingContext();
}

void Animator::WriteBackDefaults()
{
    if (m_ControllerBinding == nullptr || m_ControllerBinding->valueSet == nullptr)
        return;
    // The defaults live in the value set of the controller binding, so they can be written back
    // only until ReleaseControllerBinding runs. Without a binding the call does nothing.
    const kinetra::ValueArray* defaults = m_ControllerBinding->valueSet->values;
    if (defaults == nullptr)
        return;
    WriteFloatValues(*m_ControllerBinding, *defaults);
    WritePPtrValues(*m_ControllerBinding, *defaults);
    WriteTransformValues(*m_ControllerBinding, *defaults, nullptr);
}

void Animator::Rebind(bool full)
{
    if (full)
    {
        // Must come before the bindings are torn down, since the defaults and their targets are
        // part of them. Destroying the playable then makes the controller start from its entry
        // state, where a rebind that is not full keeps it.
        if (IsBound())
            WriteBackDefaults();
        DestroyControllerPlayable();
    }
    if ((m_PassFlags & kPassWrite) != 0)
        return;
    Prepare();
    // Runs even when Prepare could not bind, so visibility is tracked for an Animator that gets
    // bound later.
    RegisterCullingRenderers();
}

void Animator::RebindOverrideClips()
{
    RuntimeAnimatorController* controller = m_Controller;
    // The playables get the controller first, because BindController collects the clips from them.
    // If the Animator is not bound this is enough, and the next Prepare binds the new clips.
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        playable->ReplaceController(controller);
    if (!IsBound())
        return;
    ReleaseControllerBinding();
    if (!BindController())
        return;
    // The clips are refreshed only once the new binding stands, and the trees are bound to the new
    // context last.
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        playable->RefreshClips(controller);
    BindPlayables();
}

// [SECTION] Parameters and queries
namespace
{
    const char kHashName[] = "Hash %d";
    const char kTypeMismatchWarning[] = "Parameter type '%s' does not match.";
    const char kMissingWarning[] = "Parameter '%s' does not exist.";
    const char kCurveControlledWarning[] = "Parameter '%s' is controlled by a curve.";
}

void Animator::ReportParameterResult(int32_t result, uint32_t id, const char* name) const
{
    // Only these three exact codes have a text. Any other value, such as a mix of codes from
    // several playables, ends without a warning.
    const char* format = result == kParameterTypeMismatch     ? kTypeMismatchWarning
                         : result == kParameterDoesNotExist   ? kMissingWarning
                         : result == kParameterControlledByCurve ? kCurveControlledWarning
                                                                 : nullptr;
    if (format == nullptr)
        return;
    // Without a name the hash is printed signed, the way StringToHash returns it: ID 0xFFFFFFFF
    // appears as "Hash -1".
    const core::string text = name != nullptr ? core::string(name) : Format(kHashName, (int32_t)id);
    WarningStringObject(Format(format, text.c_str()).c_str(), GetInstanceID());
}

template<class Operation>
int32_t Animator::ForEachControllerPlayable(uint32_t id, const char* name, Operation operation)
{
    if (m_BoundOutputs.empty())
        return kParameterAnimatorNotInitialized;
    int32_t result = 0;
    // A copy: a callback may change the list.
    dynamic_array<AnimatorControllerPlayable*> playables(m_ControllerPlayables);
    // A failure does not stop the loop, so the remaining playables still get the value. Their
    // codes are merged by OR, and one call gives at most one warning.
    for (AnimatorControllerPlayable* playable : playables)
        result |= operation(*playable);
    if (result != kParameterSucceeded)
        ReportParameterResult(result, id, name);
    return result;
}

int32_t Animator::SetFloat(uint32_t id, float value, const char* name)
{
    return ForEachControllerPlayable(id, name, [&](AnimatorControllerPlayable& p) { return p.SetFloat(id, value); });
}

int32_t Animator::SetBool(uint32_t id, bool value, const char* name)
{
    // The playable takes the flag as a number, 1 or 0.
    return ForEachControllerPlayable(id, name, [&](AnimatorControllerPlayable& p) { return p.SetBool(id, value ? 1 : 0); });
}

int32_t Animator::SetInteger(uint32_t id, int32_t value, const char* name)
{
    return ForEachControllerPlayable(id, name, [&](AnimatorControllerPlayable& p) { return p.SetInteger(id, value); });
}

int32_t Animator::SetTrigger(uint32_t id, const char* name)
{
    return ForEachControllerPlayable(id, name, [&](AnimatorControllerPlayable& p) { return p.SetTrigger(id); });
}

int32_t Animator::ResetTrigger(uint32_t id, const char* name)
{
    return ForEachControllerPlayable(id, name, [&](AnimatorControllerPlayable& p) { return p.ResetTrigger(id); });
}

int32_t Animator::GetInteger(uint32_t id, int32_t& value, const char* name)
{
    // Set first, so the caller reads 0 when the Animator is not ready. Unlike the setters, which
    // reach all the controllers, this reads from the first one alone.
    value = 0;
    if (m_BoundOutputs.empty() || m_ControllerPlayables.empty())
        return kParameterAnimatorNotInitialized;
    const int32_t result = m_ControllerPlayables[0]->GetInteger(id, value);
    if (result != kParameterSucceeded)
        ReportParameterResult(result, id, name);
    return result;
}

int32_t Animator::StringToHash(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    // A CRC of 0x80000000 or more comes out negative. The methods here take the ID as uint32_t,
    // and the cast back gives the same bits, so the sign does not matter. Null and empty text give
    // 0 above.
    return (int32_t)CRC32End(CRC32Update(CRC32Begin(), text, strlen(text)));
}

void Animator::Play(uint32_t stateHash, int32_t layer, float normalizedTime)
{
    // Needs the Animator's own controller and playable, yet the call then goes to all listed
    // controllers, including those of other outputs. The copy keeps the loop valid if the list
    // changes on the way.
    if (m_Controller.GetInstanceID() == kInstanceIDNone || m_ControllerPlayable == nullptr || m_ControllerPlayables.empty())
        return;
    dynamic_array<AnimatorControllerPlayable*> playables(m_ControllerPlayables);
    for (AnimatorControllerPlayable* playable : playables)
        playable->GotoState(layer, stateHash, false, normalizedTime, 0.0f, 0.0f);
}

int32_t Animator::GetLayerCount() const
{
    return m_BoundOutputs.empty() || m_ControllerPlayables.empty() ? 0 : m_ControllerPlayables[0]->GetLayerCount();
}

bool Animator::IsInTransition(int32_t layer) const
{
    return !m_BoundOutputs.empty() && !m_ControllerPlayables.empty() && m_ControllerPlayables[0]->IsInTransition(layer);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layer) const
{
    // Returned with its default contents when there is no output or controller, so callers get no
    // separate sign of that.
    AnimatorStateInfo info;
    if (!m_BoundOutputs.empty() && !m_ControllerPlayables.empty())
        m_ControllerPlayables[0]->GetAnimatorStateInfo(layer, kStateCurrent, info);
    return info;
}

ManagedBehaviour* Animator::GetBehaviour(ScriptingClassPtr managedClass) const
{
    dynamic_array<AnimatorControllerPlayable*> found(kMemTempAlloc);
    // Searches what the bound outputs reach at this moment instead of m_ControllerPlayables. The
    // first controller with a match wins.
    CollectBoundControllerPlayables(found);
    for (AnimatorControllerPlayable* controller : found)
        if (ManagedBehaviour* behaviour = controller->FindBehaviour(managedClass))
            return behaviour;
    return nullptr;
}

// [SECTION] Culling
void Animator::OnComponentAdded(Object* receiver, int, MessageData& data)
{
    Object* component = data.GetData<Object*>();
    // One new renderer makes the whole hierarchy be registered again, which also recomputes the
    // visibility.
    if (component != nullptr && dynamic_cast<Renderer*>(component) != nullptr)
        static_cast<Animator*>(receiver)->RegisterCullingRenderers();
}

bool Animator::AnyCullingRendererVisible() const
{
    for (InstanceID id : m_CullingRenderers)
    {
        // An ID whose renderer is gone resolves to null, and dynamic_cast of null is null, so it
        // counts as not visible.
        Renderer* renderer = dynamic_cast<Renderer*>(Object::IDToPointer(id));
        if (renderer != nullptr && renderer->IsVisibleInScene())
            return true;
    }
    return false;
}

namespace
{
    void CollectRenderers(Transform& transform, dynamic_array<Renderer*>& renderers)
    {
        // Depth first from the given transform, itself included, taking at most one renderer from
        // a game object. Inactive children are not left out.
        if (Renderer* renderer = transform.GetGameObject().QueryComponent<Renderer>())
            renderers.push_back(renderer);
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            CollectRenderers(transform.GetChild(i), renderers);
    }
}

void Animator::RegisterCullingRenderers()
{
    if (!IsGameObjectActive() || GetTransform() == nullptr)
        return;
    // Without this a second registration would put the same callback on a renderer twice. An
    // inactive object returned above and keeps the registration it has.
    UnregisterCullingRenderers();
    // Visibility plays no part in this mode, so no renderer is listened to and the flag is simply
    // held at 1.
    if (m_CullingMode == kAnimatorAlwaysAnimate)
    {
        m_Visible = 1;
        return;
    }
    dynamic_array<Renderer*> renderers(kMemTempAlloc);
    CollectRenderers(*GetTransform(), renderers);
    for (Renderer* renderer : renderers)
    {
        m_CullingRenderers.push_back(renderer->GetInstanceID());
        renderer->AddEvent(&OnRendererEvent, this);
    }
    // The events report changes only, so the starting state is read here. A hierarchy without
    // renderers gives 0.
    m_Visible = AnyCullingRendererVisible() ? 1 : 0;
}

void Animator::UnregisterCullingRenderers()
{
    for (InstanceID id : m_CullingRenderers)
        if (Object* renderer = Object::IDToPointer(id))
            renderer->RemoveEvent(&OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animator::OnRendererEvent(void* userData, Object* renderer, int eventKind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (eventKind)
    {
        case kObjectEventBecameVisible:
            // One visible renderer is enough, so the others need no look.
            animator.SetVisible(true);
            break;
        case kObjectEventWillDestroy:
            for (size_t i = 0; renderer != nullptr && i < animator.m_CullingRenderers.size(); ++i)
                if (animator.m_CullingRenderers[i] == renderer->GetInstanceID())
                {
                    // Order does not matter in this list, so the last ID fills the gap: destroying
                    // 10 in 10, 20, 30 leaves 30, 20. It is removed before the scan below, so the
                    // dying renderer can no longer count as visible.
                    animator.m_CullingRenderers[i] = animator.m_CullingRenderers.back();
                    animator.m_CullingRenderers.pop_back();
                    break;
                }
            animator.SetVisible(animator.AnyCullingRendererVisible());
            break;
        case kObjectEventBecameInvisible:
            // Other renderers may still be in view, so the Animator turns invisible only when the
            // scan finds none.
            animator.SetVisible(animator.AnyCullingRendererVisible());
            break;
        default:
            break;
    }
}

void Animator::SetVisible(bool visible)
{
    // Read before m_Visible is overwritten; afterwards the change from hidden to visible could not
    // be seen.
    const bool becameVisible = !m_Visible && visible;
    m_Visible = visible ? 1 : 0;
    if (!IsWorldPlaying() || !IsAddedToManager())
        return;
    if (becameVisible)
    {
        if (GetTimeManager().GetDeltaTime() == 0.0f || !m_Graph.IsValid())
            return;
        if (EnsureBound())
        {
            kinetra::AvatarEvaluationMemory* memory = m_EvaluationSet.m_Memory;
            // Reads m_FirstEval before the line below sets it, so the order matters. In the mode
            // that culls completely the state machines are included regardless, as they were
            // paused while hidden.
            const bool stateMachines = m_CullingMode == kAnimatorCullCompletely || (memory != nullptr && memory->m_FirstEval != 0);
            if (memory != nullptr)
                memory->m_FirstEval = 1;
            PlayableOutput* output = m_Output.Resolve();
            // Only the Animator's own output is evaluated here, so the pose is brought up to date
            // on becoming visible without waiting for the next update.
            if (m_ControllerPlayable != nullptr && output != nullptr)
                ProcessOutputs(&output, 1, stateMachines, true, true);
        }
    }
    ApplyCullingToPlayables();
}

void Animator::ApplyCullingToPlayables()
{
    // Both conditions must hold. A hidden Animator in another culling mode keeps its playables
    // running, and a visible one plays in each mode.
    const bool stopped = !m_Visible && m_CullingMode == kAnimatorCullCompletely;
    for (const BoundOutput& bound : m_BoundOutputs)
        if (Playable* playable = bound.entry.playable.Resolve())
            playable->SetPlayState(stopped ? kPlayStatePaused : kPlayStatePlaying);
}

bool Animator::DispatchBehaviourMessages(int32_t mask)
{
    if (!m_HasStateMachineBehaviours)
        return false;
    // A copy: callbacks may change the list.
    dynamic_array<AnimatorControllerPlayable*> playables(m_ControllerPlayables);
    // The copied pointers would dangle if a callback destroyed a playable. The handles, taken
    // before the first callback, tell whether each one still exists.
    dynamic_array<PlayableHandle> handles(kMemTempAlloc);
    for (AnimatorControllerPlayable* playable : playables)
        handles.push_back(playable->GetHandle());
    bool handled = false;
    // IsBound is asked again at each step, as a callback may clear the bindings and so end the
    // loop. The dispatch stands left of the || so that it still runs once an earlier playable has
    // returned true.
    for (size_t i = 0; i < playables.size() && IsBound(); ++i)
        if (handles[i].IsValid())
            handled = playables[i]->DispatchBehaviourMessages(mask) || handled;
    return handled;
}
