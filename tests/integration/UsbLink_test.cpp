// The read and write commands over the real Qt serial port against the simulated panel on a pty,
// with short timer intervals. Waits are bounded; nothing is judged by speed.
#include "commands/CommandWatchdog.h"
#include "commands/UsbCommands.h"
#include "protocol/FrameCodec.h"
#include "sim/PanelSim.h"
#include "sim/PtyClient.h"
#include "support/Printers.h"
#include "support/RandomConfig.h"
#include "support/RecordingUi.h"
#include "transport/QtSerialPort.h"

#include <gtest/gtest.h>

using namespace zorel8z;
using model::PageMark;
using model::PanelConfig;

namespace {

// Gives one simulated panel on a pty and the real Qt port, with the USB commands wired to both.
// The panel holds RandomConfig(11), serial number 12345 and firmware byte 6. The watchdog and the
// commands are declared last, so every member they are given already exists when they are built.
struct Link {
    explicit Link(const sim::PanelFaults& faults = {}) {
        test::ensureApp();
        panel.setConfig(test::RandomConfig(11).next());
        panel.setSerialNumber(12345);
        panel.setFirmwareByte(6);
        panel.setFaults(faults);
        // A failed open is recorded, but construction goes on, so the case's later bounded waits
        // fail as well.
        EXPECT_TRUE(panel.open()) << panel.errorString().toStdString();
        // The port the commands use and the path they choose both name the panel's pty, so tests
        // can also query the port directly.
        port.setPortName(panel.devicePath());
        commands.choosePort(panel.devicePath());
    }
    bool idle() const { return state.link.idle; }
    // Gives up after 30 s and returns false, which each caller turns into an ASSERT failure.
    bool waitIdle() {
        return test::waitUntil([this] { return idle(); }, 30000);
    }

    sim::PanelSim panel;
    PanelConfig cfg;
    rules::EditorState state;
    usb::QtSerialPort port;
    test::RecordingUi ui;
    usb::CommandWatchdog watchdog{state, ui, 8000};
    // Per the fields UsbTimings takes elsewhere, this is a 4000 ms delay check and an 8000 ms
    // watchdog, the same 8000 ms the watchdog above is built with.
    usb::UsbCommands commands{cfg, state, port, ui, watchdog, usb::UsbTimings{4000, 8000}};
};

// Starts from RandomConfig(21) and gives many fields fixed values; the tests below expect writing
// this configuration to succeed.
PanelConfig writable() {
    PanelConfig c = test::RandomConfig(21).next();
    for (int k = 0; k < model::kUserCount; ++k) {
        c.users[size_t(k)].group = QStringLiteral("1");
        // User 0 gets "1234" and every other user "0000".
        c.users[size_t(k)].password = k == 0 ? QStringLiteral("1234") : QStringLiteral("0000");
    }
    for (auto& z : c.lines)
        z = {1, 0, 0};
    c.Set1 = {};
    c.Set2 = {};
    c.numPPK = 77;
    c.pwd = QStringLiteral("123456");
    c.apn = QStringLiteral("internet");
    c.apn2 = QStringLiteral("internet");
    c.PwdLev1 = QStringLiteral("12345");
    c.serverPort = 5001;
    c.redPort = 5002;
    // Addresses are zero-padded dotted quads, the form the panel and station carry them in.
    c.serverIP = QStringLiteral("010.000.000.001");
    c.redIP = QStringLiteral("010.000.000.002");
    for (auto& code : c.UVICode)
        code = model::kEmptyKeyCode;
    return c;
}

} // namespace

// Tries four delivery patterns (one burst, 100-byte pieces 20 ms apart, paced, and a stale tail of
// 7) and reads twice on each panel.
TEST(UsbLink, ReadsWholeFramesHoweverTheyArrive) {
    sim::PanelFaults pieces;
    pieces.pieceSize = 100;
    pieces.pieceGapMs = 20;
    sim::PanelFaults paced;
    paced.paced = true;
    sim::PanelFaults tail;
    tail.tail = 7;
    const struct {
        const char* name;
        sim::PanelFaults faults;
    } cases[] = {{"one burst", {}}, {"pieces", pieces}, {"paced", paced}, {"stale tail", tail}};
    for (const auto& c : cases) {
        Link link(c.faults);
        // Twice: a tail left by the first reply must not corrupt the second read.
        for (int round = 0; round < 2; ++round) {
            // The config is cleared first, so a match can only come from this round's read.
            link.cfg = PanelConfig();
            link.commands.readCommand();
            ASSERT_TRUE(link.waitIdle()) << c.name;
            EXPECT_TRUE(link.ui.texts().isEmpty())
                << c.name << " " << link.ui.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(link.cfg.sameSettings(link.panel.config())) << c.name << " round " << round;
            EXPECT_EQ(link.cfg.serialNumber, QStringLiteral("00012345")) << c.name;
            // Firmware byte 6 is expected to show as "7".
            EXPECT_EQ(link.cfg.firmwareVersion, QStringLiteral("7")) << c.name;
            // A whole read marks every page Synced.
            for (auto m : link.state.marks)
                EXPECT_EQ(m, PageMark::Synced);
        }
    }
}

TEST(UsbLink, WriteIsAcknowledgedAndKept) {
    Link link;
    link.cfg = writable();
    link.commands.writeCommand();
    ASSERT_TRUE(link.waitIdle());
    EXPECT_EQ(link.ui.texts(), QStringList{QStringLiteral("Конфігурація записана успішно")});
    EXPECT_TRUE(link.panel.config().sameSettings(link.cfg));
    EXPECT_EQ(link.panel.acceptedWrites(), 1);
}

// For each fault, the first message starts with the given text and the config the read started
// from is left untouched.
TEST(UsbLink, FailuresAreReported) {
    sim::PanelFaults silent;
    silent.silent = true;
    sim::PanelFaults shortReply;
    shortReply.shortReply = 500;
    sim::PanelFaults broken;
    broken.brokenBlock = 3;
    sim::PanelFaults hangUp;
    hangUp.hangUpAfter = 300;
    const struct {
        const char* name;
        sim::PanelFaults faults;
        const char* firstMessage;
    } cases[] = {
        {"silence", silent, "Не має доступу до ППК через порт: "},
        {"short reply", shortReply, "Повторіть спробу зчитування! Код помилки : 500"},
        {"broken block", broken, "Помилковий формат конфігурації!"},
        {"hang-up", hangUp, "Розірвано підключення по USB"},
    };
    for (const auto& c : cases) {
        Link link(c.faults);
        const PanelConfig before = link.cfg;
        link.commands.readCommand();
        // The test waits for a message and for the link to go idle together, so the first message
        // is only inspected after the command has ended.
        ASSERT_TRUE(test::waitUntil([&] { return !link.ui.texts().isEmpty() && link.idle(); }, 30000))
            << c.name;
        EXPECT_TRUE(link.ui.texts()[0].startsWith(QString::fromUtf8(c.firstMessage)))
            << c.name << ": " << link.ui.texts()[0].toStdString();
        EXPECT_EQ(link.cfg, before) << c.name;
    }
}

// The panel accepts the frame but never acknowledges it; only the watchdog's message appears, the
// link ends idle and not sending, and no page is marked.
TEST(UsbLink, NoAcknowledgementEndsWithTheWatchdog) {
    sim::PanelFaults noAck;
    noAck.noAck = true;
    Link link(noAck);
    link.cfg = writable();
    link.commands.writeCommand();
    ASSERT_TRUE(test::waitUntil([&] { return !link.ui.texts().isEmpty(); }, 30000));
    EXPECT_EQ(link.ui.texts(), QStringList{QStringLiteral("ППК не відповідає! Повторіть спробу!")});
    EXPECT_TRUE(link.idle());
    EXPECT_FALSE(link.state.link.sending);
    for (auto m : link.state.marks)
        EXPECT_EQ(m, PageMark::None);
}

TEST(UsbLink, CrLfInTheTrailerDoesNotCutTheFrame) {
    // Serial number 2573 puts CR LF at 951..952. Delivered up to there, then after a pause shorter than
    // the quiet time, the frame must still be read whole: the redundant block lies after it.
    for (int splitAt : {952, 960}) {
        // The first piece ends at splitAt and the rest follows 20 ms later. With 952 the cut falls
        // right after the CR LF, with 960 past it.
        sim::PanelFaults split;
        split.splitAt = {splitAt};
        split.splitGapMs = 20;
        Link link(split);
        link.panel.setSerialNumber(2573);
        PanelConfig held = link.panel.config();
        // These values differ from the random ones, so a frame cut at the CR LF would show up as a
        // wrong redIP or redPort.
        held.redIP = QStringLiteral("010.020.030.040");
        held.redPort = 12345;
        link.panel.setConfig(held);
        // Twice: what the first read left behind must not spoil the second.
        for (int round = 0; round < 2; ++round) {
            link.cfg = PanelConfig();
            link.commands.readCommand();
            ASSERT_TRUE(link.waitIdle()) << splitAt;
            EXPECT_TRUE(link.ui.texts().isEmpty())
                << splitAt << " " << link.ui.texts().join(QLatin1Char('|')).toStdString();
            // A whole frame is 999 characters.
            EXPECT_EQ(link.commands.receivedText().size(), 999) << splitAt << " round " << round;
            EXPECT_EQ(link.cfg.serialNumber, QStringLiteral("0002573")) << splitAt;
            EXPECT_EQ(link.cfg.redIP, held.redIP) << splitAt << " round " << round;
            EXPECT_EQ(link.cfg.redPort, held.redPort) << splitAt << " round " << round;
            EXPECT_TRUE(link.cfg.sameSettings(held)) << splitAt << " round " << round;
            // Nothing is left on the port for the second round to trip over.
            EXPECT_EQ(link.port.bytesWaiting(), 0) << splitAt;
        }
    }
}
