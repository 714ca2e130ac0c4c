// What the tile game object is handed from outside: the texts of its 5004 table messages,
// each meant to be the Base64 form of the 168-byte table record. The input is split at
// newlines; each line goes through the game object's intake in turn. Whatever came, the only
// managed error is Base64's refusal (format); a record is stored only from 168 bytes, with the
// line's first byte as its kind and every other byte in its stored array.
#include <string>

#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Ref;

namespace
{
    void IgnoreMahjongRecordLog(int32_t, QuoraxObject*, QuoraxObject*) {}
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // The engine's own heaps: the guard-page allocator's one mapping per allocation exhausts
    // the mapping limit within a few thousand hosted inputs.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreMahjongRecordLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fake_engine::FakeEngine& engine = fake_engine::FakeEngine::Get();
    engine.Install();
    {
        Ref<game::MahjongGame> tileGame = quorax::New<game::MahjongGame>();
        size_t start = 0;
        while (start <= size)
        {
            size_t end = start;
            while (end < size && data[end] != '\n')
                ++end;
            Ref<System::String> text(QuoraxStringNewLength(reinterpret_cast<const char*>(data + start), end - start));
            int32_t decoded = -1;
            uint8_t first = 0;
            try
            {
                Ref<quorax::Array<uint8_t>> bytes = System::Convert::FromBase64String(text);
                decoded = bytes->get_Length();
                first = decoded > 0 ? bytes->at(0) : 0;
            }
            catch (const QuoraxExceptionWrapper&)
            {
            }
            const uint8_t kindBefore = tileGame->record.kind;
            try
            {
                tileGame->OnTableData(text);
                if (decoded < 0)
                    fuzz::Fail("a text that is not Base64 was taken");
            }
            catch (const QuoraxExceptionWrapper& raised)
            {
                if (decoded >= 0 || quorax::As<System::FormatException>(raised.Exception()).Get() == nullptr)
                    fuzz::Fail("the intake raised an error that is not Base64's refusal");
            }
            const bool stored = decoded == game::mahjong136::GameRecord::kSize;
            if (tileGame->record.kind != (stored ? first : kindBefore))
                fuzz::Fail("the stored kind is not the last full record's");
            if (tileGame->record.stored.Get() != nullptr && tileGame->record.stored->get_Length() != game::mahjong136::GameRecord::kStoredBytes)
                fuzz::Fail("the stored record lost its array");
            start = end + 1;
        }
    }
    engine.Reset();
    fuzz::ReleaseFreedShadow();
    return 0;
}
