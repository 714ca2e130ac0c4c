#pragma once
// [SECTION] MorvaEngine.AI.NavMesh, as far as the navigation module calls it: the hook it
// invokes before each navigation update. The API offers no member that sets the callback.

#include "Managed/Api/Core/DelegateHelpers.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine::AI
{
    class NavMesh final : public System::Object
    {
        QUORAX_CLASS(NavMesh, "MorvaEngine.AI", "NavMesh", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        class OnNavMeshPreUpdate final : public System::MulticastDelegate,
                                         public quorax::DelegateType<OnNavMeshPreUpdate, void()>,
                                         public AsyncInvoke<OnNavMeshPreUpdate, void()>
        {
            QUORAX_CLASS(OnNavMeshPreUpdate, "MorvaEngine.AI", "OnNavMeshPreUpdate", System::MulticastDelegate)
        };

        // Called by the engine before the navigation update: the callback, when one is set.
        static void Internal_CallOnNavMeshPreUpdate();

    private:
        static inline Ref<OnNavMeshPreUpdate> onPreUpdate;
    };
}
