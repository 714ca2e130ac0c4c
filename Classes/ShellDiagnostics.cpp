/*
 * Reports uncaught exceptions and console lines on standard error. The installed terminate handler
 * collects the exception's type, its text and the call stack, logs them, runs the handler that was
 * set before, and aborts if that one returns.
 */
#include "Classes/ShellDiagnostics.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <stdio.h>
#include <stdlib.h>

#include <exception>

namespace
{
    std::terminate_handler s_PreviousHandler = nullptr;
    bool s_Installed = false;

    void CallStackText(char* out, size_t capacity)
    {
        // Leaves an empty text when the symbols cannot be had.
        out[0] = 0;
        void* frames[64];
        const int count = backtrace(frames, 64);
        char** symbols = backtrace_symbols(frames, count);
        if (symbols == nullptr)
            return;
        size_t used = 0;
        // snprintf returns the length it wanted, so a cut line pushes used past capacity and the
        // condition ends the loop before capacity - used can wrap. With capacity 8192 and used
        // 8190, a 100-character symbol makes used 8291.
        for (int i = 0; i < count && used + 1 < capacity; ++i)
            used += (size_t)snprintf(out + used, capacity - used, "%s%s", i == 0 ? "" : "\n", symbols[i]);
        free(symbols);
    }

    [[noreturn]] void OnTerminate()
    {
        char name[256] = "unknown";
        char reason[1024] = "";
        // The type is null when terminate was reached without an exception; the name then stays
        // "unknown".
        if (std::type_info* type = abi::__cxa_current_exception_type())
        {
            int status = 0;
            char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            snprintf(name, sizeof(name), "%s", status == 0 && demangled != nullptr ? demangled : type->name());
            free(demangled);
            try
            {
                // Rethrowing the current exception is how its what() is reached. Something like
                // "throw 5" lands in the catch-all and is logged with its type name and an empty
                // reason.
                throw;
            }
            catch (const std::exception& exception)
            {
                snprintf(reason, sizeof(reason), "%s", exception.what());
            }
            catch (...)
            {
            }
        }
        char stack[8192];
        CallStackText(stack, sizeof(stack));
        HostUncaughtExceptionHandler(name, reason, stack);
        abort();
    }
}

void HostInstallUncaughtExceptionHandler()
{
    // A second set_terminate would return OnTerminate itself as the previous handler, and the two
    // would then call each other without end.
    if (s_Installed)
        return;
    s_Installed = true;
    s_PreviousHandler = std::set_terminate(&OnTerminate);
}

void HostUncaughtExceptionHandler(const char* name, const char* reason, const char* callStack)
{
    ShellSystemLog("Uncaught exception: %s: %s\n%s", name != nullptr ? name : "", reason != nullptr ? reason : "",
                   callStack != nullptr ? callStack : "");
    if (s_PreviousHandler != nullptr)
        s_PreviousHandler();
}

bool HostLogToConsole(int, const char* format, va_list args)
{
    if (format != nullptr)
    {
        // This uses up args, so a caller that formats the line again needs its own va_copy.
        vfprintf(stderr, format, args);
        fflush(stderr);
    }
    return true;
}

void ShellSystemLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    fflush(stderr);
}
