#pragma once
// Internal calls of System.Diagnostics.Process.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace ProcessBindings
{
    // Hands the file name, unchanged, to the platform's process facility; true when it started
    // a process.
    ScriptingBool StartWithSystem(ScriptingStringPtr fileName);
}
