#pragma once
// [SECTION] Managed exceptions.
// Managed exception classes are managed objects (System.Exception and below). They cross
// C++ frames as the one native type QuoraxExceptionWrapper, which keeps its exception alive
// through a strong GC handle (the thrown object itself lives in memory the collector does
// not scan). Catch QuoraxExceptionWrapper&, test As<X>(w.Exception()), rethrow with throw;.
//
// Index: wrapper | System.Exception | the exceptions the runtime raises | Throw |
// checked arithmetic (Div, Rem, add, multiply, float to integer).

#include <limits>

#include "Platform/Quorax/QuoraxArray.h"
#include "Platform/Quorax/QuoraxObject.h"
#include "Platform/Quorax/QuoraxString.h"

namespace System
{
    class Exception;
}

// [SECTION] The native exception
class QuoraxExceptionWrapper
{
public:
    explicit QuoraxExceptionWrapper(System::Exception* exception);
    QuoraxExceptionWrapper(const QuoraxExceptionWrapper& other);  // takes its own handle
    QuoraxExceptionWrapper(QuoraxExceptionWrapper&& other) noexcept;
    QuoraxExceptionWrapper& operator=(const QuoraxExceptionWrapper& other);
    ~QuoraxExceptionWrapper();

    quorax::Ref<System::Exception> Exception() const;

private:
    QuoraxGCHandle m_Handle;
};

// [SECTION] System.Exception
namespace System
{
    class Exception : public Object
    {
        QUORAX_CLASS(Exception, "System", "Exception", Object)

    public:
        Exception();
        explicit Exception(quorax::Ref<String> message);
        Exception(quorax::Ref<String> message, quorax::Ref<Exception> innerException);

        // The message given, else "Exception of type 'X' was thrown.".
        virtual quorax::Ref<String> get_Message();
        quorax::Ref<Exception> get_InnerException() { return m_InnerException; }
        // Null before the first throw, then empty: C++ code has no managed frames to list.
        virtual quorax::Ref<String> get_StackTrace();
        int32_t get_HResult() const { return m_HResult; }
        // "Full.Name: message", the inner exception after " ---> ", then the stack text.
        quorax::Ref<String> ToString() override;

    protected:
        void set_HResult(int32_t value) { m_HResult = value; }

    private:
        friend void MarkThrown(Exception* exception);
        quorax::Ref<String> m_Message;
        quorax::Ref<Exception> m_InnerException;
        quorax::Ref<String> m_StackTraceString;  // null until thrown
        int32_t m_HResult;                       // 0x80131500 unless a subclass sets its own
    };

    // Called by Throw: the exception now has a (frameless) stack text.
    void MarkThrown(Exception* exception);

    // An exception class that only adds a default message and an HResult.
#define QUORAX_RUNTIME_EXCEPTION(Type, Parent)                                                  \
    class Type : public Parent                                                                 \
    {                                                                                          \
        QUORAX_CLASS(Type, "System", #Type, Parent)                                            \
                                                                                               \
    public:                                                                                    \
        Type();                                                                                \
        explicit Type(quorax::Ref<String> message);                                            \
        Type(quorax::Ref<String> message, quorax::Ref<Exception> innerException);              \
    }

    QUORAX_RUNTIME_EXCEPTION(SystemException, Exception);
    QUORAX_RUNTIME_EXCEPTION(ApplicationException, Exception);
    QUORAX_RUNTIME_EXCEPTION(NullReferenceException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(IndexOutOfRangeException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(InvalidCastException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(ArithmeticException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(DivideByZeroException, ArithmeticException);
    QUORAX_RUNTIME_EXCEPTION(OverflowException, ArithmeticException);
    QUORAX_RUNTIME_EXCEPTION(InvalidOperationException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(NotSupportedException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(NotImplementedException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(OutOfMemoryException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(SynchronizationLockException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(MemberAccessException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(MissingMemberException, MemberAccessException);
    QUORAX_RUNTIME_EXCEPTION(MissingMethodException, MissingMemberException);
    QUORAX_RUNTIME_EXCEPTION(FieldAccessException, MemberAccessException);
    QUORAX_RUNTIME_EXCEPTION(TypeLoadException, SystemException);
    QUORAX_RUNTIME_EXCEPTION(EntryPointNotFoundException, TypeLoadException);
#undef QUORAX_RUNTIME_EXCEPTION

    class ArgumentException : public SystemException
    {
        QUORAX_CLASS(ArgumentException, "System", "ArgumentException", SystemException)

    public:
        ArgumentException();
        explicit ArgumentException(quorax::Ref<String> message);
        ArgumentException(quorax::Ref<String> message, quorax::Ref<Exception> innerException);
        ArgumentException(quorax::Ref<String> message, quorax::Ref<String> paramName);
        ArgumentException(quorax::Ref<String> message, quorax::Ref<String> paramName, quorax::Ref<Exception> innerException);

        // The message, then "\nParameter name: x" when there is a parameter name.
        quorax::Ref<String> get_Message() override;
        quorax::Ref<String> get_ParamName() { return m_ParamName; }

    private:
        quorax::Ref<String> m_ParamName;
    };

    class ArgumentNullException : public ArgumentException
    {
        QUORAX_CLASS(ArgumentNullException, "System", "ArgumentNullException", ArgumentException)

    public:
        ArgumentNullException();
        explicit ArgumentNullException(quorax::Ref<String> paramName);
        ArgumentNullException(quorax::Ref<String> paramName, quorax::Ref<String> message);
    };

    class ArgumentOutOfRangeException : public ArgumentException
    {
        QUORAX_CLASS(ArgumentOutOfRangeException, "System", "ArgumentOutOfRangeException", ArgumentException)

    public:
        ArgumentOutOfRangeException();
        explicit ArgumentOutOfRangeException(quorax::Ref<String> paramName);
        ArgumentOutOfRangeException(quorax::Ref<String> paramName, quorax::Ref<String> message);
    };

    // "The type initializer for 'X' threw an exception.", the static constructor's
    // exception as inner exception.
    class TypeInitializationException : public SystemException
    {
        QUORAX_CLASS(TypeInitializationException, "System", "TypeInitializationException", SystemException)

    public:
        TypeInitializationException(quorax::Ref<String> fullTypeName, quorax::Ref<Exception> innerException);
        quorax::Ref<String> get_TypeName() { return m_TypeName; }

    private:
        quorax::Ref<String> m_TypeName;
    };
}

namespace quorax
{
    // [SECTION] Throw
    // Raises the exception (null raises NullReferenceException), recording the throw site.
    [[noreturn]] void Throw(Ref<System::Exception> exception);

    // The runtime's raisers, with the class library's default texts unless given one.
    [[noreturn]] void ThrowArgumentNull(const char* paramName);
    [[noreturn]] void ThrowArgument(const char* message);
    [[noreturn]] void ThrowInvalidOperation(const char* message);
    [[noreturn]] void ThrowMissingMethod(const char* message);
    [[noreturn]] void ThrowEntryPointNotFound(const char* message);
    namespace detail
    {
        [[noreturn]] void ThrowDivideByZero();
        [[noreturn]] void ThrowOverflow();
    }

    // [SECTION] Checked arithmetic
    // Integer division traps on x86 for a zero divisor and for MinValue / -1; managed code
    // raises DivideByZeroException and OverflowException instead. Both operands have the
    // first's type.
    template<class T>
    inline T Div(T a, std::type_identity_t<T> b)
    {
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "Div is for integers");
        if (__builtin_expect(b == 0, 0))
            detail::ThrowDivideByZero();
        if constexpr (std::is_signed_v<T>)
        {
            if (__builtin_expect(b == -1, 0))
            {
                if (a == std::numeric_limits<T>::min())
                    detail::ThrowOverflow();
                return (T)-a;
            }
        }
        return (T)(a / b);
    }

    template<class T>
    inline T Rem(T a, std::type_identity_t<T> b)
    {
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "Rem is for integers");
        if (__builtin_expect(b == 0, 0))
            detail::ThrowDivideByZero();
        if constexpr (std::is_signed_v<T>)
        {
            if (__builtin_expect(b == -1, 0))
            {
                if (a == std::numeric_limits<T>::min())
                    detail::ThrowOverflow();
                return 0;
            }
        }
        return (T)(a % b);
    }

    // The checked forms of + and *: a result outside T raises OverflowException where
    // plain arithmetic would wrap (or, signed, be undefined).
    template<class T>
    inline T CheckedAdd(T a, std::type_identity_t<T> b)
    {
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "CheckedAdd is for integers");
        T result;
        if (__builtin_expect(__builtin_add_overflow(a, b, &result), 0))
            detail::ThrowOverflow();
        return result;
    }

    template<class T>
    inline T CheckedMul(T a, std::type_identity_t<T> b)
    {
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "CheckedMul is for integers");
        T result;
        if (__builtin_expect(__builtin_mul_overflow(a, b, &result), 0))
            detail::ThrowOverflow();
        return result;
    }

    namespace detail
    {
        // The integer range as F: value < Upper (2^bits, exact) and InRangeLow(value).
        template<class I, class F>
        struct FloatRange
        {
            static constexpr F kUpper = (F)std::numeric_limits<I>::max() + (F)1;
            static constexpr F kLower = (F)std::numeric_limits<I>::min();
            static constexpr F kBelow = kLower - (F)1;  // rounds to kLower where F cannot hold it
            static bool AboveLow(F value) { return kBelow == kLower ? value >= kLower : value > kBelow; }
        };
    }

    // Float to integer as the device's processor converts: NaN gives 0, values beyond
    // the range give the nearest limit, others truncate toward zero. (A plain C++ cast of
    // such values is undefined.)
    template<class I, class F>
    inline I FloatToInt(F value)
    {
        static_assert(std::is_integral_v<I> && std::is_floating_point_v<F>, "FloatToInt<integer>(floating)");
        using Range = detail::FloatRange<I, F>;
        if (value != value)
            return 0;
        if (!(value < Range::kUpper))
            return std::numeric_limits<I>::max();
        if (!Range::AboveLow(value))
            return std::numeric_limits<I>::min();
        return (I)value;
    }

    // As FloatToInt, but NaN and values outside the range raise OverflowException (a
    // checked conversion).
    template<class I, class F>
    inline I CheckedFloatToInt(F value)
    {
        static_assert(std::is_integral_v<I> && std::is_floating_point_v<F>, "CheckedFloatToInt<integer>(floating)");
        using Range = detail::FloatRange<I, F>;
        if (!(value < Range::kUpper) || !Range::AboveLow(value))
            detail::ThrowOverflow();
        return (I)value;
    }
}
