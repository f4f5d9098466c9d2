/*
 * Turns a failed libcurl transfer into a message for the user. After curl_easy_perform fails,
 * curlFailureOf reads the connect time and the OS errno from the handle, so it must run before the
 * handle performs another transfer. curlFailureText then picks a sentence by CURLcode. It uses the
 * connected flag to choose which time limit to name, and the errno to tell a refused connection
 * apart from other connect failures. The texts declared in the header are defined at the end of
 * this file.
 */
#include "transport/CurlErrors.h"

#include "common/SystemErrors.h"
#include <curl/curl.h>

#include <cerrno>

namespace zorel8z::remote {

namespace {

// What libcurl keeps of a failed connect: errno, or on Windows a Winsock code.
constexpr long kWinSockRefused = 10061; // WSAECONNREFUSED

// On Windows CURLINFO_OS_ERRNO holds a Winsock code rather than an errno, so its text comes from
// the Windows error table.
QString socketErrorText(long code) {
#ifdef Q_OS_WIN
    return windowsErrorText(static_cast<unsigned long>(code));
#else
    return systemErrorText(int(code));
#endif
}

} // namespace

QString limitSeconds(int ms) {
    // Uses 'g' format with 3 significant digits. For example, 10000 gives "10", 300 gives "0.3"
    // and 12345 gives "12.3".
    return QString::number(ms / 1000.0, 'g', 3);
}

CurlFailure curlFailureOf(void* curl, int code) {
    CurlFailure failure;
    failure.code = code;
    // Starts at 0, so a failed getinfo leaves connected false.
    curl_off_t connectUs = 0;
    if (curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectUs) == CURLE_OK)
        failure.connected = connectUs > 0;
    long osErrno = 0;
    if (curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno) == CURLE_OK)
        failure.osErrno = osErrno;
    return failure;
}

QString curlFailureText(const CurlFailure& f, const QString& address, int connectMs, int requestMs) {
    switch (f.code) {
    case CURLE_OPERATION_TIMEDOUT:
        // If the connection was made, the request limit is named, for example "за 10 с" for 10000.
        // If not, with requestMs 3000 against connectMs 5000 the smaller value, 3, is named. With
        // requestMs 0 the connect limit, 5, is named.
        if (f.connected && requestMs > 0)
            return msg::kRequestTimedOut.arg(address, limitSeconds(requestMs));
        // The request's own limit may end a connect that its limit would still have waited for.
        return msg::kConnectTimedOut.arg(
            address, limitSeconds(requestMs > 0 && requestMs < connectMs ? requestMs : connectMs));
    case CURLE_COULDNT_CONNECT:
        // Both values are checked: ECONNREFUSED is the POSIX errno, and 10061 is what Windows
        // keeps.
        if (f.osErrno == ECONNREFUSED || f.osErrno == kWinSockRefused)
            return msg::kConnectRefused.arg(address);
        // When no errno was kept, the plain sentence is used without a system reason appended.
        if (f.osErrno == 0)
            return msg::kCannotConnect.arg(address);
        return msg::kCannotConnect.arg(address) + QStringLiteral(": ") + socketErrorText(f.osErrno);
    case CURLE_COULDNT_RESOLVE_HOST: {
        // The host without its port.
        const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
        return msg::kHostUnknown.arg(colon > 0 ? address.left(colon) : address);
    }
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return msg::kConnectionBroken.arg(address);
    case CURLE_GOT_NOTHING:
        return msg::kGotNothing.arg(address);
    case CURLE_PARTIAL_FILE:
        return msg::kReplyCut.arg(address);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return msg::kNotHttp.arg(address);
    case CURLE_URL_MALFORMAT:
        return msg::kBadAddress.arg(address);
    case CURLE_ABORTED_BY_CALLBACK:
        // Reached when the progress callback aborts the transfer after shutdown. This text has no
        // placeholder.
        return msg::kClosing;
    case CURLE_OUT_OF_MEMORY:
        return systemErrorText(ENOMEM);
    default:
        // The chained arg calls fill %1 with the address and %2 with the numeric CURLcode.
        return msg::kOtherFailure.arg(address).arg(f.code);
    }
}

} // namespace zorel8z::remote

// The texts declared in CurlErrors.h: defined once here, not in every file that includes it.
namespace zorel8z::remote::msg {

// %1 is the address and %2 is the seconds produced by limitSeconds.
const QString kConnectTimedOut = QStringLiteral("Сервер %1 не прийняв з'єднання за %2 с");
const QString kRequestTimedOut = QStringLiteral("Сервер %1 не відповів за %2 с");
const QString kConnectRefused = QStringLiteral("Сервер %1 відмовив у з'єднанні");
const QString kCannotConnect = QStringLiteral("Не вдалося з'єднатися з сервером %1");
const QString kHostUnknown = QStringLiteral("Не вдалося знайти адресу %1");
const QString kConnectionBroken = QStringLiteral("З'єднання з сервером %1 розірвано");
const QString kGotNothing = QStringLiteral("Сервер %1 закрив з'єднання, нічого не відповівши");
const QString kReplyCut = QStringLiteral("Відповідь сервера %1 обірвалася, не дійшовши до кінця");
const QString kNotHttp = QStringLiteral("Сервер %1 відповів не за протоколом HTTP");
const QString kBadAddress = QStringLiteral("Недопустима адреса сервера %1");
const QString kOtherFailure = QStringLiteral("Помилка зв'язку з сервером %1 (код помилки libcurl %2)");
const QString kClosing = QStringLiteral("Програма закривається: запит перервано");
// The "1 МБ" is fixed text matching limits::kMaxBodyBytes, so changing that limit means changing
// this text too.
const QString kReplyTooBig = QStringLiteral("Відповідь сервера %1 більша за 1 МБ");
// %1 is the address, %2 the HTTP status and %3 the redirect target.
const QString kRedirectElsewhere =
    QStringLiteral("Сервер %1 переадресовує запит на інший сервер (HTTP %2, %3): туди нічого не надіслано");
const QString kTooManyRedirects = QStringLiteral("Сервер %1 переадресовує запит забагато разів (HTTP %2)");
const QString kHttpStatus = QStringLiteral("Сервер %1 відповів кодом HTTP %2");
const QString kCurlOption =
    QStringLiteral("Бібліотека libcurl не прийняла параметр запиту (код помилки libcurl %1)");
const QString kCurlNoHandle = QStringLiteral("Бібліотека libcurl не змогла підготувати запит");
const QString kCurlInit =
    QStringLiteral("Не вдалося підготувати бібліотеку libcurl до роботи (код помилки libcurl %1)");

} // namespace zorel8z::remote::msg
