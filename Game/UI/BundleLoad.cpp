/*
 * Checks a package part's inputs, sets up the loader's paths and drives the loader's update flow
 * as a coroutine that reports progress after each step. Control passes from Start to LoadPart and,
 * on success, to OnPartLoaded, which asks ResourceService for the next package step. The loader's
 * ready flag carries the outcome: Start lowers it, and it has to be up again when the flow ends,
 * or the load counts as failed.
 */
#include "Game/UI/BundleLoad.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/UI/ResourceService.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        void ReportPartProgress(Ref<BundleManager> loader, float share)
        {
            if (LaunchCallbacks::OnProgress.Get() != nullptr)
                LaunchCallbacks::OnProgress->Invoke(loader, share);
        }

        // The share of the part done while its update flow runs: never 1 before it ends.
        float PartShare(const Ref<BundleManager>& loader)
        {
            // Holding the share below 1 keeps the value 1 for LoadPart, which reports it only
            // after its success check.
            constexpr float kBeforeEnd = 0.99f;
            // The casts keep the fraction: 3 of 4 bundles give 0.75, while 4 of 4 give 1, which is
            // cut to 0.99 below.
            float share = loader->bundleCount > 0 ? (float)loader->processedCount / (float)loader->bundleCount : BundleManager::downloadProgress;
            // The negated test also catches NaN, which fails every comparison and would slip
            // through a plain test for less than zero.
            if (!(share >= 0.0f))
                share = 0.0f;
            return share < kBeforeEnd ? share : kBeforeEnd;
        }
    }

    void BundleLoad::Start(Ref<BundleManager> loader, Ref<String> packageName, Ref<String> text, Ref<String> second)
    {
        if (loader.Get() == nullptr || String::IsNullOrEmpty(text))
        {
            LevelLog::Error(game::Text(kNoPartLog));
            return;
        }
        if (!MorvaEngine::Object::op_Implicit(BaseFun::coroutineRunner))
        {
            LevelLog::Error(game::Text(kNoRunnerLog));
            ResourceService::CurrentPackage = nullptr;
            return;
        }
        LevelLog::Info(String::Concat(game::Text(kStartLog), packageName, game::Text("/"), text));
        AssetLoader::ConfigurePaths(loader, packageName, text, second);
        // Lowered before the coroutine starts, since a flag left up by an earlier load could make
        // LoadPart take an unfinished one for a success.
        loader->ready = false;
        BaseFun::StartCoroutine(LoadPart(loader, text));
    }

    Ref<System::Collections::IEnumerator> BundleLoad::LoadPart(Ref<BundleManager> loader, Ref<String> text)
    {
        Ref<LoadResult> result = New<LoadResult>();
        ReportPartProgress(loader, 0.0f);
        // What the inner flow yields is handed on to the coroutine runner, and progress is read
        // only after the flow is resumed.
        for (Ref<System::Collections::IEnumerator> flow = loader->Start(!BundleManager::useResourceLoader, result); flow->MoveNext();)
        {
            co_yield flow->get_Current();
            ReportPartProgress(loader, PartShare(loader));
        }
        if (!loader->ready || result->status == LoadResult::kFailed)
        {
            // The status alone can bring control here with the flag still up, so it is lowered in
            // either case.
            loader->ready = false;
            LevelLog::Error(String::Concat(game::Text(kFailedLog), text));
            NoticeService::get_Instance()->Show(game::Text(kFailedNotice));
            ResourceService::CurrentPackage = nullptr;
            co_return;
        }
        ReportPartProgress(loader, 1.0f);
        OnPartLoaded(loader);
    }

    // The loader is not used: the next step depends only on ResourceService::CurrentPackage, which
    // therefore has to stay set until the load ends.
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
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnPartLoaded);
    QUORAX_METHOD(LoadPart);
}
