#pragma once
// [SECTION] ScreenCalls: calls of the controllers to the screens. SendToPanel hands a named
// call with its arguments to the panel record registered under the object's name (the
// registry's SendCall; the panel takes it when it opens); no such record: nothing.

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
