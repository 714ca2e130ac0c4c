/*
 * Logs the offending signature as an error first, because the SIGTRAP raised next ends the process
 * by default.
 */
#include "Runtime/Core/Threads/MainThreadCheck.h"

#include <signal.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

void ReportCallOffMainThread(const char* signature)
{
    ErrorString(Format("Function %s may only be called from main thread!", signature).c_str());
    raise(SIGTRAP);
}
