// [SECTION] The runtime's own classes in the class library's image, "mscorlib.dll":
// primitives, System.Object and the value-type roots, strings, arrays, the exceptions
// the runtime raises, reflection and the attribute base.

#include "Platform/Quorax/Quorax.h"

using namespace quorax;
using System::Exception;
using System::String;

namespace
{
    constexpr const char* kCorlib = "mscorlib.dll";
}

QUORAX_REGISTER_TYPE(bool, kCorlib);
QUORAX_REGISTER_TYPE(char16_t, kCorlib);
QUORAX_REGISTER_TYPE(int8_t, kCorlib);
QUORAX_REGISTER_TYPE(uint8_t, kCorlib);
QUORAX_REGISTER_TYPE(int16_t, kCorlib);
QUORAX_REGISTER_TYPE(uint16_t, kCorlib);
QUORAX_REGISTER_TYPE(int32_t, kCorlib);
QUORAX_REGISTER_TYPE(uint32_t, kCorlib);
QUORAX_REGISTER_TYPE(int64_t, kCorlib);
QUORAX_REGISTER_TYPE(uint64_t, kCorlib);
QUORAX_REGISTER_TYPE(float, kCorlib);
QUORAX_REGISTER_TYPE(double, kCorlib);
QUORAX_REGISTER_TYPE(System::Void, kCorlib);
QUORAX_REGISTER_TYPE(QuoraxArray, kCorlib);
QUORAX_REGISTER_TYPE(System::ValueType, kCorlib);
QUORAX_REGISTER_TYPE(System::Enum, kCorlib);
QUORAX_REGISTER_TYPE(System::Reflection::BindingFlags, kCorlib);
QUORAX_REGISTER_TYPE(System::AttributeTargets, kCorlib);
QUORAX_REGISTER_TYPE(System::Reflection::Binder, kCorlib);
QUORAX_REGISTER_TYPE(System::Reflection::MemberInfo, kCorlib);
QUORAX_REGISTER_TYPE(System::Reflection::MethodBase, kCorlib);
QUORAX_REGISTER_TYPE(System::Reflection::MethodInfo, kCorlib);
QUORAX_REGISTER_TYPE(System::Reflection::ConstructorInfo, kCorlib);
QUORAX_REGISTER_TYPE(System::Reflection::FieldInfo, kCorlib);
QUORAX_REGISTER_TYPE(System::Reflection::ParameterInfo, kCorlib);
QUORAX_REGISTER_TYPE(System::Attribute, kCorlib);

QUORAX_REGISTER(System::IntPtr, kCorlib)
{
    QUORAX_FIELD(m_value, QUORAX_PRIVATE);
}

QUORAX_REGISTER(System::UIntPtr, kCorlib)
{
    QUORAX_FIELD(m_value, QUORAX_PRIVATE);
}

QUORAX_REGISTER(QuoraxObject, kCorlib)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
    QUORAX_METHOD(GetType);
    QUORAX_METHOD(Finalize, QUORAX_PROTECTED);
    QUORAX_OVERLOAD(ReferenceEquals, bool(Ref<QuoraxObject>, Ref<QuoraxObject>));
}

QUORAX_REGISTER(QuoraxString, kCorlib)
{
    QUORAX_FIELD(m_Length, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FirstChar, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Length);
    QUORAX_METHOD(get_Chars);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
    QUORAX_OVERLOAD(Equals, bool(Ref<QuoraxObject>));
    QUORAX_METHOD(GetHashCode);
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(Exception, kCorlib)
{
    QUORAX_FIELD(m_Message, QUORAX_PRIVATE);
    QUORAX_FIELD(m_InnerException, QUORAX_PRIVATE);
    QUORAX_FIELD(m_StackTraceString, QUORAX_PRIVATE);
    QUORAX_FIELD(m_HResult, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<Exception>);
    QUORAX_METHOD(get_Message);
    QUORAX_METHOD(get_InnerException);
    QUORAX_METHOD(get_StackTrace);
    QUORAX_METHOD(get_HResult);
    QUORAX_METHOD(set_HResult, QUORAX_PROTECTED);
    QUORAX_METHOD(ToString);
}

// The exceptions that only add a message and an HResult: their three constructors.
#define QUORAX_REGISTER_EXCEPTION(Type)                          \
    QUORAX_REGISTER(Type, kCorlib)                               \
    {                                                            \
        QUORAX_CONSTRUCTOR();                                    \
        QUORAX_CONSTRUCTOR(Ref<String>);                         \
        QUORAX_CONSTRUCTOR(Ref<String>, Ref<Exception>);         \
    }
QUORAX_REGISTER_EXCEPTION(System::SystemException)
QUORAX_REGISTER_EXCEPTION(System::ApplicationException)
QUORAX_REGISTER_EXCEPTION(System::NullReferenceException)
QUORAX_REGISTER_EXCEPTION(System::IndexOutOfRangeException)
QUORAX_REGISTER_EXCEPTION(System::InvalidCastException)
QUORAX_REGISTER_EXCEPTION(System::ArithmeticException)
QUORAX_REGISTER_EXCEPTION(System::DivideByZeroException)
QUORAX_REGISTER_EXCEPTION(System::OverflowException)
QUORAX_REGISTER_EXCEPTION(System::InvalidOperationException)
QUORAX_REGISTER_EXCEPTION(System::NotSupportedException)
QUORAX_REGISTER_EXCEPTION(System::NotImplementedException)
QUORAX_REGISTER_EXCEPTION(System::OutOfMemoryException)
QUORAX_REGISTER_EXCEPTION(System::SynchronizationLockException)
QUORAX_REGISTER_EXCEPTION(System::MemberAccessException)
QUORAX_REGISTER_EXCEPTION(System::MissingMemberException)
QUORAX_REGISTER_EXCEPTION(System::MissingMethodException)
QUORAX_REGISTER_EXCEPTION(System::FieldAccessException)
QUORAX_REGISTER_EXCEPTION(System::TypeLoadException)
QUORAX_REGISTER_EXCEPTION(System::EntryPointNotFoundException)
#undef QUORAX_REGISTER_EXCEPTION

QUORAX_REGISTER(System::ArgumentException, kCorlib)
{
    QUORAX_FIELD(m_ParamName, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<Exception>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<String>);
    QUORAX_METHOD(get_Message);
    QUORAX_METHOD(get_ParamName);
}

QUORAX_REGISTER(System::ArgumentNullException, kCorlib)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<String>);
}

QUORAX_REGISTER(System::ArgumentOutOfRangeException, kCorlib)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<String>);
}

QUORAX_REGISTER(System::TypeInitializationException, kCorlib)
{
    QUORAX_FIELD(m_TypeName, QUORAX_PRIVATE);
    QUORAX_METHOD(get_TypeName);
}

QUORAX_REGISTER(System::Type, kCorlib)
{
    using namespace System;
    QUORAX_METHOD(GetType);
    QUORAX_METHOD(get_Name);
    QUORAX_METHOD(get_Namespace);
    QUORAX_METHOD(get_FullName);
    QUORAX_METHOD(get_AssemblyQualifiedName);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(get_BaseType);
    QUORAX_METHOD(get_DeclaringType);
    QUORAX_METHOD(get_IsValueType);
    QUORAX_METHOD(get_IsEnum);
    QUORAX_METHOD(get_IsInterface);
    QUORAX_METHOD(get_IsAbstract);
    QUORAX_METHOD(get_IsSealed);
    QUORAX_METHOD(get_IsClass);
    QUORAX_METHOD(get_IsPrimitive);
    QUORAX_METHOD(get_IsArray);
    QUORAX_METHOD(get_IsGenericType);
    QUORAX_METHOD(get_IsGenericTypeDefinition);
    QUORAX_METHOD(GetGenericArguments);
    QUORAX_METHOD(GetGenericTypeDefinition);
    QUORAX_METHOD(MakeGenericType);
    QUORAX_METHOD(GetElementType);
    QUORAX_METHOD(MakeByRefType);
    QUORAX_METHOD(get_IsByRef);
    QUORAX_METHOD(IsSubclassOf);
    QUORAX_METHOD(IsAssignableFrom);
    QUORAX_METHOD(IsInstanceOfType);
    QUORAX_OVERLOAD(GetCustomAttributes, Ref<quorax::Array<Ref<Object>>>(bool));
    QUORAX_OVERLOAD(GetCustomAttributes, Ref<quorax::Array<Ref<Object>>>(Ref<Type>, bool));
    QUORAX_METHOD(IsDefined);
    QUORAX_METHOD(InvokeMember);
}

QUORAX_REGISTER(System::Reflection::PropertyInfo, kCorlib)
{
    QUORAX_FIELD(m_Name, QUORAX_PRIVATE);
}

QUORAX_REGISTER(System::Reflection::TargetInvocationException, kCorlib)
{
    QUORAX_CONSTRUCTOR(Ref<Exception>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<Exception>);
}

QUORAX_REGISTER(System::Reflection::TargetException, kCorlib)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
}

QUORAX_REGISTER(System::Reflection::TargetParameterCountException, kCorlib)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
}

QUORAX_REGISTER(System::Reflection::AmbiguousMatchException, kCorlib)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
}

QUORAX_REGISTER(System::AttributeUsageAttribute, kCorlib)
{
    using System::AttributeTargets;
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, AttributeTargets::Class, false, true);
    QUORAX_CONSTRUCTOR(AttributeTargets);
    QUORAX_METHOD(get_ValidOn);
    QUORAX_METHOD(get_AllowMultiple);
    QUORAX_METHOD(set_AllowMultiple);
    QUORAX_METHOD(get_Inherited);
    QUORAX_METHOD(set_Inherited);
}
