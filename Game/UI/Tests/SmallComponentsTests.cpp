// The small UI helpers and game components: the carousel's dots and moves, the fades and the
// date helpers, the text wrapper's budget, the digit slots, the bounds table, the periodic
// listener's slot, the MSAA camera, the start-up component's fields and picks, the
// show-hide notifier and the quit helper.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/MsaaRegistry.h"
#include "Game/Common/PanelView.h"
#include "Game/Common/PopupPanelBase.h"
#include "Game/Common/Tween.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/UI/LobbyState.h"
#include "Game/Requests/PlatformNatives.h"
#include "Game/Requests/AccountNames.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/Common/GameComponents.h"
#include "Game/UI/PanelHost.h"
#include "Game/UI/ResourceService.h"
#include "Game/UI/Tests/LeftRaycaster.h"
#include "Game/UI/UiFramework.h"
#include "Game/UI/UiHelpers.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace small_components_tests
{

using namespace game_test;
using fake_engine::Recorder;

namespace small_test
{
    // A periodic component that counts its calls.
    class Ticker final : public game::PeriodicListener
    {
        QUORAX_CLASS(Ticker, "", "SmallTestTicker", game::PeriodicListener)

    public:
        // The body leaves ticks unset, and the test that counts calls expects 1 after one
        // invocation, so it relies on a new component's memory starting at zero.
        Ticker() {}
        void OnPeriodic() override { ++ticks; }
        int32_t ticks;
    };

    // A popup panel that keeps its Init argument.
    class SharedPopup final : public game::PopupPanelBase
    {
        QUORAX_CLASS(SharedPopup, "", "SmallTestSharedPopup", game::PopupPanelBase)

    public:
        // Keeps the reference itself, so a test can check by identity that the very object given
        // to OpenSharedPanel arrives here, and inits shows that it came once.
        void Init(Ref<System::Object> argument) override
        {
            ++inits;
            last = argument;
        }
        int32_t inits;
        Ref<System::Object> last;
    };
}

QUORAX_REGISTER(small_test::Ticker, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(small_test::SharedPopup, "GameTests.dll")
{
    QUORAX_FIELD(inits);
    QUORAX_FIELD(last);
    QUORAX_CONSTRUCTOR();
}

namespace
{
    // The recorder files the alpha setter's calls under this signature text. RunFade collects the
    // waits and LastFloat, given this key, reads where the alpha ended.
    constexpr const char* kSetAlpha = "MorvaEngine.CanvasGroup::set_alpha(System.Single)";
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // The last value a recorded float setter received ("<object>, value").
    float LastFloat(const char* call)
    {
        // The value follows the last space, so an object name containing spaces does no harm. With
        // no space at all, rfind gives npos, npos + 1 wraps to 0, and the whole text is parsed.
        const std::string text = Recorder().Last(call)->args;
        return strtof(text.substr(text.rfind(' ') + 1).c_str(), nullptr);
    }

    // Steps a fade to its end (the canvas group keeps the alpha it was last set to); the
    // waits it yielded, in order.
    std::vector<float> RunFade(const Ref<System::Collections::IEnumerator>& fade)
    {
        // No time passes here: the loop resumes the coroutine itself, and the seconds are just
        // read from the yielded objects. Each yielded object has to be a WaitForSeconds for the
        // cast to hold.
        std::vector<float> waits;
        // The guard ends a fade that would not finish by itself. The fades tested here yield 101
        // waits, well below 1000, so a size of 1000 would point to an endless coroutine.
        for (int guard = 0; guard < 1000 && fade->MoveNext(); ++guard)
            waits.push_back(Cast<MorvaEngine::WaitForSeconds>(fade->get_Current())->seconds);
        return waits;
    }

    class SmallTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
        }
        void TearDown() override
        {
            // The sink is static, while several tests install lambdas that capture local vectors
            // by reference. Dropping it here keeps a later log line from writing into a vector
            // that is gone.
            game::LevelLog::sink = nullptr;
            GameTest::TearDown();
        }
    };

    // [SECTION] Small UI helpers
    TEST_F(SmallTest, CarouselDotsAndMoves)
    {
        // Offsets are taken from the anchor x of 100. Dots are 25 apart and the row is centred:
        // for three, (3 x 25 - 15) / 2 = 30, so they sit at -30, -5 and 20. Vertically, half of
        // the 40 is taken off and 15 added. These are small whole numbers, which floats hold
        // exactly, so plain equality is enough.
        float offsets[3];
        for (int32_t i = 0; i < 3; ++i)
        {
            const MorvaEngine::Vector3 dot = game::PageCarousel::DotPosition(100.0f, 50.0f, 40.0f, 3, i);
            offsets[i] = dot.x - 100.0f;
            EXPECT_EQ(dot.y, 50.0f - 20.0f + 15.0f);
        }
        EXPECT_EQ(offsets[0], -30.0f);
        EXPECT_EQ(offsets[1], -5.0f);
        EXPECT_EQ(offsets[2], 20.0f);
        EXPECT_EQ(game::PageCarousel::DotPosition(0, 0, 0, 2, 0).x, -17.0f);  // (50 - 15) / 2 = 17, an integer

        // Moves: every page by the page width, along x, over MoveTime.
        fake_engine::SpatialFakes::Get().Install();
        Ref<game::PageCarousel> carousel = AddScript<game::PageCarousel>("Carousel");
        carousel->Pages = New<System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>>();
        carousel->Pages->Add(Engine().CreateGameObject("Page0"));
        carousel->Pages->Add(Engine().CreateGameObject("Page1"));
        carousel->PageWidth = 300.0f;
        carousel->MoveTime = 0.4f;
        // Clears the tweens recorded so far, so the count and indexes below belong to this one
        // move.
        ForgetTweens();
        carousel->Move(-1);
        // Two pages give two tweens. The check has to be fatal because the next line indexes the
        // second tween.
        ASSERT_EQ(LaunchedTweens(), 2);
        Ref<TweenCall> call = LaunchedTween(1);
        EXPECT_EQ(Utf8(call->kind), "MoveBy");
        EXPECT_EQ(call->target.Get(), carousel->Pages->get_Item(1).Get());
        // Direction times page width: -1 x 300 = -300. MoveBy is relative, so the pages keep their
        // spacing whatever their positions.
        EXPECT_EQ(Unbox<float>(call->arguments->get_Item(S(game::Tween::kX))), -300.0f);
        EXPECT_EQ(Unbox<float>(call->arguments->get_Item(S(game::Tween::kTime))), 0.4f);
        // GoTo of the page already in place: amount 0, still a tween.
        ForgetTweens();
        // Page 0 and the carousel have the same x here, so the distance is 0 and both pages still
        // get a tween. Code that counts tweens cannot take a missing one as the sign of "already
        // there".
        carousel->GoTo(0);
        ASSERT_EQ(LaunchedTweens(), 2);
        EXPECT_EQ(Unbox<float>(LaunchedTween(0)->arguments->get_Item(S(game::Tween::kX))), 0.0f);
        // Another page: the carousel's x less the page's.
        carousel->Pages->get_Item(1)->get_transform()->set_position(MorvaEngine::Vector3(300, 0, 0));
        ForgetTweens();
        carousel->GoTo(1);
        // The distance is 0 - 300 = -300. It is read from tween 0 although page 1 was asked for:
        // the chosen page sets the distance, and the other page travels by it too.
        EXPECT_EQ(Unbox<float>(LaunchedTween(0)->arguments->get_Item(S(game::Tween::kX))), -300.0f);
        ForgetTweens();
        // Pairs with the Install in this test's body; the fixture's own TearDown has no such step.
        fake_engine::SpatialFakes::Get().Reset();
    }

    TEST_F(SmallTest, FadesHoldThenStepToZero)
    {
        Ref<MorvaEngine::CanvasGroup> group = Cast<MorvaEngine::CanvasGroup>(Engine().AddComponent(Engine().CreateGameObject("Panel"), ClassOf<MorvaEngine::CanvasGroup>()));
        std::vector<float> waits = RunFade(game::UiTimers::FadeOut(group));
        // Fatal, because the next lines index the first two waits.
        ASSERT_EQ(waits.size(), 101u);  // the hold and 100 steps
        EXPECT_EQ(waits[0], 2.0f);
        EXPECT_EQ(waits[1], 0.01f);
        // Exact equality is meant: the last step has to land on 0 itself, not on a small remainder
        // left by repeated subtraction.
        EXPECT_EQ(LastFloat(kSetAlpha), 0.0f);

        Ref<MorvaEngine::GameObject> target = group->get_gameObject();
        // The group was already faded to zero by the first run, and the count is still 101, so the
        // number of steps does not depend on the alpha the fade starts from.
        waits = RunFade(game::UiTimers::FadeOutAfterHold(target, 3.0f));
        ASSERT_EQ(waits.size(), 101u);
        // An argument of 3.0 gives a hold of 1.5, half of it, and steps of 0.03, a hundredth of
        // it. The whole fade therefore waits 1.5 + 100 x 0.03 = 4.5 seconds, longer than the
        // argument.
        EXPECT_EQ(waits[0], 1.5f);
        EXPECT_FLOAT_EQ(waits[1], 0.03f);
        // No canvas group: logged, nothing yielded.
        std::vector<std::string> lines;
        game::LevelLog::sink = game::LevelLogSink::Create([&lines](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
        // The very first MoveNext reports the end, so a coroutine started on an object without a
        // canvas group finishes at once instead of holding first.
        EXPECT_FALSE(game::UiTimers::FadeOutAfterHold(Engine().CreateGameObject("Bare"), 1.0f)->MoveNext());
        EXPECT_EQ(lines.size(), 1u);
    }

    TEST_F(SmallTest, DelayedCallWaitsThenCallsOnce)
    {
        int calls = 0;
        Ref<System::Collections::IEnumerator> delayed = game::UiTimers::DelayedCall(System::Action<>::Create([&calls] { ++calls; }), 0.75f);
        // The first step runs up to the wait and stops there, which is why the call count is still
        // 0 after it.
        ASSERT_TRUE(delayed->MoveNext());
        EXPECT_EQ(Cast<MorvaEngine::WaitForSeconds>(delayed->get_Current())->seconds, 0.75f);
        EXPECT_EQ(calls, 0);
        // Resuming after the wait makes the call and ends the coroutine in the same step; there is
        // no second yield after the action.
        EXPECT_FALSE(delayed->MoveNext());
        EXPECT_EQ(calls, 1);
    }

    TEST_F(SmallTest, DatesAndTheSort)
    {
        const System::DateTime d(2024, 3, 9, 10, 20, 0);
        // 1500 minutes are 1 day and 1 hour. The whole day is dropped and only the time of day is
        // added, so 10:20 becomes 11:20 on the same date.
        EXPECT_EQ(game::UiTimers::AddTimeOfDay(d, 1500, 1).get_Ticks(), System::DateTime(2024, 3, 9, 11, 20, 0).get_Ticks());
        // 95 minutes are 1:35, with no whole day to drop, so 10:20 becomes 11:55.
        EXPECT_EQ(game::UiTimers::AddTimeOfDay(d, 95, 1).get_Ticks(), System::DateTime(2024, 3, 9, 11, 55, 0).get_Ticks());
        // With 0 as the last argument nothing is added, even for a large minute count.
        EXPECT_EQ(game::UiTimers::AddTimeOfDay(d, 1500, 0).get_Ticks(), d.get_Ticks());
        Ref<Array<int32_t>> values = Array<int32_t>::New(3);
        values->at(0) = 3;
        values->at(1) = 1;
        values->at(2) = 2;
        game::UiTimers::SortAscending(values);
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas in the list would otherwise split the macro's arguments.
        EXPECT_EQ((std::vector<int32_t>(values->begin(), values->end())), (std::vector<int32_t>{ 1, 2, 3 }));
        // Null and, on the next line, an empty array are both accepted. There is nothing to
        // compare, so the test passes by neither call raising.
        game::UiTimers::SortAscending(nullptr);
        game::UiTimers::SortAscending(Array<int32_t>::New(0));
        // Parsing: white space allowed, the pattern orders the date's numbers.
        EXPECT_EQ(game::UiTimers::ParseDateTime(S("  2018-09-20  13:05:00 "), S("yyyy-MM-dd HH:mm:ss"), 0).get_Ticks(),
                  System::DateTime(2018, 9, 20, 13, 5, 0).get_Ticks());
        // The pattern puts the day first, so 20 is read as the day and 09 as the month. No time in
        // the text means midnight.
        EXPECT_EQ(game::UiTimers::ParseDateTime(S("20/09/2018"), S("dd/MM/yyyy"), 1).get_Ticks(), System::DateTime(2018, 9, 20).get_Ticks());
        // This pattern names no date part, and the date is read month first: 09/20 is 20
        // September. The PM mark moves 1:05 to 13:05 although the pattern says HH.
        EXPECT_EQ(game::UiTimers::ParseDateTime(S("09/20/2018 1:05 PM"), S("HH:mm"), 2).get_Ticks(), System::DateTime(2018, 9, 20, 13, 5, 0).get_Ticks());
        // Null text is not an error: it gives the smallest date, and callers can't expect an
        // exception for it.
        EXPECT_EQ(game::UiTimers::ParseDateTime(nullptr, S("x"), 0).get_Ticks(), System::DateTime::MinValue.get_Ticks());
        // The text fits the pattern but 31 February does not exist, so it raises instead of
        // rolling over into March. Text without numbers, next, raises the same exception.
        EXPECT_TRUE(Raises<System::FormatException>([] { game::UiTimers::ParseDateTime(S("31/02/2018"), S("dd/MM/yyyy"), 1); }));
        EXPECT_TRUE(Raises<System::FormatException>([] { game::UiTimers::ParseDateTime(S("soon"), S("dd/MM/yyyy"), 1); }));
    }

    TEST_F(SmallTest, TheWrapperBreaksBeforeTheCharacterThatReachesTheBudget)
    {
        fake_engine::SpatialFakes::Get().Install();
        // Has to be set before the label's object is created, because the object's transform is
        // made from this class and the RectTransform cast below depends on it.
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // a UI object
        Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Label");
        Ref<game::TextWrapper> wrapper = AddScriptTo<game::TextWrapper>(go);
        wrapper->Label = AddScriptTo<MorvaEngine::UI::Text>(go);
        Cast<MorvaEngine::RectTransform>(go->get_transform())->set_sizeDelta(MorvaEngine::Vector2(20, 10));
        wrapper->Label->set_fontSize(10);  // budget 20 / 10 x 2 = 4
        // Latin letters cost 1 and the wide character 2. After "ab" the count is 2, the wide
        // character would bring it to the budget of 4, and the break goes in before it. The
        // literal is split in two because c is a hex digit and would otherwise be read as part of
        // the \xAD escape.
        wrapper->SetWrapped(S("ab\xE4\xB8\xAD" "c"));
        EXPECT_EQ(Utf8(wrapper->Label->get_text()), std::string("ab") + game::deployment::kLineBreak + "\xE4\xB8\xAD" "c");
        // With horizontal overflow the label does not wrap on its own, which leaves the inserted
        // breaks as the line ends.
        EXPECT_EQ(wrapper->Label->get_horizontalOverflow(), MorvaEngine::HorizontalWrapMode::Overflow);
        // A newline starts the count again.
        wrapper->SetWrapped(S("abc\nabcd"));
        // On the second line "abc" counts 3 and d would reach 4, so the break comes before d. Had
        // the count run on over the newline, the first a of that line would have reached 4
        // already.
        EXPECT_EQ(Utf8(wrapper->Label->get_text()), std::string("abc\nabc") + game::deployment::kLineBreak + "d");
        // Back to the default transform class, so objects created later are not made as UI objects
        // by accident.
        Engine().transformClass = nullptr;
        fake_engine::SpatialFakes::Get().Reset();
    }

    TEST_F(SmallTest, NotifierQuitAndErrorNote)
    {
        Ref<game::ShowHideNotifier> notifier = AddScript<game::ShowHideNotifier>("Notifier");
        // No target is set yet; the name is then an empty string rather than a null reference
        // error.
        EXPECT_EQ(Utf8(notifier->GetName()), "");
        std::vector<std::string> seen;
        // The delegate is held in a variable because the same one has to be handed to
        // remove_Changed later.
        Ref<game::ShowHideChanged> listener = game::ShowHideChanged::Create([&seen](bool shown, int32_t id, Ref<System::String> name) {
            seen.push_back(std::string(shown ? "shown " : "hidden ") + std::to_string(id) + " " + Utf8(name));
        });
        notifier->OnEnable();  // nobody listens: nothing
        game::ShowHideNotifier::add_Changed(listener);
        notifier->NotifierId = 4;
        // The name reported is the target's object name, "Help". The target is an ErrorNote so
        // that the end of this test can use it again for the log check.
        notifier->Target = AddScript<game::ErrorNote>("Help");
        notifier->OnEnable();
        notifier->OnDisable();
        // The event is static and outlives the notifier. Left subscribed, the listener would keep
        // a reference to the local vector after the test has returned.
        game::ShowHideNotifier::remove_Changed(listener);
        EXPECT_EQ(seen, (std::vector<std::string>{ "shown 4 Help", "hidden 4 Help" }));

        // The shared panel opens by its kind; none, or an object of no openable kind, is logged.
        {
            // A static flag that other tests may depend on: its value is kept and put back at the
            // end of the block.
            const bool wasSetUp = game::ResourceService::IsSetUp;
            game::ResourceService::IsSetUp = true;
            std::vector<std::string> warnings;
            game::LevelLog::sink = game::LevelLogSink::Create([&warnings](int32_t level, Ref<System::String> text) {
                // Counts level 1 lines only, so messages of other levels from opening the panel do
                // not disturb the total.
                if (level == 1)
                    warnings.push_back(Utf8(text));
            });
            game::UiFramework::sharedPanel = nullptr;
            game::UiFramework::OpenSharedPanel(nullptr);
            Ref<small_test::SharedPopup> popup = AddScript<small_test::SharedPopup>("Shared");
            // Starts inactive, so the active check after the call proves that opening switched the
            // object on.
            popup->get_gameObject()->SetActive(false);
            game::UiFramework::sharedPanel = popup;
            Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
            game::UiFramework::OpenSharedPanel(arguments);
            EXPECT_TRUE(popup->get_gameObject()->get_activeSelf());
            EXPECT_EQ(popup->inits, 1);
            // Init receives the array as one object, not its first element.
            EXPECT_EQ(popup->last.Get(), arguments.GetObject());
            game::UiFramework::sharedPanel = New<System::Object>();
            game::UiFramework::OpenSharedPanel(nullptr);
            // One warning for the null panel and one for the plain object. The successful opening
            // between them adds none.
            EXPECT_EQ(warnings.size(), 2u);
            game::UiFramework::sharedPanel = nullptr;
            // The sink captures the vector of this block, so it has to go before the closing
            // brace.
            game::LevelLog::sink = nullptr;
            game::ResourceService::IsSetUp = wasSetUp;
        }

        // The quit reaches the shell's quit entry through the lobby's main instance only.
        static int s_Quits = 0;
        // Static so that the lambda below can change it without a capture. A static keeps its
        // value when the test runs again in the same process, hence the reset.
        s_Quits = 0;
        game::PlatformNatives natives{};
        natives.requestQuit = [] { ++s_Quits; };
        game::InstallPlatformNatives(natives);
        game::AppExit::Quit();  // no lobby: nothing
        EXPECT_EQ(s_Quits, 0);
        // Besides the check, this creates the lobby instance that the next Quit goes through. The
        // same call before it did nothing for lack of one.
        EXPECT_EQ(game::LobbyMain::Register().Get(), game::LobbyMain::Register().Get()) << "one main instance";
        game::AppExit::Quit();
        EXPECT_EQ(s_Quits, 1);
        // An empty table replaces the installed one, so the lobby is there but the quit entry is
        // not. The count has to stay at 1.
        game::InstallPlatformNatives(game::PlatformNatives{});
        game::AppExit::Quit();  // no shell: nothing ends, nothing fails
        game::LobbyMain::Instance = nullptr;
        EXPECT_EQ(s_Quits, 1);

        std::vector<std::string> lines;
        game::LevelLog::sink = game::LevelLogSink::Create([&lines](int32_t level, Ref<System::String>) { lines.push_back(std::to_string(level)); });
        // Writes a single line at level 2; the sink above keeps the levels and drops the texts.
        Cast<game::ErrorNote>(notifier->Target)->Log();
        EXPECT_EQ(lines, (std::vector<std::string>{ "2" }));
    }

    // [SECTION] Small game components
    TEST_F(SmallTest, DigitSlotsShowOneAndHideTheRest)
    {
        Ref<game::DigitSlots> digits = AddScript<game::DigitSlots>("Digits");
        digits->slots = Array<Ref<game::SpriteNumber>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            digits->slots->at(i) = AddScript<game::SpriteNumber>("Number");
            digits->slots->at(i)->images = Array<Ref<MorvaEngine::UI::Image>>::New(2);
            for (int32_t k = 0; k < 2; ++k)
                digits->slots->at(i)->images->at(k) = AddScript<MorvaEngine::UI::Image>("Digit");
        }
        // Looks at the second image of each slot, the one that the single digit 7 switches on in
        // the slot shown.
        auto shown = [&] {
            std::vector<bool> out;
            for (int32_t i = 0; i < 3; ++i)
                out.push_back(digits->slots->at(i)->images->at(1)->get_enabled());
            return out;
        };
        // Positions count from 1: position 2 is the slot at index 1.
        digits->ShowAt(2, 7);
        EXPECT_EQ(shown(), (std::vector<bool>{ false, true, false }));
        // Position 0 matches no slot, so the number shown before is hidden as well. This is the
        // way to clear the row.
        digits->ShowAt(0, 7);
        EXPECT_EQ(shown(), (std::vector<bool>{ false, false, false }));
        // One past the three slots acts like 0: everything is hidden and no index error is raised.
        digits->ShowAt(4, 7);
        EXPECT_EQ(shown(), (std::vector<bool>{ false, false, false }));
    }

    TEST_F(SmallTest, BoundsEntriesGrowAndPairsReplace)
    {
        Ref<game::BoundsEntry> entry = New<game::BoundsEntry>();
        // The arguments are the two maxima, then the two minima. The minimum is stored as a
        // distance from the maximum: -3 - 5 = -8.
        entry->Grow(5, 0, -3, 0);
        EXPECT_EQ(entry->maxA, 5);
        EXPECT_EQ(entry->offA, -8);
        EXPECT_EQ(entry->growA, 5);
        EXPECT_EQ(entry->maxB, 0);
        entry->Grow(7, 2, 0, -4);  // the minimum of A stays at -3
        // The minimum is checked as a sum because the offset moves with the maximum. When that
        // rises from 5 to 7, the offset has to go from -8 to -10 to keep the minimum at -3.
        EXPECT_EQ(entry->maxA + entry->offA, -3);
        EXPECT_EQ(entry->growA, 7);
        EXPECT_EQ(entry->maxB + entry->offB, -4);

        Ref<game::BoundsTable> table = New<game::BoundsTable>();
        EXPECT_EQ(table->sizeHint, 16);
        EXPECT_EQ(table->Count(), 0);
        // Looking up a missing key gives null and adds no entry; only GetOrCreate makes one.
        EXPECT_EQ(table->Get(3).Get(), nullptr);
        Ref<game::BoundsEntry> three = table->GetOrCreate(3, true);
        EXPECT_EQ(table->GetOrCreate(3, true).Get(), three.Get());
        EXPECT_EQ(table->Count(), 1);
        table->GrowAll(2, 2, -1, -1);
        EXPECT_EQ(three->maxA, 2);
        // The key index is rebuilt from the entries when empty; a later entry wins.
        Ref<game::BoundsEntry> again = New<game::BoundsEntry>(3);
        // Goes round GetOrCreate, which would have returned the existing entry. Adding to the list
        // directly is what gives two entries with key 3.
        table->entries->Add(again);
        table->byKey->Clear();
        EXPECT_EQ(table->Get(3).Get(), again.Get());
        table->Clear();
        EXPECT_FALSE(table->HasEntries());

        EXPECT_EQ(table->GetPairValue(4), 0);
        table->SetPairValue(4, 9);
        table->SetPairValue(4, 11);
        table->SetPairValue(6, 1);
        // Pairs lie flat in one list, a key followed by its value. Setting key 4 twice overwrote 9
        // with 11 in place, so the list is 4, 11, 6, 1.
        EXPECT_EQ((std::vector<int32_t>{ table->pairs->get_Item(0), table->pairs->get_Item(1) }), (std::vector<int32_t>{ 4, 11 }));
        EXPECT_EQ(table->pairs->get_Count(), 4);
        EXPECT_EQ(table->GetPairValue(4), 11);
        EXPECT_EQ(table->GetPairValue(6), 1);
        table->SetPairValue(0, 5);
        EXPECT_EQ(table->GetPairValue(0), 0);  // key 0 is never read
        // A key that sits at an odd position (a value) is not a key.
        EXPECT_EQ(table->GetPairValue(11), 0);
    }

    TEST_F(SmallTest, APeriodicListenerSitsInSlot13WhileEnabled)
    {
        Ref<game::AppMain> main = AddScript<game::AppMain>("AppMain");
        // OnEnable takes no argument and finds the main component by itself, so the instance has
        // to be set before the listeners are enabled.
        game::AppMain::SetInstance(main);
        Ref<small_test::Ticker> a = AddScript<small_test::Ticker>("A");
        Ref<small_test::Ticker> b = AddScript<small_test::Ticker>("B");
        a->OnEnable();
        b->OnEnable();
        // Both listeners share the slot as one combined action, so a single Invoke reaches the two
        // of them.
        main->ActionsB->at(13)->Invoke();
        EXPECT_EQ(a->ticks, 1);
        EXPECT_EQ(b->ticks, 1);
        a->OnDisable();
        main->ActionsB->at(13)->Invoke();
        EXPECT_EQ(a->ticks, 1);
        EXPECT_EQ(b->ticks, 2);
        b->OnDisable();
        // Removing the last listener leaves null in the slot, not an empty action, so code that
        // invokes the slot has to check it first.
        EXPECT_EQ(main->ActionsB->at(13).Get(), nullptr);
        // A short table: the index error.
        main->ActionsB = Array<Ref<System::Action<>>>::New(13);
        // A table of 13 has the indexes 0 to 12, so slot 13 is just outside it.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { a->OnEnable(); }));
    }

    TEST_F(SmallTest, MsaaCamerasRegisterAndSwitchTogether)
    {
        // The registry is static. Emptying it first is what makes slot 0 the expected one; the
        // reset at the end leaves nothing behind for other tests.
        game::MsaaRegistry::ResetForTests();
        Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Camera");
        Engine().AddComponent(go, ClassOf<MorvaEngine::Camera>());
        Ref<game::MsaaCamera> camera = AddScriptTo<game::MsaaCamera>(go);
        // -1 stands for "not registered", both before Start and after OnDestroy.
        EXPECT_EQ(camera->get_SlotIndex(), -1);
        camera->Start();
        EXPECT_EQ(camera->get_SlotIndex(), 0);
        game::MsaaRegistry::get_Instance()->SetAll(true);
        const std::string msaa = Recorder().Last("MorvaEngine.Camera::set_allowMSAA(System.Boolean)")->args;
        EXPECT_EQ(msaa.substr(msaa.rfind(' ') + 1), "true");
        camera->OnDestroy();
        // The slot is emptied but stays in the array, so the indexes held by other cameras would
        // not shift.
        EXPECT_EQ(game::MsaaRegistry::get_Instance()->Slots->at(0).Get(), nullptr);
        EXPECT_EQ(camera->get_SlotIndex(), -1);
        game::MsaaRegistry::ResetForTests();
    }

    TEST_F(SmallTest, MenuButtonLayoutOptions)
    {
        Ref<game::GuiMenuButton> button = New<game::GuiMenuButton>(3, Ref<System::Object>(S("data")), S("Press"));
        EXPECT_EQ(button->kind, 3);
        EXPECT_EQ(Utf8(button->label), "Press");
        EXPECT_EQ(button->get_onPressed().Get(), nullptr);
        // A width of 0 gives no options at all, even though the second value is 30. With both set
        // there are two.
        EXPECT_EQ(game::DebugMenuItem::LayoutOptions(0, 30)->get_Length(), 0);
        EXPECT_EQ(game::DebugMenuItem::LayoutOptions(40, 30)->get_Length(), 2);
    }

    // [SECTION] The start-up component
    TEST_F(SmallTest, TheStartUpComponentFillsTheLoginView)
    {
        Ref<MorvaEngine::GameObject> view = Engine().CreateGameObject("Login");
        // Four fields, because the start-up code fills the indexes 0 to 3. They come back below in
        // the order they were added.
        for (int32_t i = 0; i < 4; ++i)
            AddScriptTo<MorvaEngine::UI::InputField>(view);
        game::LaunchCallbacks::LoginView = view;
        game::PanelHost::StartupText1 = S("t1");
        game::PanelHost::StartupText2 = S("t2");
        game::PanelHost::StartupText3 = S("t3");
        Recorder().SetObjectResult("MorvaEngine.Application::get_dataPath()", S("/app/Data").GetObject());
        Ref<game::PanelHost> host = AddScript<game::PanelHost>("Host");
        // The account names expected below end in 1. The counter is static, so it is put to a
        // known value first.
        game::AccountNames::Count = 0;
        host->Start();
        EXPECT_EQ(game::PanelHost::Instance.Get(), host.Get());
        Ref<Array<Ref<MorvaEngine::UI::InputField>>> fields = view->GetComponentsInChildren<MorvaEngine::UI::InputField>(true);
        EXPECT_EQ(Utf8(fields->at(0)->get_text()), "guest1");
        EXPECT_EQ(Utf8(fields->at(1)->get_text()), "t1");
        EXPECT_EQ(Utf8(fields->at(2)->get_text()), "t2");
        // On an ordinary data path the fourth field repeats text 1; text 3 goes there on a
        // developer path.
        EXPECT_EQ(Utf8(fields->at(3)->get_text()), "t1");
        EXPECT_FALSE(host->filled);
        // A developer data path: text 3 and every part reloads. Unset texts are empty.
        game::PanelHost::StartupText3 = nullptr;
        // The marker follows other text here, so the path is recognised by containing it, not by
        // starting with it.
        Recorder().SetObjectResult("MorvaEngine.Application::get_dataPath()", S(std::string("/dev") + game::deployment::kDeveloperPathMarker).GetObject());
        // The same host starts a second time and overwrites the fields it filled before.
        host->Start();
        EXPECT_EQ(Utf8(fields->at(0)->get_text()), "player1");
        EXPECT_EQ(Utf8(fields->at(3)->get_text()), "");
        EXPECT_TRUE(host->filled);
        game::LaunchCallbacks::LoginView = nullptr;
        game::PanelHost::Instance = nullptr;
        // These are static and would reach later tests. Text 3 was already cleared above.
        game::PanelHost::StartupText1 = game::PanelHost::StartupText2 = nullptr;
    }

    TEST_F(SmallTest, PickObjectsGiveTheirNumberUnlessThePointerIsOverTheUi)
    {
        Ref<MorvaEngine::GameObject> table = Engine().CreateGameObject("Table");
        Ref<game::CardGame3View> view = AddScriptTo<game::CardGame3View>(table);
        // A pick reaches the table's bet on that area, whose first step hides the bet hint.
        game::CardGame3View::instance = view;
        Ref<game::cardgame3::CardGame3Rules> rules = game::cardgame3::CardGame3Rules::EnsureCurrent();
        rules->set_View(view);
        view->viewMarker = Engine().CreateGameObject("BetHint");
        // Switches the hint on before the click, so each try starts from the same state, and
        // reports whether the click hid it.
        auto picked = [&](const Ref<game::PanelHost>& host) {
            view->viewMarker->SetActive(true);
            host->OnObjectClicked();
            return !view->viewMarker->get_activeSelf();
        };
        for (int32_t i = 0; i < 4; ++i)
        {
            // The object's name decides which area is picked; the component has no other setting
            // for it here.
            Ref<game::PanelHost> pick = AddScript<game::PanelHost>(game::deployment::kPickNames[i]);
            pick->clickTarget = table;
            EXPECT_TRUE(picked(pick)) << i;
        }
        Ref<game::PanelHost> other = AddScript<game::PanelHost>("other");
        other->clickTarget = table;
        // The target is the same table, so the unknown name alone is what makes the click do
        // nothing.
        EXPECT_FALSE(picked(other));
        // Over the UI: nothing.
        using MorvaEngine::EventSystems::EventSystem;
        Ref<EventSystem> system = AddScript<EventSystem>("EventSystem");
        EventSystem::set_current(system);
        Ref<ui_test::LeftRaycaster> raycaster = AddScript<ui_test::LeftRaycaster>("Canvas");
        raycaster->Enable();
        Engine().mousePosition[0] = 50;
        // Uses the first name, which worked above, so the pointer being over the UI is the one
        // thing that can stop the click.
        Ref<game::PanelHost> pick = AddScript<game::PanelHost>(game::deployment::kPickNames[0]);
        pick->clickTarget = table;
        EXPECT_FALSE(picked(pick));
        // Has to come before the last check: with the raycaster still on, the click would stop at
        // the UI and not get as far as the missing view.
        raycaster->Disable();
        EventSystem::set_current(nullptr);
        // No card table on the target: it must be there.
        pick->clickTarget = Engine().CreateGameObject("Empty");
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { pick->OnObjectClicked(); }));
        game::PanelHost::Instance = nullptr;
        game::CardGame3View::instance = nullptr;
        // Drops the rules object that EnsureCurrent put in place, so a later test does not find
        // rules tied to this view.
        game::TableRulesBase::SetCurrent(nullptr);
    }

    // The engine's clone under a parent: the prefab's stand-in clone, placed under the parent asked for.
    constexpr const char* kCloneWithParent =
        "MorvaEngine.Object::Internal_CloneSingleWithParent(MorvaEngine.Object,MorvaEngine.Transform,System.Boolean)";
    // The replaced engine call is a plain function without state of its own, so the test hands
    // over the object to return through this variable.
    QuoraxObject* s_Clone;
    // Ignores the source object and the flag. The parent arrives as a transform, while SetParent
    // works on game objects, hence the step through get_gameObject.
    QuoraxObject* CloneUnder(QuoraxObject*, QuoraxObject* parent, int32_t)
    {
        fake_engine::FakeEngine::Get().SetParent(Ref<MorvaEngine::GameObject>::FromObject(s_Clone),
                                                 Ref<MorvaEngine::Transform>::FromObject(parent)->get_gameObject());
        return s_Clone;
    }

    TEST_F(SmallTest, TheCreatedPanelSitsUnderTheRootsUiRootAndIsLogged)
    {
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        root->uiRoot = Engine().CreateGameObject("UiRoot");
        game::GameRoot::SetInstanceForTests(root);
        Ref<game::PanelView> prefab = AddScript<game::PanelView>("Panel");
        Ref<game::PanelView> clone = AddScript<game::PanelView>("Panel(Clone)");
        s_Clone = clone->get_gameObject().GetObject();
        QuoraxAddInternalCall(kCloneWithParent, reinterpret_cast<const void*>(&CloneUnder));
        Ref<game::PanelHost> host = AddScript<game::PanelHost>("Host");
        host->panelPrefab = prefab->get_gameObject();
        // Has to exist before CreatePanel runs, or the line it logs would be missed.
        GameLogCapture log;
        host->CreatePanel();
        // Puts the usual fake back right after the call under test, ahead of the checks.
        fake_engine::FakeEngine::Get().Reinstall(kCloneWithParent);
        // The host keeps the PanelView found on the clone, not the one on the prefab; both objects
        // carry one, so a mix-up would show.
        EXPECT_EQ(host->createdPanel.Get(), clone.Get());
        EXPECT_EQ(clone->get_transform()->get_parent().Get(), root->uiRoot->get_transform().Get());
        EXPECT_TRUE(log.Contains(std::string(game::deployment::kPanelCreatedLog) + "True"));
        game::GameRoot::SetInstanceForTests(nullptr);
    }
}

}  // namespace small_components_tests
