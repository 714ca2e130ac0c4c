#include "Game/Common/CounterStore.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameText.h"
#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    CounterStore::CounterStore()
    {
        table = New<ConfigTable>();
        path = System::String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kFileName));
        table->Load(path, true);
    }

    Ref<CounterStore> CounterStore::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<CounterStore>();
        return s_Instance;
    }

    int32_t CounterStore::GetInt(int32_t key)
    {
        int32_t value = 0;
        return System::TryParse<int32_t>(table->GetValue(System::ToString(key)), value) ? value : 0;
    }

    void CounterStore::SetInt(int32_t key, int32_t value)
    {
        table->SetValue(System::ToString(key), System::ToString(value));
        table->Save(path);
    }
}

QUORAX_REGISTER(game::CounterStore, game::kGameImage)
{
    QUORAX_FIELD(table, QUORAX_PRIVATE);
    QUORAX_FIELD(path, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(GetInt);
    QUORAX_METHOD(SetInt);
}
