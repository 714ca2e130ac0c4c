#pragma once
// [SECTION] The fixed texts of the managed UI system, chosen once here. Managed literals.

#include "Platform/Quorax/Quorax.h"

namespace MorvaEngine::UI::UITexts
{
    using StringRef = quorax::Ref<System::String>;

    // ExecuteEvents.GetEventList with a null list: the message and the parameter's name.
    StringRef HandlerListNull();        // "The list to fill with event handlers is null."
    StringRef HandlerListName();        // "results"
    // ExecuteEvents.ValidateEventData: {0} the data's type, {1} the expected one.
    StringRef EventDataMismatch();      // "Invalid type: {0} passed to event expecting {1}"
    // ExecuteEvents.Execute, a handler that is not of the event's kind: {0} the kind, {1} the handler's type.
    StringRef HandlerTypeMismatch();    // "Type {0} expected {1} received."
    // EventSystem.SetSelectedGameObject from inside a select or deselect handler: {0} the object.
    StringRef SelectionGuard();         // "Attempting to select {0} while already selecting an object."
    // The diagnostic texts: "<label>: <value>" lines.
    StringRef RaycastResultText();      // a hit: {0} object ... {11} sorting order
    StringRef PointerEventDataText();   // a pointer: {0} position ... {9} the press hit's text
    StringRef RaycasterText();          // a raycaster: {0} object, {1} camera, {2} and {3} its priorities
    StringRef EventSystemText();        // "Selected: {0}", two empty lines, {1} the module's text
    StringRef PointerModuleText();      // "Pointer Input Module of type: {0}", an empty line
    StringRef PointerRecordText();      // "Pointer: {0}" the id, then {1} the record's text
    StringRef NoInputModule();          // "No module"
    // TouchInputModule.ToString: its first line.
    StringRef TouchInputFaked();        // "Input: Faked", then a new line
    StringRef TouchInputTouch();        // "Input: Touch", then a new line
    // ObjectPool.Release of the element already on top.
    StringRef PoolReleasedTwice();      // "Internal error: trying to release an object that is already in the pool."
    // IndexedSet.Insert.
    StringRef IndexedSetInsert();       // "IndexedSet does not support Insert; use Add or AddUnique."
    // CanvasUpdateRegistry: {0} the element.
    StringRef GraphicRebuildDuringPass();  // "Trying to add {0} for graphic rebuild while already inside a graphic rebuild loop. This is not supported."
    StringRef UnregisterDuringPass();      // "Trying to remove {0} from a rebuild list while inside a rebuild loop. This is not supported."
    // TweenRunner.StartTween before Init.
    StringRef TweenRunnerNoContainer();    // "Coroutine container not configured; call Init on the TweenRunner before StartTween."
    // VertexHelper.FillMesh with more positions than a UI mesh takes.
    StringRef TooManyVertices();           // "Mesh can not have more than 65000 vertices"
    // Mask.GetModifiedMaterial at depth 8 or more.
    StringRef StencilDepthLimit();         // "A mask can be at most 8 levels deep: this one is drawn without its own stencil level."
    // StencilMaterial.Add, a base material without one of the six properties: the start, the
    // material's name, then the end naming the property.
    StringRef StencilPropertyMissingStart();  // "Material "
    StringRef StencilPropertyMissingEnd(const char* property);  // " has no <property> property; it is drawn unmasked."
    // The name of a stencil variant: id, operation, comparison, write mask, read mask, colour
    // mask, alpha clip, the base material's name.
    StringRef StencilVariantName();  // "Stencil id {0}, operation {1}, comparison {2}, write mask {3}, read mask {4}, colour mask {5}, alpha clip {6}: {7}"
    // Image, Tiled mode over the vertex limit: the start, the image's object name, the end.
    StringRef TileLimitStart();  // "Image \""
    StringRef TileLimitEnd();    // "\" needs more tiles than one UI mesh holds: they are drawn larger. A repeating texture has no limit."
    // Image hit test on a texture whose pixels cannot be read: the start, the exception's
    // message, the end.
    StringRef UnreadableTextureStart();  // "The alpha hit test cannot read the sprite's texture: "
    StringRef UnreadableTextureEnd();
    // ToggleGroup.NotifyToggleOn for a toggle it does not hold: {0} the toggle, {1} the group.
    StringRef ToggleNotInGroup();  // "Toggle {0} is not part of ToggleGroup {1}"
    // Dropdown.SetupTemplate: no template (context the drop-down), then the template's faults
    // (context the template).
    StringRef DropdownNoTemplate();          // "The dropdown template is not assigned."
    StringRef DropdownNoItemToggle();        // "The dropdown template has no child with a Toggle component serving as the item."
    StringRef DropdownItemParentNotRect();   // "The dropdown template's item toggle must have a RectTransform parent."
    StringRef DropdownItemTextOutside();     // "The dropdown template's item text must be on the item or below it."
    StringRef DropdownItemImageOutside();    // "The dropdown template's item image must be on the item or below it."
    // Debug builds, the UI's shared scratch state used off the main thread: the state's name.
    StringRef OffMainThread(const char* what);  // "<what> is shared UI state of the main thread; it was used from another thread."    // " The point counts as a hit; make the texture readable to test its alpha."
}
