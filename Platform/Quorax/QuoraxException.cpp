// [SECTION] Managed exceptions: the wrapper, System.Exception and the runtime's own,
// throwing.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Platform/Quorax/QuoraxInternal.h"
#include "Runtime/Core/Utilities/CoreString.h"

using namespace quorax;
using System::Exception;
using System::String;

// [SECTION] The wrapper
QuoraxExceptionWrapper::QuoraxExceptionWrapper(System::Exception* exception)
    : m_Handle(QuoraxGCHandleNew(detail::ToObject(exception), false))
{
}

QuoraxExceptionWrapper::QuoraxExceptionWrapper(const QuoraxExceptionWrapper& other)
    : m_Handle(QuoraxGCHandleNew(QuoraxGCHandleGetTarget(other.m_Handle), false))
{
}

QuoraxExceptionWrapper::QuoraxExceptionWrapper(QuoraxExceptionWrapper&& other) noexcept
    : m_Handle(other.m_Handle)
{
    other.m_Handle = kQuoraxGCHandleNone;
}

QuoraxExceptionWrapper& QuoraxExceptionWrapper::operator=(const QuoraxExceptionWrapper& other)
{
    if (this != &other)
    {
        const QuoraxGCHandle handle = QuoraxGCHandleNew(QuoraxGCHandleGetTarget(other.m_Handle), false);
        QuoraxGCHandleFree(m_Handle);
        m_Handle = handle;
    }
    return *this;
}

QuoraxExceptionWrapper::~QuoraxExceptionWrapper() { QuoraxGCHandleFree(m_Handle); }

Ref<System::Exception> QuoraxExceptionWrapper::Exception() const
{
    return Ref<System::Exception>::FromObject(QuoraxGCHandleGetTarget(m_Handle));
}

// [SECTION] System.Exception
Exception::Exception() : m_HResult((int32_t)0x80131500u) {}
Exception::Exception(Ref<String> message) : m_Message(message), m_HResult((int32_t)0x80131500u) {}
Exception::Exception(Ref<String> message, Ref<Exception> innerException)
    : m_Message(message), m_InnerException(innerException), m_HResult((int32_t)0x80131500u)
{
}

Ref<String> Exception::get_Message()
{
    if (m_Message.Get() != nullptr)
        return m_Message;
    internal::TextBuilder text;
    text.Append("Exception of type '");
    text.AppendFullName(QuoraxGetClass());
    text.Append("' was thrown.");
    return text.ToString();
}

Ref<String> Exception::get_StackTrace() { return m_StackTraceString; }

Ref<String> Exception::ToString()
{
    internal::TextBuilder text;
    text.AppendFullName(QuoraxGetClass());
    Ref<String> message = get_Message();
    if (message.Get() != nullptr && message->get_Length() != 0)
    {
        text.Append(": ");
        text.Append(message.Get());
    }
    if (m_InnerException.Get() != nullptr)
    {
        text.Append(" ---> ");
        text.Append(m_InnerException->ToString().Get());
        text.Append("\n  --- End of inner exception stack trace ---");
    }
    Ref<String> stack = get_StackTrace();
    if (stack.Get() != nullptr && stack->get_Length() != 0)
    {
        text.Append("\n");
        text.Append(stack.Get());
    }
    return text.ToString();
}

void System::MarkThrown(Exception* exception)
{
    if (exception->m_StackTraceString.Get() == nullptr)
        exception->m_StackTraceString = QUORAX_STR("");
}

// [SECTION] The runtime's exceptions: default texts and HResults
#define QUORAX_DEFINE_EXCEPTION(Type, Text, HResult)                                            \
    System::Type::Type() : Type(QUORAX_STR(Text)) {}                                           \
    System::Type::Type(Ref<String> message) : QuoraxParent(message) { set_HResult((int32_t)HResult); } \
    System::Type::Type(Ref<String> message, Ref<Exception> innerException)                     \
        : QuoraxParent(message, innerException)                                                \
    {                                                                                          \
        set_HResult((int32_t)HResult);                                                         \
    }

QUORAX_DEFINE_EXCEPTION(SystemException, "System error.", 0x80131501u)
QUORAX_DEFINE_EXCEPTION(ApplicationException, "Error in the application.", 0x80131600u)
QUORAX_DEFINE_EXCEPTION(NullReferenceException, "Object reference not set to an instance of an object.", 0x80004003u)
QUORAX_DEFINE_EXCEPTION(IndexOutOfRangeException, "Index was outside the bounds of the array.", 0x80131508u)
QUORAX_DEFINE_EXCEPTION(InvalidCastException, "Specified cast is not valid.", 0x80004002u)
QUORAX_DEFINE_EXCEPTION(ArithmeticException, "Overflow or underflow in the arithmetic operation.", 0x80070216u)
QUORAX_DEFINE_EXCEPTION(DivideByZeroException, "Attempted to divide by zero.", 0x80020012u)
QUORAX_DEFINE_EXCEPTION(OverflowException, "Arithmetic operation resulted in an overflow.", 0x80131516u)
QUORAX_DEFINE_EXCEPTION(InvalidOperationException, "Operation is not valid due to the current state of the object.", 0x80131509u)
QUORAX_DEFINE_EXCEPTION(NotSupportedException, "Specified method is not supported.", 0x80131515u)
QUORAX_DEFINE_EXCEPTION(NotImplementedException, "The method or operation is not implemented.", 0x80004001u)
QUORAX_DEFINE_EXCEPTION(OutOfMemoryException, "Insufficient memory to continue the execution of the program.", 0x8007000Eu)
QUORAX_DEFINE_EXCEPTION(SynchronizationLockException,
                        "Object synchronization method was called from an unsynchronized block of code.", 0x80131518u)
QUORAX_DEFINE_EXCEPTION(MemberAccessException, "Cannot access member.", 0x8013151Au)
QUORAX_DEFINE_EXCEPTION(MissingMemberException, "Attempted to access a missing member.", 0x80131512u)
QUORAX_DEFINE_EXCEPTION(MissingMethodException, "Attempted to access a missing method.", 0x80131513u)
QUORAX_DEFINE_EXCEPTION(FieldAccessException, "Attempted to access a field that is not accessible by the caller.", 0x80131507u)
QUORAX_DEFINE_EXCEPTION(TypeLoadException, "Failure has occurred while loading a type.", 0x80131522u)
QUORAX_DEFINE_EXCEPTION(EntryPointNotFoundException, "Entry point was not found.", 0x80131523u)
#undef QUORAX_DEFINE_EXCEPTION

namespace
{
    constexpr int32_t kArgumentHResult = (int32_t)0x80070057u;
}

System::ArgumentException::ArgumentException() : ArgumentException(QUORAX_STR("Value does not fall within the expected range.")) {}
System::ArgumentException::ArgumentException(Ref<String> message) : SystemException(message) { set_HResult(kArgumentHResult); }
System::ArgumentException::ArgumentException(Ref<String> message, Ref<Exception> innerException)
    : SystemException(message, innerException)
{
    set_HResult(kArgumentHResult);
}
System::ArgumentException::ArgumentException(Ref<String> message, Ref<String> paramName)
    : SystemException(message), m_ParamName(paramName)
{
    set_HResult(kArgumentHResult);
}
System::ArgumentException::ArgumentException(Ref<String> message, Ref<String> paramName, Ref<Exception> innerException)
    : SystemException(message, innerException), m_ParamName(paramName)
{
    set_HResult(kArgumentHResult);
}

Ref<String> System::ArgumentException::get_Message()
{
    Ref<String> message = SystemException::get_Message();
    if (m_ParamName.Get() == nullptr || m_ParamName->get_Length() == 0)
        return message;
    internal::TextBuilder text;
    text.Append(message.Get());
    text.Append("\nParameter name: ");
    text.Append(m_ParamName.Get());
    return text.ToString();
}

System::ArgumentNullException::ArgumentNullException() : ArgumentException(QUORAX_STR("Value cannot be null."))
{
    set_HResult((int32_t)0x80004003u);
}
System::ArgumentNullException::ArgumentNullException(Ref<String> paramName)
    : ArgumentException(QUORAX_STR("Value cannot be null."), paramName)
{
    set_HResult((int32_t)0x80004003u);
}
System::ArgumentNullException::ArgumentNullException(Ref<String> paramName, Ref<String> message)
    : ArgumentException(message, paramName)
{
    set_HResult((int32_t)0x80004003u);
}

System::ArgumentOutOfRangeException::ArgumentOutOfRangeException()
    : ArgumentException(QUORAX_STR("Specified argument was out of the range of valid values."))
{
    set_HResult((int32_t)0x80131502u);
}
System::ArgumentOutOfRangeException::ArgumentOutOfRangeException(Ref<String> paramName)
    : ArgumentException(QUORAX_STR("Specified argument was out of the range of valid values."), paramName)
{
    set_HResult((int32_t)0x80131502u);
}
System::ArgumentOutOfRangeException::ArgumentOutOfRangeException(Ref<String> paramName, Ref<String> message)
    : ArgumentException(message, paramName)
{
    set_HResult((int32_t)0x80131502u);
}

namespace
{
    Ref<String> TypeInitializerMessage(const Ref<String>& fullTypeName)
    {
        internal::TextBuilder text;
        text.Append("The type initializer for '");
        text.Append(fullTypeName.Get());
        text.Append("' threw an exception.");
        return text.ToString();
    }
}

System::TypeInitializationException::TypeInitializationException(Ref<String> fullTypeName, Ref<Exception> innerException)
    : SystemException(TypeInitializerMessage(fullTypeName), innerException), m_TypeName(fullTypeName)
{
    set_HResult((int32_t)0x80131534u);
}

// [SECTION] Throwing
void quorax::Throw(Ref<System::Exception> exception)
{
    if (exception.Get() == nullptr)
        exception = New<System::NullReferenceException>();
    if (!internal::IsOutOfMemoryException(exception.GetObject()))  // the first mark allocates the empty text
        System::MarkThrown(exception.Get());
    detail::StressPoint();
    throw QuoraxExceptionWrapper(exception.Get());
}

void QuoraxRaiseException(QuoraxObject* exception)
{
    Throw(Cast<System::Exception>(Ref<QuoraxObject>(exception)));
}

void quorax::ThrowArgumentNull(const char* paramName)
{
    Throw(New<System::ArgumentNullException>(Ref<String>(QuoraxStringNew(paramName))));
}

void quorax::ThrowArgument(const char* message)
{
    Throw(New<System::ArgumentException>(Ref<String>(QuoraxStringNew(message))));
}

void quorax::ThrowInvalidOperation(const char* message)
{
    Throw(New<System::InvalidOperationException>(Ref<String>(QuoraxStringNew(message))));
}

void quorax::ThrowMissingMethod(const char* message)
{
    Throw(New<System::MissingMethodException>(Ref<String>(QuoraxStringNew(message))));
}

void quorax::ThrowEntryPointNotFound(const char* message)
{
    Throw(New<System::EntryPointNotFoundException>(Ref<String>(QuoraxStringNew(message))));
}

void quorax::internal::DescribeException(QuoraxObject* exception, core::string& text) noexcept
{
    try
    {
        Ref<System::Exception> e = As<System::Exception>(Ref<QuoraxObject>(exception));
        Ref<String> description = e.Get() != nullptr ? e->ToString() : Ref<QuoraxObject>(exception)->ToString();
        const size_t bytes = QuoraxUTF16ToUTF8(description->Chars(), (size_t)description->get_Length(), nullptr);
        const size_t at = text.size();
        text.resize(at + bytes);
        QuoraxUTF16ToUTF8(description->Chars(), (size_t)description->get_Length(), &text[at]);
    }
    catch (...)
    {
        AppendFullName(text, QuoraxObjectGetClass(exception));
    }
}
