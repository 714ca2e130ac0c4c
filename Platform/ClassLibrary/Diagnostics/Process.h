#pragma once
// [SECTION] System.Diagnostics.Process: starting a program by its file name through the
// platform's process facility (an internal call the engine serves). Start answers a Process
// when the platform started one, null when it did not; ArgumentNullException for null and
// InvalidOperationException for an empty name.

#include "Platform/ClassLibrary/String.h"

namespace System::Diagnostics
{
    class Process final : public Object
    {
        QUORAX_CLASS(Process, "System.Diagnostics", "Process", Object)

    public:
        Process() {}
        static quorax::Ref<Process> Start(quorax::Ref<String> fileName);
        quorax::Ref<String> get_StartFileName() { return m_FileName; }

    private:
        quorax::Ref<String> m_FileName;
    };
}
