#pragma once
// Blocks of this platform layer: a callable with its captured state, copied where the
// platform copies blocks (completion handlers are kept until they ran).
#include <functional>

namespace objc
{
    template<class Signature> using Block = std::function<Signature>;
}
