/*
 * Registers the constructor and methods of the UI component base for the managed side; the bodies
 * are inline in the header.
 */
#include "Managed/UI/EventSystems/UIBehaviour.h"

QUORAX_REGISTER(MorvaEngine::EventSystems::UIBehaviour, MorvaEngine::UI::kUiImage)
{
    QUORAX_CONSTRUCTOR();
    // A hook missing from this list could not be found by its message name. Only IsActive and
    // IsDestroyed are registered without the protected flag.
    QUORAX_METHOD(Awake, QUORAX_PROTECTED);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(Start, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDestroy, QUORAX_PROTECTED);
    QUORAX_METHOD(IsActive);
    QUORAX_METHOD(OnRectTransformDimensionsChange, QUORAX_PROTECTED);
    QUORAX_METHOD(OnBeforeTransformParentChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(OnTransformParentChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDidApplyAnimationProperties, QUORAX_PROTECTED);
    QUORAX_METHOD(OnCanvasGroupChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(OnCanvasHierarchyChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(IsDestroyed);
}
