#pragma once
// The root's instance and the top-level screen forgotten, as before the first root of a run woke.

#include "Game/Common/GameRoot.h"
#include "Game/Tests/GameTestSupport.h"

namespace game_test
{
    inline void ForgetRootInstance()
    {
        const QuoraxField* field = QuoraxClassGetFieldFromName(ClassOf<game::GameRoot>(), "s_Instance");
        *static_cast<Ref<game::GameRoot>*>(QuoraxFieldGetStaticAddress(field)) = nullptr;
        game::GameRoot::topScreen = nullptr;
    }
}
