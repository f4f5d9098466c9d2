/*
 * Defines the connection check's texts declared in CheckTexts.h, one outcome per step. Most carry
 * numbered placeholders that are filled in order with QString::arg; for example, kTcpConnected
 * takes the address and then the port. A placeholder left unfilled is printed as it stands.
 */
#include "texts/CheckTexts.h"

// The texts declared in CheckTexts.h: defined once here, not in every file that includes it.
namespace zorel8z::check::msg {

const QString kPortFound = QStringLiteral("Порт %1 є в системі.");
const QString kPortMissing =
    QStringLiteral("Порт %1 не знайдено. Перевірте, що ППК під'єднано кабелем USB і драйвер встановлено, та "
                   "оновіть список портів.");
// %2 appears twice. QString::arg replaces every occurrence of the lowest remaining placeholder, so
// the second arg call puts the group name in both places. The \r\n breaks set the command on a
// line of its own.
const QString kPermissionGroup = QStringLiteral(
    "Немає дозволу на доступ до порту %1. Пристрій належить групі \"%2\": додайте себе до неї командою\r\n"
    "    sudo usermod -aG %2 $USER\r\n"
    "а потім вийдіть із системи і увійдіть знову.");
const QString kPermissionNoGroup = QStringLiteral(
    "Немає дозволу на доступ до порту %1. Попросіть адміністратора комп'ютера дати вам доступ до нього.");
const QString kPortOpened = QStringLiteral("Порт %1 відкрито.");
const QString kPortNotOpened =
    QStringLiteral("Порт %1 не вдалося відкрити: %2. Закрийте інші програми, які можуть ним користуватися, і "
                   "повторіть перевірку.");
const QString kRequestNotSent = QStringLiteral("Не вдалося надіслати запит зчитування в порт %1: %2");
// Three placeholders: the byte count, then the serial number, then the firmware.
const QString kFrameReceived =
    QStringLiteral("ППК відповів на запит зчитування: отримано %1 байт, це кадр конфігурації (серійний номер "
                   "ППК %2, прошивка %3).");
// Carries only the timeout in seconds, with the byte count written into the text as 0; it ends in
// a space so that text joined after it stays apart.
const QString kNoAnswer =
    QStringLiteral("ППК не відповів на запит зчитування протягом %1 с (отримано 0 байт). ");
const QString kNotAFrame = QStringLiteral(
    "ППК відповів на запит зчитування, але отримано лише %1 байт: це не схоже на кадр конфігурації (потрібно "
    "щонайменше 900 байт).");
const QString kBadFrame = QStringLiteral("ППК відповів на запит зчитування: отримано %1 байт, схоже "
                                         "на кадр конфігурації, але його не вдалося розібрати: %2");
const QString kKeptSending = QStringLiteral(
    "ППК відповів на запит зчитування, але не припиняє надсилати дані (отримано вже %1 байт). Так ППК не "
    "працює: перевірте, що до порту під'єднано саме ППК, і повторіть перевірку.");
const QString kUsbWorks = QStringLiteral("З'єднання з ППК по USB працює.");
const QString kAddress = QStringLiteral("Адреса серверу ПЦС: %1, порт %2.");
// %1 takes the proxy and %2 the environment variable that named it.
const QString kProxyBypassed = QStringLiteral(
    "У середовищі задано проксі-сервер %1 (змінна %2). Ні перевірка, ні обмін з ПЦС його не використовують: "
    "програма з'єднується з сервером ПЦС напряму.");
const QString kTcpConnected = QStringLiteral("З'єднання TCP з %1:%2 встановлено.");
const QString kTcpFailed = QStringLiteral("Не вдалося з'єднатися з %1:%2 по TCP: %3. Перевірте адресу "
                                          "і порт серверу ПЦС та підключення до мережі.");
const QString kHttpAnswered =
    QStringLiteral("Сервер ПЦС відповідає по HTTP (відповідь на запит /read_config: \"%1\").");
const QString kHttpFailed = QStringLiteral("Сервер за адресою %1:%2 не відповідає як сервер ПЦС: %3");
const QString kNoPanelGiven =
    QStringLiteral("Номер ППК і пароль не вказано: доступ до ППК через ПЦС не перевірявся.");
const QString kQueryAccepted = QStringLiteral("ПЦС прийняв запит до ППК № %1.");
const QString kQueryRefused =
    QStringLiteral("ПЦС не прийняв запит до ППК № %1 (відповідь: \"%2\"). Перевірте номер ППК в ПЦС.");
const QString kQueryFailed = QStringLiteral("Запит до ППК № %1 не дійшов до ПЦС: %2");
const QString kPanelAnswered = QStringLiteral("ППК № %1 відповів через ПЦС: пароль прийнято.");
// Carries only the panel number; its trailing ": " leaves room for text joined after it.
const QString kPanelRefused = QStringLiteral("ППК № %1 через ПЦС: ");
// %1 takes the panel number and %2 the wait in seconds.
const QString kPanelSilent = QStringLiteral(
    "ППК № %1 не відповів через ПЦС за %2 с. Перевірте, що ППК увімкнено і він має зв'язок з ПЦС.");
const QString kPollFailed = QStringLiteral("ПЦС не відповів на запит відповіді ППК № %1: %2");
const QString kStationWorks = QStringLiteral("Зв'язок з ППК через ПЦС працює.");

} // namespace zorel8z::check::msg
