// The display list of a process the engine has not told about its displays yet: one
// placeholder with native handle 0, which is the main display; the first list replaces it.
#include <stdio.h>

#include "Managed/Api/Rendering/Display.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

using namespace quorax;
using namespace MorvaEngine;

namespace
{
    int s_Failures = 0;

    // Reports a failed condition and goes on, so one run can show several failures; the count
    // decides the exit code.
    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what);
            ++s_Failures;
        }
    }

    void Run()
    {
        // This array is kept past the update below, to show that a new list leaves the old array
        // and its display as they were.
        Ref<Display::DisplayArray> displays = Display::Displays();
        Check(displays->get_Length() == 1, "one display before any list");
        Check(displays->at(0)->get_nativeDisplay().m_value == nullptr, "the placeholder's handle is 0");
        Check(ReferenceEquals(Display::MainDisplay(), displays->at(0)), "the placeholder is the main display");
        Check(!Display::OnDisplaysUpdated(), "no update handler");

        Ref<Array<System::IntPtr>> handles = Array<System::IntPtr>::New(2);
        handles->at(0) = System::IntPtr{ reinterpret_cast<void*>(0x100) };
        handles->at(1) = System::IntPtr{ reinterpret_cast<void*>(0x200) };
        // Replaces the placeholder instead of adding to it: two handles give two displays, not
        // three, and the first handle, 0x100, becomes the main display.
        Display::RecreateDisplayList(handles);
        Check(Display::Displays()->get_Length() == 2, "two displays after a list of two");
        Check(Display::MainDisplay()->get_nativeDisplay().m_value == reinterpret_cast<void*>(0x100), "the first is the main display");
        Check(displays->at(0)->get_nativeDisplay().m_value == nullptr, "the placeholder keeps its handle");
    }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    QuoraxInit("QUORAX Root Domain");
    // A managed exception counts as a failed check, so the shutdown below still runs and the
    // process returns 1 instead of ending on an uncaught exception.
    try
    {
        Run();
    }
    catch (const QuoraxExceptionWrapper&)
    {
        Check(false, "no managed exception");
    }
    QuoraxShutdown();
    if (s_Failures == 0)
        printf("ScenarioDisplayList: passed\n");
    return s_Failures == 0 ? 0 : 1;
}
