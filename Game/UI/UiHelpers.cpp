/*
 * Collects the lobby's small UI helpers, which work independently of each other. The carousel lays
 * out its pages once and afterwards only shifts them all by a common amount, whether a step or a
 * dot's click asks for it. The timer routines give control back at each wait and continue from
 * there, so their caller must run them as coroutines. The notifiers share one static event, and
 * the rest are short calls on a label, an array, the lobby or the log.
 */
#include "Game/UI/UiHelpers.h"
#include "Game/Common/GameText.h"

#include "Game/Common/Tween.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/LobbyState.h"
#include "Game/Common/DeploymentTexts.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Globalization/DateTimeFormatInfo.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;

    namespace
    {
        // One fade step: 0.01 less, and 0 once less than half a step is left.
        void FadeStep(const Ref<MorvaEngine::CanvasGroup>& group)
        {
            // Starting from 0.01, next is about 0, which is under 0.005, so exactly 0 is stored
            // and the callers' loops end.
            const float next = group->get_alpha() - 0.01f;
            group->set_alpha(next < 0.005f ? 0.0f : next);
        }
    }

    // [SECTION] PageCarousel
    void PageCarousel::Build()
    {
        // The count is taken once here and drives both the page loop and the dot layout, so
        // pictures added later get neither page nor dot.
        PageCount = Pictures->get_Count();
        const MorvaEngine::Rect own = Cast<MorvaEngine::RectTransform>(get_transform())->get_rect();
        PageWidth = own.get_width();
        PageHeight = own.get_height();
        // The template itself is resized before the loop, so every page copied from it already has
        // the carousel's size.
        Cast<MorvaEngine::RectTransform>(PageTemplate->get_transform())->set_sizeDelta(MorvaEngine::Vector2(PageWidth, PageHeight));
        const Vector3 at = get_transform()->get_position();
        const MorvaEngine::Quaternion rotation = get_transform()->get_rotation();
        // An object with this tag must exist as soon as there is one picture, because each dot is
        // parented to it.
        Ref<MorvaEngine::GameObject> dotParent = MorvaEngine::GameObject::FindGameObjectWithTag(Text(deployment::kDotParentTag));
        for (int32_t i = 0; i < PageCount; ++i)
        {
            // Pages run to the right from the carousel's own position: at x 400 with a width of
            // 300 they stand at 400, 700 and 1000.
            Ref<MorvaEngine::GameObject> page = Cast<MorvaEngine::GameObject>(
                Object::Instantiate(PageTemplate, Vector3(at.x + PageWidth * (float)i, at.y, 0.0f), rotation, get_transform()));
            Pages->Add(page);
            page->GetComponent<MorvaEngine::UI::Image>()->set_sprite(Pictures->get_Item(i));
            Ref<MorvaEngine::GameObject> dot =
                Cast<MorvaEngine::GameObject>(Object::Instantiate(DotTemplate, DotPosition(at.x, at.y, PageHeight, PageCount, i), rotation));
            dot->get_transform()->SetParent(dotParent->get_transform());
            // Each dot gets its own click object holding i, so a later click still knows its page
            // after the loop has ended.
            Ref<PageDotClick> click = New<PageDotClick>(Ref<PageCarousel>(this), i);
            dot->GetComponent<MorvaEngine::UI::Button>()->get_onClick()->AddListener(MorvaEngine::Events::MorvaAction<>::Bind<&PageDotClick::Click>(click));
        }
    }

    Vector3 PageCarousel::DotPosition(float x, float y, float height, int32_t count, int32_t i)
    {
        // Four dots give (100 - 15) / 2 = 42 after integer division, so they stand at x - 42, x -
        // 17, x + 8 and x + 33. With a height of 200 their y is y - 85.
        const int32_t halfWidth = (count * kDotSpacing - 15) / 2;
        return Vector3(x - (float)halfWidth + (float)(i * kDotSpacing), y - height * 0.5f + 15.0f, 0.0f);
    }

    void PageCarousel::MoveAllBy(float amount)
    {
        for (int32_t i = 0; i < Pages->get_Count(); ++i)
        {
            // The tween takes its options as alternating names and values, and the numbers are
            // boxed because the array holds objects. The shift is relative, so giving every page
            // the same amount keeps their spacing.
            Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(4);
            pairs->at(0) = Text(Tween::kX);
            pairs->at(1) = Box(amount);
            pairs->at(2) = Text(Tween::kTime);
            pairs->at(3) = Box(MoveTime);
            Tween::MoveBy(Pages->get_Item(i), Tween::Hash(pairs));
        }
    }

    // The sign picks the side: with a width of 300, -1 shifts the pages 300 to the left, bringing
    // the next page in, and 1 shifts them to the right.
    void PageCarousel::Move(int32_t direction) { MoveAllBy(PageWidth * (float)direction); }

    void PageCarousel::GoTo(int32_t index)
    {
        // The distance comes from where the page is now, not from its index times the width, so it
        // holds after earlier moves. A page at 1000 with the carousel at 400 gives -600, and a
        // page already in place gives 0.
        MoveAllBy(get_transform()->get_position().x - Pages->get_Item(index)->get_transform()->get_position().x);
    }

    // [SECTION] UiTimers
    UiTimers::Routine UiTimers::FadeOutAfterHold(Ref<MorvaEngine::GameObject> target, float duration)
    {
        Ref<MorvaEngine::CanvasGroup> group = target->get_transform()->GetComponent<MorvaEngine::CanvasGroup>();
        // The routine ends here without any wait when the group is missing, so the caller sees no
        // fade, only the log entry.
        if (!Object::op_Implicit(group))
        {
            LevelLog::Error(String::Concat(Text(deployment::kNoCanvasGroupLog), target->get_name()));
            co_return;
        }
        group->set_alpha(1.0f);
        co_yield New<MorvaEngine::WaitForSeconds>(1.5f);
        // Alpha falls from 1 in 100 steps, so a duration of 2 waits 0.02 s after each one. The
        // duration covers the fade alone; the 1.5 s hold comes on top.
        const float step = duration / 100.0f;
        // The wait follows the step, so one last wait passes at alpha 0 before the routine
        // finishes.
        while (group->get_alpha() > 0.0f)
        {
            FadeStep(group);
            co_yield New<MorvaEngine::WaitForSeconds>(step);
        }
    }

    UiTimers::Routine UiTimers::FadeOut(Ref<MorvaEngine::CanvasGroup> group)
    {
        // Alpha is reset first, so a group left half faded is fully visible again for the hold.
        group->set_alpha(1.0f);
        co_yield New<MorvaEngine::WaitForSeconds>(2.0f);
        while (group->get_alpha() > 0.0f)
        {
            FadeStep(group);
            co_yield New<MorvaEngine::WaitForSeconds>(0.01f);
        }
    }

    UiTimers::Routine UiTimers::DelayedCall(Ref<System::Action<>> action, float seconds)
    {
        co_yield New<MorvaEngine::WaitForSeconds>(seconds);
        // The action is only touched after the wait, so whatever it refers to must still be usable
        // by then.
        action->Invoke();
    }

    System::DateTime UiTimers::ParseDateTime(Ref<String> text, Ref<String> pattern, int32_t kind)
    {
        if (text.Get() == nullptr)
            return System::DateTime::MinValue;
        // A new format object for each call keeps the changed pattern out of other parsing. A kind
        // outside 0 to 2 leaves the default patterns and ignores the given one.
        Ref<System::Globalization::DateTimeFormatInfo> format = New<System::Globalization::DateTimeFormatInfo>();
        switch (kind)
        {
            case 0: format->set_FullDateTimePattern(pattern); break;
            case 1: format->set_ShortDatePattern(pattern); break;
            case 2: format->set_ShortTimePattern(pattern); break;
            default: break;
        }
        // Only null text maps to MinValue; text that cannot be parsed raises the parser's
        // exception to the caller.
        return System::DateTime::Parse(text, format, System::Globalization::DateTimeStyles::AllowWhiteSpaces);
    }

    System::DateTime UiTimers::AddTimeOfDay(System::DateTime d, int32_t minutes, int32_t mode)
    {
        if (mode != 1)
            return d;
        // For 1530 minutes the hours are 25 - 1 * 24 = 1 and the minutes 30, so 1:30 is added.
        // Negative minutes keep their sign through both divisions, so -90 takes off 1:30.
        return d.AddHours((double)(minutes / 60 - (minutes / 1440) * 24)).AddMinutes((double)(minutes % 60));
    }

    void UiTimers::SortAscending(Ref<Array<int32_t>> values)
    {
        if (values.Get() == nullptr)
            return;
        const int32_t n = values->get_Length();
        for (int32_t i = 0; i < n; ++i)
        {
            // Everything before i is already sorted and no larger than what follows. If no smaller
            // value turns up, smallest stays i and the swap changes nothing.
            int32_t smallest = i;
            for (int32_t j = i + 1; j < n; ++j)
                if (values->at(j) < values->at(smallest))
                    smallest = j;
            const int32_t kept = values->at(i);
            values->at(i) = values->at(smallest);
            values->at(smallest) = kept;
        }
    }

    // [SECTION] TextWrapper
    void TextWrapper::SetWrapped(Ref<String> text)
    {
        // The label must not wrap by itself, or its own breaks would mix with the ones inserted
        // below.
        Label->set_horizontalOverflow(MorvaEngine::HorizontalWrapMode::Overflow);
        const float width = Label->get_rectTransform()->get_rect().get_width();
        // The budget counts half-width units, each taken as half the font size: a width of 240 at
        // size 24 gives 20.
        const int32_t budget = FloatToInt<int32_t>(width / (float)Label->get_fontSize() * 2.0f);
        Ref<System::Text::StringBuilder> out = New<System::Text::StringBuilder>();
        int32_t count = 0;
        for (int32_t i = 0; i < text->get_Length(); ++i)
        {
            const char16_t c = text->get_Chars(i);
            // A break already in the text starts a new line, so counting restarts and the
            // character uses none of the budget.
            if (c == u'\n')
            {
                count = 0;
                out->Append(c);
                continue;
            }
            count += c > 127 ? 2 : 1;
            // The test is strict: with a budget of 20, nineteen narrow characters stay on the
            // first line and the twentieth goes after the break.
            if (count < budget)
                out->Append(c);
            else
            {
                out->Append(Text(deployment::kLineBreak));
                out->Append(c);
                count = 0;
            }
        }
        Label->set_text(out->ToString());
    }

    // [SECTION] ShowHideNotifier, AppExit, ErrorNote
    void ShowHideNotifier::OnEnable()
    {
        // The event is empty until someone subscribes, hence the check. It is shared by all
        // notifiers, so handlers tell them apart by the id and name.
        if (Changed.Get() != nullptr)
            Changed.Invoke(true, NotifierId, GetName());
    }

    void ShowHideNotifier::OnDisable()
    {
        if (Changed.Get() != nullptr)
            Changed.Invoke(false, NotifierId, GetName());
    }

    Ref<String> ShowHideNotifier::GetName()
    {
        // Uses the engine's own liveness test rather than a null check, so a target destroyed
        // before OnDisable runs yields an empty name.
        if (!Object::op_Implicit(Target))
            return String::Empty();
        Ref<MorvaEngine::GameObject> go = Target->get_gameObject();
        return Object::op_Implicit(go) ? go->get_name() : String::Empty();
    }

    void AppExit::Quit()
    {
        // Without a lobby main instance the request does nothing.
        if (LobbyMain::Instance.Get() != nullptr)
            LobbyMain::Instance->Quit();
    }

    void ErrorNote::Log() { LevelLog::Error(Text(deployment::kErrorNote)); }
}

QUORAX_REGISTER(game::PageCarousel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Pictures);
    QUORAX_FIELD(Pages);
    QUORAX_FIELD(PageTemplate);
    QUORAX_FIELD(DotTemplate);
    QUORAX_FIELD(MoveTime);
    QUORAX_FIELD(PageWidth);
    QUORAX_FIELD(PageHeight);
    QUORAX_FIELD(PageCount);
    // Build is registered under the name Start as well as its own, which is how the carousel gets
    // laid out at start.
    QUORAX_METHOD_NAMED(Build, "Start");
    QUORAX_METHOD(Build);
    QUORAX_METHOD(DotPosition);
    QUORAX_METHOD(Move);
    QUORAX_METHOD(GoTo);
}
QUORAX_REGISTER(game::PageDotClick, game::kGameImage)
{
    QUORAX_FIELD(carousel);
    QUORAX_FIELD(index);
    QUORAX_CONSTRUCTOR(Ref<game::PageCarousel>, int32_t);
    QUORAX_METHOD(Click);
}
QUORAX_REGISTER(game::UiTimers, game::kGameImage)
{
    QUORAX_METHOD(FadeOutAfterHold);
    QUORAX_METHOD(FadeOut);
    QUORAX_METHOD(DelayedCall);
    QUORAX_METHOD(ParseDateTime);
    QUORAX_METHOD(AddTimeOfDay);
    QUORAX_METHOD(SortAscending);
}
QUORAX_REGISTER(game::TextWrapper, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Label);
    QUORAX_METHOD(SetWrapped);
}
QUORAX_REGISTER(game::ShowHideChanged, game::kGameImage) {}
QUORAX_REGISTER(game::ShowHideNotifier, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Target);
    QUORAX_FIELD(NotifierId);
    QUORAX_FIELD(Changed);
    QUORAX_METHOD(OnEnable, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDisable, QUORAX_PRIVATE);
    QUORAX_METHOD(GetName);
    QUORAX_METHOD(add_Changed);
    QUORAX_METHOD(remove_Changed);
}
QUORAX_REGISTER(game::AppExit, game::kGameImage) { QUORAX_METHOD(Quit); }
QUORAX_REGISTER(game::ErrorNote, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Log);
}
