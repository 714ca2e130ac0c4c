// The animation module's start-up and shut-down: it registers itself during static
// initialisation (the library is linked whole); the engine's initialisers install its
// interface (KinetraAnimation) and player-loop entries (the director's and the legacy animation manager's), the clip-change
// hook of the legacy states and the animation state network provider, and its clean-up
// removes them again; the animation unit's deferred
// globals join the same steps.
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Data/AnimationRuntimeSupport.h"
#include "Runtime/Animation/Director/DirectorPlayerLoop.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Animation/Module/KinetraAnimation.h"
#include "Runtime/Animation/Playables/StateMachineBehaviourMessages.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace
{
    void InitializeAnimationModule(void*)
    {
        // First: the class initialisers of other modules register their bindings through it.
        CreateAnimationModuleInterface();
        RegisterDirectorPlayerLoopSlots();
        RegisterScriptFieldListFlush();
        RegisterStateMachineBehaviourMethods();
        Animator::InstallOutputPasses();
        AnimationClip::SetClipChangeHook(&AnimationState::OnClipChanged);
        CreateLegacyAnimationManager();
        RegisterLegacyAnimationPlayerLoopSlots();
        CreateAnimationStateNetworkProvider();
    }

    void CleanupAnimationModule(void*)
    {
        DestroyAnimationStateNetworkProvider();
        UnregisterLegacyAnimationPlayerLoopSlots();
        DestroyLegacyAnimationManager();
        AnimationClip::SetClipChangeHook(nullptr);
        Animator::RemoveOutputPasses();
        UnregisterStateMachineBehaviourMethods();
        UnregisterScriptFieldListFlush();
        UnregisterDirectorPlayerLoopSlots();
        DestroyAnimationModuleInterface();
    }

    InitializeAndCleanupRegistrar s_AnimationModuleRegistrar(&InitializeAnimationModule, &CleanupAnimationModule);

    struct AnimationGlobalsDeclaration
    {
        AnimationGlobalsDeclaration()
        {
            DeclareAnimationRuntimeGlobals();
            DeclareGenericBindingCache();
        }
    } s_AnimationGlobalsDeclaration;
}
