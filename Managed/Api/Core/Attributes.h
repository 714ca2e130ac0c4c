#pragma once
// [SECTION] Attribute classes of the API that mark code for the engine and the API's own
// attribute data. HideInInspector is looked up by name; the others in MorvaEngine.Internal
// only carry their data.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class HideInInspector final : public System::Attribute
    {
        QUORAX_CLASS(HideInInspector, "MorvaEngine", "HideInInspector", System::Attribute)
    };

    // Marks the component classes of the UI system (and one of the game); nothing looks it up.
    class ComponentMarkerAttribute final : public System::Attribute
    {
        QUORAX_CLASS(ComponentMarkerAttribute, "MorvaEngine", "ComponentMarkerAttribute", System::Attribute)
    };

    namespace Internal
    {
        // Markers without data.
        class GeneratedMemberAttribute final : public System::Attribute
        {
            QUORAX_CLASS(GeneratedMemberAttribute, "MorvaEngine.Internal", "GeneratedMemberAttribute", System::Attribute)
        };

        class EngineOnlyAttribute final : public System::Attribute
        {
            QUORAX_CLASS(EngineOnlyAttribute, "MorvaEngine.Internal", "EngineOnlyAttribute", System::Attribute)
        };

        // One int32 that the attribute data may set; 1 unless it does.
        class OrderAttribute final : public System::Attribute
        {
            QUORAX_CLASS(OrderAttribute, "MorvaEngine.Internal", "OrderAttribute", System::Attribute)

        public:
            OrderAttribute() { order = 1; }
            int32_t order;
        };

        // One object value. Equal to another of this class when both values are null or
        // this value Equals the other's.
        class ValueAttribute final : public System::Attribute
        {
            QUORAX_CLASS(ValueAttribute, "MorvaEngine.Internal", "ValueAttribute", System::Attribute)

        public:
            explicit ValueAttribute(Ref<System::Object> value) { m_Value = value; }
            Ref<System::Object> get_Value() const { return m_Value; }
            bool Equals(Ref<System::Object> obj) override;
            int32_t GetHashCode() override;  // the value's, or the default hash without one

        private:
            Ref<System::Object> m_Value;
        };
    }
}
