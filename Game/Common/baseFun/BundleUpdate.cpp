// The bundle manager's update flow: sizes, manifest and version, the changed bundles with
// their companion files, the version file, and loading the bundle files.
#include <string>
#include <utility>
#include <vector>
#include "Game/Common/GameText.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game
{
    using System::String;
    using StringRef = BundleManager::StringRef;
    using Routine = BundleManager::Routine;
    using MorvaEngine::Debug;

    namespace
    {
        constexpr const char* kStarting = "BundleManager: start ";
        constexpr const char* kSizesRejected = "BundleManager: the sizes file is not a table of sizes: ";
        constexpr const char* kNoSize = "BundleManager: no size listed for ";
        constexpr const char* kManifestUrl = "BundleManager: manifest from ";
        constexpr const char* kManifestFailed = "BundleManager: no manifest bundle ";
        constexpr const char* kVersionUrl = "BundleManager: version from ";
        constexpr const char* kVersionFailed = "BundleManager: no version text ";
        constexpr const char* kCurrent = "BundleManager: bundles current: ";
        constexpr const char* kNotCurrent = "BundleManager: bundles not current";
        constexpr const char* kDownloading = "BundleManager: downloading changed bundles";
        constexpr const char* kNoFetchedBundle = "BundleManager: no manifest bundle fetched: ";
        constexpr const char* kNoManifestAsset = "BundleManager: the manifest bundle holds no manifest";
        constexpr const char* kManifestError = "BundleManager: reading the manifest failed: ";
        constexpr const char* kVersionSame = "BundleManager: stored version is current";
        constexpr const char* kVersionDiffers = "BundleManager: stored version differs: ";
        constexpr const char* kRunStart = "BundleManager: download run, variant ";
        constexpr const char* kRunCount = ", bundles ";
        constexpr const char* kUnsafeName = "BundleManager: not a usable bundle name: ";
        constexpr const char* kOtherVariant = "BundleManager: other variant, skipped: ";
        constexpr const char* kEntry = "BundleManager: entry ";
        constexpr const char* kStopped = "BundleManager: download run stopped at ";
        constexpr const char* kDone = "BundleManager: downloaded ";
        constexpr const char* kRunComplete = "BundleManager: download run complete: ";
        constexpr const char* kBundleFailed = "BundleManager: bundle download failed: ";
        constexpr const char* kCompanionFailed = "BundleManager: companion download failed: ";
        constexpr const char* kUpdateSeparator = " ";
        constexpr int32_t kLoaderVersion = 530;

        // busyState is 0 again on every way out of a bundle load.
        struct Busy
        {
            Busy() { BundleManager::busyState = BundleManager::kLoadingAsset; }
            ~Busy() { BundleManager::busyState = BundleManager::kIdle; }
        };

        // [SECTION] The sizes file: { "name": count, ... } and nothing else.
        struct SizeParser
        {
            const std::string& text;
            size_t at = 0;

            void Space()
            {
                while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
                    ++at;
            }
            bool Take(char c)
            {
                Space();
                if (at >= text.size() || text[at] != c)
                    return false;
                ++at;
                return true;
            }
            static int Hex(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }
            // A JSON string as UTF-16 units.
            bool Name(std::u16string& out)
            {
                out.clear();
                if (!Take('"'))
                    return false;
                std::string plain;  // UTF-8 not yet converted
                const auto flush = [&] {
                    const size_t units = QuoraxUTF8ToUTF16(plain.data(), plain.size(), nullptr);
                    std::u16string part(units, u'\0');
                    QuoraxUTF8ToUTF16(plain.data(), plain.size(), part.data());
                    out += part;
                    plain.clear();
                };
                for (;;)
                {
                    if (at >= text.size())
                        return false;
                    char c = text[at++];
                    if (c == '"')
                        break;
                    if ((unsigned char)c < 0x20)
                        return false;
                    if (c != '\\')
                    {
                        plain += c;
                        continue;
                    }
                    if (at >= text.size())
                        return false;
                    c = text[at++];
                    switch (c)
                    {
                        case '"': case '\\': case '/': plain += c; break;
                        case 'b': plain += '\b'; break;
                        case 'f': plain += '\f'; break;
                        case 'n': plain += '\n'; break;
                        case 'r': plain += '\r'; break;
                        case 't': plain += '\t'; break;
                        case 'u':
                        {
                            if (at + 4 > text.size())
                                return false;
                            int value = 0;
                            for (int i = 0; i < 4; ++i)
                            {
                                const int digit = Hex(text[at++]);
                                if (digit < 0)
                                    return false;
                                value = value * 16 + digit;
                            }
                            flush();
                            out += (char16_t)value;
                            break;
                        }
                        default: return false;
                    }
                }
                flush();
                return true;
            }
            bool Count(int32_t& out)
            {
                Space();
                const size_t start = at;
                int64_t value = 0;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                {
                    value = value * 10 + (text[at++] - '0');
                    if (value > INT32_MAX)
                        return false;
                }
                if (at == start || (text[start] == '0' && at - start > 1))
                    return false;
                out = (int32_t)value;
                return true;
            }
        };
    }

    bool BundleManager::ParseSizes(StringRef json, Ref<SizeMap> sizes)
    {
        sizes->Clear();
        if (json.Get() == nullptr)
            return false;
        std::string text(QuoraxUTF16ToUTF8(json->Chars(), (size_t)json->get_Length(), nullptr), '\0');
        QuoraxUTF16ToUTF8(json->Chars(), (size_t)json->get_Length(), text.data());
        SizeParser p{ text };
        std::vector<std::pair<std::u16string, int32_t>> read;
        bool ok = p.Take('{');
        if (ok && !p.Take('}'))
        {
            for (;;)
            {
                std::u16string name;
                int32_t count = 0;
                if (!p.Name(name) || !p.Take(':') || !p.Count(count))
                {
                    ok = false;
                    break;
                }
                read.emplace_back(std::move(name), count);
                if (p.Take(','))
                    continue;
                ok = p.Take('}');
                break;
            }
        }
        p.Space();
        if (!ok || p.at != text.size())
            return false;
        for (const auto& entry : read)
            sizes->set_Item(StringRef(QuoraxStringNewUTF16(entry.first.data(), (int32_t)entry.first.size())), entry.second);
        return true;
    }

    int32_t BundleManager::SizeOf(StringRef name)
    {
        int32_t size = 0;
        if (bundleSizes.Get() != nullptr && bundleSizes->TryGetValue(name, size))
            return size;
        LevelLog::Warning(String::Concat(Text(kNoSize), name));
        return 0;
    }

    Routine BundleManager::Start(bool download, Ref<LoadResult> result)
    {
        Ref<BundleManager> self(this);
        if (logLevel > 0)
            LevelLog::Info(String::Concat(Text(kStarting), self->remoteBase, Text(kUpdateSeparator),
                                          String::Concat(self->manifestName, Text(kUpdateSeparator), System::ToString(download))));
        for (Routine inner = self->Prepare(download, result); inner->MoveNext();)
            co_yield inner->get_Current();
    }

    Routine BundleManager::Prepare(bool download, Ref<LoadResult> result)
    {
        Ref<BundleManager> self(this);
        result->status = LoadResult::kFailed;
        self->fetchedBundle = nullptr;
        const StringRef bundleFile = String::Concat(self->manifestName, QUORAX_STR("."), Extension());
        const StringRef versionFile = String::Concat(self->manifestName, Text(kVersionSuffix));
        if (loadMode == 0)
            self->useLocal = true;
        else
        {
            self->useLocal = localModeSelector->Invoke(self);
            if (self->manifest.Get() == nullptr)
            {
                bool haveSizes = true;
                const StringRef sizesPath = String::Concat(self->localFolder, Text(kSizesFileName));
                if (!self->useLocal)
                {
                    Ref<DownloadBuffer> buffer = New<DownloadBuffer>();
                    for (Routine inner = self->QueuedDownload(self->GetUrl(Text(kSizesFileName)), buffer, sizesPath); inner->MoveNext();)
                        co_yield inner->get_Current();
                    haveSizes = buffer->completed;
                    buffer->Dispose();
                }
                if (haveSizes)
                {
                    StringRef json;
                    if (System::IO::File::Exists(sizesPath))
                        json = System::Text::Encoding::get_UTF8()->GetString(System::IO::File::ReadAllBytes(sizesPath));
                    if (!ParseSizes(json, self->bundleSizes))
                        LevelLog::Error(String::Concat(Text(kSizesRejected), sizesPath));
                    remainingBytes -= self->SizeOf(bundleFile);
                    Debug::Log(String::Concat(Text(kManifestUrl), self->GetUrl(bundleFile)));
                    Ref<LoadResult> fetched = New<LoadResult>();
                    for (Routine inner = self->Fetch(self->GetUrl(bundleFile), String::Concat(self->localFolder, bundleFile), kFetchManifest, fetched);
                         inner->MoveNext();)
                        co_yield inner->get_Current();
                    if (fetched->status == LoadResult::kFailed && logLevel > 0)
                        LevelLog::Error(String::Concat(Text(kManifestFailed), bundleFile));
                    if (fetched->status != LoadResult::kFailed)
                        self->LoadManifest();
                }
            }
            if (self->manifest.Get() != nullptr)
            {
                Debug::Log(String::Concat(Text(kVersionUrl), self->GetUrl(versionFile)));
                Ref<LoadResult> fetched = New<LoadResult>();
                for (Routine inner = self->Fetch(self->GetUrl(versionFile), String::Concat(self->localFolder, versionFile), kFetchVersion, fetched);
                     inner->MoveNext();)
                    co_yield inner->get_Current();
                if (fetched->status == LoadResult::kFailed && logLevel > 0)
                    LevelLog::Error(String::Concat(Text(kVersionFailed), versionFile));
            }
        }
        const bool current = self->useLocal || self->IsVersionCurrent();
        if (current)
        {
            self->ready = true;
            if (self->manifest.Get() != nullptr && preloadAllBundles)
                for (Routine inner = self->LoadAllBundleFiles(); inner->MoveNext();)
                    co_yield inner->get_Current();
            if (logLevel > 3)
                LevelLog::Info(String::Concat(Text(kCurrent), self->manifestName));
        }
        else
        {
            LevelLog::Info(Text(kNotCurrent));
            if (self->manifest.Get() != nullptr && download)
            {
                LevelLog::Info(Text(kDownloading));
                for (Routine inner = self->DownloadChangedBundles(); inner->MoveNext();)
                    co_yield inner->get_Current();
            }
        }
        if (!self->ready)
        {
            result->status = LoadResult::kFailed;
            co_return;
        }
        if (statusCallback.Get() != nullptr)
            statusCallback->Invoke(self, kStatusReady, String::Empty(), true);
        result->status = LoadResult::kSaved;
    }

    void BundleManager::LoadManifest()
    {
        if (manifest.Get() != nullptr)
            return;
        if (fetchedBundle.Get() == nullptr)
        {
            LevelLog::Info(String::Concat(Text(kNoFetchedBundle), manifestName));
            return;
        }
        try
        {
            Ref<MorvaEngine::Object> asset = fetchedBundle->LoadAsset(Text(kManifestAssetName), TypeOf<MorvaEngine::AssetBundleManifest>());
            manifest = Cast<MorvaEngine::AssetBundleManifest>(asset);
            if (manifest.Get() == nullptr)
                LevelLog::Info(Text(kNoManifestAsset));
            fetchedBundle->Unload(false);
            fetchedBundle = nullptr;
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            LevelLog::Error(String::Concat(Text(kManifestError), w.Exception()->get_Message()));
        }
    }

    bool BundleManager::IsVersionCurrent()
    {
        if (offlineMode && manifest.Get() == nullptr)
            return true;
        StringRef stored = Text(kDefaultStoredVersion);
        const StringRef path = String::Concat(localFolder, manifestName, Text(kVersionSuffix));
        if (System::IO::File::Exists(path))
            stored = System::IO::File::ReadAllText(path);
        if (String::CompareOrdinal(stored, versionText) == 0)
        {
            LevelLog::Info(Text(kVersionSame));
            return true;
        }
        LevelLog::Info(String::Concat(Text(kVersionDiffers), manifestName));
        return false;
    }

    Routine BundleManager::DownloadChangedBundles()
    {
        Ref<BundleManager> self(this);
        if (self->manifest.Get() == nullptr)
            co_return;
        self->bundleNames = self->manifest->GetAllAssetBundles();
        self->bundleCount = self->bundleNames->get_Length();
        if (logLevel >= 4)
            LevelLog::Error(String::Concat(Text(kRunStart), System::ToString(self->variant), Text(kRunCount), System::ToString(self->bundleCount)));
        for (int32_t i = self->processedCount; i < self->bundleCount; ++i)
        {
            const StringRef name = self->bundleNames->at(i);
            if (!BaseFun::IsSafeName(name))
            {
                LevelLog::Error(String::Concat(Text(kUnsafeName), name));
                ++self->processedCount;
                continue;
            }
            if (IsOtherVariant(name, self->variant))
            {
                ++self->processedCount;
                if (logLevel >= 4)
                    LevelLog::Info(String::Concat(Text(kOtherVariant), name));
                continue;
            }
            if (logLevel >= 4)
                LevelLog::Info(String::Concat(Text(kEntry), System::ToString(i), Text(kUpdateSeparator),
                                              String::Concat(name, Text(kUpdateSeparator), System::ToString(self->processedCount))));
            Ref<LoadResult> result = New<LoadResult>();
            for (Routine inner = self->DownloadBundle(name, 0, result); inner->MoveNext();)
                co_yield inner->get_Current();
            if (result->status == LoadResult::kFailed)
            {
                LevelLog::Warning(String::Concat(Text(kStopped), System::ToString(i)));
                co_return;
            }
            ++self->processedCount;
            LevelLog::Info(String::Concat(Text(kDone), name));
        }
        BaseFun::WriteFile(String::Concat(self->localFolder, self->manifestName, Text(kVersionSuffix)), self->versionText);
        co_yield nullptr;
        self->processedCount = 0;
        LevelLog::Info(String::Concat(Text(kRunComplete), self->manifestName));
        self->ready = true;
    }

    Routine BundleManager::DownloadBundle(StringRef name, int32_t, Ref<LoadResult> result)
    {
        Ref<BundleManager> self(this);
        result->status = LoadResult::kFailed;
        self->fetchedBundle = nullptr;
        const StringRef url = self->GetUrl(name);
        for (Routine inner = self->Fetch(url, String::Concat(self->localFolder, name), kFetchFile, result); inner->MoveNext();)
            co_yield inner->get_Current();
        if (result->status == LoadResult::kFailed && logLevel > 0)
            LevelLog::Error(String::Concat(Text(kBundleFailed), url));
        if (result->status == LoadResult::kSaved)
        {
            const StringRef companion = String::Concat(url, Text(kCompanionSuffix));
            for (Routine inner = self->Fetch(companion, String::Concat(self->localFolder, name, Text(kCompanionSuffix)), kFetchFile, result);
                 inner->MoveNext();)
                co_yield inner->get_Current();
            if (result->status == LoadResult::kFailed && logLevel > 0)
                LevelLog::Error(String::Concat(Text(kCompanionFailed), companion));
        }
        if (result->status != LoadResult::kFailed)
            for (Routine inner = self->LoadBundleFile(name, false); inner->MoveNext();)
                co_yield inner->get_Current();
    }

    Routine BundleManager::LoadBundleFile(StringRef name, bool reload)
    {
        Ref<BundleManager> self(this);
        {
            Busy busy;
            if (BaseFun::GetEngineVersion() >= kLoaderVersion)
            {
                Ref<BundleEntry> entry;
                const bool known = LoadedBundles()->TryGetValue(name, entry);
                if (!known || reload)
                {
                    if (!known)
                        entry = New<BundleEntry>();
                    else if (MorvaEngine::Object::op_Implicit(entry->bundle))
                        entry->bundle->Unload(false);
                    Ref<MorvaEngine::AssetBundleCreateRequest> request =
                        MorvaEngine::AssetBundle::LoadFromFileAsync(String::Concat(self->localFolder, name));
                    co_yield request;
                    entry->bundle = request->get_assetBundle();
                    entry->fileName = name;
                    entry->manifestName = self->manifestName;
                    if (!known)
                        LoadedBundles()->set_Item(name, entry);
                }
            }
        }
        if (!offlineMode)
            remainingBytes -= self->SizeOf(name);
    }

    Routine BundleManager::LoadAllBundleFiles()
    {
        Ref<BundleManager> self(this);
        if (self->manifest.Get() == nullptr)
            co_return;
        Ref<Array<StringRef>> names = self->manifest->GetAllAssetBundles();
        for (int32_t i = 0; i < names->get_Length(); ++i)
        {
            const StringRef name = names->at(i);
            if (!BaseFun::IsSafeName(name))
            {
                LevelLog::Error(String::Concat(Text(kUnsafeName), name));
                continue;
            }
            if (IsOtherVariant(name, self->variant))
                continue;
            for (Routine inner = self->LoadBundleFile(name, false); inner->MoveNext();)
                co_yield inner->get_Current();
        }
    }
}
