/*
 * Ends a native culling group's life from its managed wrapper, either at once through Dispose or
 * later through a release posted to the main thread. Both paths read the cached pointer and clear
 * it before they give the group up, so whichever runs first leaves the other no group to destroy.
 */
#include "Runtime/Renderers/ScriptBindings/CullingGroupBindings.h"

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace CullingGroupBindings
{
    void Dispose(ScriptingObjectPtr self)
    {
        CullingGroup* group = static_cast<CullingGroup*>(GetCachedNativePointer(self));
        if (group == nullptr)
            return;
        SetCachedNativePointer(self, nullptr);
        DestroyCullingGroup(group);
    }

    void FinalizerFailure(ScriptingObjectPtr self)
    {
        ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This "
                    "will likely result in a crash.");
        CullingGroup* group = static_cast<CullingGroup*>(GetCachedNativePointer(self));
        if (group == nullptr)
            return;
        SetCachedNativePointer(self, nullptr);
        // The registry and the spheres are main-thread state that culling jobs may be reading.
        group->MarkFinalized();
        QuoraxPostMainThreadRelease(&DestroyCullingGroupOnMainThread, group);
    }
}
