#pragma once
// What the Game Center bindings share: a managed string array as engine strings.
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <vector>

namespace GameCenterBindingSupport
{
    // Each element's UTF-8 in order (a null element is ""); false for a null array.
    bool StringsOf(ScriptingArrayPtr array, std::vector<core::string>& out);
}
