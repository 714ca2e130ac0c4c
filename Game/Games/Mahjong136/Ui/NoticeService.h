#pragma once
// [SECTION] NoticeService: the notice popup service. First cut: the instance, the plain
// notice, whose texts are kept in order (the popup that shows them comes with the table's UI),
// and the styled notice: exactly the style element of the index enabled (none for an index
// outside the styles), then the notice.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class NoticeService : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(NoticeService, "", "NoticeService", MorvaEngine::ManagedBehaviour)

    public:
        using TextList = System::Collections::Generic::List<Ref<System::String>>;

        // The registered live service; else a new one that nothing registers (never null).
        static Ref<NoticeService> get_Instance();
        static void set_Instance(Ref<NoticeService> value);

        void Awake();  // registers itself
        // The plain notice; NullReferenceException for a null text.
        void Show(Ref<System::String> text);
        void ShowStyled(Ref<System::String> text, int32_t style);
        // Every plain notice shown so far, oldest first.
        static Ref<TextList> get_ShownTexts();

        Ref<Array<Ref<MorvaEngine::GameObject>>> styles;  // the popup's style elements

    private:
        static inline Ref<NoticeService> s_Instance;
        static inline Ref<TextList> s_Shown;
    };
}
