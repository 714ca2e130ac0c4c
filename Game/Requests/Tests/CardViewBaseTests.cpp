// The card views' abstract base: an abstract class that declares its eleven virtual operations in
// their slot order (the metadata the views' overrides are bound by).
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/UI/CardViewBase.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace card_view_base_tests
{
    using namespace game_test;
    using quorax::TypeOf;

    TEST(CardViewBaseTests, TheElevenAbstractOperationsInSlotOrder)
    {
        using System::Reflection::BindingFlags;
        Ref<System::Type> type = TypeOf<game::CardViewBase>();
        EXPECT_TRUE(type->get_IsAbstract());
        Ref<Array<Ref<System::Reflection::MethodInfo>>> methods =
            type->GetMethods((BindingFlags)((int32_t)BindingFlags::Public | (int32_t)BindingFlags::Instance | (int32_t)BindingFlags::DeclaredOnly));
        std::vector<std::string> names;
        for (int32_t i = 0; i < methods->get_Length(); ++i)
        {
            EXPECT_TRUE(methods->at(i)->get_IsVirtual()) << Utf8(methods->at(i)->get_Name());
            names.push_back(Utf8(methods->at(i)->get_Name()));
        }
        const std::vector<std::string> slots = { "SetAllActive", "CreateHand", "TakeBottomCards", "GetRaisedCards", "RemovePlayedCards", "LayoutRow",
                                                 "FillRow", "AssignSeats", "RefreshSeatPanels", "CreateCard", "OnLeave" };
        EXPECT_EQ(names, slots);
    }
}
