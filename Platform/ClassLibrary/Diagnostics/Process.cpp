#include "Platform/ClassLibrary/Diagnostics/Process.h"

using namespace quorax;

Ref<System::Diagnostics::Process> System::Diagnostics::Process::Start(Ref<String> fileName)
{
    if (fileName.Get() == nullptr)
        ThrowArgumentNull("fileName");
    if (fileName->get_Length() == 0)
        ThrowInvalidOperation("Cannot start process because a file name has not been provided.");
    const bool started = QUORAX_ICALL("System.Diagnostics.Process::StartWithSystem(System.String)", bool (*)(QuoraxObject*))(fileName.GetObject());
    if (!started)
        return nullptr;
    Ref<Process> process = New<Process>();
    process->m_FileName = fileName;
    return process;
}

QUORAX_REGISTER(System::Diagnostics::Process, "mscorlib.dll")
{
    QUORAX_FIELD(m_FileName, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(get_StartFileName);
}
