#pragma once

#include <QString>

// libcurl's failures in our own Ukrainian words, naming the server and the time limit. libcurl's own
// texts ("Operation timed out after 10001 milliseconds with 0 bytes received") are English.
namespace zorel8z::remote {

namespace msg {
extern const QString kConnectTimedOut;
extern const QString kRequestTimedOut;
extern const QString kConnectRefused;
extern const QString kCannotConnect;
extern const QString kHostUnknown;
extern const QString kConnectionBroken;
extern const QString kGotNothing;
extern const QString kReplyCut;
extern const QString kNotHttp;
extern const QString kBadAddress;
extern const QString kOtherFailure;
extern const QString kClosing;
extern const QString kReplyTooBig;
extern const QString kRedirectElsewhere;
extern const QString kTooManyRedirects;
extern const QString kHttpStatus;
extern const QString kCurlOption;
extern const QString kCurlNoHandle;
extern const QString kCurlInit;
} // namespace msg

// How a transfer failed, as far as the words depend on it.
struct CurlFailure {
    int code = 0;           // the CURLcode
    bool connected = false; // the connection had been made when it failed
    long osErrno = 0;       // the system's errno of a failed connect, when libcurl kept one
};

// The failure of a request to `address` ("127.0.0.1:15001") in words: a time-out before the
// connection is the connect limit `connectMs`, one after it the request's own `requestMs` (in
// seconds either way); a refused connection, an unknown host, a broken connection and an empty reply
// each have their sentence; anything else names libcurl's code.
QString curlFailureText(const CurlFailure& failure, const QString& address, int connectMs, int requestMs);

// The failure of the transfer just performed on `curl` (a CURL handle), read from the handle.
CurlFailure curlFailureOf(void* curl, int code);

// "10", "5", "0.3": a limit in milliseconds as seconds.
QString limitSeconds(int ms);

} // namespace zorel8z::remote
