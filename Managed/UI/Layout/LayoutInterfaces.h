/*
 * Lets the layout code call components of unrelated classes through tables of function pointers
 * instead of C++ virtual bases. A call on an interface takes the table from QuoraxTable, passes
 * the object from QuoraxThis as the first argument, and lands in a lambda that turns it back into
 * the concrete class C. Group and self controller add no calls of their own: they mark a type, and
 * their work runs through ILayoutController.
 */
#pragma once
// [SECTION] The layout system's component interfaces: ILayoutElement (reports its minimum,
// preferred and flexible sizes after its input pass), ILayoutController (places and sizes
// rect transforms in the set pass), ILayoutGroup (a controller of its children),
// ILayoutSelfController (a controller of its own rect transform) and ILayoutIgnorer (a
// child that asks not to be laid out). Sizes below 0 mean "none".

#include "Managed/UI/UICommon.h"

namespace MorvaEngine::UI
{
    // The sizes are meant to be read after the input pass of their axis. LayoutUtility skips a
    // negative size and lets the priority decide between several elements on one object.
    class ILayoutElement
    {
        QUORAX_INTERFACE(ILayoutElement, "MorvaEngine.UI", "ILayoutElement")

    public:
        struct Table
        {
            void (*CalculateLayoutInputHorizontal)(QuoraxObject* self);
            void (*CalculateLayoutInputVertical)(QuoraxObject* self);
            float (*get_minWidth)(QuoraxObject* self);
            float (*get_preferredWidth)(QuoraxObject* self);
            float (*get_flexibleWidth)(QuoraxObject* self);
            float (*get_minHeight)(QuoraxObject* self);
            float (*get_preferredHeight)(QuoraxObject* self);
            float (*get_flexibleHeight)(QuoraxObject* self);
            int32_t (*get_layoutPriority)(QuoraxObject* self);
        };
        // The entries fill Table by position, so their order must match its fields. Six neighbours
        // share one float signature, and swapping two of them would still compile while reporting,
        // say, a height as a width. The lambdas capture nothing, which is what lets them convert
        // to plain function pointers.
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { Self<C>(self)->CalculateLayoutInputHorizontal(); },
            [](QuoraxObject* self) { Self<C>(self)->CalculateLayoutInputVertical(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_minWidth(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_preferredWidth(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_flexibleWidth(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_minHeight(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_preferredHeight(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_flexibleHeight(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_layoutPriority(); },
        };
        void CalculateLayoutInputHorizontal() { QuoraxTable().CalculateLayoutInputHorizontal(QuoraxThis()); }
        void CalculateLayoutInputVertical() { QuoraxTable().CalculateLayoutInputVertical(QuoraxThis()); }
        float get_minWidth() { return QuoraxTable().get_minWidth(QuoraxThis()); }
        float get_preferredWidth() { return QuoraxTable().get_preferredWidth(QuoraxThis()); }
        float get_flexibleWidth() { return QuoraxTable().get_flexibleWidth(QuoraxThis()); }
        float get_minHeight() { return QuoraxTable().get_minHeight(QuoraxThis()); }
        float get_preferredHeight() { return QuoraxTable().get_preferredHeight(QuoraxThis()); }
        float get_flexibleHeight() { return QuoraxTable().get_flexibleHeight(QuoraxThis()); }
        int32_t get_layoutPriority() { return QuoraxTable().get_layoutPriority(QuoraxThis()); }
    };

    // The rebuilder runs the horizontal call before the vertical input pass, so a height may be
    // computed from the width set here. The vertical call comes last.
    class ILayoutController
    {
        QUORAX_INTERFACE(ILayoutController, "MorvaEngine.UI", "ILayoutController")

    public:
        struct Table
        {
            void (*SetLayoutHorizontal)(QuoraxObject* self);
            void (*SetLayoutVertical)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { Self<C>(self)->SetLayoutHorizontal(); },
            [](QuoraxObject* self) { Self<C>(self)->SetLayoutVertical(); },
        };
        void SetLayoutHorizontal() { QuoraxTable().SetLayoutHorizontal(QuoraxThis()); }
        void SetLayoutVertical() { QuoraxTable().SetLayoutVertical(QuoraxThis()); }
    };

    // Having an enabled one on the parent is what makes MarkLayoutForRebuild climb to that parent.
    class ILayoutGroup
    {
        QUORAX_INTERFACE(ILayoutGroup, "MorvaEngine.UI", "ILayoutGroup", ILayoutController)

    public:
        struct Table
        {
        };
        template<class C>
        static constexpr Table kTable = {};
    };

    // The rebuilder tests for this type to run such controllers ahead of the others on the same
    // object. It does not extend the climb to the layout root, which asks for ILayoutGroup.
    class ILayoutSelfController
    {
        QUORAX_INTERFACE(ILayoutSelfController, "MorvaEngine.UI", "ILayoutSelfController", ILayoutController)

    public:
        struct Table
        {
        };
        template<class C>
        static constexpr Table kTable = {};
    };

    // LayoutGroup asks this while collecting children; with several on one child, a single false
    // keeps the child in the layout.
    class ILayoutIgnorer
    {
        QUORAX_INTERFACE(ILayoutIgnorer, "MorvaEngine.UI", "ILayoutIgnorer")

    public:
        struct Table
        {
            bool (*get_ignoreLayout)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) { return Self<C>(self)->get_ignoreLayout(); } };
        bool get_ignoreLayout() { return QuoraxTable().get_ignoreLayout(QuoraxThis()); }
    };
}
