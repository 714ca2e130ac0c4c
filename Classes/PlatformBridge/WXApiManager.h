#pragma once
// [SECTION] The messaging bridge's shared manager: it receives the messaging service's
// responses and requests from opened URLs. Sign-in results go to the managed object
// "G_instance" as "wx_login_state" (an authorisation code is first exchanged with the
// platform web host), share results as "wx_share_state" ("<tag>,<error code>"); card
// responses and the service's own requests go to the delegate; a request to show content
// shows an alert. Main thread.

#include "Platform/Host/HostAlertView.h"
#include "Platform/MessagingService/WXApi.h"

// The optional receivers of what the manager passes on; nothing in the program sets one.
class WXApiManagerDelegate
{
public:
    virtual ~WXApiManagerDelegate() {}
    virtual void managerDidRecvGetMessageReq(const WXRequest&) {}
    virtual void managerDidRecvLaunchFromWXReq(const WXRequest&) {}
    virtual void managerDidRecvAddCardResponse(const WXResponse&) {}
    virtual void managerDidRecvChooseCardResponse(const WXResponse&) {}
};

class WXApiManager : public WXApiDelegate, public host::AlertViewDelegate
{
public:
    static WXApiManager& sharedManager();

    void OnResponse(const WXResponse& response) override;  // onResp:
    void OnRequest(const WXRequest& request) override;     // onReq:
    void AlertViewDidDismiss(const host::AlertView&, int) override {}

    // 0 "成功", -2 "用户点击取消并返回", other values "失败".
    static const char* getErrcode(int code);

    WXApiManagerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(WXApiManagerDelegate* delegate) { m_Delegate = delegate; }

private:
    WXApiManager() = default;
    ~WXApiManager() override { m_Delegate = nullptr; }
    WXApiManagerDelegate* m_Delegate = nullptr;
};
