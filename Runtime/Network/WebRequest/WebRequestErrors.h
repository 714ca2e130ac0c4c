#pragma once
// [SECTION] The result codes of web requests and their texts.
// 0 and 1 both mean success; a request has failed when its code is 2 or more. The texts are
// what the managed API answers as a request's error and raises for refused operations; codes
// outside 2..38 have none. The transport maps the URL-loading service's error numbers onto
// these codes (WebRequestErrorFromPlatformCode).

#include <stdint.h>

enum WebRequestError : int32_t
{
    kWebErrorNone = 0,
    kWebErrorOK = 1,
    kWebErrorUnknown = 2,
    kWebErrorSDKError = 3,           // "Backend Initialization Error"
    kWebErrorUnsupportedProtocol = 4,
    kWebErrorMalformattedUrl = 5,
    kWebErrorCannotResolveProxy = 6,
    kWebErrorCannotResolveHost = 7,
    kWebErrorCannotConnectToHost = 8,
    kWebErrorAccessDenied = 9,
    kWebErrorGenericHttpError = 10,
    kWebErrorWriteError = 11,
    kWebErrorReadError = 12,
    kWebErrorOutOfMemory = 13,
    kWebErrorTimeout = 14,
    kWebErrorHTTPPostError = 15,
    kWebErrorSSLCannotConnect = 16,
    kWebErrorAborted = 17,
    kWebErrorTooManyRedirects = 18,
    kWebErrorReceivedNoData = 19,
    kWebErrorSSLNotSupported = 20,
    kWebErrorFailedToSendData = 21,
    kWebErrorFailedToReceiveData = 22,
    kWebErrorSSLCertificateError = 23,
    kWebErrorSSLCipherNotAvailable = 24,
    kWebErrorSSLCACertError = 25,
    kWebErrorUnrecognizedContentEncoding = 26,
    kWebErrorLoginFailed = 27,
    kWebErrorSSLShutdownFailed = 28,
    kWebErrorRedirectLimitInvalid = 29,
    kWebErrorInvalidRedirect = 30,
    kWebErrorCannotModifyRequest = 31,
    kWebErrorHeaderNameContainsInvalidCharacters = 32,
    kWebErrorHeaderValueContainsInvalidCharacters = 33,
    kWebErrorCannotOverrideSystemHeaders = 34,
    kWebErrorAlreadySent = 35,
    kWebErrorInvalidMethod = 36,
    kWebErrorNotImplemented = 37,
    kWebErrorNoInternetConnection = 38,
};

inline bool IsWebRequestFailure(int32_t code) { return code >= kWebErrorUnknown; }

// The text of a failure code; null for a code outside 2..38.
const char* GetWebRequestErrorText(int32_t code);

// The URL-loading service's error number (or an HTTP status of 400 or more) as a code.
int32_t WebRequestErrorFromPlatformCode(int64_t platformCode);
