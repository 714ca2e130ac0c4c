/*
 * Joins the waiting texts into one line and slides it leftwards with a coroutine. Restart builds
 * the line, works out where it has fully run out and starts Pass; Pass moves the text a little on
 * each step and calls Restart at the end, so passes follow one another without an outside call.
 * The two text lists are static and shared, and a text added during a pass shows only once Restart
 * next runs.
 */
#include "Game/Common/ScrollingNotice.h"
#include "Game/Common/GameText.h"
#include "Game/Common/ScrollingNoticeTexts.h"

#include "Game/Common/LocalSettings.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    namespace notice_texts = scrolling_notice_texts;

    void ScrollingNotice::StaticConstructor()
    {
        StandingTexts = New<TextList>();
        OneTimeTexts = New<TextList>();
    }

    // Running the type initialiser first means AddText finds a list even when it is the first use
    // of the class.
    Ref<ScrollingNotice::TextList> ScrollingNotice::get_StandingTexts()
    {
        TypeInit<ScrollingNotice>();
        return StandingTexts;
    }

    Ref<ScrollingNotice::TextList> ScrollingNotice::get_OneTimeTexts()
    {
        TypeInit<ScrollingNotice>();
        return OneTimeTexts;
    }

    ScrollingNotice::ScrollingNotice()
    {
        Speed = 5.0f;
        StartPosition = MorvaEngine::Vector3(420.0f, 3.0f, 0.0f);
    }

    void ScrollingNotice::AddText(Ref<System::String> text, int32_t list, bool clear)
    {
        if (list == kStanding)
        {
            if (clear)
                get_StandingTexts()->Clear();
            get_StandingTexts()->Add(text);
        }
        else if (list == kOneTime)
            get_OneTimeTexts()->Add(text);
    }

    void ScrollingNotice::Awake() { Instance = Ref<ScrollingNotice>(this); }

    void ScrollingNotice::Start()
    {
        if (LocalSettings::LobbyRefreshed.Get() == nullptr)
            LocalSettings::LobbyRefreshed = System::Action<>::Bind<&ScrollingNotice::Restart>(Ref<ScrollingNotice>(this));
        // The default goes into the shared list itself, so it keeps repeating beside standing
        // texts added later, until an AddText call with clear set empties the list.
        if (get_StandingTexts()->get_Count() == 0)
            get_StandingTexts()->Add(game::Text(notice_texts::kDefaultText));
        Restart();
    }

    void ScrollingNotice::Unhook()
    {
        // Remove compares delegates by target and method, so this newly bound one matches the one
        // Start stored.
        LocalSettings::LobbyRefreshed = Cast<System::Action<>>(
            System::Delegate::Remove(LocalSettings::LobbyRefreshed, System::Action<>::Bind<&ScrollingNotice::Restart>(Ref<ScrollingNotice>(this))));
    }

    // line is taken by reference and grows from call to call; the label is refreshed each time, so
    // after the last call it holds the whole line.
    void ScrollingNotice::Append(Ref<System::String>& line, Ref<System::String> text, const char* separator)
    {
        line = System::String::Concat(line, text, game::Text(separator));
        Text->set_text(line);
    }

    void ScrollingNotice::Restart()
    {
        // With both lists empty no Append runs, and this alone blanks the label.
        Text->set_text(System::String::Empty());
        get_transform()->set_localPosition(StartPosition);
        Ref<System::String> line = System::String::Empty();
        Ref<TextList> oneTime = get_OneTimeTexts();
        Ref<TextList> standing = get_StandingTexts();
        if (oneTime->get_Count() == 0)
        {
            for (int32_t i = 0; i < standing->get_Count(); ++i)
                Append(line, standing->get_Item(i), notice_texts::kSeparatorA);
        }
        else
        {
            for (int32_t i = 0; i < oneTime->get_Count(); ++i)
                Append(line, oneTime->get_Item(i), notice_texts::kSeparatorB);
            // Emptied only after the loop, which reads the live count; the next pass then takes
            // the first branch.
            oneTime->Clear();
            for (int32_t i = 0; i < standing->get_Count(); ++i)
                Append(line, standing->get_Item(i), notice_texts::kSeparatorC);
        }
        // Measured after the last Append, as the width depends on the finished line. From x 420
        // with a width of 600 the end is 420 - 400 - 600 = -580.
        const float endX = StartPosition.x - kRunOut - Text->get_preferredWidth();
        // Ends a pass still under way; otherwise two coroutines would move the same text and
        // double its speed.
        StopAllCoroutines();
        StartCoroutine(Pass(endX, StartPosition.y));
    }

    // The strip's text sits unturned in its parent: its own x axis is its local one.
    ScrollingNotice::Routine ScrollingNotice::Pass(float endX, float)
    {
        for (;;)
        {
            Ref<MorvaEngine::Transform> t = get_transform();
            MorvaEngine::Vector3 at = t->get_localPosition();
            if (at.x <= endX)
            {
                Restart();
                co_return;
            }
            // Scaling by the frame time keeps the speed independent of the frame rate: 0.02 s at
            // speed 5 moves 0.1 units.
            at.x -= MorvaEngine::Time::get_deltaTime() * Speed;
            t->set_localPosition(at);
            co_yield Box(0);
        }
    }
}

QUORAX_REGISTER(game::ScrollingNotice, game::kGameImage)
{
    QUORAX_FIELD(Text);
    QUORAX_FIELD(Speed);
    QUORAX_FIELD(StartPosition);
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(StandingTexts);
    QUORAX_FIELD(OneTimeTexts);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AddText);
    QUORAX_METHOD(get_StandingTexts);
    QUORAX_METHOD(get_OneTimeTexts);
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Unhook, QUORAX_PRIVATE);
    QUORAX_METHOD(Restart);
}
