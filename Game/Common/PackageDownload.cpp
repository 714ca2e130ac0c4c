/*
 * Fetches a client package with one web request and writes it to a file, as a routine its caller
 * has to step to the end. While the request runs, each step refreshes the progress and the texts,
 * so a screen can poll them through the getters between steps. Success is flagged only after the
 * file write has returned; a failed request logs, writes nothing and leaves the flag false.
 */
#include "Game/Common/PackageDownload.h"

#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Networking/WebRequest.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    PackageDownload::PackageDownload() : progress(0.0f), succeeded(false)
    {
        texts = New<System::Collections::Generic::Dictionary<int32_t, Ref<String>>>();
    }

    Ref<String> PackageDownload::GetText(int32_t key)
    {
        Ref<String> text;
        return texts->TryGetValue(key, text) ? text : String::Empty();
    }

    Ref<String> PackageDownload::PathOf(Ref<String> fileName)
    {
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), QUORAX_STR("/"), fileName);
    }

    PackageDownload::Routine PackageDownload::Start(Ref<UpdateRecord> record, Ref<String> fileName)
    {
        using MorvaEngine::Networking::MorvaWebRequest;
        succeeded = false;
        progress = 0.0f;
        Ref<MorvaWebRequest> request = MorvaWebRequest::Get(record->Url);
        request->set_downloadHandler(New<MorvaEngine::Networking::DownloadHandlerBuffer>());
        const float started = MorvaEngine::Time::get_realtimeSinceStartup();
        request->Send();
        while (!request->get_isDone())
        {
            progress = request->get_downloadProgress();
            // The rate is the average since the start, not the current speed: 3,145,728 bytes
            // after 4 s give kb = 3072 and the texts "768" and "3072".
            const float kb = (float)request->get_downloadedBytes() / 1024.0f;
            const float elapsed = MorvaEngine::Time::get_realtimeSinceStartup() - started;
            // The first pass may run before the clock has moved; the test avoids dividing by zero
            // and casting the result to an integer.
            texts->set_Item(kRateKey, System::ToString((int32_t)(elapsed > 0.0f ? kb / elapsed : 0.0f)));
            texts->set_Item(kDownloadedKey, System::ToString((int32_t)kb));
            // Handing control back here is what keeps the wait from blocking the main thread.
            co_yield Ref<System::Object>();
        }
        if (request->get_isError())
        {
            MorvaEngine::Debug::LogError(String::Concat(QUORAX_STR("PackageDownload: "), request->get_error()));
            request->Dispose();
            co_return;
        }
        // The bytes are taken before Dispose releases the request that the handler belongs to.
        Ref<Array<uint8_t>> bytes = request->get_downloadHandler()->get_data();
        request->Dispose();
        System::IO::File::WriteAllBytes(PathOf(fileName), bytes);
        // Whole KB, rounded down: 1,536 bytes give "1". The total is set only here, so during a
        // first download its key still gives the empty text.
        const Ref<String> total = System::ToString(bytes->get_Length() / 1024);
        texts->set_Item(kDownloadedKey, total);
        texts->set_Item(kTotalKey, total);
        progress = 1.0f;
        // Set last, so an exception from the write leaves it false.
        succeeded = true;
    }
}

QUORAX_REGISTER(game::UpdateRecord, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(Version);
    QUORAX_FIELD(Url);
    QUORAX_FIELD(Sha256);
    QUORAX_FIELD(ViaHttps, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::PackageDownload, game::kGameImage)
{
    // Registered as private although the C++ members are public, which keeps them out of a mapping
    // that takes public fields, such as PackJson's.
    QUORAX_FIELD(progress, QUORAX_PRIVATE);
    QUORAX_FIELD(succeeded, QUORAX_PRIVATE);
    QUORAX_FIELD(texts, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Progress);
    QUORAX_METHOD(GetText);
    QUORAX_METHOD(PathOf);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(get_Succeeded);
}
