#include "Game/Games/CardAiGame/CardAiLibrary.h"

#include <string.h>

#include "Platform/Quorax/QuoraxPInvoke.h"

namespace game
{
    namespace
    {
        using CardAiEntry = int32_t (*)(void*);
        constexpr const char* kCardAiLibraryName = "aicard";
        constexpr int32_t kCardAiBufferSize = records::LayoutOf<CardAiRecord>::kSize;

        // Releases the layout however the call ends.
        struct CardAiLayoutRelease
        {
            void* buffer;
            ~CardAiLayoutRelease() { records::ReleaseLayout(quorax::ClassOf<CardAiRecord>(), buffer); }
        };

        int32_t CallCardAi(CardAiEntry entry, CardAiRecord& record)
        {
            alignas(4) uint8_t buffer[kCardAiBufferSize];
            memset(buffer, 0, sizeof buffer);
            CardAiLayoutRelease release{ buffer };
            records::ToLayout(record, buffer);
            const int32_t result = entry(buffer);
            CardAiRecord back{};
            records::FromLayout(buffer, back);
            record = back;
            return result;
        }
    }

    int32_t CardAiLibrary::IsOk(CardAiRecord& record)
    {
        return CallCardAi(QUORAX_PINVOKE(kCardAiLibraryName, "isOK", CardAiEntry), record);
    }

    int32_t CardAiLibrary::GetRecard(CardAiRecord& record)
    {
        return CallCardAi(QUORAX_PINVOKE(kCardAiLibraryName, "getrecard", CardAiEntry), record);
    }

    int32_t CardAiLibrary::ForwardGetRecard(CardAiRecord& record) { return GetRecard(record); }
}

QUORAX_REGISTER(game::CardAiLibrary, game::kGameImage)
{
    QUORAX_METHOD(IsOk);
    QUORAX_METHOD(GetRecard);
    QUORAX_METHOD(ForwardGetRecard);
}
