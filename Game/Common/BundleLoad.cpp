/*
 * Records the start of a package part's load and, when a part is done, tells ResourceService which
 * package to open next.
 */
#include "Game/Common/BundleLoad.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/UI/DeploymentTexts.h"
#include "Game/UI/ResourceService.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    // Only the package name and the text reach the record; the loader and the last string are
    // unused.
    void BundleLoad::Start(Ref<BundleManager>, Ref<String> packageName, Ref<String> text, Ref<String>)
    {
        CallRecord::Add(String::Concat(String::Concat(QUORAX_STR("BundleLoad.Start("), packageName, QUORAX_STR(",")), text, QUORAX_STR(")")));
    }

    void BundleLoad::OnPartLoaded(Ref<BundleManager>)
    {
        if (String::op_Equality(ResourceService::CurrentPackage, Ref<String>(QuoraxStringNew(deployment::kSpecialPackage))))
        {
            // Cleared before OpenPackage, so the main package is opened with no current package
            // set.
            ResourceService::CurrentPackage = nullptr;
            ResourceService::OpenPackage(Ref<String>(QuoraxStringNew(deployment::kMainPackage)));
        }
        else
            ResourceService::OpenPackage(nullptr);
    }
}

QUORAX_REGISTER(game::BundleLoad, game::kGameImage)
{
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnPartLoaded);
}
