#pragma once
// [SECTION] The crash report's record of a managed exception that nothing caught. The
// unhandled-exception binding fills it on the main thread just before it ends the process,
// so that the crash report carries the three texts. Written once, read after the fact: no
// lock (nothing runs on after the process ends).

struct CrashReportRecord
{
    bool managedExceptionPending;     // a managed exception was reported
    const char* managedExceptionType;     // UTF-8 copies; "" until reported
    const char* managedExceptionMessage;
    const char* managedExceptionStack;
};

// Sets the pending flag and keeps a heap copy of each text (null is kept as "").
void RecordUnhandledManagedException(const char* type, const char* message, const char* stack);
const CrashReportRecord& GetCrashReportRecord();
