/*
 * Sorts a handle into usable or raising by testing version, then node, then allowNull.
 */
#include "Runtime/Animation/ScriptBindings/PlayableHandleCheck.h"

#include "Runtime/Scripting/ScriptingRaise.h"

bool PlayableHandleCheck(const PlayableHandle& handle, bool allowNull)
{
    // Tested before the node, so a zeroed handle raises ArgumentException even when allowNull is
    // true.
    if (handle.version == 0)
        RaiseArgumentException("%s", "The playable passed as an argument is invalid. To create a valid playable, please use the "
                                     "appropriate Create method");
    if (handle.node != nullptr)
    {
        if (handle.node->version == handle.version)
            return true;
        RaiseInvalidOperationException("%s", "The playable passed as an argument is invalid. It may have been deleted.");
    }
    if (!allowNull)
        RaiseArgumentNullException("%s", "The playable passed as an argument is null. Call IsValid() on playables to verify that "
                                         "they are valid before you use them.");
    // Reached with a null node, a nonzero version and allowNull true.
    return true;
}
