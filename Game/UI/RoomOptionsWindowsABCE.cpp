// Windows A, B, C and E: the shape of window D with their own members.
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/RoomOptionTexts.h"
#include "Game/UI/RoomOptionsShared.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using namespace room_options;
    using MorvaEngine::Debug;
    using System::String;

    namespace
    {
        // The comparison is strict, so at the very moment of the date the period is already over.
        bool Before(System::DateTime date) { return RequestApi::get_Instance()->GetNow() < date; }

        // A character '0' to last turns that toggle on; others leave the toggles.
        void ShowDigit(const Toggles& toggles, char16_t c, char16_t last)
        {
            // Subtracting '0' turns the character into an index: '2' gives toggle 2. The array
            // must reach up to last, so '3' needs four toggles. Nothing is turned off here, so
            // whatever was on before stays on as far as this function goes.
            if (c >= u'0' && c <= last)
                toggles->at(c - u'0')->set_isOn(true);
        }

        void ShowObjects(const Ref<Array<Ref<MorvaEngine::Component>>>& items, bool shown)
        {
            // Indexes three items directly: a shorter array breaks here, and a fourth item would
            // keep its state.
            for (int32_t i = 0; i < 3; ++i)
                items->at(i)->get_gameObject()->SetActive(shown);
        }

        // The click shape of windows A to E: a refresh, the name, the reaction, a refresh.
        template<class W, class React>
        bool Click(W* window, Ref<UiItem> event, React react)
        {
            // Comes before the name check, so that a click with a name outside the table still
            // brings the cost up to date with the toggles.
            window->RefreshCost();
            const int32_t index = LookUp(event, W::ClickNames());
            // A negative index means the name is not in the table. Returning here keeps react from
            // seeing an index it has no case for.
            if (index < 0)
                return false;
            react(index);
            // Needed a second time because the reaction may have switched toggles that decide the
            // premium choice; without it the cost callback would keep the state from before the
            // reaction.
            window->RefreshCost();
            return true;
        }
    }

    // [SECTION] A
    Ref<RoomOptionsWindowA::NameTable> RoomOptionsWindowA::ClickNames()
    {
        // The five names get the indexes 0 to 4, which are the case labels in OnClick. A name
        // added to the list needs a larger count here and a case there.
        if (ClickNameTable.Get() == nullptr)
            ClickNameTable = AddNames(nullptr, room_option_texts::kClickNamesA, 5, 0);
        return ClickNameTable;
    }

    bool RoomOptionsWindowA::PremiumSelected()
    {
        // In the free period no option counts as premium. RefreshCost leaves earlier on its own,
        // so this line matters to callers that ask directly.
        if (Before(FreeUntil()))
            return false;
        // Both halves of the choice pair count, so one of them being on is enough, whatever the
        // flag and the sub-options show.
        return On(ChoiceToggles->at(0)) || On(ChoiceToggles->at(1)) || On(FlagToggles->at(0)) || On(SubToggles->at(0)) || On(SubToggles->at(1));
    }

    // The third toggle is not asked: 16 is the result for it and also when no toggle is on.
    int32_t RoomOptionsWindowA::RoundsFromToggles() { return On(RoundToggles->at(0)) ? 4 : On(RoundToggles->at(1)) ? 8 : 16; }

    void RoomOptionsWindowA::RefreshCost()
    {
        // The helper has reported the free period by the time it returns true; going on would
        // overwrite that with a normal cost.
        if (ReportFreePeriod(this))
            return;
        // The current game's own cost value, not the session controller's prices.
        Ref<GameEntry> game = RequestApi::get_Instance()->currentEntry;
        // No current game is treated like a cost value of 0.
        const int32_t value = game.Get() != nullptr ? game->CostValue : 0;
        // The zero test comes first so that the division never gets a zero divisor. For example, 8
        // rounds with a cost value of 4 cost 2.
        const int32_t cost = value == 0 ? 0 : SafeDivide(RoundsFromToggles(), value);
        Ref<SessionController> controller = SessionController::Instance;
        // The choice of options decides just the kind reported here; the amount is the same for
        // both kinds.
        ReportCost(cost, PremiumSelected() ? controller->get_PremiumKind() : controller->get_StandardKind(), String::Empty());
    }

    void RoomOptionsWindowA::ShowRoom(Ref<RoomInfo> room)
    {
        // Locking comes first and on its own, so the panel has its lock state even when the
        // pre-fill check below ends the method.
        const bool inRoom = LockPanel(this, room);
        Ref<SessionController> controller = SessionController::Instance;
        Debug::Log(Join({ QUORAX_STR("Room options: game "), System::ToString(controller->get_CurrentGameId()), QUORAX_STR(", pre-fill "),
                          System::ToString(controller->PrefillGameId), QUORAX_STR(", in room "), System::ToString(inRoom) }));
        // On false the controls keep what they show. The rules are read just after this point.
        if (!UsePrefill(this, inRoom, false))
            return;
        Ref<RoomRule> rules = room->Rules;
        // The reverse of RoundsFromToggles: 16 gives toggle 2, 8 gives toggle 1 and 4 gives toggle
        // 0. Other values also fall to toggle 0, so unlike a division this cannot run off the
        // array.
        RoundToggles->at(rules->TotalRounds == 16 ? 2 : rules->TotalRounds == 8 ? 1 : 0)->set_isOn(true);
        ThirdFlagToggle->set_isOn(rules->ToggleFlag == 1);
        CommonOptionToggle->set_isOn(rules->SharedFlagA);
        SecondOptionToggle->set_isOn(rules->SecondToggleOn);
        // Both toggles are set explicitly, so a value other than 3 and 4 leaves both off. The
        // choice is taken from this field, not from position 0 of the text, which FillRules also
        // writes.
        PlayerToggles->at(0)->set_isOn(rules->SecondRuleValue == 3);
        PlayerToggles->at(1)->set_isOn(rules->SecondRuleValue == 4);
        Debug::Log(String::Concat(QUORAX_STR("Room options: players "), System::ToString(rules->SecondRuleValue)));
        StringRef text = rules->OptionText;
        // Position 1 decides the choice pair and the panel. A character other than '0' and '1'
        // leaves both as they were.
        const char16_t c1 = CharAt(text, 1);
        if (c1 == u'1')
        {
            Debug::Log(QUORAX_STR("Room options: the sub-options are on."));
            ChoiceToggles->at(1)->set_isOn(true);
            SubPanel->SetActive(true);
            // Any character but '0' counts as on here, while position 4 below accepts just '0' and
            // '1' and otherwise leaves its toggle.
            SubToggles->at(0)->set_isOn(CharAt(text, 2) != u'0');
            SubToggles->at(1)->set_isOn(CharAt(text, 3) != u'0');
        }
        else if (c1 == u'0')
        {
            Debug::Log(QUORAX_STR("Room options: the sub-options are off."));
            ChoiceToggles->at(0)->set_isOn(true);
            SubPanel->SetActive(false);
        }
        const char16_t c4 = CharAt(text, 4);
        if (c4 == u'1' || c4 == u'0')
            FlagToggles->at(0)->set_isOn(c4 == u'1');
        float score = 1.0f;
        // Sets 1 again on failure because a failed parse may have overwritten the variable, so the
        // starting value alone is not enough.
        if (!System::TryParse<float>(rules->Settings->at(1), System::NumberStyles::Float, score))
            score = 1.0f;
        RatioInput->set_text(System::ToString(score, Text(room_option_texts::kScoreFormat)));
        CloseShowRoom(this, inRoom);
    }

    bool RoomOptionsWindowA::FillRules(Ref<RoomRule>& rules)
    {
        const float score = ReadScore();
        // A negative score is the sign for refusal. Checking it before the first write keeps the
        // caller's record whole.
        if (score < 0)
        {
            Debug::LogError(String::Concat(QUORAX_STR("Room options: no room for the score "), System::ToString(score)));
            return false;
        }
        // Has to come before the score is stored further down: element 1 must go into the new
        // fields, or it would be lost with the old ones.
        rules->Settings = NewScoreFields(nullptr);
        rules->TotalRounds = RoundsFromToggles();
        rules->SecondToggleOn = On(SecondOptionToggle);
        rules->ToggleFlag = On(ThirdFlagToggle) ? 1 : 0;
        ApplyCommonOption(rules, On(CommonOptionToggle));
        // 3 stands for neither toggle on and is also what goes into position 0. If both were on,
        // the first would win.
        const int32_t p = On(PlayerToggles->at(0)) ? 0 : On(PlayerToggles->at(1)) ? 1 : 3;
        if (p != 3)
        {
            // With the second toggle on, p is 1, both rule values become 4 and position 0 gets
            // '1'; with the first, p is 0 and both become 3. With neither, the values already in
            // the record stay.
            rules->RuleValueA = p == 1 ? 4 : 3;
            rules->SecondRuleValue = rules->RuleValueA;
        }
        // Read once for both sub-options, so that they are judged by the same panel state.
        const bool sub = SubPanel->get_activeSelf();
        StringRef text = rules->OptionText;
        // Each call returns the changed text, which feeds the next one; dropping a result would
        // lose that position. The record gets the text at the end.
        text = SetOptionChar(text, 0, DigitToChar(p));
        text = SetOptionChar(text, 1, Bit(On(ChoiceToggles->at(1))));
        // A sub-toggle can still be on behind a hidden panel; writing '0' then keeps an option the
        // user cannot see out of the rules.
        text = SetOptionChar(text, 2, sub ? Bit(On(SubToggles->at(0))) : u'0');
        text = SetOptionChar(text, 3, sub ? Bit(On(SubToggles->at(1))) : u'0');
        text = SetOptionChar(text, 4, Bit(On(FlagToggles->at(0))));
        Debug::Log(String::Concat(QUORAX_STR("Room options: "), text));
        rules->OptionText = text;
        rules->Settings->at(1) = ScoreText(score);
        Debug::Log(String::Concat(QUORAX_STR("Room options: "), System::ToString(rules->SecondToggleOn)));
        return true;
    }

    bool RoomOptionsWindowA::OnClick(Ref<UiItem> event, int32_t value)
    {
        (void)value;
        return Click(this, event, [this](int32_t index) {
            switch (index)
            {
                // Sets both halves of the pair itself and so does not rely on one toggle switching
                // the other off.
                case 0:
                    ChoiceToggles->at(0)->set_isOn(true);
                    ChoiceToggles->at(1)->set_isOn(false);
                    break;
                case 1:
                    SubPanel->SetActive(false);
                    break;
                // The sub-options do not go with the second player toggle: with it on, the click
                // falls back to the first choice and the panel is not opened.
                case 2:
                    if (On(PlayerToggles->at(1)))
                        ChoiceToggles->at(0)->set_isOn(true);
                    else
                        SubPanel->SetActive(true);
                    break;
                // Keeps at least one of the two sub-options on. If the click has just turned the
                // first off while the second is off too, the first goes on again; with the second
                // on, the click stands.
                case 3:
                    if (!On(SubToggles->at(1)))
                        SubToggles->at(0)->set_isOn(true);
                    break;
                // The mirror of the case above, so the last remaining sub-option cannot be turned
                // off from either side.
                case 4:
                    if (!On(SubToggles->at(0)))
                        SubToggles->at(1)->set_isOn(true);
                    break;
            }
        });
    }

    bool RoomOptionsWindowA::OnInput(Ref<UiItem> event, Ref<String> text)
    {
        (void)text;
        return ScoreInputChanged(this, event);
    }

    // [SECTION] B
    Ref<RoomOptionsWindowB::NameTable> RoomOptionsWindowB::ClickNames()
    {
        if (ClickNameTable.Get() == nullptr)
            ClickNameTable = AddNames(nullptr, room_option_texts::kClickNamesB, 2, 0);
        return ClickNameTable;
    }

    bool RoomOptionsWindowB::PremiumSelected()
    {
        if (Before(FreeUntil()))
            return false;
        return On(ChoiceToggles->at(0)) || On(ChoiceToggles->at(1)) || On(FlagToggles->at(0)) || On(SubToggle);
    }

    // As in window A the last value also covers no toggle being on, here as the factor 4.
    int32_t RoomOptionsWindowB::PriceFactorFromToggles() { return On(RoundToggles->at(0)) ? 1 : On(RoundToggles->at(1)) ? 2 : 4; }
    // With a step of 4 the factors 1, 2 and 4 give 4, 8 and 16 rounds, so the rounds stored and
    // the factor in the cost come from the same reading of the toggles.
    int32_t RoomOptionsWindowB::RoundsFromToggles() { return RoundsStep() * PriceFactorFromToggles(); }

    void RoomOptionsWindowB::RefreshCost()
    {
        if (ReportFreePeriod(this))
            return;
        const bool premium = PremiumSelected();
        PriceFactor = PriceFactorFromToggles();
        ReportFactorCost(this, premium, PriceFactor);
    }

    void RoomOptionsWindowB::ShowRoom(Ref<RoomInfo> room)
    {
        bool inRoom = false;
        // Fills inRoom through the reference; the value is needed again for the rounds index and
        // for CloseShowRoom at the end.
        if (!OpenShowRoom(this, room, inRoom))
            return;
        LevelLog::Error(String::Concat(QUORAX_STR("Room options: showing room "), room->RoomNumber));
        Ref<RoomRule> rules = room->Rules;
        RoundToggles->at(RoundIndex(room, inRoom, RoundsStep(), true))->set_isOn(true);
        SecondOptionToggle->set_isOn(rules->SecondToggleOn);
        ThirdFlagToggle->set_isOn(true);  // whatever the rules hold
        StringRef text = rules->OptionText;
        // Position 0 holds the choice: '1' is the first toggle with its panel, '0' the second
        // without it. Position 1 is read just in the first case, since the sub-option has no
        // meaning in the other.
        const char16_t c0 = CharAt(text, 0);
        if (c0 == u'1')
        {
            ChoiceToggles->at(0)->set_isOn(true);
            SubPanel->SetActive(true);
            const char16_t c1 = CharAt(text, 1);
            if (c1 == u'1' || c1 == u'0')
                SubToggle->set_isOn(c1 == u'1');
        }
        else if (c0 == u'0')
        {
            ChoiceToggles->at(1)->set_isOn(true);
            SubPanel->SetActive(false);
        }
        const char16_t c2 = CharAt(text, 2);
        if (c2 == u'1' || c2 == u'0')
            FlagToggles->at(0)->set_isOn(c2 == u'1');
        // Shows the default score, not one from the room's settings as window A does.
        RatioInput->set_text(Text(room_option_texts::kDefaultScore));
        CloseShowRoom(this, inRoom);
    }

    bool RoomOptionsWindowB::FillRules(Ref<RoomRule>& rules)
    {
        const float score = ReadScore();
        if (score < 0)
            return false;
        rules->Settings = NewScoreFields(nullptr);
        rules->TotalRounds = RoundsFromToggles();
        Debug::LogError(String::Concat(QUORAX_STR("Room options: rounds "), System::ToString(rules->TotalRounds)));
        rules->SecondToggleOn = On(SecondOptionToggle);
        rules->ToggleFlag = On(ThirdFlagToggle) ? 1 : 0;
        ApplyCommonOption(rules, On(CommonOptionToggle));
        // This window has no player toggles, so both values are fixed at 4.
        rules->SecondRuleValue = 4;
        rules->RuleValueA = 4;
        StringRef text = rules->OptionText;
        // With the first choice, its sub-option on and the flag off, positions 0 to 2 become '1',
        // '1' and '0'. With the panel hidden, position 1 is '0' whatever the toggle shows.
        text = SetOptionChar(text, 0, Bit(On(ChoiceToggles->at(0))));
        text = SetOptionChar(text, 1, SubPanel->get_activeSelf() ? Bit(On(SubToggle)) : u'0');
        text = SetOptionChar(text, 2, Bit(On(FlagToggles->at(0))));
        LevelLog::Error(String::Concat(QUORAX_STR("Room options: option text is "), text));
        rules->OptionText = text;
        rules->Settings->at(1) = ScoreText(score);
        return true;
    }

    bool RoomOptionsWindowB::OnClick(Ref<UiItem> event, int32_t value)
    {
        (void)value;
        // Two names are registered, so an index other than 0 is the second choice and hides the
        // panel.
        return Click(this, event, [this](int32_t index) { SubPanel->SetActive(index == 0); });
    }

    bool RoomOptionsWindowB::OnInput(Ref<UiItem> event, Ref<String> text)
    {
        (void)text;
        return ScoreInputChanged(this, event);
    }

    // [SECTION] C
    Ref<RoomOptionsWindowC::NameTable> RoomOptionsWindowC::ClickNames()
    {
        if (ClickNameTable.Get() == nullptr)
            ClickNameTable = AddNames(nullptr, room_option_texts::kClickNamesC, 16, 0);
        return ClickNameTable;
    }

    // No toggle takes part: outside the free period, which comes from the helper's FreeUntil, the
    // choice is premium by date alone.
    bool RoomOptionsWindowC::PremiumSelected() { return !Before(FreeUntil()); }

    void RoomOptionsWindowC::RefreshCost()
    {
        if (ReportFreePeriod(this))
            return;
        const bool premium = PremiumSelected();
        // No toggle being on counts as the larger choice. With a price of 3 the cost is 3 or 6.
        PriceFactor = On(RoundToggles->at(0)) ? 1 : 2;
        ReportFactorCost(this, premium, PriceFactor);
    }

    void RoomOptionsWindowC::ShowMode(bool modeB)
    {
        // Sets both sides at each call, so exactly one panel is active afterwards whatever was
        // shown before. The mode toggles are left to the caller.
        ModePanels->at(0)->SetActive(!modeB);
        ModePanels->at(1)->SetActive(modeB);
        ShowObjects(ModeAItems, !modeB);
        ShowObjects(ModeBItems, modeB);
    }

    void RoomOptionsWindowC::ShowRoom(Ref<RoomInfo> room)
    {
        bool inRoom = false;
        if (!OpenShowRoom(this, room, inRoom))
            return;
        LevelLog::Info(String::Concat(QUORAX_STR("Room options: showing room "), room->RoomNumber));
        Ref<RoomRule> rules = room->Rules;
        RoundToggles->at(RoundIndex(room, inRoom, RoundsStep(), false))->set_isOn(true);
        FixedToggle->set_isOn(true);
        StringRef text = rules->OptionText;
        ShowDigit(ChoiceToggles, CharAt(text, 50), u'3');
        // '0' is mode A and '1' is mode B; the toggles and the panels are switched together so
        // that they agree. Other characters leave the mode alone.
        const char16_t c52 = CharAt(text, 52);
        if (c52 == u'0' || c52 == u'1')
        {
            ModeToggleA->at(0)->set_isOn(c52 == u'0');
            ModeToggleB->at(0)->set_isOn(c52 == u'1');
            ShowMode(c52 == u'1');
        }
        // The five values are split over two arrays, so the index into the second is one less than
        // the digit: '3' turns on its element 2.
        const char16_t c53 = CharAt(text, 53);
        if (c53 == u'0')
            SubChoiceFirst->at(0)->set_isOn(true);
        else if (c53 >= u'1' && c53 <= u'4')
            SubChoiceRest->at(c53 - u'1')->set_isOn(true);
        // Positions 54 to 56. Unlike the choices above, a flag is set in both directions: a
        // character other than '1' turns it off.
        for (int32_t i = 0; i < 3; ++i)
            FlagToggles->at(i)->set_isOn(CharAt(text, 54 + i) == u'1');
        RatioInput->set_text(Text(room_option_texts::kDefaultScore));
        CloseShowRoom(this, inRoom);
    }

    bool RoomOptionsWindowC::OnClick(Ref<UiItem> event, int32_t value)
    {
        (void)value;
        return Click(this, event, [this](int32_t index) {
            // 5 and 8 are places in the name list, so reordering that list breaks the mode switch.
            // The other names are still accepted and refresh the cost.
            if (index == 5 || index == 8)
                ShowMode(index == 8);
        });
    }

    bool RoomOptionsWindowC::OnInput(Ref<UiItem> event, Ref<String> text)
    {
        (void)text;
        return ScoreInputChanged(this, event);
    }

    // [SECTION] E
    Ref<RoomOptionsWindowE::NameTable> RoomOptionsWindowE::ClickNames()
    {
        if (ClickNameTable.Get() == nullptr)
            ClickNameTable = AddNames(nullptr, room_option_texts::kClickNamesE, 16, 0);
        return ClickNameTable;
    }

    bool RoomOptionsWindowE::PremiumSelected() { return !Before(FreeUntil()); }

    void RoomOptionsWindowE::RefreshCost()
    {
        if (ReportFreePeriod(this))
            return;
        const bool premium = PremiumSelected();
        PriceFactor = On(RoundToggles->at(0)) ? 1 : 2;
        ReportFactorCost(this, premium, PriceFactor);
    }

    void RoomOptionsWindowE::ShowRoom(Ref<RoomInfo> room)
    {
        bool inRoom = false;
        if (!OpenShowRoom(this, room, inRoom))
            return;
        LevelLog::Info(String::Concat(QUORAX_STR("Room options: showing room "), room->RoomNumber));
        Ref<RoomRule> rules = room->Rules;
        RoundToggles->at(RoundIndex(room, inRoom, RoundsStep(), false))->set_isOn(true);
        FixedToggle->set_isOn(true);
        StringRef text = rules->OptionText;
        ShowDigit(ChoiceToggles, CharAt(text, 50), u'3');
        // Turns the toggle on for '0' and does nothing otherwise, so an earlier on state is not
        // cleared here.
        if (CharAt(text, 52) == u'0')
            ZeroFlagToggle->at(0)->set_isOn(true);
        // Up to '3', so the array needs four toggles; the whole choice sits in one array here,
        // unlike in window C.
        ShowDigit(SecondChoiceToggles, CharAt(text, 53), u'3');
        for (int32_t i = 0; i < 3; ++i)
            FlagTogglesA->at(i)->set_isOn(CharAt(text, 54 + i) == u'1');
        // Position 57 follows directly on the three flags of the loop, which end at 56.
        FlagTogglesB->at(0)->set_isOn(CharAt(text, 57) == u'1');
        // Limited to '2' because the array is used for three choices; a '3' leaves it unchanged.
        ShowDigit(TripleToggles, CharAt(text, 58), u'2');
        RatioInput->set_text(Text(room_option_texts::kDefaultScore));
        CloseShowRoom(this, inRoom);
    }

    bool RoomOptionsWindowE::OnClick(Ref<UiItem> event, int32_t value)
    {
        (void)value;
        // No name needs a reaction. The table still matters, since it decides whether the click
        // counts as handled.
        return Click(this, event, [](int32_t) {});
    }

    bool RoomOptionsWindowE::OnInput(Ref<UiItem> event, Ref<String> text)
    {
        (void)text;
        return ScoreInputChanged(this, event);
    }
}

// Holds what the four registrations have in common. It ends without a semicolon, so each use
// supplies one; methods that some of the windows lack are listed after it.
#define MORVA_FACTOR_WINDOW_METHODS                                                                                                                  \
    QUORAX_CONSTRUCTOR();                                                                                                                            \
    QUORAX_METHOD(RoundsStep);                                                                                                                       \
    QUORAX_METHOD(RefreshCost);                                                                                                                      \
    QUORAX_METHOD(ShowRoom);                                                                                                                         \
    QUORAX_METHOD(FillRules);                                                                                                                        \
    QUORAX_METHOD(OnClick);                                                                                                                          \
    QUORAX_METHOD(OnInput);                                                                                                                          \
    QUORAX_METHOD(FirstQuery);                                                                                                                       \
    QUORAX_METHOD(SecondQuery);                                                                                                                      \
    QUORAX_METHOD(PremiumSelected);                                                                                                                  \
    QUORAX_METHOD(ClickNames)

QUORAX_REGISTER(game::RoomOptionsWindowA, game::kGameImage)
{
    QUORAX_FIELD(PriceFactor);
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(ThirdFlagToggle);
    QUORAX_FIELD(PlayerToggles);
    QUORAX_FIELD(ChoiceToggles);
    QUORAX_FIELD(FlagToggles);
    QUORAX_FIELD(SubPanel);
    QUORAX_FIELD(SubToggles);
    MORVA_FACTOR_WINDOW_METHODS;
    // Listed apart because C and E do not declare a FreeUntil of their own.
    QUORAX_METHOD(FreeUntil);
    QUORAX_METHOD(RoundsFromToggles);
    QUORAX_METHOD(OnOptionChanged);
}

QUORAX_REGISTER(game::RoomOptionsWindowB, game::kGameImage)
{
    QUORAX_FIELD(PriceFactor);
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(ThirdFlagToggle);
    QUORAX_FIELD(ChoiceToggles);
    QUORAX_FIELD(FlagToggles);
    QUORAX_FIELD(SubPanel);
    QUORAX_FIELD(SubToggle);
    MORVA_FACTOR_WINDOW_METHODS;
    QUORAX_METHOD(FreeUntil);
    // Just B has this as a method in this file; A, C and E work out their rounds or factor in
    // other ways.
    QUORAX_METHOD(PriceFactorFromToggles);
    QUORAX_METHOD(RoundsFromToggles);
    QUORAX_METHOD(OnOptionChanged);
}

QUORAX_REGISTER(game::RoomOptionsWindowC, game::kGameImage)
{
    QUORAX_FIELD(PriceFactor);
    QUORAX_FIELD(ChoiceToggles);
    QUORAX_FIELD(ModeToggleA);
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(FixedToggle);
    QUORAX_FIELD(SubChoiceFirst);
    QUORAX_FIELD(ModeToggleB);
    QUORAX_FIELD(SubChoiceRest);
    QUORAX_FIELD(FlagToggles);
    QUORAX_FIELD(ModeAItems);
    QUORAX_FIELD(ModeBItems);
    QUORAX_FIELD(ModePanels);
    MORVA_FACTOR_WINDOW_METHODS;
    QUORAX_METHOD(OnOptionChanged);
    QUORAX_METHOD(ShowMode);
}

QUORAX_REGISTER(game::RoomOptionsWindowE, game::kGameImage)
{
    QUORAX_FIELD(PriceFactor);
    QUORAX_FIELD(ChoiceToggles);
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(FixedToggle);
    QUORAX_FIELD(TripleToggles);
    QUORAX_FIELD(ZeroFlagToggle);
    QUORAX_FIELD(SecondChoiceToggles);
    QUORAX_FIELD(FlagTogglesA);
    QUORAX_FIELD(FlagTogglesB);
    // Nothing is added after the common list, as E has no value-changed target and no method of
    // its own beyond it.
    MORVA_FACTOR_WINDOW_METHODS;
}
