#include "Platform/Host/HostAssertion.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    constinit HostAssertionFailure s_Failures[kHostKeptAssertionFailures] = {};
    constinit size_t s_FailureCount = 0;

    void CopyCut(char* destination, size_t capacity, const char* source)
    {
        snprintf(destination, capacity, "%s", source != nullptr ? source : "");
    }
}

void HostHandleAssertionFailure(const char* function, const char* file, int line, const char* format, ...)
{
    HostAssertionFailure& failure = s_Failures[s_FailureCount % kHostKeptAssertionFailures];
    ++s_FailureCount;
    CopyCut(failure.function, sizeof(failure.function), function);
    CopyCut(failure.file, sizeof(failure.file), file);
    failure.line = line;
    va_list args;
    va_start(args, format);
    vsnprintf(failure.message, sizeof(failure.message), format != nullptr ? format : "", args);
    va_end(args);

    const core::string text =
        Format("*** Assertion failure in %s, %s:%d\n%s", failure.function, failure.file, line, failure.message);
    LogMessage(text.c_str(), 0, "", 0, kLogModeAssert);
}

size_t HostGetAssertionFailureCount()
{
    return s_FailureCount;
}

bool HostGetAssertionFailure(size_t index, HostAssertionFailure& out)
{
    if (index >= s_FailureCount || index + kHostKeptAssertionFailures < s_FailureCount)
        return false;
    out = s_Failures[index % kHostKeptAssertionFailures];
    return true;
}

void HostClearAssertionFailures()
{
    s_FailureCount = 0;
}
