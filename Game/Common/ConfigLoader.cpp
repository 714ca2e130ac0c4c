#include "Game/Common/ConfigLoader.h"

#include "Game/Common/ConfigTable.h"

namespace game
{
    int32_t ConfigLoader::Advance()
    {
        const StringRef name = Pending;
        if (System::String::IsNullOrEmpty(name))
            return 0;
        Ref<ConfigTable> table = New<ConfigTable>();
        if (!table->Load(name, false))
            return kFailed;
        Current = table;
        Pending = nullptr;
        return table->Count();
    }

    ConfigLoader::StringRef ConfigLoader::TakePending()
    {
        const StringRef name = Pending;
        Pending = nullptr;
        return name;
    }

    void ConfigLoader::ResetForTests()
    {
        Pending = nullptr;
        Current = nullptr;
    }
}

QUORAX_REGISTER(game::ConfigLoader, game::kBaseUiImage)
{
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Advance);
    QUORAX_METHOD(get_PendingName);
    QUORAX_METHOD(TakePending);
    QUORAX_FIELD(Pending);
    QUORAX_FIELD(Current);
}
