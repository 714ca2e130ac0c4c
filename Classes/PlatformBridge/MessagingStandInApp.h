#pragma once
// [SECTION] The messaging app on a machine without one (the "messagingStandIn" setting): the
// messaging service's stand-in counts the app as installed and hands each sign-in request
// here; the platform web host (BridgeSettings.webHostBase) plays the messaging service and
// grants a code at "<base>/messaging/grant", and the app opens the application with
// "<registered app id>://oauth?code=<code>&state=<the request's state>", as the real app
// does. A refused base or a failed grant opens it without a code: the sign-in fails through
// the usual path ("wx_login_state" "0"). Main thread; the grant's transfer runs on the web
// queue and its end comes back through the platform event queue.

// On: the stand-in's granter is this app's; off: none (the app is not installed).
void UseMessagingStandInApp(bool on);
