#include "Game/Common/BundleLoad.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/UI/DeploymentTexts.h"
#include "Game/UI/ResourceService.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        Ref<String> Flag(bool value) { return value ? QUORAX_STR("true") : QUORAX_STR("false"); }
    }

    int32_t BundleLoad::Begin(bool modeA, int32_t count, Ref<String> packageName, bool modeB, Ref<System::Object>, Ref<System::Object>)
    {
        BundleManager::SharedModeA = modeA;
        BundleManager::SharedCount = count;
        BundleManager::SharedPackageName = packageName;
        BundleManager::SharedModeB = modeB;
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(9);
        parts->at(0) = QUORAX_STR("BundleLoad.Begin(");
        parts->at(1) = Flag(modeA);
        parts->at(2) = QUORAX_STR(",");
        parts->at(3) = System::ToString(count);
        parts->at(4) = QUORAX_STR(",");
        parts->at(5) = packageName;
        parts->at(6) = QUORAX_STR(",");
        parts->at(7) = Flag(modeB);
        parts->at(8) = QUORAX_STR(")");
        CallRecord::Add(String::Concat(parts));
        return 1;
    }

    void BundleLoad::Start(Ref<BundleManager>, Ref<String> packageName, Ref<String> text, Ref<String>)
    {
        CallRecord::Add(String::Concat(String::Concat(QUORAX_STR("BundleLoad.Start("), packageName, QUORAX_STR(",")), text, QUORAX_STR(")")));
    }

    void BundleLoad::OnPartLoaded(Ref<BundleManager>)
    {
        if (String::op_Equality(ResourceService::CurrentPackage, Ref<String>(QuoraxStringNew(deployment::kSpecialPackage))))
        {
            ResourceService::CurrentPackage = nullptr;
            ResourceService::OpenPackage(Ref<String>(QuoraxStringNew(deployment::kMainPackage)));
        }
        else
            ResourceService::OpenPackage(nullptr);
    }
}

QUORAX_REGISTER(game::BundleLoad, game::kGameImage)
{
    QUORAX_METHOD(Begin);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnPartLoaded);
}
