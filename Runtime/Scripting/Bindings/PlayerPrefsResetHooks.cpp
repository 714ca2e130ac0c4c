/*
 * Holds the one process-wide hook array and hands out a reference.
 */
#include "Runtime/Scripting/Bindings/PlayerPrefsResetHooks.h"

namespace
{
    constinit PlayerPrefsResetHookArray s_PlayerPrefsResetHooks;
}

PlayerPrefsResetHookArray& PlayerPrefsResetHooks()
{
    return s_PlayerPrefsResetHooks;
}
