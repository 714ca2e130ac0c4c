/*
 * Holds the comparison code of ValueAttribute and registers the attribute classes with the
 * runtime. The registrations list fields, constructors and methods that the header defines, mostly
 * inline, so a member renamed or retyped there has to be changed here as well. Constructors are
 * listed by parameter types, which is how overloads are told apart.
 */
#include "Managed/Api/Core/Attributes.h"

namespace MorvaEngine::Internal
{
    // Compares by content rather than by identity, so two separate attribute objects can be equal.
    bool ValueAttribute::Equals(Ref<System::Object> obj)
    {
        Ref<ValueAttribute> other = As<ValueAttribute>(obj);
        // Null here covers both a null obj and an object that is not a ValueAttribute.
        if (other.Get() == nullptr)
            return false;
        // Handled first because the call below goes through m_Value. Null against null gives true,
        // null against a boxed 5 gives false.
        if (m_Value.Get() == nullptr)
            return other->m_Value.Get() == nullptr;
        // The stored value's own Equals decides; a null value on the other side is passed on to it
        // as the argument.
        return m_Value->Equals(other->m_Value);
    }

    int32_t ValueAttribute::GetHashCode()
    {
        // Uses the value's hash to stay in step with Equals: attributes whose values are equal
        // hash alike as long as the value type keeps that rule itself.
        return m_Value.Get() != nullptr ? m_Value->GetHashCode() : System::Attribute::GetHashCode();
    }
}

// This form takes no member list, unlike QUORAX_REGISTER with its block.
QUORAX_REGISTER_TYPE(MorvaEngine::HideInInspector, MorvaEngine::kImage);
QUORAX_REGISTER(MorvaEngine::ComponentMarkerAttribute, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER_TYPE(MorvaEngine::Internal::GeneratedMemberAttribute, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::Internal::EngineOnlyAttribute, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::Internal::OrderAttribute, MorvaEngine::kImage)
{
    // Left without QUORAX_PRIVATE because the field is public and is itself the attribute's data;
    // there is no accessor.
    QUORAX_FIELD(order);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::Internal::ValueAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Value, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::Object>);
    QUORAX_METHOD(get_Value);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
}

QUORAX_REGISTER(MorvaEngine::NativeClassNameAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_QualifiedNativeName, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_METHOD(get_QualifiedNativeName);
    QUORAX_METHOD(set_QualifiedNativeName);
}

QUORAX_REGISTER(MorvaEngine::SerializePrivateVariables, MorvaEngine::kImage)
{
    // Attaches usage data to the attribute class itself, naming classes as its valid targets.
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Class);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::SharedBetweenAnimatorsAttribute, MorvaEngine::kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Class);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::Internal::TypeReferenceAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Type, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SecondType, QUORAX_PRIVATE);
    // This overload assigns only m_Type; m_SecondType is set by the two-type one.
    QUORAX_CONSTRUCTOR(Ref<System::Type>);
    QUORAX_CONSTRUCTOR(Ref<System::Type>, Ref<System::Type>);
    QUORAX_METHOD(get_Type);
    QUORAX_METHOD(get_SecondType);
}

QUORAX_REGISTER(MorvaEngine::Internal::NamespaceHintAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Namespace, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IncludeNested, QUORAX_PRIVATE);
    // Delegates to the overload below with false, so both end up setting the two fields.
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_CONSTRUCTOR(Ref<System::String>, bool);
    QUORAX_METHOD(get_Namespace);
    QUORAX_METHOD(set_Namespace);
    QUORAX_METHOD(get_IncludeNested);
    QUORAX_METHOD(set_IncludeNested);
}

QUORAX_REGISTER(MorvaEngine::Internal::ThreadSafeAttribute, MorvaEngine::kImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(MorvaEngine::Internal::KeepMemberAttribute, MorvaEngine::kImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(MorvaEngine::Internal::ScriptOnlyAttribute, MorvaEngine::kImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(MorvaEngine::Internal::FreeFunctionAttribute, MorvaEngine::kImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(MorvaEngine::Internal::WritableAttribute, MorvaEngine::kImage) { QUORAX_CONSTRUCTOR(); }

QUORAX_REGISTER(MorvaEngine::Internal::SpacingHintAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(height);
    // Gives height 8, while the float overload stores its argument, so 12 gives 12.
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(float);
}

QUORAX_REGISTER(MorvaEngine::Internal::LineRangeHintAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(minLines);
    QUORAX_FIELD(maxLines);
    // Both values are stored without being compared or clamped: (3, 10) gives minLines 3 and
    // maxLines 10.
    QUORAX_CONSTRUCTOR(int32_t, int32_t);
}
