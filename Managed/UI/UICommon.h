#pragma once
// [SECTION] What every unit of the managed UI system shares: the image its classes belong
// to, and the API it is written on. See docs/managed-code.md.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine::UI
{
    inline constexpr const char* kUiImage = "MorvaEngine.UI.dll";
}
