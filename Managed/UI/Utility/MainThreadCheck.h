#pragma once
// [SECTION] The debug guard of the UI's shared scratch state (the stencil variant cache, the
// image's slice and fill arrays): it belongs to the main thread, the thread that first
// touches any of it; a use from another thread logs an assertion naming the state. Builds
// with NDEBUG check nothing (this tree's presets leave it undefined, so they all check).
//   MainThreadCheck::Assert("StencilMaterial");

namespace MorvaEngine::UI::MainThreadCheck
{
#ifndef NDEBUG
    // False (and logged) when called off the owning thread.
    bool Assert(const char* what);
#else
    inline bool Assert(const char*) { return true; }
#endif
}
