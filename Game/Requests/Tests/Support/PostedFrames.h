#pragma once
// What the fake engine's web requests posted: the one form field's value (URL-decoded) and the
// text frame it holds.

#include <string>
#include <vector>

#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"

namespace game_test
{
    // The value of a posted body "<name>=<url-encoded text>".
    inline std::string PostedField(const fake_engine::FakeRequest* request)
    {
        const std::string body(request->upload->data.begin(), request->upload->data.end());
        const size_t eq = body.find('=');
        const std::string value = eq == std::string::npos ? body : body.substr(eq + 1);
        std::string out;
        for (size_t i = 0; i < value.size(); ++i)
        {
            if (value[i] == '%' && i + 2 < value.size())
            {
                out.push_back((char)std::stoi(value.substr(i + 1, 2), nullptr, 16));
                i += 2;
            }
            else
            {
                out.push_back(value[i] == '+' ? ' ' : value[i]);
            }
        }
        return out;
    }

    // The header and body text of the posted frame.
    inline Ref<System::String> PostedFrame(const fake_engine::FakeRequest* request, Ref<game::MsgHead>* header)
    {
        return game::PackUtil::ParseText<game::MsgHead>(Str(PostedField(request).c_str()), header, false);
    }
}
