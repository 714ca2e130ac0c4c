#include "Classes/WXApiManager.h"

WXApiManager& WXApiManager::sharedManager()
{
    static WXApiManager s_Manager;
    return s_Manager;
}

void WXApiManager::OnResponse(const WXResponse&)
{
    ++m_Responses;
}
