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

    // [SECTION] Attribute data the engine reads by reflection; constructors only store.
    // The native class name of an API class whose engine class is named otherwise
    // ("UI::RectTransform").
    class NativeClassNameAttribute final : public System::Attribute
    {
        QUORAX_CLASS(NativeClassNameAttribute, "MorvaEngine", "NativeClassNameAttribute", System::Attribute)

    public:
        explicit NativeClassNameAttribute(Ref<System::String> qualifiedCppName) { m_QualifiedNativeName = qualifiedCppName; }
        Ref<System::String> get_QualifiedNativeName() const { return m_QualifiedNativeName; }
        void set_QualifiedNativeName(Ref<System::String> value) { m_QualifiedNativeName = value; }

    private:
        Ref<System::String> m_QualifiedNativeName;
    };

    // Every field of a class that carries it is serialized, public or not.
    class SerializePrivateVariables final : public System::Attribute
    {
        QUORAX_CLASS(SerializePrivateVariables, "MorvaEngine", "SerializePrivateVariables", System::Attribute)
    };

    // A state-machine behaviour shared by every animator of its controller.
    class SharedBetweenAnimatorsAttribute final : public System::Attribute
    {
        QUORAX_CLASS(SharedBetweenAnimatorsAttribute, "MorvaEngine", "SharedBetweenAnimatorsAttribute", System::Attribute)
    };

    namespace Internal
    {
        // One type, or two.
        class TypeReferenceAttribute final : public System::Attribute
        {
            QUORAX_CLASS(TypeReferenceAttribute, "MorvaEngine.Internal", "TypeReferenceAttribute", System::Attribute)

        public:
            explicit TypeReferenceAttribute(Ref<System::Type> type) { m_Type = type; }
            TypeReferenceAttribute(Ref<System::Type> type, Ref<System::Type> secondType)
            {
                m_Type = type;
                m_SecondType = secondType;
            }
            Ref<System::Type> get_Type() const { return m_Type; }
            Ref<System::Type> get_SecondType() const { return m_SecondType; }

        private:
            Ref<System::Type> m_Type;
            Ref<System::Type> m_SecondType;
        };

        // A namespace text and whether it covers the nested namespaces (false unless given).
        class NamespaceHintAttribute final : public System::Attribute
        {
            QUORAX_CLASS(NamespaceHintAttribute, "MorvaEngine.Internal", "NamespaceHintAttribute", System::Attribute)

        public:
            explicit NamespaceHintAttribute(Ref<System::String> nameSpace) : NamespaceHintAttribute(nameSpace, false) {}
            NamespaceHintAttribute(Ref<System::String> nameSpace, bool includeNested)
            {
                m_Namespace = nameSpace;
                m_IncludeNested = includeNested;
            }
            Ref<System::String> get_Namespace() const { return m_Namespace; }
            void set_Namespace(Ref<System::String> value) { m_Namespace = value; }
            bool get_IncludeNested() const { return m_IncludeNested; }
            void set_IncludeNested(bool value) { m_IncludeNested = value; }

        private:
            Ref<System::String> m_Namespace;
            bool m_IncludeNested;
        };

#define MORVA_MARKER_ATTRIBUTE(Type)                                            \
    class Type final : public System::Attribute                                \
    {                                                                          \
        QUORAX_CLASS(Type, "MorvaEngine.Internal", #Type, System::Attribute)   \
    }
        MORVA_MARKER_ATTRIBUTE(ThreadSafeAttribute);
        MORVA_MARKER_ATTRIBUTE(KeepMemberAttribute);
        MORVA_MARKER_ATTRIBUTE(ScriptOnlyAttribute);
        MORVA_MARKER_ATTRIBUTE(FreeFunctionAttribute);
        MORVA_MARKER_ATTRIBUTE(WritableAttribute);
#undef MORVA_MARKER_ATTRIBUTE

        // One float32; 8 when not given.
        class SpacingHintAttribute final : public System::Attribute
        {
            QUORAX_CLASS(SpacingHintAttribute, "MorvaEngine.Internal", "SpacingHintAttribute", System::Attribute)

        public:
            SpacingHintAttribute() { height = 8.0f; }
            explicit SpacingHintAttribute(float height_) { height = height_; }
            float height;
        };

        // Two int32 values, in the order given.
        class LineRangeHintAttribute final : public System::Attribute
        {
            QUORAX_CLASS(LineRangeHintAttribute, "MorvaEngine.Internal", "LineRangeHintAttribute", System::Attribute)

        public:
            LineRangeHintAttribute(int32_t minLines_, int32_t maxLines_)
            {
                minLines = minLines_;
                maxLines = maxLines_;
            }
            int32_t minLines;
            int32_t maxLines;
        };
    }
}
