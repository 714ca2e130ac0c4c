// Repairs of game objects whose stored component list does not match their components:
// entries twice, components that did not load or belong elsewhere, no transform or two.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/TransformSceneRoots.h"

namespace
{
    const int kAwakeModeCreatedFromCode = 4;
    const int kHideFlagsOfForeignComponent = 61;

    InstanceID IDOf(const ComponentPair& pair)
    {
        return pair.component != nullptr ? pair.component->GetInstanceID() : kInstanceIDNone;
    }

    const char* ClassNameOf(const ComponentPair& pair)
    {
        if (pair.component != nullptr)
            return pair.component->GetClassName();
        const TypeRegistry* registry = GetTypeRegistryIfExists();
        const TypeRecord* type = registry != nullptr ? registry->GetTypeByRuntimeTypeIndex(pair.typeIndex) : nullptr;
        return type != nullptr ? type->className : "";
    }

    bool IsTransformEntry(const ComponentPair& pair)
    {
        return pair.component != nullptr && TypeRecord::IsTypeIndexDerivedFrom((uint32_t)pair.typeIndex, *::TypeOf<Transform>());
    }

    bool IsRectTransform(const Transform& transform)
    {
        return transform.GetTypeRecord() == ::TypeOf<UI::RectTransform>();
    }
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    const InstanceID id = GetInstanceID();

    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const InstanceID entryID = IDOf(m_Component[i]);
        for (size_t k = i + 1; k < m_Component.size();)
        {
            if (IDOf(m_Component[k]) != entryID)
            {
                ++k;
                continue;
            }
            ErrorStringObject(Format("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                                     GetClassName(), GetName(), ClassNameOf(m_Component[i]))
                                  .c_str(),
                              id);
            m_Component.erase(m_Component.begin() + k);
        }
    }

    for (size_t i = 0; i < m_Component.size();)
    {
        if (IsObjectAvailable(IDOf(m_Component[i])))
        {
            ++i;
            continue;
        }
        ErrorStringObject("Component could not be loaded when loading game object. Cleaning up!", id);
        m_Component.erase(m_Component.begin() + i);
    }

    for (ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            pair.typeIndex = pair.component->GetTypeRecord()->runtimeTypeIndex;
        else
            pair.typeIndex = -1;
    }

    for (size_t i = 0; i < m_Component.size();)
    {
        Morva::Component* component = m_Component[i].component;
        if (component == nullptr || component->m_GameObject == this)
        {
            ++i;
            continue;
        }
        if (component->m_GameObject == nullptr)
        {
            component->m_GameObject = this;
            ErrorStringObject(Format("Component (%s) has a broken GameObject reference. Fixing!", component->GetClassName()).c_str(), id);
            ++i;
            continue;
        }
        ErrorStringObject(Format("Failed to load component (%s)! Removing it!", component->GetClassName()).c_str(), id);
        component->SetHideFlags(kHideFlagsOfForeignComponent);
        m_Component.erase(m_Component.begin() + i);
    }

    if (EnsureSingleTransformFirst(false, false) > 1)
    {
        if (IsPersistent())
            ErrorStringObject("Prefab has multiple Transform components! Removing them automatically would not be safe.", id);
        else
            ErrorStringObject("GameObject has multiple Transform components! Merged into single one.", id);
    }
}

int GameObject::EnsureSingleTransformFirst(bool preferLater, bool force)
{
    int count = 0;
    Transform* survivor = nullptr;
    bool mergedDifferentClasses = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        if (!IsTransformEntry(m_Component[i]))
        {
            ++i;
            continue;
        }
        ++count;
        Transform* later = static_cast<Transform*>(m_Component[i].component);
        if (survivor == nullptr)
        {
            survivor = later;
            ++i;
            continue;
        }
        if (!force && IsPersistent())
            return count;

        Transform* kept = survivor;
        Transform* loser = later;
        bool takeOverValues = false;
        if (kept->GetTypeRecord() != later->GetTypeRecord() && !mergedDifferentClasses)
        {
            if (!(IsRectTransform(*kept) && !preferLater))
            {
                survivor = later;
                loser = kept;
            }
            takeOverValues = true;
            mergedDifferentClasses = true;
        }
        // The loser's entry (at i or before it) is removed: either way the next entry to
        // look at is now at i.
        MergeTransform(*survivor, *loser, takeOverValues);
    }

    if (count == 0)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        AddMissingTransform();
    }

    Transform* first = survivor != nullptr ? survivor : QueryTransform();
    const int index = IndexOfComponent(first);
    if (index > 0)
    {
        const ComponentPair pair = m_Component[index];
        m_Component.erase(m_Component.begin() + index);
        m_Component.insert(m_Component.begin(), pair);
    }
    return count;
}

void GameObject::AddMissingTransform()
{
    Transform* transform = static_cast<Transform*>(
        Object::CreateInstanceOfType(::TypeOf<Transform>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (transform == nullptr)
        return;
    AppendComponent(*transform);
    transform->Reset();
    transform->ResetToContext();
    transform->AwakeAfterLoad(kAwakeModeCreatedFromCode);
}

void GameObject::MergeTransform(Transform& survivor, Transform& loser, bool takeOverValues)
{
    GameObject* root = survivor.GetRoot().GetGameObjectPtr();
    const bool reactivate = root != nullptr && root->IsActiveInHierarchy();
    if (reactivate)
        root->Deactivate(kDeactivateNormal);

    // The structure is merged on the transforms' own fields; the tree's hierarchy is
    // rebuilt afterwards when there was one.
    const bool hadHierarchy = survivor.m_Hierarchy != nullptr || loser.m_Hierarchy != nullptr;
    survivor.GetRoot().ReleaseHierarchy();
    loser.GetRoot().ReleaseHierarchy();

    if (takeOverValues)
    {
        survivor.m_LocalPosition = loser.m_LocalPosition;
        survivor.m_LocalRotation = loser.m_LocalRotation;
        survivor.m_LocalScale = loser.m_LocalScale;
        if (IsRectTransform(survivor))
            static_cast<UI::RectTransform&>(survivor).SetAnchoredPositionWithoutUpdate(
                Vector2f(survivor.m_LocalPosition.x, survivor.m_LocalPosition.y));
    }

    if (Transform* father = loser.m_Father)
    {
        const int slot = father->FindChildSlot(loser);
        if (survivor.m_Father == nullptr)
        {
            if (slot != father->GetChildrenCount())
                father->m_Children[slot] = &survivor;
            else
                father->m_Children.PushBack(&survivor);
            survivor.m_Father = father;
        }
        else
        {
            father->RemoveFromChildren(loser);
        }
        loser.m_Father = nullptr;
    }

    for (Transform* child : loser.m_Children)
    {
        child->m_Father = &survivor;
        if (survivor.FindChildSlot(*child) == survivor.GetChildrenCount())
            survivor.m_Children.PushBack(child);
    }
    loser.m_Children.clear();

    if (loser.IsSceneRoot())
    {
        MorvaScene* scene = loser.m_Scene;
        RemoveRootFromScene(loser);
        if (scene != nullptr && survivor.m_Father == nullptr && !survivor.IsSceneRoot())
            AddRootToScene(*scene, survivor);
    }
    if (survivor.m_Father != nullptr && survivor.IsSceneRoot())
        RemoveRootFromScene(survivor);

    const int loserIndex = IndexOfComponent(&loser);
    if (loserIndex != -1)
        m_Component.erase(m_Component.begin() + loserIndex);
    static_cast<Morva::Component&>(loser).m_GameObject = nullptr;
    DeleteObjectInternal(&loser);

    if (hadHierarchy)
        survivor.EnsureHierarchy();
    if (reactivate)
        root->Activate();
}
