#pragma once
// [SECTION] ScreenCalls: calls of the table controller to the screens. First cut: SendToPanel,
// a named call with its arguments to the panel registered under the object's name.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class GameObject;
}

namespace game
{
    class ScreenCalls final : public System::Object
    {
        QUORAX_CLASS(ScreenCalls, "", "ScreenCalls", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ObjectArray = Ref<Array<Ref<System::Object>>>;
        static void SendToPanel(Ref<MorvaEngine::GameObject> target, Ref<System::String> callName, ObjectArray arguments);
    };
}
