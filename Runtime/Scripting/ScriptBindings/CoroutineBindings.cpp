/*
 * Forwards the managed coroutine's native record to the engine function of the same name.
 */
#include "Runtime/Scripting/ScriptBindings/CoroutineBindings.h"

#include "Runtime/Scripting/Behaviour/Coroutine.h"

namespace CoroutineBindings
{
    void ReleaseCoroutine(ScriptingObjectPtr self)
    {
        ::ReleaseCoroutine(GetNativeCoroutine(self));
    }
}
