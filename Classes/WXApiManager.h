#pragma once
// [SECTION] The messaging bridge's shared manager (first cut): the delegate that receives
// the messaging service's responses from opened URLs; it counts them until the sign-in and
// sharing bridge exists.

#include "Platform/MessagingService/WXApi.h"

class WXApiManager : public WXApiDelegate
{
public:
    static WXApiManager& sharedManager();
    void OnResponse(const WXResponse& response) override;
    int responseCount() const { return m_Responses; }

private:
    int m_Responses = 0;
};
