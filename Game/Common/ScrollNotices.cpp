/*
 * Keeps one text list per notice kind in a static array that the static constructor fills. AddText
 * finds its list through get_Texts, so the range check on the kind sits in one place.
 */
#include "Game/Common/ScrollNotices.h"
#include "Game/Common/GameText.h"

#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void ScrollNotices::StaticConstructor()
    {
        lists = Array<Ref<TextList>>::New(kKindCount);
        for (int32_t k = 0; k < kKindCount; ++k)
            lists->at(k) = New<TextList>();
    }

    Ref<ScrollNotices::TextList> ScrollNotices::get_Texts(int32_t kind)
    {
        // Runs the static constructor if it has not run yet; before that, lists is null.
        TypeInit<ScrollNotices>();
        return kind >= 0 && kind < kKindCount ? lists->at(kind) : Ref<TextList>();
    }

    void ScrollNotices::AddText(Ref<System::String> text, int32_t kind, bool clear)
    {
        Ref<TextList> list = get_Texts(kind);
        if (list.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(System::String::Concat(game::Text(kBadKindLog), System::ToString(kind)));
            return;
        }
        // Reached only for a valid kind, so a bad one empties nothing.
        if (clear)
            list->Clear();
        list->Add(text);
    }
}

QUORAX_REGISTER(game::ScrollNotices, game::kGameImage)
{
    QUORAX_FIELD(lists);
    QUORAX_METHOD(AddText);
    QUORAX_METHOD(get_Texts);
}
