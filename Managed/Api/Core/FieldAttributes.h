#pragma once
// [SECTION] The attribute classes attached to serialized fields and API members: the base of
// field attributes, the value range and the hint text of a field, the marker of members safe
// during serialization, the marker that only reflection sees, and the rule text of API
// methods. They only carry their data: nothing acts on them at run time.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    // The base of the field attributes (the API's and the game's); adds nothing.
    class FieldAttribute : public System::Attribute
    {
        QUORAX_CLASS(FieldAttribute, "MorvaEngine", "FieldAttribute", System::Attribute)

    public:
        FieldAttribute() = default;
    };

    class ValueRangeAttribute final : public FieldAttribute
    {
        QUORAX_CLASS(ValueRangeAttribute, "MorvaEngine", "ValueRangeAttribute", FieldAttribute)

    public:
        ValueRangeAttribute(float min_, float max_)
        {
            min = min_;
            max = max_;
        }
        float min;  // 16
        float max;  // 20
    };

    class FieldHintAttribute final : public FieldAttribute
    {
        QUORAX_CLASS(FieldHintAttribute, "MorvaEngine", "FieldHintAttribute", FieldAttribute)

    public:
        explicit FieldHintAttribute(Ref<System::String> hint_) { hint = hint_; }
        Ref<System::String> hint;
    };

    class SerializationSafeAttribute final : public System::Attribute
    {
        QUORAX_CLASS(SerializationSafeAttribute, "MorvaEngine", "SerializationSafeAttribute", System::Attribute)

    public:
        SerializationSafeAttribute() = default;
    };

    // Listed for the runtime's reflection only: nothing in the program makes one.
    class ReflectionOnlyAttribute final : public System::Attribute
    {
        QUORAX_CLASS(ReflectionOnlyAttribute, "MorvaEngine", "ReflectionOnlyAttribute", System::Attribute)

    public:
        ReflectionOnlyAttribute() = default;
    };

    class TypeRuleAttribute final : public System::Attribute
    {
        QUORAX_CLASS(TypeRuleAttribute, "MorvaEngine", "TypeRuleAttribute", System::Attribute)

    public:
        explicit TypeRuleAttribute(Ref<System::String> rule) { m_Rule = rule; }
        Ref<System::String> ToString() override { return m_Rule; }

    private:
        Ref<System::String> m_Rule;
    };
}
