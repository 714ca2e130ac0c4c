// Tween values by mode and clamping, and the runner on the coroutine driver's frames: the
// values of each frame, a second tween stopping the first, an inactive host, no Init.
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/UI/Animation/CoroutineTween.h"

namespace tween_tests
{

using namespace ui_test;
using fake_engine::LogSink;
using MorvaEngine::Color;
using MorvaEngine::UI::ColorTween;
using MorvaEngine::UI::ColorTweenMode;
using MorvaEngine::UI::FloatTween;
using MorvaEngine::UI::TweenRunner;

namespace
{
    // The listeners below are free functions bound at compile time. They have nowhere to keep what
    // they receive, so they write to these static lists, which SetUp empties for each test.
    std::vector<Color>& Colors()
    {
        static std::vector<Color> s_Colors;
        return s_Colors;
    }
    // Each reported float with the tag of its tween.
    std::vector<std::pair<int, float>>& Floats()
    {
        // The tag tells which tween reported a value, so a test can see where the first one stops
        // and the second takes over.
        static std::vector<std::pair<int, float>> s_Floats;
        return s_Floats;
    }
    void OnColor(Color c) { Colors().push_back(c); }
    void OnFirst(float v) { Floats().push_back({ 1, v }); }
    void OnSecond(float v) { Floats().push_back({ 2, v }); }

    ColorTween MakeColorTween(ColorTweenMode mode)
    {
        // Start and target differ in red, blue and alpha, so a mode that moved the wrong channel
        // would show. No duration is set: the test calls TweenValue itself with a fraction, and no
        // runner is involved.
        ColorTween tween{};
        tween.set_startColor(Color(1, 0, 0, 0.5f));
        tween.set_targetColor(Color(0, 0, 1, 1));
        tween.set_tweenMode(mode);
        tween.AddOnChangedCallback(MorvaEngine::Events::MorvaAction<Color>::Bind<&OnColor>());
        return tween;
    }

    template<auto Listener>
    FloatTween MakeFloatTween(float duration)
    {
        // The listener is a template argument because Bind takes it at compile time. The value
        // runs from 0 to 1, so each reported float is also the elapsed fraction of the duration.
        FloatTween tween{};
        tween.set_startValue(0.0f);
        tween.set_targetValue(1.0f);
        tween.set_duration(duration);
        tween.AddOnChangedCallback(MorvaEngine::Events::MorvaAction<float>::Bind<Listener>());
        return tween;
    }

    ::testing::AssertionResult SameColor(Color actual, Color expected)
    {
        // Exact comparison works here because the expected channels, such as 0.5 and 0.75, are
        // exact in binary floating point.
        if (actual.r == expected.r && actual.g == expected.g && actual.b == expected.b && actual.a == expected.a)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ")";
    }

    class TweenTest : public FoundationTest
    {
    protected:
        void SetUp() override
        {
            FoundationTest::SetUp();
            Colors().clear();
            Floats().clear();
            host = Engine().CreateGameObject("Dropdown");
            // The runner needs a behaviour to run its coroutine on. The host is kept as well, so
            // that a test can deactivate it.
            container = Cast<ManagedBehaviour>(Engine().AddComponent(host, ClassOf<ProbeBehaviour>()));
            runner = New<TweenRunner<FloatTween>>();
            runner->Init(container);
        }
        Ref<GameObject> host;
        Ref<ManagedBehaviour> container;
        Ref<TweenRunner<FloatTween>> runner;
    };
}

TEST_F(TweenTest, ColorModesMoveOnlyTheirChannels)
{
    struct Case
    {
        ColorTweenMode mode;
        float at;
        Color expected;
    };
    // Halfway from (1, 0, 0, 0.5) to (0, 0, 1, 1) is (0.5, 0, 0.5, 0.75). RGB keeps the start's
    // alpha of 0.5, and Alpha keeps the start's red, green and blue.
    const Case cases[] = {
        { ColorTweenMode::RGB, 0.5f, Color(0.5f, 0, 0.5f, 0.5f) },
        { ColorTweenMode::Alpha, 0.5f, Color(1, 0, 0, 0.75f) },
        { ColorTweenMode::All, 0.5f, Color(0.5f, 0, 0.5f, 0.75f) },
        { ColorTweenMode::All, 2.0f, Color(0, 0, 1, 1) },  // clamped
    };
    for (const Case& c : cases)
    {
        Colors().clear();
        MakeColorTween(c.mode).TweenValue(c.at);
        ASSERT_EQ(Colors().size(), 1u);
        EXPECT_TRUE(SameColor(Colors()[0], c.expected)) << (int)c.mode;
    }
    FloatTween tween = MakeFloatTween<&OnFirst>(1.0f);
    // Fractions are clamped at both ends: 2 reports the target, 1, and -1 reports the start, 0.
    tween.TweenValue(2.0f);
    tween.TweenValue(-1.0f);
    EXPECT_EQ(Floats(), (std::vector<std::pair<int, float>>{ { 1, 1.0f }, { 1, 0.0f } }));
    // Without a callback there is nobody to report to, which is what ValidTarget answers.
    FloatTween silent{};
    EXPECT_FALSE(silent.ValidTarget());
    silent.TweenValue(0.5f);  // no target: nothing
    EXPECT_EQ(Floats().size(), 2u);
}

TEST_F(TweenTest, EachFrameReportsTheElapsedValueThenTheTargetOnceMore)
{
    // One step is 0.125 / 0.5 = 0.25 of the way. StartTween takes the first step at once and
    // reports 0.25; the next three frames give 0.5, 0.75 and 1. The fourth frame finds the time
    // used up, sends the target once more and ends the coroutine, so the last two frames add
    // nothing.
    Engine().deltaTime = Engine().unscaledDeltaTime = 0.125f;
    runner->StartTween(MakeFloatTween<&OnFirst>(0.5f));
    for (int32_t i = 0; i < 6; ++i)
        CoroutineDriver::Frame(0.125f);
    EXPECT_EQ(Floats(), (std::vector<std::pair<int, float>>{ { 1, 0.25f }, { 1, 0.5f }, { 1, 0.75f }, { 1, 1.0f }, { 1, 1.0f } }));
    EXPECT_EQ(CoroutineDriver::Running(), 0);

    // Unscaled time when the tween ignores the time scale.
    Floats().clear();
    FloatTween unscaled = MakeFloatTween<&OnFirst>(1.0f);
    unscaled.set_ignoreTimeScale(true);
    // With a scaled step of 0 the tween would report 0. The 0.5 seen right after the start is the
    // unscaled step over a duration of 1.
    Engine().deltaTime = 0.0f;
    Engine().unscaledDeltaTime = 0.5f;
    runner->StartTween(unscaled);
    EXPECT_EQ(Floats(), (std::vector<std::pair<int, float>>{ { 1, 0.5f } }));
}

TEST_F(TweenTest, ASecondTweenStopsTheFirst)
{
    Engine().deltaTime = Engine().unscaledDeltaTime = 0.125f;
    // The first tween reports 0.125 on starting and 0.25 on the frame. Starting the second stops
    // it there, without an end value, and the second begins from its own 0.125.
    runner->StartTween(MakeFloatTween<&OnFirst>(1.0f));
    CoroutineDriver::Frame(0.125f);
    runner->StartTween(MakeFloatTween<&OnSecond>(1.0f));
    for (int32_t i = 0; i < 3; ++i)
        CoroutineDriver::Frame(0.125f);
    const std::vector<std::pair<int, float>> expected = { { 1, 0.125f }, { 1, 0.25f }, { 2, 0.125f }, { 2, 0.25f }, { 2, 0.375f }, { 2, 0.5f } };
    EXPECT_EQ(Floats(), expected);
    runner->StopTween();
    CoroutineDriver::Frame(0.125f);
    EXPECT_EQ(Floats(), expected) << "a stopped tween sends no end value";
}

TEST_F(TweenTest, ZeroDurationAndInactiveHostsReportOnlyTheTarget)
{
    // No time has to pass, so the stepping is skipped and the target is sent once. The frame that
    // follows adds no second report.
    runner->StartTween(MakeFloatTween<&OnFirst>(0.0f));
    CoroutineDriver::Frame(0.125f);
    EXPECT_EQ(Floats(), (std::vector<std::pair<int, float>>{ { 1, 1.0f } }));

    Floats().clear();
    // An inactive host can't run a coroutine, so the runner sends the target straight away and
    // leaves nothing running.
    host->SetActive(false);
    runner->StartTween(MakeFloatTween<&OnFirst>(1.0f));
    EXPECT_EQ(Floats(), (std::vector<std::pair<int, float>>{ { 1, 1.0f } }));
    EXPECT_EQ(CoroutineDriver::Running(), 0);
}

TEST_F(TweenTest, WithoutInitTheRunnerWarnsAndStartsNothing)
{
    Ref<TweenRunner<FloatTween>> lone = New<TweenRunner<FloatTween>>();
    // Declared before the call so that it catches the warning; it goes on collecting for the
    // second half of the test.
    LogSink sink;
    lone->StartTween(MakeFloatTween<&OnFirst>(1.0f));
    ASSERT_EQ(sink.entries.size(), 1u);
    // Position 0 means the message begins with this text; anything may follow it.
    EXPECT_EQ(sink.entries[0].message.find("Coroutine container not configured; call Init on the TweenRunner before StartTween."), 0u)
        << sink.entries[0].message;
    EXPECT_TRUE(Floats().empty());
    EXPECT_EQ(CoroutineDriver::Running(), 0);

    // A destroyed container counts as missing.
    Engine().Destroy(container);
    // The runner still refers to the container, but its engine object is gone. That has to lead to
    // the same warning, the second entry, and to no report.
    runner->StartTween(MakeFloatTween<&OnFirst>(1.0f));
    EXPECT_EQ(sink.entries.size(), 2u);
    EXPECT_TRUE(Floats().empty());
}

}  // namespace tween_tests
