#pragma once
// [SECTION] MorvaEngine.UI.Misc: destroying UI-made objects. The player always runs and has no
// editor, so both forms destroy at the end of the frame; Destroy first detaches a game object
// from its parent so that it leaves the hierarchy at once.

#include "Managed/UI/UICommon.h"

namespace MorvaEngine
{
    class Object;
}

namespace MorvaEngine::UI
{
    class Misc final : public System::Object
    {
        QUORAX_CLASS(Misc, "MorvaEngine.UI", "Misc", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        // Nothing for a null or destroyed object.
        static void Destroy(Ref<MorvaEngine::Object> obj);
        // Nothing for a null object.
        static void DestroyImmediate(Ref<MorvaEngine::Object> obj);
    };
}
