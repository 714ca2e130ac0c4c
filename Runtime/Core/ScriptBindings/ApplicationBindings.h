#pragma once
// Internal calls of MorvaEngine.Application.

namespace ApplicationBindings
{
    bool get_isPlaying();
}
