#pragma once
// [SECTION] The automatic layout of immediate-mode controls. During the layout event every
// control announces an item (GUILayoutItem, or GUIWrappedTextItem when its height depends on
// its width) into the root container of its owner's layout set; the container measures and
// places its items from top to bottom (width first, then height, so wrapped text sees the
// width just placed); every later event of the pass takes the placed rectangles in order.
// GUILayoutUtility keeps one set per script and one per window; GUIAutoLayout holds the
// controls that reserve their rectangle this way, and the size hints.

#include "Managed/Api/Math/Geometry.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    class GUIContent;
    class GUIStyle;

    class GUILayoutHint final : public System::Object
    {
        QUORAX_CLASS(GUILayoutHint, "MorvaEngine", "GUILayoutHint", System::Object)

    public:
        enum : int32_t { kFixedWidth = 0, kFixedHeight = 1 };
        GUILayoutHint(int32_t kind_, Ref<System::Object> value_)
        {
            kind = kind_;
            value = value_;
        }
        int32_t kind;
        Ref<System::Object> value;  // a boxed float
    };
    using GUILayoutHints = Array<Ref<GUILayoutHint>>;

    class GUILayoutItem : public System::Object
    {
        QUORAX_CLASS(GUILayoutItem, "MorvaEngine", "GUILayoutItem", System::Object)

    public:
        // A null style becomes the empty style.
        GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style);
        GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style, Ref<GUILayoutHints> hints);

        Ref<GUIStyle> get_style() const { return m_Style; }
        void set_style(Ref<GUIStyle> value) { AdoptStyle(value); }

        virtual Ref<RectOffset> get_margin();
        virtual void MeasureWidth() {}
        virtual void MeasureHeight() {}
        virtual void PlaceHorizontally(float x, float width);
        virtual void PlaceVertically(float y, float height);
        virtual void AdoptStyle(Ref<GUIStyle> style);
        virtual void ApplyHints(Ref<GUILayoutHints> hints);
        Ref<System::String> ToString() override;

        float minWidth, maxWidth, minHeight, maxHeight;
        Rect rect;
        int32_t stretchWidth, stretchHeight;

        GUILayoutItem() = default;  // containers set their own fields first

    protected:
        void Setup(float minWidth, float maxWidth, float minHeight, float maxHeight);
        Ref<System::String> ItemText();
        static inline int32_t s_Indent;

    private:
        Ref<GUIStyle> m_Style;
    };

    class GUIWrappedTextItem final : public GUILayoutItem
    {
        QUORAX_CLASS(GUIWrappedTextItem, "MorvaEngine", "GUIWrappedTextItem", GUILayoutItem)

    public:
        GUIWrappedTextItem(Ref<GUIStyle> style, Ref<GUIContent> content, Ref<GUILayoutHints> hints);
        void MeasureWidth() override;
        void MeasureHeight() override;  // from the width placed before

        Ref<GUIContent> content;
        float forcedMinHeight, forcedMaxHeight;
    };

    class GUILayoutContainer final : public GUILayoutItem
    {
        QUORAX_CLASS(GUILayoutContainer, "MorvaEngine", "GUILayoutContainer", GUILayoutItem)

    public:
        using EntryList = System::Collections::Generic::List<Ref<GUILayoutItem>>;

        GUILayoutContainer();
        Ref<RectOffset> get_margin() override { return ownMargin; }
        void AdoptStyle(Ref<GUIStyle> style) override;
        void ApplyHints(Ref<GUILayoutHints> hints) override;
        void AddItem(Ref<GUILayoutItem> item) { entries->Add(item); }
        // The next placed entry; ArgumentException past the announced ones.
        Ref<GUILayoutItem> NextItem();
        void RewindCursor() { cursor = 0; }
        void MeasureWidth() override;
        void MeasureHeight() override;
        void PlaceHorizontally(float x, float width) override;
        void PlaceVertically(float y, float height) override;
        Ref<System::String> ToString() override;

        Ref<EntryList> entries;
        int32_t windowId;
        int32_t cursor;
        int32_t stretchCountX, stretchCountY;
        bool heightHintGiven, widthHintGiven;
        float childMinWidth, childMaxWidth, childMinHeight, childMaxHeight;
        Ref<RectOffset> ownMargin;

    private:
        bool StyleIsNone();
    };

    class GUILayoutUtility final : public System::Object
    {
        QUORAX_CLASS(GUILayoutUtility, "MorvaEngine", "GUILayoutUtility", System::Object)
        QUORAX_CCTOR(GUILayoutUtility)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        class LayoutSet final : public System::Object
        {
            QUORAX_CLASS(LayoutSet, "MorvaEngine", "LayoutSet", System::Object)

        public:
            using Stack = System::Collections::Generic::List<Ref<GUILayoutContainer>>;
            LayoutSet();
            void CopyFrom(Ref<LayoutSet> other);
            Ref<GUILayoutContainer> root;
            Ref<Stack> containerStack;  // the last element is the top
            Ref<GUILayoutContainer> windows;
        };

        static Ref<LayoutSet> SelectLayoutSet(int32_t id, bool isWindow);
        static void BeginLayout(int32_t ownerId);
        static void BeginWindowLayout(int32_t windowId, Ref<GUIStyle> style, Ref<GUILayoutHints> hints);
        static void RunLayout();
        static void RunFullScreenLayout();
        static void LayoutFreeContainers(Ref<GUILayoutContainer> container);
        static void RelayoutContainer(Ref<GUILayoutContainer> container);
        // (0, 0, 1, 1) in the layout event and while the event is used; else the next placed rectangle.
        static Rect ReserveRect(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutHints> hints);
        static Ref<LayoutSet> get_activeSet() { TypeInit<GUILayoutUtility>(); return s_ActiveSet; }

    private:
        using SetMap = System::Collections::Generic::Dictionary<int32_t, Ref<LayoutSet>>;
        static void BeginSet(Ref<LayoutSet> set, Ref<GUIStyle> style, int32_t windowId, Ref<GUILayoutHints> hints, bool isWindow);

        static inline Ref<SetMap> s_LayoutSets;
        static inline Ref<SetMap> s_WindowLayoutSets;
        static inline Ref<LayoutSet> s_ActiveSet;
        static inline Rect s_PlaceholderRect;
    };

    class GUIAutoLayout final : public System::Object
    {
        QUORAX_CLASS(GUIAutoLayout, "MorvaEngine", "GUIAutoLayout", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void Label(Ref<System::String> text, Ref<GUILayoutHints> hints);
        static void DoLabel(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutHints> hints);
        static bool Button(Ref<System::String> text, Ref<GUILayoutHints> hints);
        static bool DoButton(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutHints> hints);
        static bool Toggle(bool value, Ref<System::String> text, Ref<GUILayoutHints> hints);
        static bool DoToggle(bool value, Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutHints> hints);
        static Ref<System::String> TextField(Ref<System::String> text, Ref<GUILayoutHints> hints);
        // Measured with the composition string while focused; answers the edited text.
        static Ref<System::String> DoTextField(Ref<System::String> text, int32_t maxLength, bool multiline, Ref<GUIStyle> style,
                                               Ref<GUILayoutHints> hints);
        static Ref<GUILayoutHint> Width(float width);
        static Ref<GUILayoutHint> Height(float height);
    };
}
