/*
 * Both recorders override the virtual calls of their base class and turn each into one text
 * through Note, which appends it to a single list behind Calls. Because hub and screen share that
 * list, a test can check the order between them as well as within each. Nothing here empties the
 * list, so entries from an earlier test in the same process stay until the caller clears it.
 */
#pragma once
// The UI tests' fixtures: a hub and a screen that note every call they receive, in order,
// as "<operation>" or "<operation>:<argument>" (test memory: no references kept).

#include <string>
#include <vector>

#include "Game/Common/PanelBase.h"
#include "Game/Tests/GameTestSupport.h"

namespace ui_fixtures
{
    using namespace quorax;

    // Handed out by reference so that a test can clear it as well as read it; the list is created
    // on first use and lasts until the program ends.
    inline std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    inline void Note(const char* what) { Calls().push_back(what); }
    // A null text is noted as the word null, so it differs from an empty one: for 1A the entries
    // are "1A:null" and "1A:".
    inline void Note(const char* what, const Ref<System::String>& text)
    {
        Calls().push_back(std::string(what) + ":" + (text.Get() != nullptr ? quorax_test::Utf8(text) : "null"));
    }
    inline void Note(const char* what, int32_t number) { Calls().push_back(std::string(what) + ":" + std::to_string(number)); }

    // The overrides don't call the base class, so only the note happens, and the sender is never
    // recorded.
    class RecordingHub final : public game::UiEventHub
    {
        QUORAX_CLASS(RecordingHub, "UiFixtures", "RecordingHub", game::UiEventHub)

    public:
        RecordingHub() {}
        Ref<System::Object> Forward(Ref<System::Object> argument) override
        {
            Note("Forward");
            return argument;  // echoed: the caller's result is the hub's
        }
        void NotifyNumbered(int32_t number, Ref<System::Object>) override { Note("Numbered", number); }
        // Channel 1 is the one channel whose argument is noted; for channels 2 to 7 an entry shows
        // that the call came, not what it carried.
        void OnChannel1(Sender, Ref<System::String> text) override { Note("Hub1", text); }
        void OnChannel2(Sender, Argument) override { Note("Hub2"); }
        void OnChannel3(Sender, Argument) override { Note("Hub3"); }
        void OnChannel4(Sender, Argument) override { Note("Hub4"); }
        void OnChannel5(Sender, float) override { Note("Hub5"); }
        void OnChannel6(Sender, float) override { Note("Hub6"); }
        void OnChannel7(Sender, Argument) override { Note("Hub7"); }
        void OnComponentStart(Sender) override { Note("Start"); }
        void OnComponentAwake(Sender) override { Note("Awake"); }
    };

    // Channel N's hook X is noted "<N><X>" ("1B", "2A"); the standalone hooks "Extra<n>".
    class RecordingScreen final : public game::ScreenBase
    {
        QUORAX_CLASS(RecordingScreen, "UiFixtures", "RecordingScreen", game::ScreenBase)

    public:
        RecordingScreen() {}
        void ExtraHook4(Sender) override { Note("Extra4"); }
        // The click hooks keep their text, so hook A called with "ok" leaves "1A:ok", while the
        // hub's entry for the same text would be "Hub1:ok".
        void ClickHookA(Sender, Text t) override { Note("1A", t); }
        void ClickHookB(Sender, Text t) override { Note("1B", t); }
        void ClickHookC(Sender, Text t) override { Note("1C", t); }
        void ClickHookD(Sender, Text t) override { Note("1D", t); }
        void Channel2HookA(Sender, Argument) override { Note("2A"); }
        void Channel2HookB(Sender, Argument) override { Note("2B"); }
        void Channel2HookC(Sender, Argument) override { Note("2C"); }
        void Channel3HookA(Sender, Argument) override { Note("3A"); }
        void Channel3HookB(Sender, Argument) override { Note("3B"); }
        void Channel3HookC(Sender, Argument) override { Note("3C"); }
        void Channel4HookA(Sender, Argument) override { Note("4A"); }
        void Channel4HookB(Sender, Argument) override { Note("4B"); }
        void Channel4HookC(Sender, Argument) override { Note("4C"); }
        // The float is dropped here and in channel 6, so two calls with different values leave
        // equal entries.
        void Channel5HookA(Sender, float) override { Note("5A"); }
        void Channel5HookB(Sender, float) override { Note("5B"); }
        void Channel5HookC(Sender, float) override { Note("5C"); }
        void Channel6HookA(Sender, float) override { Note("6A"); }
        void Channel6HookB(Sender, float) override { Note("6B"); }
        void Channel6HookC(Sender, float) override { Note("6C"); }
        void Channel7HookA(Sender, Argument) override { Note("7A"); }
        void Channel7HookB(Sender, Argument) override { Note("7B"); }
        void Channel7HookC(Sender, Argument) override { Note("7C"); }
        // Named apart from the hub's "Numbered", so number 3 reads "NumberedHook:3" here and
        // "Numbered:3" there; the object is ignored in both.
        void OnNumberedClick(int32_t number, Ref<System::Object>) override { Note("NumberedHook", number); }
        // The item is never read, so a null one is noted like any other.
        void OnItem(Ref<game::UiItem>) override { Note("Item"); }
    };
}
