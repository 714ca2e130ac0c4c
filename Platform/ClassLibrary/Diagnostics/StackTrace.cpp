#include "Platform/ClassLibrary/Diagnostics/StackTrace.h"

namespace System::Diagnostics
{
    StackFrame::StackFrame() : StackFrame(nullptr, nullptr, 0) {}

    StackFrame::StackFrame(quorax::Ref<Reflection::MethodBase> method, quorax::Ref<String> fileName, int32_t lineNumber)
    {
        m_Method = method;
        m_FileName = fileName;
        m_LineNumber = lineNumber;
    }

    StackTrace::StackTrace() : StackTrace(0, false) {}

    StackTrace::StackTrace(int32_t, bool) { m_Frames = quorax::Array<quorax::Ref<StackFrame>>::New(0); }

    StackTrace::StackTrace(quorax::Ref<quorax::Array<quorax::Ref<StackFrame>>> frames)
    {
        m_Frames = frames.Get() != nullptr ? frames : quorax::Array<quorax::Ref<StackFrame>>::New(0);
    }

    int32_t StackTrace::get_FrameCount() { return m_Frames->get_Length(); }

    quorax::Ref<StackFrame> StackTrace::GetFrame(int32_t index)
    {
        if (index < 0 || index >= m_Frames->get_Length())
            return nullptr;
        return m_Frames->at(index);
    }
}

QUORAX_REGISTER(System::Diagnostics::StackFrame, "mscorlib.dll")
{
    QUORAX_FIELD(m_Method, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FileName, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LineNumber, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetMethod);
    QUORAX_METHOD(GetFileName);
    QUORAX_METHOD(GetFileLineNumber);
}

QUORAX_REGISTER(System::Diagnostics::StackTrace, "mscorlib.dll")
{
    QUORAX_FIELD(m_Frames, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, bool);
    QUORAX_METHOD(get_FrameCount);
    QUORAX_METHOD(GetFrame);
}
