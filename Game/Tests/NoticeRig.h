#pragma once
// A notice service as its prefab places it, built in code and registered: a canvas group,
// the styled label, that many style elements, the popup (with a label prefab) and the bar.

#include "Game/Common/Services/NoticePopup.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Text.h"

namespace game_test
{
    inline Ref<game::NoticeService> PlaceNoticeService(int32_t styleCount)
    {
        FakeEngine& engine = FakeEngine::Get();
        auto add = [&engine](const char* name, const QuoraxClass* klass) {
            Ref<MorvaEngine::Component> c = engine.AddComponent(engine.CreateGameObject(name), klass);
            GameTest::Construct(c);
            return c;
        };
        Ref<game::NoticeService> notices = Cast<game::NoticeService>(add("Notices", ClassOf<game::NoticeService>()));
        notices->canvasGroup = Cast<MorvaEngine::CanvasGroup>(engine.AddComponent(notices->get_gameObject(), ClassOf<MorvaEngine::CanvasGroup>()));
        notices->styledText = Cast<MorvaEngine::UI::Text>(add("Styled", ClassOf<MorvaEngine::UI::Text>()));
        notices->styles = Array<Ref<MorvaEngine::Behaviour>>::New(styleCount);
        for (int32_t i = 0; i < styleCount; ++i)
            notices->styles->at(i) = Cast<MorvaEngine::Behaviour>(add("Style", ClassOf<game::NoticeBar>()));
        notices->popup = Cast<game::NoticePopup>(add("Popup", ClassOf<game::NoticePopup>()));
        notices->bar = Cast<game::NoticeBar>(add("Bar", ClassOf<game::NoticeBar>()));
        notices->bar->text = Cast<MorvaEngine::UI::Text>(add("BarText", ClassOf<MorvaEngine::UI::Text>()));
        game::NoticeService::set_Instance(notices);
        return notices;
    }

    // The enabled style element's index; -1 for none.
    inline int32_t ActiveNoticeStyle(const Ref<game::NoticeService>& notices)
    {
        for (int32_t i = 0; i < notices->styles->get_Length(); ++i)
            if (notices->styles->at(i)->get_enabled())
                return i;
        return -1;
    }
}
