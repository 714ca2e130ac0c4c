#pragma once
// [SECTION] MorvaEngine.EventSystems.UIBehaviour: the base of every component of the UI system.
// The engine's script messages (found by name) become overridable hooks that do nothing
// here; IsActive and IsDestroyed let registries skip components that are off or gone.

#include "Managed/Api/Components/Components.h"
#include "Managed/UI/UICommon.h"

namespace MorvaEngine::EventSystems
{
    class UIBehaviour : public ManagedBehaviour
    {
        QUORAX_CLASS(UIBehaviour, "MorvaEngine.EventSystems", "UIBehaviour", ManagedBehaviour)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        // The virtual operations in slot order; the engine calls the hooks by their message
        // names.
    protected:
        virtual void Awake() {}
        virtual void OnEnable() {}
        virtual void Start() {}
        virtual void OnDisable() {}
        virtual void OnDestroy() {}

    public:
        // Enabled, and the game object active in the hierarchy.
        virtual bool IsActive() { return get_isActiveAndEnabled(); }

    protected:
        virtual void OnRectTransformDimensionsChange() {}
        virtual void OnBeforeTransformParentChanged() {}
        virtual void OnTransformParentChanged() {}
        virtual void OnDidApplyAnimationProperties() {}
        virtual void OnCanvasGroupChanged() {}
        virtual void OnCanvasHierarchyChanged() {}

    public:
        // The engine object behind the component no longer exists.
        virtual bool IsDestroyed() { return Object::CompareObjects(Ref<Object>(this), nullptr); }
    };
}
