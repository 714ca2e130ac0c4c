#pragma once
// [SECTION] DialogService: the application's dialog service, made over the root's game object
// by the platform bridge when it wakes and kept as the class's shared instance: the object it
// was made over, reached through the shared instance.

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class GameObject;
}

namespace game
{
    class DialogService final : public System::Object
    {
        QUORAX_CLASS(DialogService, "", "DialogService", System::Object)

    public:
        explicit DialogService(Ref<MorvaEngine::GameObject> owner) { this->owner = owner; }
        static Ref<DialogService> get_Instance() { return s_Instance; }
        static void set_Instance(Ref<DialogService> value) { s_Instance = value; }

        Ref<MorvaEngine::GameObject> owner;

    private:
        static inline Ref<DialogService> s_Instance;
    };
}
