/*
 * Reports a full callback array from outside the template, so that the header needs no logging
 * include.
 */
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Logging/LogAssert.h"

void callback_array_detail::ReportRegistrationFailure()
{
    LogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", 0, kLogModeError | kLogModeFatal);
}
