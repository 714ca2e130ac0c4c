#pragma once
// [SECTION] Reflection for managed code: System.Type and System.Reflection over the
// metadata registry (QuoraxMetadata.h), and the attribute base classes.
//   Ref<System::Type> t = TypeOf<RoomTimer>();            // typeof(RoomTimer); interned: one per class
//   Ref<System::Type> u = System::Type::GetType(QUORAX_STR("RoomTimer, Assembly-CSharp"));
//   Ref<System::Reflection::MethodInfo> m = t->GetMethod(QUORAX_STR("OnPointerClick"));
//   m->Invoke(timer, arguments);                            // TargetInvocationException wraps the callee's
// Only registered members are visible. Members are public unless registered QUORAX_PRIVATE
// or QUORAX_PROTECTED; properties are the get_X / set_X methods.
//
// Index: Type | binding flags | members (MethodInfo, ConstructorInfo, FieldInfo,
// PropertyInfo, ParameterInfo) | exceptions | attributes | TypeOf.

#include "Platform/Quorax/QuoraxArray.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Platform/Quorax/QuoraxMetadata.h"

namespace System
{
    namespace Reflection
    {
        class Binder;
        class MemberInfo;
        class MethodBase;
        class MethodInfo;
        class ConstructorInfo;
        class FieldInfo;
        class PropertyInfo;
        class ParameterInfo;

        enum class BindingFlags : int32_t
        {
            Default = 0,
            IgnoreCase = 1,
            DeclaredOnly = 2,
            Instance = 4,
            Static = 8,
            Public = 16,
            NonPublic = 32,
            FlattenHierarchy = 64,
            InvokeMethod = 256,
            CreateInstance = 512,
            GetField = 1024,
            SetField = 2048,
            GetProperty = 4096,
            SetProperty = 8192,
        };
        constexpr BindingFlags operator|(BindingFlags a, BindingFlags b) { return (BindingFlags)((int32_t)a | (int32_t)b); }
        constexpr BindingFlags operator&(BindingFlags a, BindingFlags b) { return (BindingFlags)((int32_t)a & (int32_t)b); }
        QUORAX_ENUM(BindingFlags, "System.Reflection", "BindingFlags")
    }
}

namespace System
{
    // [SECTION] System.Type: one per class, made on first ask (TypeOf, GetType, FromClass).
    class Type final : public Object
    {
        QUORAX_CLASS(Type, "System", "Type", Object)

    public:
        template<class T> using Arr = quorax::Array<T>;
        using BindingFlags = Reflection::BindingFlags;

        const QuoraxClass* Class() const { return m_Class; }
        static quorax::Ref<Type> FromClass(const QuoraxClass* klass);  // null for null

        // "Namespace.Name", "Namespace.Outer+Inner", a generic instance "Name`1[Arg]" (or
        // "Name`1[[Arg, Assembly]]") or an array "Name[]", optionally followed by ", Assembly"
        // and further assembly parts (version, culture, key token), which are ignored.
        // Without an assembly the class library is searched first, then every image. Null when
        // nothing matches; never raises for a missing type.
        static quorax::Ref<Type> GetType(quorax::Ref<String> typeName);

        quorax::Ref<String> get_Name();
        quorax::Ref<String> get_Namespace();
        quorax::Ref<String> get_FullName();                // "System.Collections.Generic.List`1[System.Int32]"
        quorax::Ref<String> get_AssemblyQualifiedName();   // full name, ", ", assembly name
        quorax::Ref<String> ToString() override;           // the full name
        quorax::Ref<Type> get_BaseType();
        quorax::Ref<Type> get_DeclaringType();
        bool get_IsValueType() const;
        bool get_IsEnum() const;
        bool get_IsInterface() const;
        bool get_IsAbstract() const;
        bool get_IsSealed() const;
        bool get_IsClass() const;
        bool get_IsPrimitive() const;
        bool get_IsArray() const;
        bool get_IsSerializable() const;
        bool get_IsGenericType() const;             // definition or instance
        bool get_IsGenericTypeDefinition() const;
        bool get_IsGenericParameter() const;
        quorax::Ref<Arr<quorax::Ref<Type>>> GetGenericArguments();
        quorax::Ref<Type> GetGenericTypeDefinition();  // InvalidOperationException unless generic
        // The registered instance of this definition; ArgumentException when the program never
        // names that instantiation.
        quorax::Ref<Type> MakeGenericType(quorax::Ref<Arr<quorax::Ref<Type>>> typeArguments);
        quorax::Ref<Type> GetElementType();             // arrays and by-reference types; null otherwise
        // The by-reference form ("Name&"), one per type, as a ref or out parameter's type; its
        // other queries answer the referenced type's. Of a by-reference type: InvalidOperationException.
        quorax::Ref<Type> MakeByRefType();
        bool get_IsByRef() const { return m_ByRef; }
        quorax::Ref<Type> GetEnumUnderlyingType();      // ArgumentException unless an enum
        quorax::Ref<Arr<quorax::Ref<Type>>> GetInterfaces();
        quorax::Ref<Type> GetNestedType(quorax::Ref<String> name);

        bool IsSubclassOf(quorax::Ref<Type> other);       // strictly derived; interfaces do not count
        bool IsAssignableFrom(quorax::Ref<Type> other);   // null: false
        bool IsInstanceOfType(quorax::Ref<Object> object);

        // GetMethod: AmbiguousMatchException when several match without a parameter list;
        // with types the default binder picks (exact, then widening and reference
        // conversions, then the most specific; a by-reference type takes only a ref or out
        // parameter of exactly its type, and a ref parameter is exact only for one). Default
        // flags: public instance and static.
        quorax::Ref<Reflection::MethodInfo> GetMethod(quorax::Ref<String> name);
        quorax::Ref<Reflection::MethodInfo> GetMethod(quorax::Ref<String> name, BindingFlags flags);
        quorax::Ref<Reflection::MethodInfo> GetMethod(quorax::Ref<String> name, quorax::Ref<Arr<quorax::Ref<Type>>> types);
        quorax::Ref<Reflection::MethodInfo> GetMethod(quorax::Ref<String> name, BindingFlags flags, quorax::Ref<Reflection::Binder> binder,
                                                      quorax::Ref<Arr<quorax::Ref<Type>>> types, quorax::Ref<Object> modifiers);
        quorax::Ref<Arr<quorax::Ref<Reflection::MethodInfo>>> GetMethods();
        quorax::Ref<Arr<quorax::Ref<Reflection::MethodInfo>>> GetMethods(BindingFlags flags);
        quorax::Ref<Reflection::ConstructorInfo> GetConstructor(quorax::Ref<Arr<quorax::Ref<Type>>> types);
        quorax::Ref<Reflection::FieldInfo> GetField(quorax::Ref<String> name);
        quorax::Ref<Reflection::FieldInfo> GetField(quorax::Ref<String> name, BindingFlags flags);
        quorax::Ref<Arr<quorax::Ref<Reflection::FieldInfo>>> GetFields();
        quorax::Ref<Arr<quorax::Ref<Reflection::FieldInfo>>> GetFields(BindingFlags flags);
        quorax::Ref<Reflection::PropertyInfo> GetProperty(quorax::Ref<String> name);
        quorax::Ref<Reflection::PropertyInfo> GetProperty(quorax::Ref<String> name, BindingFlags flags);
        quorax::Ref<Arr<quorax::Ref<Reflection::PropertyInfo>>> GetProperties(BindingFlags flags);

        // Instances of the class's attributes, made on first ask and kept (a new array each
        // call); inherit adds the ancestors' inheritable ones. The typed form answers an
        // array whose element class is attributeType.
        quorax::Ref<Arr<quorax::Ref<Object>>> GetCustomAttributes(bool inherit);
        quorax::Ref<Arr<quorax::Ref<Object>>> GetCustomAttributes(quorax::Ref<Type> attributeType, bool inherit);
        bool IsDefined(quorax::Ref<Type> attributeType, bool inherit);

        // Only InvokeMethod (256) is supported; instance 4, static 8, public 16, non-public 32
        // select the methods. The callee's exception arrives wrapped in
        // TargetInvocationException; no such method raises MissingMethodException.
        quorax::Ref<Object> InvokeMember(quorax::Ref<String> name, BindingFlags flags, quorax::Ref<Reflection::Binder> binder,
                                         quorax::Ref<Object> target, quorax::Ref<Arr<quorax::Ref<Object>>> args);

    private:
        friend QuoraxObject* (::QuoraxClassGetTypeObject)(const QuoraxClass* klass);
        const QuoraxClass* m_Class;
        bool m_ByRef;  // the by-reference form of m_Class
    };

    namespace Reflection
    {
        class Binder : public Object
        {
            QUORAX_CLASS(Binder, "System.Reflection", "Binder", Object)

        public:
            QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        };

        // [SECTION] Members
        class MemberInfo : public Object
        {
            QUORAX_CLASS(MemberInfo, "System.Reflection", "MemberInfo", Object)

        public:
            QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
            virtual quorax::Ref<String> get_Name();
            virtual quorax::Ref<Type> get_DeclaringType();
            // Fresh instances of the member's registered attributes (inherit adds nothing for
            // members: overrides register their own).
            virtual quorax::Ref<quorax::Array<quorax::Ref<Object>>> GetCustomAttributes(bool inherit);
            quorax::Ref<quorax::Array<quorax::Ref<Object>>> GetCustomAttributes(quorax::Ref<Type> attributeType, bool inherit);
            bool IsDefined(quorax::Ref<Type> attributeType, bool inherit);
        };

        class MethodBase : public MemberInfo
        {
            QUORAX_CLASS(MethodBase, "System.Reflection", "MethodBase", MemberInfo)

        public:
            QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
            const ::MethodInfo* Method() const { return m_Method; }

            quorax::Ref<String> get_Name() override;
            quorax::Ref<Type> get_DeclaringType() override;
            quorax::Ref<quorax::Array<quorax::Ref<Object>>> GetCustomAttributes(bool inherit) override;
            quorax::Ref<quorax::Array<quorax::Ref<ParameterInfo>>> GetParameters();
            bool get_IsStatic() const;
            bool get_IsPublic() const;
            bool get_IsPrivate() const;
            bool get_IsVirtual() const;
            bool get_IsAbstract() const;
            bool get_IsConstructor() const;
            bool get_IsGenericMethod() const;
            bool get_IsGenericMethodDefinition() const;
            // Calls the method: value-type arguments are boxes (null gives the default value;
            // primitives widen), by-ref arguments are written back into the array.
            // TargetException for a missing or wrong target, TargetParameterCountException,
            // ArgumentException for an argument of the wrong type, TargetInvocationException
            // around whatever the method raises.
            quorax::Ref<Object> Invoke(quorax::Ref<Object> target, quorax::Ref<quorax::Array<quorax::Ref<Object>>> parameters);

            bool Equals(quorax::Ref<Object> other) override;  // the same method
            int32_t GetHashCode() override;

        protected:
            friend class ::System::Type;
            friend struct ::quorax::detail::Access;
            const ::MethodInfo* m_Method;
        };

        class MethodInfo final : public MethodBase
        {
            QUORAX_CLASS(MethodInfo, "System.Reflection", "MethodInfo", MethodBase)

        public:
            // null for null
            static quorax::Ref<MethodInfo> FromMethod(const ::MethodInfo* method);
            quorax::Ref<Type> get_ReturnType();
            quorax::Ref<quorax::Array<quorax::Ref<Type>>> GetGenericArguments();
            quorax::Ref<MethodInfo> GetGenericMethodDefinition();
            quorax::Ref<String> ToString() override;  // "Void OnClick(Int32)"
            static bool op_Equality(quorax::Ref<MethodInfo> a, quorax::Ref<MethodInfo> b);
            static bool op_Inequality(quorax::Ref<MethodInfo> a, quorax::Ref<MethodInfo> b) { return !op_Equality(a, b); }
        };

        class ConstructorInfo final : public MethodBase
        {
            QUORAX_CLASS(ConstructorInfo, "System.Reflection", "ConstructorInfo", MethodBase)

        public:
            static quorax::Ref<ConstructorInfo> FromMethod(const ::MethodInfo* method);
            // A new object of the declaring class with this constructor run.
            quorax::Ref<Object> Invoke(quorax::Ref<quorax::Array<quorax::Ref<Object>>> parameters);
        };

        class ParameterInfo final : public Object
        {
            QUORAX_CLASS(ParameterInfo, "System.Reflection", "ParameterInfo", Object)

        public:
            quorax::Ref<Type> get_ParameterType();  // by-ref parameters: the referenced type
            int32_t get_Position() const { return m_Position; }
            bool get_IsByRef() const;
            quorax::Ref<MemberInfo> get_Member() { return m_Member; }

        private:
            friend class MethodBase;
            quorax::Ref<MethodBase> m_Member;
            int32_t m_Position;
        };

        class FieldInfo final : public MemberInfo
        {
            QUORAX_CLASS(FieldInfo, "System.Reflection", "FieldInfo", MemberInfo)

        public:
            static quorax::Ref<FieldInfo> FromField(const QuoraxField* field);  // null for null
            const QuoraxField* Field() const { return m_Field; }
            quorax::Ref<String> get_Name() override;
            quorax::Ref<Type> get_DeclaringType() override;
            quorax::Ref<quorax::Array<quorax::Ref<Object>>> GetCustomAttributes(bool inherit) override;
            quorax::Ref<Type> get_FieldType();
            int32_t get_Attributes() const;  // QuoraxFieldAttributes
            bool get_IsStatic() const;
            bool get_IsPublic() const;
            bool get_IsPrivate() const;
            bool get_IsInitOnly() const;
            bool get_IsLiteral() const;
            bool get_IsNotSerialized() const;
            // Values come boxed; the target is ignored for statics.
            quorax::Ref<Object> GetValue(quorax::Ref<Object> target);
            void SetValue(quorax::Ref<Object> target, quorax::Ref<Object> value);
            bool Equals(quorax::Ref<Object> other) override;
            int32_t GetHashCode() override;

        private:
            const QuoraxField* m_Field;
        };

        class PropertyInfo final : public MemberInfo
        {
            QUORAX_CLASS(PropertyInfo, "System.Reflection", "PropertyInfo", MemberInfo)

        public:
            // A property of klass from its accessors (either may be null, not both).
            static quorax::Ref<PropertyInfo> Create(const QuoraxClass* klass, quorax::Ref<String> name, const ::MethodInfo* getter,
                                                    const ::MethodInfo* setter);
            quorax::Ref<String> get_Name() override { return m_Name; }
            quorax::Ref<Type> get_DeclaringType() override;
            quorax::Ref<Type> get_PropertyType();
            bool get_CanRead() const { return m_Getter != nullptr; }
            bool get_CanWrite() const { return m_Setter != nullptr; }
            quorax::Ref<MethodInfo> GetGetMethod();
            quorax::Ref<MethodInfo> GetSetMethod();
            // ArgumentException without the accessor; the accessor's exception comes wrapped
            // in TargetInvocationException. Index arguments must be null.
            quorax::Ref<Object> GetValue(quorax::Ref<Object> target, quorax::Ref<quorax::Array<quorax::Ref<Object>>> index);
            void SetValue(quorax::Ref<Object> target, quorax::Ref<Object> value);
            void SetValue(quorax::Ref<Object> target, quorax::Ref<Object> value, quorax::Ref<quorax::Array<quorax::Ref<Object>>> index);

        private:
            friend class ::System::Type;
            quorax::Ref<String> m_Name;
            const ::MethodInfo* m_Getter;
            const ::MethodInfo* m_Setter;
            const QuoraxClass* m_Class;
        };

        // [SECTION] Exceptions of reflection
        class TargetInvocationException : public ApplicationException
        {
            QUORAX_CLASS(TargetInvocationException, "System.Reflection", "TargetInvocationException", ApplicationException)

        public:
            // "Exception has been thrown by the target of an invocation."
            explicit TargetInvocationException(quorax::Ref<Exception> innerException);
            TargetInvocationException(quorax::Ref<String> message, quorax::Ref<Exception> innerException);
        };

        class TargetException : public ApplicationException
        {
            QUORAX_CLASS(TargetException, "System.Reflection", "TargetException", ApplicationException)

        public:
            TargetException();
            explicit TargetException(quorax::Ref<String> message);
        };

        class TargetParameterCountException : public ApplicationException
        {
            QUORAX_CLASS(TargetParameterCountException, "System.Reflection", "TargetParameterCountException", ApplicationException)

        public:
            TargetParameterCountException();  // "Parameter count mismatch."
            explicit TargetParameterCountException(quorax::Ref<String> message);
        };

        class AmbiguousMatchException : public SystemException
        {
            QUORAX_CLASS(AmbiguousMatchException, "System.Reflection", "AmbiguousMatchException", SystemException)

        public:
            AmbiguousMatchException();  // "Ambiguous match found."
            explicit AmbiguousMatchException(quorax::Ref<String> message);
        };
    }

    // [SECTION] Attributes: every custom attribute class derives from System.Attribute.
    class Attribute : public Object
    {
        QUORAX_CLASS(Attribute, "System", "Attribute", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
    };

    enum class AttributeTargets : int32_t
    {
        Assembly = 1,
        Module = 2,
        Class = 4,
        Struct = 8,
        Enum = 16,
        Constructor = 32,
        Method = 64,
        Property = 128,
        Field = 256,
        Event = 512,
        Interface = 1024,
        Parameter = 2048,
        Delegate = 4096,
        ReturnValue = 8192,
        GenericParameter = 16384,
        All = 32767,
    };
    constexpr AttributeTargets operator|(AttributeTargets a, AttributeTargets b) { return (AttributeTargets)((int32_t)a | (int32_t)b); }
    QUORAX_ENUM(AttributeTargets, "System", "AttributeTargets")

    // Registered on an attribute class as QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute,
    // targets, allowMultiple, inherited); reflection reads the registered arguments.
    class AttributeUsageAttribute final : public Attribute
    {
        QUORAX_CLASS(AttributeUsageAttribute, "System", "AttributeUsageAttribute", Attribute)

    public:
        explicit AttributeUsageAttribute(AttributeTargets validOn);
        AttributeUsageAttribute(AttributeTargets validOn, bool allowMultiple, bool inherited);
        AttributeTargets get_ValidOn() const { return m_ValidOn; }
        bool get_AllowMultiple() const { return m_AllowMultiple; }
        void set_AllowMultiple(bool value) { m_AllowMultiple = value; }
        bool get_Inherited() const { return m_Inherited; }
        void set_Inherited(bool value) { m_Inherited = value; }

    private:
        AttributeTargets m_ValidOn;
        bool m_AllowMultiple;
        bool m_Inherited;
    };
}

namespace quorax
{
    // typeof(T): the interned System.Type of T's class.
    template<class T>
    inline Ref<System::Type> TypeOf()
    {
        return System::Type::FromClass(detail::MetaClassOf<T>());
    }
}
