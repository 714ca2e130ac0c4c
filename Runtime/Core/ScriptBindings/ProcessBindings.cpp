/*
 * Converts the managed file name to C text, held in a local that must outlive the host call.
 */
#include "Runtime/Core/ScriptBindings/ProcessBindings.h"

#include "Platform/Host/HostProcess.h"

namespace ProcessBindings
{
    ScriptingBool StartWithSystem(ScriptingStringPtr fileName)
    {
        ScriptingStringArgument text(fileName);
        return ScriptingBoolFromNative(host::StartProcess(text.c_str()));
    }
}
