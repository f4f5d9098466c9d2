// A device that answers the read request and then never stops sending, on a pty against the real Qt
// serial port: the port keeps a bounded amount, and the connection check gives one verdict for it
// however its bytes fall. Waits are bounded; nothing is judged by speed.
#include "commands/ConnectionCheck.h"
#include "sim/PanelSim.h"
#include "sim/PtyClient.h"
#include "support/Printers.h"
#include "transport/QtSerialPort.h"

#include <gtest/gtest.h>
#include <optional>

using namespace zorel8z;

namespace {

sim::PanelFaults flood(int gapMs, bool paced = false) {
    sim::PanelFaults f;
    f.flood = true;
    f.floodGapMs = gapMs;
    f.paced = paced;
    return f;
}

} // namespace

// However long the flood, what the port holds stays within its limit; the rest is counted.
TEST(SerialFlood, ThePortKeepsItsLimitAndCountsTheRest) {
    test::ensureApp();
    sim::PanelSim panel;
    panel.setFaults(flood(0));
    ASSERT_TRUE(panel.open()) << panel.errorString().toStdString();
    usb::QtSerialPort port;
    port.setPortName(panel.devicePath());
    ASSERT_TRUE(port.open());
    ASSERT_TRUE(port.write(QByteArray("@\r\n")));
    // Several megabytes pass without anybody reading the port.
    ASSERT_TRUE(test::waitUntil([&] { return panel.floodSent() > 4 * 1024 * 1024; }, 60000));
    EXPECT_LE(port.bytesWaiting(), usb::kMaxWaitingBytes);
    EXPECT_EQ(port.bytesWaiting(), usb::kMaxWaitingBytes);
    EXPECT_GT(port.bytesDropped(), 2 * 1024 * 1024);
    // What is kept is the first of it: the panel's frame.
    const QByteArray kept = port.read(port.bytesWaiting());
    EXPECT_EQ(kept.left(999), sim::PanelSim::frameFor(panel.config(), 0, 0));
    port.discardInput();
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_EQ(port.bytesDropped(), 0);
}

// Whether the frame is reported whole before the flood comes or the flood follows on its heels, the
// check says the same.
TEST(SerialFlood, TheCheckGivesOneVerdictForADeviceThatKeepsSending) {
    test::ensureApp();
    const struct {
        const char* name;
        sim::PanelFaults faults;
    } cases[] = {
        {"flood at once", flood(0)},
        {"flood after a pause", flood(120)},
        {"paced flood at once", flood(0, true)},
        {"paced flood after a pause", flood(120, true)},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 2; ++round) {
            sim::PanelSim panel;
            panel.setFaults(c.faults);
            ASSERT_TRUE(panel.open()) << panel.errorString().toStdString();
            usb::QtSerialPort port;
            port.setPortName(panel.devicePath());
            check::UsbCheck check(port, nullptr, 2500);
            std::optional<bool> ok;
            QString last;
            QObject::connect(&check, &check::ConnectionCheck::step,
                             [&last](bool, const QString& text) { last = text; });
            QObject::connect(&check, &check::ConnectionCheck::finished, [&ok](bool passed) { ok = passed; });
            check.start();
            ASSERT_TRUE(test::waitUntil([&] { return ok.has_value(); }, 30000)) << c.name;
            EXPECT_FALSE(*ok) << c.name;
            EXPECT_TRUE(last.startsWith(QStringLiteral(
                "ППК відповів на запит зчитування, але не припиняє надсилати дані (отримано вже ")))
                << c.name << ": " << last.toStdString();
            EXPECT_TRUE(last.endsWith(QStringLiteral(
                " байт). Так ППК не працює: перевірте, що до порту під'єднано саме ППК, і повторіть "
                "перевірку.")))
                << c.name;
            EXPECT_FALSE(port.isOpen()) << c.name;
        }
    }
}
