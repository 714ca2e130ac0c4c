#pragma once
// [SECTION] RoomRulesForm: the room-creation form of one card game. Its controls map to
// and from the room's rule text, 9 digit characters: 0, 2, 3, 6, 7, 8 one toggle each
// ('1' on); 1 the index of the first toggle on in its group plus 3 ('0' when none is on);
// 4 and 5 a group of two ('0' the first toggle on, else '1').
//   - CollectRules fills the room request (refused, untouched, for a negative price);
//     ApplyRoom shows a room's rules, read-only for a room the user is in. A group toggle
//     is shown on alone, the others of its group off; a character outside its group's
//     range shows none of them on, and a rule text too short reads its missing
//     positions as '0'.
//   - ShowCost (its RefreshCost) reports the rounds' cost (rounds / the game's price), or
//     before the free-until date the last day before it.

#include "Game/Session/Room/RoomOptionHelper.h"

namespace MorvaEngine
{
    class Animator;
}

namespace game
{
    class RoomRulesForm : public RoomOptionHelper
    {
        QUORAX_CLASS(RoomRulesForm, "", "RoomRulesForm", RoomOptionHelper)

    public:
        using ToggleRef = Ref<MorvaEngine::UI::Toggle>;
        using ToggleArray = Ref<Array<ToggleRef>>;
        static constexpr int32_t kRuleLength = 9;
        static constexpr const char* kSettingsFirst = "0";
        static constexpr const char* kAppliedText = "房间规则";
        static constexpr const char* kDeadlineJoin = "/";
        static constexpr const char* kDeadlineEnd = " is the last day before the change";
        static constexpr const char* kAnimatorParameter = "state";
        static constexpr const char* kDependencyA = "rule_7";
        static constexpr const char* kDependencyB = "rule_8";

        RoomRulesForm() {}
        int32_t GetRounds();
        bool CollectRules(Ref<RoomRule>& request) override;
        void ApplyRoom(Ref<RoomInfo> room);
        void ShowRoom(Ref<RoomInfo> room) override { ApplyRoom(room); }
        void ShowCost();
        void RefreshCost() override { ShowCost(); }
        bool CheckDependency(Ref<MorvaEngine::Component> control) override;
        void OnToggleChanged(bool on);
        static void ResetAnimator(Ref<MorvaEngine::Animator> animator);
        int32_t NumberQuery() override { return 4; }

        ToggleRef Rule0Toggle;
        ToggleArray Rule1Group;  // the k-th: digit 3 + k
        ToggleRef Rule2Toggle;
        ToggleRef Rule3Toggle;
        ToggleArray Rule4Group;
        ToggleArray Rule5Group;
        ToggleRef Rule6Toggle;
        ToggleRef Rule7Toggle;
        ToggleRef Rule8Toggle;
        ToggleRef FlagToggle;  // the request's ToggleFlag
    };
}
