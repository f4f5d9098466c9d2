// libcurl's failures in the program's own words: each kind of failure its sentence, with the server
// and the limit that ended it.
#include "support/Printers.h"
#include "transport/CurlErrors.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>

using namespace zorel8z::remote;

TEST(CurlErrors, EachFailureInWordsOfOurOwn) {
    // Host and port as the texts show them; the unknown-host case names only the host part.
    const QString at = QStringLiteral("127.0.0.1:42713");
    const struct {
        // Timeouts pick their limit by the second value of CurlFailure: true reports requestMs,
        // false reports connectMs, or requestMs when it is shorter and not zero, so 200 ms gives
        // 0.2 s and 0 falls back to the 5 s.
        const char* name;
        CurlFailure failure;
        // Limits are in milliseconds and shown in seconds, with a fraction where needed: 10000 is
        // 10 s, 300 is 0.3 s.
        int connectMs;
        int requestMs;
        // The third value of CurlFailure is a system error number: ECONNREFUSED and Winsock's
        // 10061 give one refused text, EHOSTUNREACH adds its reason after a colon, and 0 leaves
        // the reason out.
        const char* text;
    } cases[] = {
        {"the request's own limit",
         {CURLE_OPERATION_TIMEDOUT, true, 0},
         5000,
         10000,
         "Сервер 127.0.0.1:42713 не відповів за 10 с"},
        {"a write's limit",
         {CURLE_OPERATION_TIMEDOUT, true, 0},
         5000,
         30000,
         "Сервер 127.0.0.1:42713 не відповів за 30 с"},
        {"a fraction of a second",
         {CURLE_OPERATION_TIMEDOUT, true, 0},
         5000,
         300,
         "Сервер 127.0.0.1:42713 не відповів за 0.3 с"},
        {"the connect limit",
         {CURLE_OPERATION_TIMEDOUT, false, 0},
         5000,
         10000,
         "Сервер 127.0.0.1:42713 не прийняв з'єднання за 5 с"},
        {"a request limit shorter than the connect's",
         {CURLE_OPERATION_TIMEDOUT, false, 0},
         5000,
         200,
         "Сервер 127.0.0.1:42713 не прийняв з'єднання за 0.2 с"},
        {"no limit but the connect's",
         {CURLE_OPERATION_TIMEDOUT, false, 0},
         5000,
         0,
         "Сервер 127.0.0.1:42713 не прийняв з'єднання за 5 с"},
        {"refused",
         {CURLE_COULDNT_CONNECT, false, ECONNREFUSED},
         5000,
         10000,
         "Сервер 127.0.0.1:42713 відмовив у з'єднанні"},
        {"refused, as Winsock says it",
         {CURLE_COULDNT_CONNECT, false, 10061},
         5000,
         10000,
         "Сервер 127.0.0.1:42713 відмовив у з'єднанні"},
        {"no route",
         {CURLE_COULDNT_CONNECT, false, EHOSTUNREACH},
         5000,
         10000,
         "Не вдалося з'єднатися з сервером 127.0.0.1:42713: Вузол недосяжний"},
        {"cannot connect, no reason kept",
         {CURLE_COULDNT_CONNECT, false, 0},
         5000,
         10000,
         "Не вдалося з'єднатися з сервером 127.0.0.1:42713"},
        {"unknown host",
         {CURLE_COULDNT_RESOLVE_HOST, false, 0},
         5000,
         10000,
         "Не вдалося знайти адресу 127.0.0.1"},
        {"reset while receiving",
         {CURLE_RECV_ERROR, true, ECONNRESET},
         5000,
         10000,
         "З'єднання з сервером 127.0.0.1:42713 розірвано"},
        {"broken while sending",
         {CURLE_SEND_ERROR, true, EPIPE},
         5000,
         10000,
         "З'єднання з сервером 127.0.0.1:42713 розірвано"},
        {"nothing at all",
         {CURLE_GOT_NOTHING, true, 0},
         5000,
         10000,
         "Сервер 127.0.0.1:42713 закрив з'єднання, нічого не відповівши"},
        {"cut short",
         {CURLE_PARTIAL_FILE, true, 0},
         5000,
         10000,
         "Відповідь сервера 127.0.0.1:42713 обірвалася, не дійшовши до кінця"},
        {"not HTTP",
         {CURLE_WEIRD_SERVER_REPLY, true, 0},
         5000,
         10000,
         "Сервер 127.0.0.1:42713 відповів не за протоколом HTTP"},
        {"closing",
         {CURLE_ABORTED_BY_CALLBACK, true, 0},
         5000,
         10000,
         "Програма закривається: запит перервано"},
        {"anything else",
         {CURLE_SSL_CONNECT_ERROR, true, 0},
         5000,
         10000,
         "Помилка зв'язку з сервером 127.0.0.1:42713 (код помилки libcurl 35)"},
    };
    // The expected texts are UTF-8 literals, hence fromUtf8; a libcurl code with no text of its
    // own falls back to one naming its number, 35 for CURLE_SSL_CONNECT_ERROR.
    for (const auto& c : cases)
        EXPECT_EQ(curlFailureText(c.failure, at, c.connectMs, c.requestMs), QString::fromUtf8(c.text))
            << c.name;
}
