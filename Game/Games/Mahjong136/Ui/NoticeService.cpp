/*
 * Keeps one shared notice service and one shared list of shown texts. Awake or the setter fills
 * the static slot that the getter reads. ShowStyled switches the style elements and then goes
 * through Show, so both kinds of notice end in the same list, which is created on first use and
 * belongs to no single instance.
 */
#include "Game/Games/Mahjong136/Ui/NoticeService.h"

#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    Ref<NoticeService> NoticeService::get_Instance()
    {
        Ref<NoticeService> instance = s_Instance;
        if (instance)
            return instance;
        return New<NoticeService>();
    }

    void NoticeService::set_Instance(Ref<NoticeService> value) { s_Instance = value; }

    void NoticeService::Awake() { s_Instance = Ref<NoticeService>(this); }

    void NoticeService::Show(Ref<System::String> text)
    {
        if (text.Get() == nullptr)
            Throw(New<System::NullReferenceException>());
        get_ShownTexts()->Add(text);
    }

    void NoticeService::ShowStyled(Ref<System::String> text, int32_t style)
    {
        // Empty slots are skipped, and without an array the notice is still recorded.
        for (int32_t i = 0; styles.Get() != nullptr && i < styles->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(styles->at(i)))
                styles->at(i)->SetActive(i == style);
        // A null text throws here, after the style elements have been switched.
        Show(text);
    }

    Ref<NoticeService::TextList> NoticeService::get_ShownTexts()
    {
        if (s_Shown.Get() == nullptr)
            s_Shown = New<TextList>();
        return s_Shown;
    }
}

QUORAX_REGISTER(game::NoticeService, game::kGameImage)
{
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Shown, QUORAX_PRIVATE);
    QUORAX_FIELD(styles);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(ShowStyled);
    QUORAX_METHOD(get_ShownTexts);
}
