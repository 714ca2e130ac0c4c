/*
 * Keeps text entries in a list and a running total of their estimated heights. Add is the one
 * place that changes either, while the other methods read them or measure an entry.
 */
#include "Game/UI/TextListWidget.h"

#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    // Counts newline characters plus one: "a\nb" gives 48, and null or empty text still takes one
    // line, 24.
    float TextListWidget::Measure(Ref<TextListEntry> entry)
    {
        int32_t lines = 1;
        if (entry->text.Get() != nullptr)
            for (int32_t i = 0; i < entry->text->get_Length(); ++i)
                if (entry->text->get_Chars(i) == u'\n')
                    ++lines;
        return kLineHeight * (float)lines;
    }

    void TextListWidget::Add(Ref<TextListEntry> entry)
    {
        // Measured before anything is stored, so a failure here leaves list and total unchanged.
        const float height = Measure(entry);
        if (entries.Get() == nullptr)
            entries = New<System::Collections::Generic::List<Ref<TextListEntry>>>();
        contentHeight += height;
        entries->Add(entry);
    }

    int32_t TextListWidget::get_Count() { return entries.Get() != nullptr ? entries->get_Count() : 0; }

    Ref<TextListEntry> TextListWidget::GetEntry(int32_t index)
    {
        // Gives the same exception type as the list's own range check.
        if (entries.Get() == nullptr)
            Throw(New<System::ArgumentOutOfRangeException>(QUORAX_STR("index")));
        return entries->get_Item(index);
    }
}

QUORAX_REGISTER(game::TextListEntry, game::kGameImage)
{
    QUORAX_FIELD(text);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TextListWidget, game::kGameImage)
{
    QUORAX_FIELD(entries, QUORAX_PRIVATE);
    QUORAX_FIELD(contentHeight, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Add);
    QUORAX_METHOD(Measure);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(GetEntry);
    QUORAX_METHOD(get_ContentHeight);
}
