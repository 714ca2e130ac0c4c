#pragma once
// The collector frees a managed object without its C++ destructor: a test stand-in that
// notes into C++ containers ends their lives from its Finalize override with EndMembers, or
// their storage leaks once the object is collected. The object is unreachable there.

#include <memory>

namespace game_test
{
    template<class... Members>
    void EndMembers(Members&... members)
    {
        (std::destroy_at(&members), ...);
    }
}
