#pragma once
// [SECTION] GameBase: the base of every table game's rules or controller object. First cut:
// its static event SeatedStateChanged (argument-less handlers; add and remove retry until
// the handler list is swapped, so concurrent subscription is safe). The table services come
// with the game's shared utilities.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class GameBase : public System::Object
    {
        QUORAX_CLASS(GameBase, "", "GameBase", System::Object)

    public:
        GameBase() {}
        static void add_SeatedStateChanged(Ref<System::Action<>> handler) { SeatedStateChanged.Add(handler); }
        static void remove_SeatedStateChanged(Ref<System::Action<>> handler) { SeatedStateChanged.Remove(handler); }

        static inline Event<System::Action<>> SeatedStateChanged;
    };
}
