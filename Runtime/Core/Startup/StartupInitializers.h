#pragma once
// [SECTION] Start-up initialisers: the engine core's own set-up steps.
// Units register an (initialise, shutdown) pair with an order from a static initialiser
// (StartupInitializerRegistrar). The core start runs every initialise function once, in
// ascending order (equal orders in registration order); the core shut-down runs the
// shutdown functions of those that ran, in reverse. A later start runs only entries that
// have not run yet. Main thread.
//
// Unlike the process registrar (InitializeAndCleanup.h), which runs at process start and
// exit, these run with the engine core: CoreInitialize and CoreShutdown.

typedef void (*StartupInitializerFunction)();

enum { kMaxStartupInitializers = 64 };

// Appends an entry; beyond kMaxStartupInitializers the entry is dropped (reported when
// the table is walked). Either function may be null.
void RegisterStartupInitializer(StartupInitializerFunction initialize, StartupInitializerFunction shutdown, int order);

// Each entry not run yet, in ascending order.
void RunStartupInitializers();
// The shutdown function of every entry that ran, in reverse running order; the entries may
// run again afterwards.
void ShutdownStartupInitializers();

int GetStartupInitializerCount();

class StartupInitializerRegistrar
{
public:
    StartupInitializerRegistrar(StartupInitializerFunction initialize, StartupInitializerFunction shutdown, int order = 0)
    {
        RegisterStartupInitializer(initialize, shutdown, order);
    }
};

// [SECTION] Debugger attach request
// Whether the environment variable "MORVA_GIVE_CHANCE_TO_ATTACH_DEBUGGER" was set when the
// player noted it at launch (NoteDebuggerAttachRequest). Only noted: this platform has no
// pause for a debugger to attach.
void NoteDebuggerAttachRequest();
bool IsDebuggerAttachRequested();
