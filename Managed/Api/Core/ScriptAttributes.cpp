#include "Managed/Api/Core/ScriptAttributes.h"

#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    namespace
    {
        using TypeList = System::Collections::Generic::List<Ref<System::Type>>;

        bool IsWalkEnd(const Ref<System::Type>& type)
        {
            return type.Get() == nullptr || ReferenceEquals(type, TypeOf<ManagedBehaviour>());
        }

        bool Carries(const Ref<System::Type>& type, const Ref<System::Type>& attributeType)
        {
            return type->GetCustomAttributes(attributeType, false)->get_Length() != 0;
        }
    }

    Ref<System::Type> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Ref<System::Type> type)
    {
        Ref<TypeList> stack = New<TypeList>();
        for (; !IsWalkEnd(type); type = type->get_BaseType())
            stack->Add(type);
        const Ref<System::Type> single = TypeOf<SingleInstanceAttribute>();
        for (int32_t i = stack->get_Count() - 1; i >= 0; --i)
        {
            Ref<System::Type> candidate = stack->get_Item(i);
            if (Carries(candidate, single))
                return candidate;
        }
        return nullptr;
    }

    Ref<AttributeHelperEngine::TypeArray> AttributeHelperEngine::GetRequiredComponents(Ref<System::Type> klass)
    {
        if (klass.Get() == nullptr)
            return nullptr;
        const Ref<System::Type> scriptBase = TypeOf<ManagedBehaviour>();
        const Ref<System::Type> required = TypeOf<RequiredComponentsAttribute>();
        Ref<TypeList> list;
        while (!IsWalkEnd(klass))
        {
            Ref<Array<Ref<System::Object>>> attributes = klass->GetCustomAttributes(required, false);
            Ref<System::Type> baseType = klass->get_BaseType();
            for (int32_t i = 0; i < attributes->get_Length(); ++i)
            {
                Ref<RequiredComponentsAttribute> attribute = Cast<RequiredComponentsAttribute>(attributes->at(i));
                if (list.Get() == nullptr && attributes->get_Length() == 1 && ReferenceEquals(baseType, scriptBase))
                {
                    Ref<TypeArray> types = TypeArray::New(3);
                    types->at(0) = attribute->m_Type0;
                    types->at(1) = attribute->m_Type1;
                    types->at(2) = attribute->m_Type2;
                    return types;
                }
                if (list.Get() == nullptr)
                    list = New<TypeList>();
                if (attribute->m_Type0.Get() != nullptr)
                    list->Add(attribute->m_Type0);
                if (attribute->m_Type1.Get() != nullptr)
                    list->Add(attribute->m_Type1);
                if (attribute->m_Type2.Get() != nullptr)
                    list->Add(attribute->m_Type2);
            }
            klass = baseType;
        }
        return list.Get() != nullptr ? list->ToArray() : nullptr;
    }

    bool AttributeHelperEngine::CheckIsEditorScript(Ref<System::Type> klass)
    {
        const Ref<System::Type> editMode = TypeOf<RunInEditModeAttribute>();
        for (; !IsWalkEnd(klass); klass = klass->get_BaseType())
            if (Carries(klass, editMode))
                return true;
        return false;
    }

    int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(Ref<System::Type> klass)
    {
        Ref<Array<Ref<System::Object>>> attributes = klass->GetCustomAttributes(TypeOf<DefaultExecutionOrder>(), true);
        if (attributes->get_Length() == 0)
            return 0;
        return Cast<DefaultExecutionOrder>(attributes->at(0))->get_order();
    }
}

using namespace MorvaEngine;

QUORAX_REGISTER(RequiredComponentsAttribute, kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Class, true, true);
    QUORAX_FIELD(m_Type0);
    QUORAX_FIELD(m_Type1);
    QUORAX_FIELD(m_Type2);
    QUORAX_CONSTRUCTOR(Ref<System::Type>);
    QUORAX_CONSTRUCTOR(Ref<System::Type>, Ref<System::Type>);
    QUORAX_CONSTRUCTOR(Ref<System::Type>, Ref<System::Type>, Ref<System::Type>);
}

QUORAX_REGISTER(SingleInstanceAttribute, kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Class, false, false);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(RunInEditModeAttribute, kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Class, false, false);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(DefaultExecutionOrder, kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Class, false, true);
    QUORAX_FIELD(m_Order, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_METHOD(get_order);
}

QUORAX_REGISTER(ComponentMenuAttribute, kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Class, false, true);
    QUORAX_FIELD(m_ComponentMenu, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Ordering, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_CONSTRUCTOR(Ref<System::String>, int32_t);
    QUORAX_METHOD(get_componentMenu);
    QUORAX_METHOD(get_componentOrder);
}

QUORAX_REGISTER(ContextMenu, kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Method, true, true);
    QUORAX_FIELD(menuItem, QUORAX_READONLY);
    QUORAX_FIELD(validate, QUORAX_READONLY);
    QUORAX_FIELD(priority, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_CONSTRUCTOR(Ref<System::String>, bool);
    QUORAX_CONSTRUCTOR(Ref<System::String>, bool, int32_t);
}

QUORAX_REGISTER(AssemblyIsEditorAssembly, kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Assembly);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(PreferBinarySerialization, kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Class);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER_TYPE(Collections::DeallocateOnJobCompletionAttribute, kImage);
QUORAX_REGISTER_TYPE(Collections::NativeContainerAttribute, kImage);
QUORAX_REGISTER_TYPE(Collections::NativeContainerSupportsAtomicWriteAttribute, kImage);
QUORAX_REGISTER_TYPE(Collections::NativeContainerSupportsMinMaxWriteRestrictionAttribute, kImage);
QUORAX_REGISTER_TYPE(Collections::ReadOnlyAttribute, kImage);
QUORAX_REGISTER_TYPE(Collections::ReadWriteAttribute, kImage);
QUORAX_REGISTER_TYPE(Collections::WriteOnlyAttribute, kImage);

QUORAX_REGISTER(AttributeHelperEngine, kImage)
{
    QUORAX_METHOD(GetParentTypeDisallowingMultipleInclusion, QUORAX_PRIVATE);
    QUORAX_METHOD(GetRequiredComponents, QUORAX_PRIVATE);
    QUORAX_METHOD(CheckIsEditorScript, QUORAX_PRIVATE);
    QUORAX_METHOD(GetDefaultExecutionOrderFor, QUORAX_PRIVATE);
}
