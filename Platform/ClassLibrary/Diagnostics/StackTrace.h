#pragma once
// [SECTION] System.Diagnostics.StackTrace and StackFrame: a call stack as frames, each naming
// its method (a reflection MethodBase), file and line. The runtime records no managed frames
// (managed code is compiled C++), so a trace of the current thread has no frames; a trace
// built over given frames (StackTrace(frames)) serves code and tests that format traces.

#include "Platform/Quorax/QuoraxReflection.h"

namespace System::Diagnostics
{
    class StackFrame final : public Object
    {
        QUORAX_CLASS(StackFrame, "System.Diagnostics", "StackFrame", Object)

    public:
        StackFrame();  // no method, no file, line 0
        StackFrame(quorax::Ref<Reflection::MethodBase> method, quorax::Ref<String> fileName, int32_t lineNumber);

        quorax::Ref<Reflection::MethodBase> GetMethod() { return m_Method; }
        quorax::Ref<String> GetFileName() { return m_FileName; }  // null without file information
        int32_t GetFileLineNumber() const { return m_LineNumber; }

    private:
        quorax::Ref<Reflection::MethodBase> m_Method;
        quorax::Ref<String> m_FileName;
        int32_t m_LineNumber;
    };

    class StackTrace final : public Object
    {
        QUORAX_CLASS(StackTrace, "System.Diagnostics", "StackTrace", Object)

    public:
        StackTrace();
        // The current thread's stack without its first skipFrames frames.
        StackTrace(int32_t skipFrames, bool fNeedFileInfo);
        explicit StackTrace(quorax::Ref<quorax::Array<quorax::Ref<StackFrame>>> frames);  // null: no frames

        int32_t get_FrameCount();
        // Null outside 0 <= index < FrameCount.
        quorax::Ref<StackFrame> GetFrame(int32_t index);

    private:
        quorax::Ref<quorax::Array<quorax::Ref<StackFrame>>> m_Frames;
    };
}
