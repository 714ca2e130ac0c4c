/*
 * Supplies the wording of the managed UI system's errors, warnings and diagnostic dumps, so that
 * calling code holds no text of its own. Most functions return one literal. Where it has numbered
 * placeholders, the caller formats it, so the numbers and their meaning are a contract with that
 * caller. Texts split into a start and an end are joined by the caller around a value, which is
 * why their spaces and quotes sit at the edges. Two functions take a C string and build their text
 * on the spot, and the detail functions at the end throw on behalf of IndexedSet.
 */
#include "Managed/UI/UITexts.h"

namespace MorvaEngine::UI::UITexts
{
    StringRef HandlerListNull() { return QUORAX_STR("The list to fill with event handlers is null."); }
    StringRef HandlerListName() { return QUORAX_STR("results"); }
    StringRef EventDataMismatch() { return QUORAX_STR("Invalid type: {0} passed to event expecting {1}"); }
    StringRef HandlerTypeMismatch() { return QUORAX_STR("Type {0} expected {1} received."); }
    StringRef SelectionGuard() { return QUORAX_STR("Attempting to select {0} while already selecting an object."); }
    StringRef RaycastResultText()
    {
        // The adjacent literals join into one format with twelve placeholders, {0} to {11}; a line
        // added in the middle would renumber those after it, and the caller's arguments with them.
        return QUORAX_STR("Name: {0}\nmodule: {1}\ndistance: {2}\nindex: {3}\ndepth: {4}\nworldNormal: {5}\nworldPosition: {6}\n"
                          "screenPosition: {7}\nmodule.sortOrderPriority: {8}\nmodule.renderOrderPriority: {9}\nsortingLayer: {10}\n"
                          "sortingOrder: {11}");
    }
    StringRef PointerEventDataText()
    {
        // {8} and {9} stand on lines of their own under their headings because they take the whole
        // text of a raycast result, itself several lines long.
        return QUORAX_STR("position: {0}\ndelta: {1}\neligibleForClick: {2}\npointerEnter: {3}\npointerPress: {4}\n"
                          "lastPointerPress: {5}\npointerDrag: {6}\nUse Drag Threshold: {7}\nCurrent Raycast:\n{8}\n"
                          "Press Raycast:\n{9}");
    }
    StringRef RaycasterText() { return QUORAX_STR("Name: {0}\neventCamera: {1}\nsortOrderPriority: {2}\nrenderOrderPriority: {3}"); }
    // The first line break ends the "Selected" line; the other two leave two empty lines before
    // the module's text.
    StringRef EventSystemText() { return QUORAX_STR("Selected: {0}\n\n\n{1}"); }
    StringRef PointerModuleText() { return QUORAX_STR("Pointer Input Module of type: {0}\n"); }
    // Opens with a line break, so a record appended after PointerModuleText, which ends in one, is
    // set off by an empty line.
    StringRef PointerRecordText() { return QUORAX_STR("\nPointer: {0}\n{1}"); }
    StringRef NoInputModule() { return QUORAX_STR("No module"); }
    StringRef TouchInputFaked() { return QUORAX_STR("Input: Faked\n"); }
    StringRef TouchInputTouch() { return QUORAX_STR("Input: Touch\n"); }
    // The figure is part of the text and not taken from a constant, so a change of the limit has
    // to be repeated here.
    StringRef TooManyVertices() { return QUORAX_STR("Mesh can not have more than 65000 vertices"); }
    StringRef StencilDepthLimit()
    {
        return QUORAX_STR("A mask can be at most 8 levels deep: this one is drawn without its own stencil level.");
    }
    StringRef StencilPropertyMissingStart() { return QUORAX_STR("Material "); }
    StringRef StencilPropertyMissingEnd(const char* property)
    {
        // The name comes as plain text, such as UiShaderNames::kStencilRef, and becomes a managed
        // string first: "_Stencil" gives " has no _Stencil property; it is drawn unmasked." Each
        // call builds a new string.
        return System::String::Concat(QUORAX_STR(" has no "), StringRef(QuoraxStringNew(property)), QUORAX_STR(" property; it is drawn unmasked."));
    }
    StringRef StencilVariantName()
    {
        return QUORAX_STR("Stencil id {0}, operation {1}, comparison {2}, write mask {3}, read mask {4}, colour mask {5}, alpha clip {6}: {7}");
    }
    // The quote opened here is closed by the first character of TileLimitEnd, so the two must be
    // used together.
    StringRef TileLimitStart() { return QUORAX_STR("Image \""); }
    StringRef TileLimitEnd()
    {
        return QUORAX_STR("\" needs more tiles than one UI mesh holds: they are drawn larger. A repeating texture has no limit.");
    }
    StringRef UnreadableTextureStart()
    {
        return QUORAX_STR("The alpha hit test cannot read the sprite's texture: ");
    }
    StringRef UnreadableTextureEnd() { return QUORAX_STR(" The point counts as a hit; make the texture readable to test its alpha."); }
    StringRef OffMainThread(const char* what)
    {
        return System::String::Concat(StringRef(QuoraxStringNew(what)),
                                      QUORAX_STR(" is shared UI state of the main thread; it was used from another thread."));
    }
    StringRef DropdownNoTemplate() { return QUORAX_STR("The dropdown template is not assigned."); }
    StringRef DropdownNoItemToggle() { return QUORAX_STR("The dropdown template has no child with a Toggle component serving as the item."); }
    StringRef DropdownItemParentNotRect() { return QUORAX_STR("The dropdown template's item toggle must have a RectTransform parent."); }
    StringRef DropdownItemTextOutside() { return QUORAX_STR("The dropdown template's item text must be on the item or below it."); }
    StringRef DropdownItemImageOutside() { return QUORAX_STR("The dropdown template's item image must be on the item or below it."); }
    StringRef ToggleNotInGroup() { return QUORAX_STR("Toggle {0} is not part of ToggleGroup {1}"); }
    StringRef PoolReleasedTwice() { return QUORAX_STR("Internal error: trying to release an object that is already in the pool."); }
    StringRef IndexedSetInsert() { return QUORAX_STR("IndexedSet does not support Insert; use Add or AddUnique."); }
    StringRef GraphicRebuildDuringPass()
    {
        return QUORAX_STR("Trying to add {0} for graphic rebuild while already inside a graphic rebuild loop. This is not supported.");
    }
    StringRef UnregisterDuringPass()
    {
        return QUORAX_STR("Trying to remove {0} from a rebuild list while inside a rebuild loop. This is not supported.");
    }
    StringRef TweenRunnerNoContainer()
    {
        return QUORAX_STR("Coroutine container not configured; call Init on the TweenRunner before StartTween.");
    }
}

namespace MorvaEngine::UI::detail
{
    void ThrowIndexedSetInsert() { quorax::Throw(quorax::New<System::NotSupportedException>(UITexts::IndexedSetInsert())); }
    // Unlike the insert case this is a NotImplementedException without a message; neither
    // exception type derives from the other, so a handler for one does not catch both.
    void ThrowIndexedSetEnumeration() { quorax::Throw(quorax::New<System::NotImplementedException>()); }
}
