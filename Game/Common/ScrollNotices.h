#pragma once
// [SECTION] ScrollNotices: the texts of the two scrolling-notice lists, kind 0 the lobby's and
// kind 1 the tables', oldest first; the notice bars show them in that order. A kind outside
// the two is logged and changes nothing. Main thread only.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class ScrollNotices final : public System::Object
    {
        QUORAX_CLASS(ScrollNotices, "", "ScrollNotices", System::Object)
        QUORAX_CCTOR(ScrollNotices)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using TextList = System::Collections::Generic::List<Ref<System::String>>;
        static constexpr int32_t kKindCount = 2;
        static constexpr const char* kBadKindLog = "ScrollNotices: no notice list of kind ";

        // With clear set the list is emptied first.
        static void AddText(Ref<System::String> text, int32_t kind, bool clear);
        static Ref<TextList> get_Texts(int32_t kind);  // null for another kind

        static inline Ref<Array<Ref<TextList>>> lists;
    };
}
