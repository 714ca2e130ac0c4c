#include "Classes/PlatformBridge/WXApiManager.h"

#include <stdio.h>

#include <string>

#include "Classes/PlatformBridge/MyIAPMorvaManager.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

WXApiManager& WXApiManager::sharedManager()
{
    static WXApiManager* s_Manager = new WXApiManager;
    return *s_Manager;
}

const char* WXApiManager::getErrcode(int code)
{
    if (code == 0)
        return "成功";
    if (code == -2)
        return "用户点击取消并返回";
    return "失败";
}

void WXApiManager::OnResponse(const WXResponse& response)
{
    LogString("WXApiManager resp");
    switch (response.type)
    {
        case kWXResponseShare:
        {
            const BridgeText& tag = MyIAPMorvaManager::sharedManager().biaojifu;
            const std::string payload = (tag ? *tag : std::string("(null)")) + Format(",%d", (int)response.errorCode).c_str();
            NativeSendMessage("G_instance", "wx_share_state", payload.c_str());
            break;
        }
        case kWXResponseSignIn:
            if (response.errorCode != 0)
                NativeSendMessage("G_instance", "wx_login_state", "0");
            else
                MyIAPMorvaManager::sharedManager().StartLoginExchange(response.code);
            break;
        case kWXResponseAddCard:
            if (m_Delegate != nullptr)
                m_Delegate->managerDidRecvAddCardResponse(response);
            break;
        case kWXResponseChooseCard:
            if (m_Delegate != nullptr)
                m_Delegate->managerDidRecvChooseCardResponse(response);
            break;
        default:
            break;
    }
}

namespace
{
    std::string ShowMessageText(const WXRequest& request)
    {
        const WXMediaMessage& m = request.message;
        const WXMediaObject& o = m.mediaObject;
        const std::string head = "openID: " + request.openID + ", 标题：" + m.title + " \n描述：" + m.description + " \n";
        switch (o.kind)
        {
            case kWXMediaAppExtend:
                return head + "附带信息：" + o.extInfo + " \n文件大小:" + std::to_string(o.data.size()) + " bytes\n附加消息:" + m.messageExt + "\n";
            case kWXMediaText:
                return head + "内容：" + o.contentText + "\n";
            case kWXMediaImage:
                return head + "图片大小:" + std::to_string(o.data.size()) + " bytes\n";
            case kWXMediaLocation:
                return head + Format("经纬度：lng:%f_lat:%f\n", o.lng, o.lat).c_str();
            case kWXMediaFile:
                return head + "文件类型：" + o.fileExtension + " 文件大小:" + std::to_string(o.data.size()) + "\n";
            case kWXMediaWebpage:
                return head + "网页地址：" + o.url + "\n";
            default:
                return std::string();
        }
    }
}

void WXApiManager::OnRequest(const WXRequest& request)
{
    LogString("WXApiManager req");
    switch (request.kind)
    {
        case kWXRequestGetMessageFromWX:
            if (m_Delegate != nullptr)
                m_Delegate->managerDidRecvGetMessageReq(request);
            break;
        case kWXRequestLaunchFromWX:
            if (m_Delegate != nullptr)
                m_Delegate->managerDidRecvLaunchFromWXReq(request);
            break;
        case kWXRequestShowMessageFromWX:
        {
            host::AlertView alert("微信请求App显示内容", ShowMessageText(request).c_str(), this, "OK");
            alert.Show();
            break;
        }
        default:
            break;
    }
}
