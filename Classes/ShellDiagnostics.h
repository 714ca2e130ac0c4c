#pragma once
// [SECTION] What the developer sees when things go wrong: the handler of uncaught
// exceptions (logged before the handler installed earlier, such as a crash reporter's,
// runs), and the console sink through which engine lines reach the system log when
// standard output goes nowhere. The system log here is standard error. The fatal stop is
// HostCrashNow (Platform/Host/HostShell.h).

#include <stdarg.h>

// An exception that nothing caught reaches std::terminate: the handler logs
// "Uncaught exception: <type>: <what>\n<call stack>" and then calls the terminate handler
// installed before. Called first at process entry.
void HostInstallUncaughtExceptionHandler();
// The logging step alone (name, reason and stack as texts), then the earlier handler when
// one was remembered.
void HostUncaughtExceptionHandler(const char* name, const char* reason, const char* callStack);

// The engine's console hook: writes the line to the system log and answers true, so that
// it also goes on to standard output.
bool HostLogToConsole(int kind, const char* format, va_list args);

// printf-style line to the system log (standard error).
void ShellSystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
