#pragma once
// [SECTION] Attributes that script classes carry for the engine and the editor:
//   - read by AttributeHelperEngine when the engine adds a script component:
//     RequiredComponentsAttribute (up to three component types that must sit beside the
//     script; each may be null), SingleInstanceAttribute (one per game object),
//     RunInEditModeAttribute, DefaultExecutionOrder;
//   - placement and markers: ComponentMenuAttribute, ContextMenu, AssemblyIsEditorAssembly,
//     PreferBinarySerialization (looked up by the engine) and the native-container markers of
//     MorvaEngine.Collections.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class RequiredComponentsAttribute final : public System::Attribute
    {
        QUORAX_CLASS(RequiredComponentsAttribute, "MorvaEngine", "RequiredComponentsAttribute", System::Attribute)

    public:
        explicit RequiredComponentsAttribute(Ref<System::Type> requiredComponent) { m_Type0 = requiredComponent; }
        RequiredComponentsAttribute(Ref<System::Type> requiredComponent, Ref<System::Type> requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }
        RequiredComponentsAttribute(Ref<System::Type> requiredComponent, Ref<System::Type> requiredComponent2,
                                    Ref<System::Type> requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }

        Ref<System::Type> m_Type0;
        Ref<System::Type> m_Type1;
        Ref<System::Type> m_Type2;
    };

    class SingleInstanceAttribute final : public System::Attribute
    {
        QUORAX_CLASS(SingleInstanceAttribute, "MorvaEngine", "SingleInstanceAttribute", System::Attribute)
    };

    class RunInEditModeAttribute final : public System::Attribute
    {
        QUORAX_CLASS(RunInEditModeAttribute, "MorvaEngine", "RunInEditModeAttribute", System::Attribute)
    };

    class DefaultExecutionOrder final : public System::Attribute
    {
        QUORAX_CLASS(DefaultExecutionOrder, "MorvaEngine", "DefaultExecutionOrder", System::Attribute)

    public:
        explicit DefaultExecutionOrder(int32_t order) { m_Order = order; }
        int32_t get_order() const { return m_Order; }

    private:
        int32_t m_Order;
    };

    // The menu path under which the editor lists a component ("Event/Event System").
    class ComponentMenuAttribute final : public System::Attribute
    {
        QUORAX_CLASS(ComponentMenuAttribute, "MorvaEngine", "ComponentMenuAttribute", System::Attribute)

    public:
        explicit ComponentMenuAttribute(Ref<System::String> menuName) { m_ComponentMenu = menuName; }
        ComponentMenuAttribute(Ref<System::String> menuName, int32_t order)
        {
            m_ComponentMenu = menuName;
            m_Ordering = order;
        }
        Ref<System::String> get_componentMenu() const { return m_ComponentMenu; }
        int32_t get_componentOrder() const { return m_Ordering; }

    private:
        Ref<System::String> m_ComponentMenu;
        int32_t m_Ordering;
    };

    // A method the editor offers in the component's context menu.
    class ContextMenu final : public System::Attribute
    {
        QUORAX_CLASS(ContextMenu, "MorvaEngine", "ContextMenu", System::Attribute)

    public:
        static constexpr int32_t kDefaultPriority = 1000000;

        explicit ContextMenu(Ref<System::String> itemName) : ContextMenu(itemName, false, kDefaultPriority) {}
        ContextMenu(Ref<System::String> itemName, bool isValidateFunction) : ContextMenu(itemName, isValidateFunction, kDefaultPriority) {}
        ContextMenu(Ref<System::String> itemName, bool isValidateFunction, int32_t itemPriority)
        {
            menuItem = itemName;
            validate = isValidateFunction;
            priority = itemPriority;
        }

        Ref<System::String> menuItem;
        bool validate;
        int32_t priority;
    };

    class AssemblyIsEditorAssembly final : public System::Attribute
    {
        QUORAX_CLASS(AssemblyIsEditorAssembly, "MorvaEngine", "AssemblyIsEditorAssembly", System::Attribute)
    };

    class PreferBinarySerialization final : public System::Attribute
    {
        QUORAX_CLASS(PreferBinarySerialization, "MorvaEngine", "PreferBinarySerialization", System::Attribute)
    };

    namespace Collections
    {
#define MORVA_MARKER_ATTRIBUTE(Type)                                                \
    class Type final : public System::Attribute                                     \
    {                                                                               \
        QUORAX_CLASS(Type, "MorvaEngine.Collections", #Type, System::Attribute)     \
    }
        MORVA_MARKER_ATTRIBUTE(DeallocateOnJobCompletionAttribute);
        MORVA_MARKER_ATTRIBUTE(NativeContainerAttribute);
        MORVA_MARKER_ATTRIBUTE(NativeContainerSupportsAtomicWriteAttribute);
        MORVA_MARKER_ATTRIBUTE(NativeContainerSupportsMinMaxWriteRestrictionAttribute);
        MORVA_MARKER_ATTRIBUTE(ReadOnlyAttribute);
        MORVA_MARKER_ATTRIBUTE(ReadWriteAttribute);
        MORVA_MARKER_ATTRIBUTE(WriteOnlyAttribute);
#undef MORVA_MARKER_ATTRIBUTE
    }

    // [SECTION] AttributeHelperEngine: the engine's questions about a script class, answered
    // from reflection. Every walk starts at the class, goes through its base classes and stops
    // before ManagedBehaviour (or at the root for a class that does not derive from it).
    class AttributeHelperEngine final : public System::Object
    {
        QUORAX_CLASS(AttributeHelperEngine, "MorvaEngine", "AttributeHelperEngine", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using TypeArray = Array<Ref<System::Type>>;

        // Of the classes that carry SingleInstanceAttribute, the one nearest ManagedBehaviour;
        // null when none does.
        static Ref<System::Type> GetParentTypeDisallowingMultipleInclusion(Ref<System::Type> type);
        // The required component types of the class and its bases (null when none). A class
        // deriving directly from ManagedBehaviour with a single attribute gets that attribute's
        // three types as they stand, nulls included; otherwise only the non-null ones, the
        // class's own first.
        static Ref<TypeArray> GetRequiredComponents(Ref<System::Type> klass);
        static bool CheckIsEditorScript(Ref<System::Type> klass);
        // The first DefaultExecutionOrder of the class or its bases; 0 without one.
        static int32_t GetDefaultExecutionOrderFor(Ref<System::Type> klass);

        // The first attribute of class T on klass or its bases; null when there is none.
        template<class T>
        static Ref<T> GetCustomAttributeOfType(Ref<System::Type> klass)
        {
            Ref<Array<Ref<System::Object>>> attributes = klass->GetCustomAttributes(TypeOf<T>(), true);
            if (attributes.Get() == nullptr || attributes->get_Length() == 0)
                return nullptr;
            return Cast<T>(attributes->at(0));
        }
    };
}
