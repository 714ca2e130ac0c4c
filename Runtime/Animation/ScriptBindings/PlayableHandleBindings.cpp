/*
 * Answers validity queries from scripts; testing the pointer first keeps null from being
 * dereferenced.
 */
#include "Runtime/Animation/ScriptBindings/PlayableHandleBindings.h"

namespace PlayableHandleBindings
{
    ScriptingBool INTERNAL_CALL_IsValidInternal(const PlayableHandle* playable)
    {
        return ScriptingBoolFromNative(playable != nullptr && playable->IsValid());
    }
}
