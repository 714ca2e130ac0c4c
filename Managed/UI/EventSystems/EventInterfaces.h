/*
 * Generates one small interface class per event kind from a single list, so that interface, method
 * and event data type cannot drift apart. Each interface holds a table type with one function
 * pointer, and a constant table is instantiated for a component class that implements it. A call
 * on the interface goes through that table to the component's own method. The list macro remains
 * defined after the header, so other code can expand the same rows.
 */
#pragma once
// [SECTION] The handler interfaces of the seventeen UI event kinds. A component declares what
// it handles by listing the interface in its QUORAX_CLASS; each has exactly one method that
// takes the event data.
//   class Chip : public ManagedBehaviour { QUORAX_CLASS(Chip, "", "Chip", ManagedBehaviour, IPointerClickHandler) ... };

#include "Managed/UI/EventSystems/EventData.h"

namespace MorvaEngine::EventSystems
{
    // The marker every handler interface derives from.
    class IEventSystemHandler
    {
        // Carries no method of its own; it gives the generated interfaces a common base type by
        // which they can be recognised as event handlers.
        QUORAX_INTERFACE(IEventSystemHandler, "MorvaEngine.EventSystems", "IEventSystemHandler")

    public:
        // Empty because there is nothing to dispatch, but still declared, so the marker has the
        // same Table and kTable members as the generated interfaces.
        struct Table
        {
        };
        template<class C> static constexpr Table kTable = {};
    };

// The kinds in the dispatcher's order: interface, method, event data, the dispatcher's
// function property and its field.
#define MORVA_UI_EVENT_KINDS(X)                                                                                              \
    X(IPointerEnterHandler, OnPointerEnter, PointerEventData, pointerEnterHandler, s_PointerEnterHandler)                    \
    X(IPointerExitHandler, OnPointerExit, PointerEventData, pointerExitHandler, s_PointerExitHandler)                        \
    X(IPointerDownHandler, OnPointerDown, PointerEventData, pointerDownHandler, s_PointerDownHandler)                        \
    X(IPointerUpHandler, OnPointerUp, PointerEventData, pointerUpHandler, s_PointerUpHandler)                                \
    X(IPointerClickHandler, OnPointerClick, PointerEventData, pointerClickHandler, s_PointerClickHandler)                    \
    X(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData, initializePotentialDragHandler,          \
      s_InitializePotentialDragHandler)                                                                                      \
    X(IBeginDragHandler, OnBeginDrag, PointerEventData, beginDragHandler, s_BeginDragHandler)                                \
    X(IDragHandler, OnDrag, PointerEventData, dragHandler, s_DragHandler)                                                    \
    X(IEndDragHandler, OnEndDrag, PointerEventData, endDragHandler, s_EndDragHandler)                                        \
    X(IDropHandler, OnDrop, PointerEventData, dropHandler, s_DropHandler)                                                    \
    X(IScrollHandler, OnScroll, PointerEventData, scrollHandler, s_ScrollHandler)                                            \
    X(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData, updateSelectedHandler, s_UpdateSelectedHandler)               \
    X(ISelectHandler, OnSelect, BaseEventData, selectHandler, s_SelectHandler)                                               \
    X(IDeselectHandler, OnDeselect, BaseEventData, deselectHandler, s_DeselectHandler)                                       \
    X(IMoveHandler, OnMove, AxisEventData, moveHandler, s_MoveHandler)                                                       \
    X(ISubmitHandler, OnSubmit, BaseEventData, submitHandler, s_SubmitHandler)                                               \
    X(ICancelHandler, OnCancel, BaseEventData, cancelHandler, s_CancelHandler)

// Expands one row into an interface. For IDropHandler the table holds a pointer named OnDrop that
// takes the object and a Ref<PointerEventData>. The lambda captures nothing, which lets it convert
// to that plain pointer and sit in a constexpr table; it turns the untyped object back into the
// component class C and calls its OnDrop. A class lacking the method fails to compile once its
// table is instantiated. The public OnDrop at the end is what callers use, and it jumps through
// the table. Property and Field are not used here.
#define MORVA_UI_DECLARE_HANDLER(Interface, Method, Data, Property, Field)                                                   \
    class Interface                                                                                                          \
    {                                                                                                                        \
        QUORAX_INTERFACE(Interface, "MorvaEngine.EventSystems", #Interface, IEventSystemHandler)                            \
                                                                                                                             \
    public:                                                                                                                  \
        struct Table                                                                                                         \
        {                                                                                                                    \
            void (*Method)(QuoraxObject * self, Ref<Data> eventData);                                                        \
        };                                                                                                                   \
        template<class C>                                                                                                    \
        static constexpr Table kTable = { [](QuoraxObject* self, Ref<Data> eventData) { Self<C>(self)->Method(eventData); } }; \
        void Method(Ref<Data> eventData) { QuoraxTable().Method(QuoraxThis(), eventData); }                                  \
    };
    // A new kind needs only a new row in the list to get its interface. Only the helper macro is
    // undefined afterwards; the list itself is left for further expansions, which use the last two
    // columns.
    MORVA_UI_EVENT_KINDS(MORVA_UI_DECLARE_HANDLER)
#undef MORVA_UI_DECLARE_HANDLER
}
