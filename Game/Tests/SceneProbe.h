#pragma once
// The scene switches the request API makes while a probe lives, as the scene-changed event
// reports them (the new index of each, in order).

#include <algorithm>
#include <vector>

#include "Game/Requests/RequestApi.h"
#include "Platform/ClassLibrary/Action.h"

namespace game_test
{
    class SceneProbe
    {
    public:
        SceneProbe()
        {
            m_Handler = System::Action<int32_t, int32_t>::Create([this](int32_t, int32_t next) { m_Entered.push_back(next); });
            game::RequestApi::get_Instance()->add_SceneChanged(m_Handler);
        }
        ~SceneProbe() { game::RequestApi::get_Instance()->remove_SceneChanged(m_Handler); }
        SceneProbe(const SceneProbe&) = delete;
        SceneProbe& operator=(const SceneProbe&) = delete;

        const std::vector<int32_t>& Entered() const { return m_Entered; }
        int32_t Count(int32_t index) const { return (int32_t)std::count(m_Entered.begin(), m_Entered.end(), index); }
        void Clear() { m_Entered.clear(); }

    private:
        quorax::Ref<System::Action<int32_t, int32_t>> m_Handler;  // on the stack of the test (a root)
        std::vector<int32_t> m_Entered;
    };
}
