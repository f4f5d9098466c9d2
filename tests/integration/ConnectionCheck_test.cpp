// The connection check, step by step, against the simulated panel on a pty and the simulated station
// on loopback. Nothing it does may write to either.
#include "commands/ConnectionCheck.h"
#include "sim/PanelSim.h"
#include "sim/PtyClient.h"
#include "sim/StationSim.h"
#include "support/LoopbackServer.h"
#include "support/Printers.h"
#include "transport/CurlHttpClient.h"
#include "transport/QtSerialPort.h"

#include <gtest/gtest.h>
#include <optional>

using namespace zorel8z;

namespace {

// The advice that is appended to the silent-panel line.
const QString kAdvice = QStringLiteral(
    "Перевірте, будь-ласка, з\"єднання з компьютером і переконайтесь що всі групи ППК зняті з охорони !");

// Runs a check to its end; the lines it reported, each with "+" or "-" in front.
QStringList run(check::ConnectionCheck& c, std::optional<bool>& ok) {
    QStringList lines;
    // Each step is recorded with a "+" or "-" prefix according to whether it passed, so whole
    // lines can be compared as strings.
    QObject::connect(&c, &check::ConnectionCheck::step, [&lines](bool passed, const QString& text) {
        lines << (passed ? QStringLiteral("+") : QStringLiteral("-")) + text;
    });
    QObject::connect(&c, &check::ConnectionCheck::finished, [&ok](bool passed) { ok = passed; });
    c.start();
    // Waits up to 60 seconds for finished. The check runs on the event loop, so it cannot finish
    // without this wait.
    EXPECT_TRUE(test::waitUntil([&ok] { return ok.has_value(); }, 60000));
    return lines;
}

int writesTo(const sim::StationSim& station) {
    int n = 0;
    for (const auto& r : station.requests())
        n += r.target.rfind("/set_config", 0) == 0;
    return n;
}

} // namespace

TEST(ConnectionCheck, UsbStepsAgainstThePanel) {
    test::ensureApp();
    sim::PanelFaults silent;
    silent.silent = true;
    sim::PanelFaults shortReply;
    // The panel answers with only 500 bytes, which is below the 900 bytes the check needs before
    // it treats an answer as a configuration frame.
    shortReply.shortReply = 500;
    sim::PanelFaults broken;
    broken.brokenBlock = 2;
    const struct {
        const char* name;
        sim::PanelFaults faults;
        QString last;
        bool ok;
    } cases[] = {
        {"a working panel", {}, QStringLiteral("+З'єднання з ППК по USB працює."), true},
        {"silent", silent,
         QStringLiteral("-ППК не відповів на запит зчитування протягом 0.5 с (отримано 0 байт). ") + kAdvice,
         false},
        {"short", shortReply,
         QStringLiteral("-ППК відповів на запит зчитування, але отримано лише 500 байт: це не схоже на кадр "
                        "конфігурації (потрібно щонайменше 900 байт)."),
         false},
        {"broken", broken,
         QStringLiteral(
             "-ППК відповів на запит зчитування: отримано 999 байт, схоже на кадр конфігурації, але його "
             "не вдалося розібрати: Помилковий формат конфігурації!"),
         false},
    };
    for (const auto& c : cases) {
        sim::PanelSim panel;
        panel.setSerialNumber(4321);
        panel.setFaults(c.faults);
        ASSERT_TRUE(panel.open()) << panel.errorString().toStdString();
        usb::QtSerialPort port;
        port.setPortName(panel.devicePath());
        // The working panel gets 4000 ms to answer. The failing cases get 500 ms, which is the
        // "0.5 с" in the silent line.
        check::UsbCheck check(port, nullptr, c.ok ? 4000 : 500);
        std::optional<bool> ok;
        const QStringList lines = run(check, ok);
        EXPECT_EQ(*ok, c.ok) << c.name;
        // The first two lines are always "port exists" and "port opened". The verdict comes last.
        ASSERT_GE(lines.size(), 3) << c.name;
        EXPECT_EQ(lines[0], QStringLiteral("+Порт %1 є в системі.").arg(panel.devicePath())) << c.name;
        EXPECT_EQ(lines[1], QStringLiteral("+Порт %1 відкрито.").arg(panel.devicePath())) << c.name;
        EXPECT_EQ(lines.last(), c.last) << c.name;
        if (c.ok) {
            // The serial number 4321 set on the simulator is shown as seven digits, 0004321.
            EXPECT_EQ(lines[2],
                      QStringLiteral("+ППК відповів на запит зчитування: отримано 999 байт, це кадр "
                                     "конфігурації (серійний номер ППК 0004321, прошивка 1)."));
        }
        // One read request and nothing else; the port is closed again.
        EXPECT_EQ(panel.readRequests(), 1) << c.name;
        // The check reads once, writes nothing and closes the port, whatever the outcome.
        EXPECT_EQ(panel.writeFrames(), 0) << c.name;
        EXPECT_FALSE(port.isOpen()) << c.name;
    }
}

TEST(ConnectionCheck, UsbPortThatIsNotThere) {
    test::ensureApp();
    usb::QtSerialPort port;
    port.setPortName(QStringLiteral("/nonexistent/ttyZOREL"));
    check::UsbCheck check(port);
    std::optional<bool> ok;
    // A port that does not exist stops the check after a single line, before any attempt to open
    // it.
    EXPECT_EQ(run(check, ok),
              QStringList{QStringLiteral(
                  "-Порт /nonexistent/ttyZOREL не знайдено. Перевірте, що ППК під'єднано кабелем USB "
                  "і драйвер встановлено, та оновіть список портів.")});
    EXPECT_FALSE(*ok);
}

// The lines below are exact: no proxy of the machine's may add its own.
void withoutProxies() {
    // Both spellings of each proxy variable are cleared, so that nothing from the environment
    // routes the check's HTTP requests elsewhere.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
}

TEST(ConnectionCheck, StationSteps) {
    test::ensureApp();
    withoutProxies();
    sim::StationFaults silentPanel;
    // The station accepts the request, but the panel never answers it.
    silentPanel.noDataForever = true;
    const struct {
        const char* name;
        int panel;
        QString password;
        sim::StationFaults faults;
        QStringList tail; // the lines after address, TCP and HTTP
        bool ok;
    } cases[] = {
        {"panel and password",
         57,
         QStringLiteral("123456"),
         {},
         {QStringLiteral("+ПЦС прийняв запит до ППК № 57."),
          QStringLiteral("+ППК № 57 відповів через ПЦС: пароль прийнято."),
          QStringLiteral("+Зв'язок з ППК через ПЦС працює.")},
         true},
        {"no panel given",
         0,
         QString(),
         {},
         {QStringLiteral("+Номер ППК і пароль не вказано: доступ до ППК через ПЦС не перевірявся.")},
         true},
        {"wrong password",
         57,
         QStringLiteral("654321"),
         {},
         {QStringLiteral("+ПЦС прийняв запит до ППК № 57."),
          QStringLiteral(
              "-ППК № 57 через ПЦС: Не має доступу до ППК! Перевірте активацію режима \"Програмування\", "
              "пароль і зняття всіх груп з охорони!")},
         false},
        {"unknown panel",
         58,
         QStringLiteral("123456"),
         {},
         {QStringLiteral(
             "-ПЦС не прийняв запит до ППК № 58 (відповідь: \"err\"). Перевірте номер ППК в ПЦС.")},
         false},
        {"panel never answers",
         57,
         QStringLiteral("123456"),
         silentPanel,
         {QStringLiteral("+ПЦС прийняв запит до ППК № 57."),
          QStringLiteral(
              "-ППК № 57 не відповів через ПЦС за 0.3 с. Перевірте, що ППК увімкнено і він має зв'язок з "
              "ПЦС.")},
         false},
        {"no password",
         57,
         QString(),
         {},
         {QStringLiteral("-Введіть пароль віддаленого конфігурування!")},
         false},
    };
    for (const auto& c : cases) {
        sim::StationSim station;
        station.addPanel(57, QStringLiteral("123456"));
        // A snapshot of the panel's configuration at the station, taken before the check, to show
        // that the check changed nothing.
        const model::PanelConfig held = *station.panel(57);
        station.setFaults(c.faults);
        ASSERT_TRUE(station.start()) << station.errorString().toStdString();
        check::StationTimings t;
        t.pollMs = 20;
        // The silent-panel case waits only 300 ms, which is the "0.3 с" in its expected line. The
        // other cases get 20 seconds, so a slow answer does not fail them.
        t.answerMs = c.faults.noDataForever ? 300 : 20000;
        // The address is given with three-digit groups, and the expected lines show it as
        // 127.0.0.1.
        check::StationCheck check(std::make_unique<remote::CurlHttpClient>(),
                                  {QStringLiteral("127.000.000.001"), station.port(), c.panel, c.password},
                                  t);
        std::optional<bool> ok;
        const QStringList lines = run(check, ok);
        EXPECT_EQ(*ok, c.ok) << c.name;
        const QString at = QStringLiteral("127.0.0.1:%1").arg(station.port());
        // Every case starts with the same three lines: the address, the TCP connection and an HTTP
        // reply of "no_data" to /read_config.
        const QStringList head = {
            QStringLiteral("+Адреса серверу ПЦС: 127.0.0.1, порт %1.").arg(station.port()),
            QStringLiteral("+З'єднання TCP з %1 встановлено.").arg(at),
            QStringLiteral("+Сервер ПЦС відповідає по HTTP (відповідь на запит /read_config: "
                           "\"no_data\").")};
        // With panel 0 and no password, the check skips the panel step and still passes. With
        // panel 57 and no password, it fails.
        EXPECT_EQ(lines, head + c.tail) << c.name;
        // No request to the station may start with /set_config, whatever the case.
        EXPECT_EQ(writesTo(station), 0) << c.name;
        // The panel's configuration at the station is as it was.
        EXPECT_EQ(*station.panel(57), held) << c.name;
    }
}

TEST(ConnectionCheck, StationThatIsNotThereOrNotAStation) {
    test::ensureApp();
    int closedPort = 0;
    {
        sim::StationSim gone;
        ASSERT_TRUE(gone.start());
        closedPort = gone.port();
    }
    std::optional<bool> ok;
    check::StationCheck refused(std::make_unique<remote::CurlHttpClient>(),
                                {QStringLiteral("127.000.000.001"), closedPort, 0, QString()});
    withoutProxies();
    QStringList lines = run(refused, ok);
    EXPECT_FALSE(*ok);
    // A refused connection gives two lines: the address and the TCP failure.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1],
              QStringLiteral("-Не вдалося з'єднатися з 127.0.0.1:%1 по TCP: Сервер 127.0.0.1:%1 відмовив у "
                             "з'єднанні. Перевірте адресу і порт серверу ПЦС та підключення до мережі.")
                  .arg(closedPort));

    sim::StationSim broken;
    sim::StationFaults f;
    // The station answers every request with HTTP 500. TCP succeeds, so the HTTP line is the third
    // and last.
    f.status500 = true;
    broken.setFaults(f);
    ASSERT_TRUE(broken.start());
    ok.reset();
    check::StationCheck notStation(
        std::make_unique<remote::CurlHttpClient>(),
        {QStringLiteral("127.0.0.1"), broken.port(), 57, QStringLiteral("123456")});
    lines = run(notStation, ok);
    EXPECT_FALSE(*ok);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QStringLiteral("-Сервер за адресою 127.0.0.1:%1 не відповідає як сервер ПЦС: Сервер "
                                       "127.0.0.1:%1 відповів кодом HTTP 500")
                            .arg(broken.port()));

    ok.reset();
    check::StationCheck zero(std::make_unique<remote::CurlHttpClient>(),
                             {QStringLiteral("000.000.000.000"), 15001, 0, QString()});
    // An all-zero address is rejected as the only line, before any connection is tried.
    EXPECT_EQ(run(zero, ok), QStringList{QStringLiteral("-Не коректний IP серверу ПЦС")});
}

// A proxy in the environment would accept the connection for a station that is down: the check
// connects to the station itself, and says the proxy is not used.
TEST(ConnectionCheck, AProxyInTheEnvironmentIsNotTheStation) {
    test::ensureApp();
    withoutProxies();
    test::Listener proxy;
    // The listener stands in the proxy's place and records whether anyone connects to it.
    ASSERT_GT(proxy.port(), 0);
    int closedPort = 0;
    {
        sim::StationSim gone;
        ASSERT_TRUE(gone.start());
        closedPort = gone.port();
    }
    const struct {
        const char* variable;
        const char* noProxy;
        bool said;
    } cases[] = {
        {"http_proxy", "", true},
        {"ALL_PROXY", "", true},
        {"http_proxy", "localhost,127.0.0.1", false},
        {"http_proxy", "*", false},
    };
    for (const auto& c : cases) {
        withoutProxies();
        // Points the proxy variable at the listener, so any use of the proxy would show up as
        // contacted().
        qputenv(c.variable, QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toLatin1());
        qputenv("no_proxy", c.noProxy);
        std::optional<bool> ok;
        check::StationCheck down(std::make_unique<remote::CurlHttpClient>(),
                                 {QStringLiteral("127.000.000.001"), closedPort, 0, QString()});
        const QStringList lines = run(down, ok);
        EXPECT_FALSE(*ok) << c.variable;
        QStringList expected = {QStringLiteral("+Адреса серверу ПЦС: 127.0.0.1, порт %1.").arg(closedPort)};
        if (c.said)
            expected << QStringLiteral(
                            "+У середовищі задано проксі-сервер http://127.0.0.1:%1 (змінна %2). Ні "
                            "перевірка, ні обмін з ПЦС його не використовують: програма з'єднується з "
                            "сервером ПЦС напряму.")
                            .arg(proxy.port())
                            .arg(QLatin1String(c.variable));
        expected << QStringLiteral(
                        "-Не вдалося з'єднатися з 127.0.0.1:%1 по TCP: Сервер 127.0.0.1:%1 відмовив у "
                        "з'єднанні. Перевірте адресу і порт серверу ПЦС та підключення до мережі.")
                        .arg(closedPort);
        EXPECT_EQ(lines, expected) << c.variable << " no_proxy=" << c.noProxy;
    }
    // Clears everything this test set, so later tests do not inherit a proxy.
    withoutProxies();
    qunsetenv("no_proxy");
    // Nobody knocked at the proxy.
    EXPECT_FALSE(proxy.contacted());
}

TEST(ConnectionCheck, ACheckUnderWayStopsWithItsOwner) {
    test::ensureApp();
    sim::StationSim station;
    sim::StationFaults f;
    f.noDataForever = true;
    station.setFaults(f);
    station.addPanel(57, QStringLiteral("123456"));
    ASSERT_TRUE(station.start());
    // Set if finished is ever emitted.
    bool ended = false;
    {
        check::StationCheck check(
            std::make_unique<remote::CurlHttpClient>(),
            {QStringLiteral("127.0.0.1"), station.port(), 57, QStringLiteral("123456")});
        QObject::connect(&check, &check::ConnectionCheck::finished, [&ended] { ended = true; });
        check.start();
        // Once it is polling, the owner goes away.
        ASSERT_TRUE(test::waitUntil([&] { return check.steps().size() >= 4; }, 30000));
    }
    // Spins for 50 ms so that any event left behind by the destroyed check would be delivered.
    // finished must not have been emitted at any point.
    test::spin(50);
    EXPECT_FALSE(ended);
}
