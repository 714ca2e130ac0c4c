#pragma once
// [SECTION] TextListWidget: a list of text lines under a content rectangle. First cut: Add
// measures the entry (kLineHeight for each of its lines), grows the content by that height
// and appends the entry; the widget's drawing comes with the UI framework's lists.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T>
    class List;
}

namespace game
{
    // One entry: its text.
    class TextListEntry final : public System::Object
    {
        QUORAX_CLASS(TextListEntry, "", "TextListEntry", System::Object)

    public:
        TextListEntry() {}
        Ref<System::String> text;
    };

    class TextListWidget final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TextListWidget, "", "TextListWidget", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kLineHeight = 24.0f;

        TextListWidget() {}

        void Add(Ref<TextListEntry> entry);
        float Measure(Ref<TextListEntry> entry);
        int32_t get_Count();
        Ref<TextListEntry> GetEntry(int32_t index);
        float get_ContentHeight() { return contentHeight; }

    private:
        Ref<System::Collections::Generic::List<Ref<TextListEntry>>> entries;
        float contentHeight;
    };
}
