/*
 * Declares the window classes on which a user picks the rules of a room, one class per game, built
 * on RoomOptionHelper. Data runs both ways through them: ShowRoom carries a room's rules to the
 * controls, FillRules carries the state of the controls back, and clicks, input and value changes
 * lead to RefreshCost in between. The controls themselves hold the choice, so there is no second
 * copy of it to keep in step. The constructors create no control, so the toggles, inputs and
 * panels have to be filled in before those methods run. Windows with named clicks share one name
 * table per class, made when first asked for.
 */
#pragma once
// [SECTION] The room options windows, one per game: each shows a room's rules on its
// toggles (ShowRoom, read-only for a room the user is in), reports the room's cost through
// the cost callback (RefreshCost), reacts to clicks and input on its controls and writes the
// chosen rules into a rules record (FillRules). The positions each window owns in the
// option text are in RoomOptionPositions.h, the texts in RoomOptionTexts.h.
//   - Windows A to E: a PriceFactor (1, 2 or 4) from their rounds toggles, a premium choice
//     and a cost of price x factor (A: rounds / the current game's cost value), a name
//     table of their clicks built once per class, and OnInput for the score input.
//   - Windows F to L: cost = rounds / the premium price (0 for price 0); rounds from the
//     first rounds toggle on ((i + 1) x RoundsStep, none: one step); ShowRoom maps the
//     stored rounds back by plain division, and rounds off the toggles raise the index
//     error; three value-changed targets only refresh the cost.
//   - Window J: three variants, a price by the premium choice, a count below the rounds and
//     interlocked option groups (variant 1 has no group: clicks on it change nothing).
//   - A free period (A, B and F): before FreeUntil the cost is 0 with a note naming the
//     last free day.

#include "Game/Session/Room/RoomOptionHelper.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System::Collections::Generic
{
    // A forward declaration is enough because this header touches the dictionary just through Ref;
    // a source file that fills or searches a table includes the full Dictionary header itself.
    template<class K, class V> class Dictionary;
}

namespace game
{
    // The windows do not derive from this class: they derive from RoomOptionHelper and take just
    // the aliases from here, so an instance member added here would not reach them.
    class RoomOptionsWindowBase
    {
    public:
        using ToggleRef = Ref<MorvaEngine::UI::Toggle>;
        using Toggles = Ref<Array<ToggleRef>>;
        using NameTable = System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>;
        // Forgets the click-name tables of every window (each is built again on first use).
        static void ResetForTests();
    };

    // [SECTION] Window D (the full shape of windows A to E)
    class RoomOptionsWindowD : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowD, "", "RoomOptionsWindowD", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;
        using NameTable = RoomOptionsWindowBase::NameTable;

        // Starts at 1, the factor of the smallest rounds choice, so the field holds a usable value
        // before the first refresh.
        RoomOptionsWindowD() : PriceFactor(1) {}
        // The unit in which rounds are counted: with the factors 1, 2 and 4 a step of 4 stands for
        // 4, 8 and 16 rounds.
        int32_t RoundsStep() override { return 4; }
        void RefreshCost() override;
        void ShowRoom(Ref<RoomInfo> room) override;
        // The record comes as a non-const reference, so an implementation can write into it or put
        // another one in its place; the result tells the caller whether the choices were accepted.
        bool FillRules(Ref<RoomRule>& rules) override;
        bool OnClick(Ref<UiItem> event, int32_t value) override;
        bool OnInput(Ref<UiItem> event, Ref<System::String> text) override;
        int32_t FirstQuery() { return 3; }
        int32_t SecondQuery() { return 4; }
        bool PremiumSelected();
        int32_t PriceFactorFromToggles();
        int32_t RoundsFromToggles();
        int32_t PlayerChoice();
        int32_t ChoiceA();
        int32_t ChoiceB();
        int32_t ReadExtraCount();
        // Takes no argument, unlike the targets of windows F to L, which get the new toggle value
        // and drop it.
        void OnOptionChanged() { RefreshCost(); }
        static Ref<NameTable> ClickNames();

        int32_t PriceFactor;
        Toggles PlayerToggles;
        Toggles RoundToggles;
        ToggleRef ThirdFlagToggle;
        Toggles ChoiceTogglesA;
        Toggles ChoiceTogglesB;
        Toggles FlagTogglesA;
        Toggles FlagTogglesB;
        Toggles FlagTogglesC;
        Ref<MorvaEngine::GameObject> ExtraPanel;
        // Being static inline, this is a single table for the whole program and for every window
        // of the class. Null means not built yet, so clearing it is enough to have it made again.
        static inline Ref<NameTable> ClickNameTable;

    private:
        Ref<MorvaEngine::UI::InputField> ExtraInput();
    };

    // [SECTION] Windows F to L
// What windows F to L declare alike: the overrides, the queries and the three value-changed
// targets.
#define MORVA_ROUNDS_WINDOW_DECLARATIONS                                                                     \
    void RefreshCost() override;                                                                            \
    void ShowRoom(Ref<RoomInfo> room) override;                                                             \
    bool FillRules(Ref<RoomRule>& rules) override;                                                          \
    int32_t RoundsFromToggles();                                                                            \
    int32_t InputRounds();                                                                                  \
    bool FixedToggleOn();                                                                                   \
    void OnOptionChanged(bool value) { (void)value, RefreshCost(); }                                        \
    void OnOptionChangedB(bool value) { (void)value, RefreshCost(); }                                       \
    void OnOptionChangedC(bool value) { (void)value, RefreshCost(); }
    // The one window of the F to L family with its own FreeUntil and RoundsStep; the others take
    // both from RoomOptionHelper, so a change to the helper's values reaches them but not this
    // class.
    class RoomOptionsWindowF : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowF, "", "RoomOptionsWindowF", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;

        RoomOptionsWindowF() {}
        // Reads the static field at each call, so a change to FreeDate takes effect at once for
        // windows that already exist.
        System::DateTime FreeUntil() override { return FreeDate; }
        // By the rounds rule of this family the first toggle stands for 4 rounds, the second for 8
        // and the third for 12, and back again 12 / 4 - 1 = 2. Windows A and B differ: their third
        // choice is 16.
        int32_t RoundsStep() override { return 4; }
        // No semicolon follows because the macro ends in a function body. Six classes use it (F,
        // G, H, I, K and L), so a signature changed there needs the same change in each of their
        // sources; J declares its own members.
        MORVA_ROUNDS_WINDOW_DECLARATIONS
        Toggles get_RoundToggles() { return RoundToggles; }
        ToggleRef get_ThirdFlagToggle() { return ThirdFlagToggle; }
        Toggles get_ChoiceToggles() { return ChoiceToggles; }
        ToggleRef get_FixedToggle() { return FixedToggle; }
        Ref<MorvaEngine::UI::InputField> get_RoundsInput() { return RoundsInput; }
        ToggleRef get_Position6Toggle() { return Position6Toggle; }
        ToggleRef get_Position5Toggle() { return Position5Toggle; }

        // The order in the array carries meaning: a toggle's index decides how many rounds it
        // stands for, so reordering the toggles changes the rules and the cost.
        Toggles RoundToggles;
        ToggleRef ThirdFlagToggle;
        Toggles ChoiceToggles;
        ToggleRef FixedToggle;
        Ref<MorvaEngine::UI::InputField> RoundsInput;
        ToggleRef Position6Toggle;
        ToggleRef Position5Toggle;
        // Built from year, month and day, so it is midnight at the start of that day. The period
        // ends there, and the last free day is the day before.
        static inline System::DateTime FreeDate = System::DateTime(2018, 9, 20);
    };

    // Along with J, one of the two windows that have variant tabs and override OnItemValue; a new
    // variant has to be considered in that override as well as in the tabs.
    class RoomOptionsWindowG : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowG, "", "RoomOptionsWindowG", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;

        RoomOptionsWindowG() {}
        void OnItemValue(int32_t value) override;
        MORVA_ROUNDS_WINDOW_DECLARATIONS

        Ref<Array<Ref<MorvaEngine::Component>>> VariantTabs;
        Ref<MorvaEngine::RectTransform> VariantFrame;
        Toggles RoundToggles;
        ToggleRef FixedToggle;
        ToggleRef ThirdFlagToggle;
        Ref<MorvaEngine::UI::InputField> RoundsInput;
        Toggles Position31Toggles;
        Toggles Position34Toggles;
        Toggles Position32Toggles;
    };

    // Has no RoundsStep of its own, so its rounds and the toggle it shows for a stored room both
    // depend on the helper's step.
    class RoomOptionsWindowH : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowH, "", "RoomOptionsWindowH", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;

        RoomOptionsWindowH() {}
        MORVA_ROUNDS_WINDOW_DECLARATIONS
        Toggles get_RoundToggles() { return RoundToggles; }
        ToggleRef get_FixedToggle() { return FixedToggle; }
        Ref<MorvaEngine::UI::InputField> get_RoundsInput() { return RoundsInput; }
        Toggles get_Position25Toggles() { return Position25Toggles; }
        ToggleRef get_ThirdFlagToggle() { return ThirdFlagToggle; }
        Toggles get_Position26Toggles() { return Position26Toggles; }

        Toggles RoundToggles;
        ToggleRef FixedToggle;
        Ref<MorvaEngine::UI::InputField> RoundsInput;
        Toggles Position25Toggles;
        ToggleRef ThirdFlagToggle;
        Toggles Position26Toggles;
    };

    // Offers no getters, so code that needs its controls has to use the public fields directly.
    class RoomOptionsWindowI : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowI, "", "RoomOptionsWindowI", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;

        RoomOptionsWindowI() {}
        MORVA_ROUNDS_WINDOW_DECLARATIONS

        Toggles RoundToggles;
        ToggleRef FixedToggle;
        Ref<MorvaEngine::UI::InputField> RoundsInput;
        Toggles Position26Toggles;
        ToggleRef ThirdFlagToggle;
        Toggles Position16Toggles;
        Toggles Position14Toggles;
    };

    // Its getters cover each of its control fields; a control added here without one can be
    // reached just through the field.
    class RoomOptionsWindowK : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowK, "", "RoomOptionsWindowK", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;

        RoomOptionsWindowK() {}
        MORVA_ROUNDS_WINDOW_DECLARATIONS
        Toggles get_RoundToggles() { return RoundToggles; }
        ToggleRef get_FixedToggle() { return FixedToggle; }
        Ref<MorvaEngine::UI::InputField> get_RoundsInput() { return RoundsInput; }
        ToggleRef get_ThirdFlagToggle() { return ThirdFlagToggle; }
        Toggles get_Position25Toggles() { return Position25Toggles; }
        Toggles get_Position4Toggles() { return Position4Toggles; }
        Toggles get_Position3Toggles() { return Position3Toggles; }
        Toggles get_Position26Toggles() { return Position26Toggles; }

        Toggles RoundToggles;
        ToggleRef FixedToggle;
        Ref<MorvaEngine::UI::InputField> RoundsInput;
        ToggleRef ThirdFlagToggle;
        Toggles Position25Toggles;
        Toggles Position4Toggles;
        Toggles Position3Toggles;
        Toggles Position26Toggles;
    };

    // Holds the same controls as window H except Position26Toggles.
    class RoomOptionsWindowL : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowL, "", "RoomOptionsWindowL", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;

        RoomOptionsWindowL() {}
        MORVA_ROUNDS_WINDOW_DECLARATIONS
        Toggles get_RoundToggles() { return RoundToggles; }
        ToggleRef get_FixedToggle() { return FixedToggle; }
        Ref<MorvaEngine::UI::InputField> get_RoundsInput() { return RoundsInput; }
        Toggles get_Position25Toggles() { return Position25Toggles; }
        ToggleRef get_ThirdFlagToggle() { return ThirdFlagToggle; }

        Toggles RoundToggles;
        ToggleRef FixedToggle;
        Ref<MorvaEngine::UI::InputField> RoundsInput;
        Toggles Position25Toggles;
        ToggleRef ThirdFlagToggle;
    };

    // [SECTION] Window J
    class RoomOptionsWindowJ : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowJ, "", "RoomOptionsWindowJ", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;
        using NameTable = RoomOptionsWindowBase::NameTable;
        using InputRef = Ref<MorvaEngine::UI::InputField>;

        // The controls start out as null references, and the lookups by variant can give null as
        // well, so a null does not by itself tell whether a variant lacks the control or the
        // control is not set yet.
        RoomOptionsWindowJ() {}
        void OnItemValue(int32_t value) override;
        void RefreshCost() override;
        void ShowRoom(Ref<RoomInfo> room) override;
        bool FillRules(Ref<RoomRule>& rules) override;
        // J has a click-name table like windows A to E but does not override OnInput, so input
        // events go to the helper's handling.
        bool OnClick(Ref<UiItem> event, int32_t value) override;
        // The value-changed target: a refresh while the window is active.
        void OnOptionChanged(bool value);
        static Ref<NameTable> ClickNames();

        int32_t RoundsFromToggles();
        int32_t Position16Value();
        int32_t CountValue();
        bool Position32On();
        bool GroupFirstOn();
        bool GroupOn(int32_t k);
        bool GroupAOn(int32_t k);
        int32_t Position31Value();
        int32_t Position33Value();
        bool Position10On();
        bool Position3On();
        bool PremiumSelected();

        // The members of a variant, null where it has none.
        Toggles GroupOf(int32_t variant);
        // Each of the three variants has a count input of its own, so a count typed in one variant
        // is not the one read for another.
        InputRef CountInputOf(int32_t variant);
        // There are just two sets of these toggles, A and B, for three variants. Test the result
        // for null before taking an element from it.
        Toggles Position32TogglesOf(int32_t variant);
        ToggleRef Position10ToggleOf(int32_t variant);
        // Depends on the variant having a group at all; for variant 1 there is nothing to index,
        // so test the result before asking whether it is on.
        ToggleRef GroupElementOf(int32_t variant, int32_t k);
        // The toggles behind this lookup and the next carry no variant letter in their names, so
        // the variant argument decides whether they count, not which of several sets is meant.
        Toggles Position31TogglesOf(int32_t variant);
        Toggles Position33TogglesOf(int32_t variant);

        Ref<Array<Ref<MorvaEngine::Component>>> VariantTabs;
        Ref<MorvaEngine::RectTransform> VariantFrame;
        Toggles RoundToggles;
        ToggleRef ResetToggle;
        ToggleRef ThirdFlagToggle;
        Toggles Position16Toggles;
        // A, B and C at the end of a member name mark the variant it belongs to; members without a
        // letter are not tied to one by name.
        InputRef CountInputA;
        Toggles Position32TogglesA;
        // Just OptionGroupA and OptionGroupC exist. Code that walks the variants must skip the one
        // between them.
        Toggles OptionGroupA;
        Toggles Position31Toggles;
        Toggles Position33Toggles;
        ToggleRef Position10ToggleA;
        Toggles Position32TogglesB;
        ToggleRef Position3Toggle;
        InputRef CountInputB;
        ToggleRef Position10ToggleB;
        Toggles OptionGroupC;
        InputRef CountInputC;
        ToggleRef Position10ToggleC;
        static inline Ref<NameTable> ClickNameTable;
    };

    // [SECTION] Windows A, B, C and E
    class RoomOptionsWindowA : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowA, "", "RoomOptionsWindowA", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;
        using NameTable = RoomOptionsWindowBase::NameTable;

        RoomOptionsWindowA() : PriceFactor(1) {}
        System::DateTime FreeUntil() override { return FreeDate; }
        // RoundsFromToggles of this window writes 4, 8 and 16 out as plain numbers, so changing
        // this step alone does not change the rounds it stores.
        int32_t RoundsStep() override { return 4; }
        void RefreshCost() override;
        void ShowRoom(Ref<RoomInfo> room) override;
        // Gives false for a negative score, and then the record is exactly as the caller passed
        // it, since the score is read before the first write.
        bool FillRules(Ref<RoomRule>& rules) override;
        // True means the click carried one of this window's names; false leaves it to the caller,
        // though the cost has been refreshed by then.
        bool OnClick(Ref<UiItem> event, int32_t value) override;
        bool OnInput(Ref<UiItem> event, Ref<System::String> text) override;
        int32_t FirstQuery() { return 3; }
        int32_t SecondQuery() { return 4; }
        bool PremiumSelected();
        int32_t RoundsFromToggles();
        void OnOptionChanged() { RefreshCost(); }
        static Ref<NameTable> ClickNames();

        int32_t PriceFactor;
        Toggles RoundToggles;
        ToggleRef ThirdFlagToggle;
        // The first toggle stands for the rule value 3 and the second for 4; neither being on is a
        // state of its own that FillRules handles.
        Toggles PlayerToggles;
        // The second of the pair goes with the sub-options. Window B has it the other way round:
        // there the first one does.
        Toggles ChoiceToggles;
        Toggles FlagToggles;
        // Its visibility is part of the choice, not just of the look: while it is hidden,
        // FillRules stores both sub-options as off whatever their toggles show.
        Ref<MorvaEngine::GameObject> SubPanel;
        Toggles SubToggles;
        static inline System::DateTime FreeDate = System::DateTime(2018, 11, 22);
        static inline Ref<NameTable> ClickNameTable;
    };

    class RoomOptionsWindowB : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowB, "", "RoomOptionsWindowB", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;
        using NameTable = RoomOptionsWindowBase::NameTable;

        RoomOptionsWindowB() : PriceFactor(1) {}
        System::DateTime FreeUntil() override { return FreeDate; }
        int32_t RoundsStep() override { return 4; }
        void RefreshCost() override;
        void ShowRoom(Ref<RoomInfo> room) override;
        bool FillRules(Ref<RoomRule>& rules) override;
        bool OnClick(Ref<UiItem> event, int32_t value) override;
        bool OnInput(Ref<UiItem> event, Ref<System::String> text) override;
        int32_t FirstQuery() { return 3; }
        int32_t SecondQuery() { return 4; }
        bool PremiumSelected();
        int32_t PriceFactorFromToggles();
        int32_t RoundsFromToggles();
        void OnOptionChanged() { RefreshCost(); }
        static Ref<NameTable> ClickNames();

        // Worked out again from the rounds toggles at each refresh outside the free period, so a
        // value written from elsewhere lasts just until the next one.
        int32_t PriceFactor;
        Toggles RoundToggles;
        ToggleRef ThirdFlagToggle;
        Toggles ChoiceToggles;
        Toggles FlagToggles;
        Ref<MorvaEngine::GameObject> SubPanel;
        ToggleRef SubToggle;
        // A separate field from the one in window F although both start with the same day; moving
        // one free period does not move the other.
        static inline System::DateTime FreeDate = System::DateTime(2018, 9, 20);
        static inline Ref<NameTable> ClickNameTable;
    };

    class RoomOptionsWindowC : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowC, "", "RoomOptionsWindowC", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;
        using NameTable = RoomOptionsWindowBase::NameTable;
        using Components = Ref<Array<Ref<MorvaEngine::Component>>>;

        RoomOptionsWindowC() : PriceFactor(1) {}
        // C and E use the factors 1 and 2 alone, so this step stands for 12 or 24 rounds.
        int32_t RoundsStep() override { return 12; }
        void RefreshCost() override;
        void ShowRoom(Ref<RoomInfo> room) override;
        // Accepts without reading the score or changing the record, so the caller gets back the
        // rules it passed in.
        bool FillRules(Ref<RoomRule>& rules) override
        {
            (void)rules;
            return true;
        }
        bool OnClick(Ref<UiItem> event, int32_t value) override;
        bool OnInput(Ref<UiItem> event, Ref<System::String> text) override;
        int32_t FirstQuery() { return 2; }
        int32_t SecondQuery() { return 12; }
        bool PremiumSelected();
        void OnOptionChanged() { RefreshCost(); }
        // Mode A or B: its panel and items shown, the other's hidden.
        void ShowMode(bool modeB);
        static Ref<NameTable> ClickNames();

        int32_t PriceFactor;
        Toggles ChoiceToggles;
        // An array of which just element 0 is used; the same goes for ModeToggleB and
        // SubChoiceFirst.
        Toggles ModeToggleA;
        Toggles RoundToggles;
        ToggleRef FixedToggle;
        // Together with SubChoiceRest this makes one choice of five: the first option is here and
        // the other four are there, in order.
        Toggles SubChoiceFirst;
        Toggles ModeToggleB;
        Toggles SubChoiceRest;
        Toggles FlagToggles;
        // Needs at least three entries, as does ModeBItems: switching the mode walks exactly
        // three.
        Components ModeAItems;
        Components ModeBItems;
        // Index 0 is the panel of mode A and index 1 that of mode B.
        Ref<Array<Ref<MorvaEngine::GameObject>>> ModePanels;
        static inline Ref<NameTable> ClickNameTable;
    };

    // Has the rounds rule of window C but no modes and no value-changed target, so its cost is
    // refreshed through clicks and the calls of its helper.
    class RoomOptionsWindowE : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomOptionsWindowE, "", "RoomOptionsWindowE", RoomOptionHelper)

    public:
        using ToggleRef = RoomOptionsWindowBase::ToggleRef;
        using Toggles = RoomOptionsWindowBase::Toggles;
        using NameTable = RoomOptionsWindowBase::NameTable;

        RoomOptionsWindowE() : PriceFactor(1) {}
        int32_t RoundsStep() override { return 12; }
        void RefreshCost() override;
        void ShowRoom(Ref<RoomInfo> room) override;
        bool FillRules(Ref<RoomRule>& rules) override
        {
            (void)rules;
            return true;
        }
        bool OnClick(Ref<UiItem> event, int32_t value) override;
        bool OnInput(Ref<UiItem> event, Ref<System::String> text) override;
        int32_t FirstQuery() { return 2; }
        int32_t SecondQuery() { return 12; }
        bool PremiumSelected();
        static Ref<NameTable> ClickNames();

        int32_t PriceFactor;
        Toggles ChoiceToggles;
        Toggles RoundToggles;
        ToggleRef FixedToggle;
        Toggles TripleToggles;
        // Tied to the character '0' in the option text, the reverse of the flag toggles below,
        // which go on for '1'.
        Toggles ZeroFlagToggle;
        Toggles SecondChoiceToggles;
        Toggles FlagTogglesA;
        Toggles FlagTogglesB;
        static inline Ref<NameTable> ClickNameTable;
    };
}
