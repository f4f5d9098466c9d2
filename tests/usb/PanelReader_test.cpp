// Reading the panel into a copy, and the check after a write, over an in-memory serial port.
#include "commands/CommandWatchdog.h"
#include "commands/PanelReader.h"
#include "commands/WriteVerifier.h"
#include "protocol/FrameCodec.h"
#include "rules/RulesSupport.h"
#include "sim/PanelSim.h"
#include "sim/PtyClient.h"
#include "support/FakeSerialPort.h"
#include "support/Printers.h"
#include "support/RandomConfig.h"
#include "support/RecordingUi.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace zorel8z;
using model::PageMark;
using model::PanelConfig;
using usb::PanelRead;

namespace {

// The read request sent to the panel, and the acknowledgement the panel gives a write, as the fake
// port sees them.
const QByteArray kRequest("@\r\n");
const QByteArray kAck("-<\r\n");

struct Fixture {
    // watchdog is declared before commands, so it already exists when commands is handed it. The
    // default UsbTimings apply unless a test passes its own.
    explicit Fixture(usb::UsbTimings timings = {})
        : watchdog(state, ui, timings.watchdogMs), commands(cfg, state, port, ui, watchdog, timings) {
        test::ensureApp();
        // COM3 is the name that appears in the cannot-open message.
        commands.choosePort(QStringLiteral("COM3"));
        // All marks start Synced, so any page the code touches shows up in the checks.
        state.setAllMarks(PageMark::Synced);
    }
    PanelConfig cfg;
    rules::EditorState state;
    test::FakeSerialPort port;
    test::RecordingUi ui;
    usb::CommandWatchdog watchdog;
    usb::UsbCommands commands;
};

// Collects the one result of a reader.
struct Result {
    explicit Result(usb::PanelReader& reader) {
        // Only the latest finished result is kept; each test expects exactly one.
        QObject::connect(&reader, &usb::PanelReader::finished, [this](const PanelRead& r) { got = r; });
    }
    bool wait() {
        // Polls until a result is stored and returns whatever test::waitUntil reports.
        return test::waitUntil([this] { return got.has_value(); });
    }
    std::optional<PanelRead> got;
};

} // namespace

TEST(PanelReader, ReadsIntoACopyAndLeavesTheWindowAlone) {
    Fixture f;
    const PanelConfig before = f.cfg;
    const PanelConfig panel = test::RandomConfig(9).next();
    // The last argument is the answer time. 5000 leaves plenty of room, so the outcome here
    // depends on the bytes and not on the clock.
    usb::PanelReader reader(f.port, &f.commands, 5000);
    Result result(reader);
    reader.start();
    // start sends the read request at once and holds back the commands' own handling of input.
    EXPECT_EQ(f.port.writes, QByteArrayList{kRequest});
    EXPECT_TRUE(f.commands.dispatchSuspended());
    // A late acknowledgement first: no part of the frame.
    f.port.arrive(kAck);
    EXPECT_FALSE(result.got);
    f.port.arrive(sim::PanelSim::frameFor(panel, 4321, 6));
    // The frame is in; the result waits the settling time, which shows the panel stopped sending.
    EXPECT_FALSE(result.got);
    EXPECT_TRUE(f.commands.dispatchSuspended());
    ASSERT_TRUE(result.wait());
    EXPECT_EQ(result.got->outcome, PanelRead::Outcome::Read);
    // received and bytes both count only the frame's 999 bytes; the acknowledgement before it is
    // not counted.
    EXPECT_EQ(result.got->received, 999);
    EXPECT_TRUE(result.got->config.sameSettings(panel));
    EXPECT_EQ(result.got->config.serialNumber, QStringLiteral("0004321"));
    EXPECT_EQ(result.got->config.firmwareVersion, QStringLiteral("7"));
    EXPECT_EQ(result.got->bytes.size(), 999);
    // The window's record, marks and messages are untouched; the port was closed and is again.
    EXPECT_EQ(f.cfg, before);
    for (PageMark m : f.state.marks)
        EXPECT_EQ(m, PageMark::Synced);
    EXPECT_TRUE(f.ui.texts().isEmpty());
    EXPECT_FALSE(f.port.isOpen());
    EXPECT_FALSE(f.commands.dispatchSuspended());
    // Afterwards a frame is the window's again.
    f.port.open();
    f.port.arrive(sim::PanelSim::frameFor(panel, 1, 0));
    EXPECT_TRUE(f.cfg.sameSettings(panel));
}

TEST(PanelReader, SaysHowAReadFailed) {
    const PanelConfig panel = test::rules::validConfig();
    const QByteArray frame = sim::PanelSim::frameFor(panel, 0, 0);
    const struct {
        const char* name;
        QByteArray reply;
        bool failOpen;
        PanelRead::Outcome outcome;
        int bytes;
        QString message;
    } cases[] = {
        {"nothing", {}, false, PanelRead::Outcome::NoAnswer, 0, {}},
        {"short", frame.left(500), false, PanelRead::Outcome::NotAFrame, 500, {}},
        {"broken block", sim::PanelSim::breakBlock(frame, 2), false, PanelRead::Outcome::BadFrame, 999,
         QStringLiteral("Помилковий формат конфігурації!")},
        {"cannot open", {}, true, PanelRead::Outcome::PortError, 0, QStringLiteral("cannot open COM3")},
    };
    // Each case uses the short answer time of 100. No reply ends as NoAnswer; 500 bytes are kept
    // as NotAFrame; a 999-byte frame with one broken block is BadFrame with a message; a port that
    // will not open gives PortError with the port's own error text. In every case dispatch
    // resumes, the port ends closed and the record stays default.
    for (const auto& c : cases) {
        Fixture f;
        f.port.failOpen = c.failOpen;
        usb::PanelReader reader(f.port, &f.commands, 100);
        Result result(reader);
        reader.start();
        if (!c.reply.isEmpty())
            f.port.arrive(c.reply);
        ASSERT_TRUE(result.wait()) << c.name;
        EXPECT_EQ(result.got->outcome, c.outcome) << c.name;
        EXPECT_EQ(result.got->bytes.size(), c.bytes) << c.name;
        EXPECT_EQ(result.got->message, c.message) << c.name;
        EXPECT_FALSE(f.commands.dispatchSuspended()) << c.name;
        EXPECT_FALSE(f.port.isOpen()) << c.name;
        EXPECT_EQ(f.cfg, PanelConfig()) << c.name;
    }
}

TEST(PanelReader, AnOpenPortStaysOpen) {
    Fixture f;
    f.port.open();
    // No commands object is given. The reader still works, and a port that was open before start
    // is left open afterwards.
    usb::PanelReader reader(f.port, nullptr, 5000);
    Result result(reader);
    reader.start();
    f.port.arrive(sim::PanelSim::frameFor(PanelConfig(), 0, 0));
    ASSERT_TRUE(result.wait());
    EXPECT_TRUE(f.port.isOpen());
}

// A device that keeps sending gets one answer, however its bytes fall: whether the port saw the frame
// whole before the rest came, or the rest came on its heels so that the line was never quiet.
TEST(PanelReader, ADeviceThatKeepsSendingGetsOneVerdict) {
    const QByteArray frame = sim::PanelSim::frameFor(test::rules::validConfig(), 0, 0);
    // Five bytes repeated 200 times make 1000 bytes of junk.
    const QByteArray junk = QByteArray("FLOOD").repeated(200);
    const struct {
        const char* name;
        std::function<void(test::FakeSerialPort&)> deliver;
        qint64 received;
    } cases[] = {
        {"the frame reported whole, more while it settles",
         [&](test::FakeSerialPort& port) {
             port.arrive(frame);
             port.trickle(junk);
         },
         999 + 1000},
        {"frame and more as one run that never goes quiet",
         [&](test::FakeSerialPort& port) { port.trickle(frame + junk); }, 999 + 1000},
        {"far more than the port keeps",
         [&](test::FakeSerialPort& port) {
             // 100000 bytes in all, more than the fake keeps; trickle counts the rest as dropped.
             for (int k = 0; k < 100; ++k)
                 port.trickle(junk);
         },
         100 * 1000},
        {"a frame's worth still arriving when the answer time runs out",
         [&](test::FakeSerialPort& port) {
             // 400 + 599 = 999 bytes, a whole frame's length, but trickled with no notification,
             // so the reader only finds them when the answer time ends.
             port.trickle(frame.left(400));
             port.trickle(frame.mid(400, 599));
         },
         999},
    };
    for (const auto& c : cases) {
        Fixture f;
        usb::PanelReader reader(f.port, &f.commands, 300);
        Result result(reader);
        reader.start();
        c.deliver(f.port);
        ASSERT_TRUE(result.wait()) << c.name;
        EXPECT_EQ(result.got->outcome, PanelRead::Outcome::KeptSending) << c.name;
        // received counts every byte that came, including those the port dropped: 999 + 1000 =
        // 1999 in the first two cases and 100 × 1000 = 100000 in the third.
        EXPECT_EQ(result.got->received, c.received) << c.name;
        // Even when bytes were dropped, what is handed back never goes beyond the port's limit.
        EXPECT_LE(result.got->bytes.size(), usb::kMaxWaitingBytes) << c.name;
        EXPECT_EQ(result.got->config, PanelConfig()) << c.name;
        EXPECT_FALSE(f.commands.dispatchSuspended()) << c.name;
        EXPECT_EQ(usb::readProblem(*result.got),
                  QStringLiteral("ППК не припиняє надсилати дані (отримано вже %1 байт) замість однієї "
                                 "конфігурації.")
                      .arg(c.received))
            << c.name;
    }
}

// A frame and nothing after it is a read, even when the port reported it only after its quiet time.
TEST(PanelReader, AFrameAndSilenceIsARead) {
    Fixture f;
    usb::PanelReader reader(f.port, &f.commands, 300);
    Result result(reader);
    reader.start();
    // The first 500 bytes come silently, and the other 499 come with a notification that 999 are
    // waiting. With nothing after them, this is a read.
    f.port.trickle(sim::PanelSim::frameFor(test::rules::validConfig(), 0, 0).left(500));
    f.port.arrive(sim::PanelSim::frameFor(test::rules::validConfig(), 0, 0).mid(500));
    ASSERT_TRUE(result.wait());
    EXPECT_EQ(result.got->outcome, PanelRead::Outcome::Read);
    EXPECT_EQ(result.got->received, 999);
}

TEST(WriteVerifier, ReadsBackAndConfirms) {
    Fixture f;
    f.cfg = test::rules::validConfig();
    f.state.portSelected = true;
    // The verifier wraps the commands' write; 5000 is the answer time for the read-back.
    usb::WriteVerifier verifier(f.commands, f.state, f.ui, 5000);
    verifier.writeCommand();
    ASSERT_EQ(f.port.writes.size(), 1);
    const QByteArray written = f.port.writes[0];
    // The acknowledgement makes the verifier send the read request, which is what writes[1] shows.
    f.port.arrive(kAck);
    // Acknowledged: the panel is asked for what it now holds, the commands stay taken meanwhile.
    ASSERT_EQ(f.port.writes.size(), 2);
    EXPECT_EQ(f.port.writes[1], kRequest);
    EXPECT_FALSE(f.state.link.idle);
    EXPECT_TRUE(verifier.verifying());
    EXPECT_TRUE(f.ui.texts().isEmpty());
    // The written bytes minus their first two are fed back as the panel's answer, so the panel
    // holds exactly what was written.
    f.port.arrive(written.mid(2));
    ASSERT_TRUE(test::waitUntil([&] { return !verifier.verifying(); }));
    // The write's success text is held back at the acknowledgement, when the texts are still
    // empty, and is shown together with the verification's text.
    EXPECT_EQ(f.ui.texts(), (QStringList{QStringLiteral("Конфігурація записана успішно"),
                                         QStringLiteral("Записане перевірено.")}));
    EXPECT_TRUE(f.state.link.idle);
    EXPECT_FALSE(f.state.link.sending);
    EXPECT_EQ(verifier.last().outcome, usb::Verification::Outcome::Verified);
    for (PageMark m : f.state.marks)
        EXPECT_EQ(m, PageMark::Synced);
    // The window keeps its own record.
    EXPECT_TRUE(f.cfg.serialNumber.isEmpty());
}

TEST(WriteVerifier, ListsWhatThePanelHoldsOtherwise) {
    Fixture f;
    f.cfg = test::rules::validConfig();
    f.state.portSelected = true;
    usb::WriteVerifier verifier(f.commands, f.state, f.ui, 5000);
    verifier.writeCommand();
    f.port.arrive(kAck);
    PanelConfig held = sim::PanelSim::alteredWrite(f.cfg);
    held.lines[2].type = 1;
    f.port.arrive(sim::PanelSim::frameFor(held, 0, 0));
    ASSERT_TRUE(test::waitUntil([&] { return !verifier.verifying(); }));
    EXPECT_EQ(f.ui.texts(),
              QStringList{QStringLiteral("Записане відрізняється від зчитаного з ППК (записано → у ППК):\r\n"
                                         "Шлейфи\r\n"
                                         "  Шлейф 3: Тип шлейфу  Нормальний → Цілодобовий\r\n"
                                         "Параметри ППК\r\n"
                                         "  Час затримки на вхід/вихід груп 1-4 :  30 с → 31 с")});
    // The differences are reported with the error icon.
    EXPECT_EQ(f.ui.messages[0].first, MsgIcon::Error);
    EXPECT_EQ(verifier.last().outcome, usb::Verification::Outcome::Differs);
    // The pages the panel does not hold as written lose their mark.
    EXPECT_EQ(f.state.mark(rules::Page::Zones), PageMark::None);
    EXPECT_EQ(f.state.mark(rules::Page::Params), PageMark::None);
    EXPECT_EQ(f.state.mark(rules::Page::Network), PageMark::Synced);
    EXPECT_EQ(f.state.mark(rules::Page::Users), PageMark::Synced);
    EXPECT_TRUE(f.state.link.idle);
}

TEST(WriteVerifier, SaysWhenThePanelCannotBeReadBack) {
    Fixture f;
    f.cfg = test::rules::validConfig();
    f.state.portSelected = true;
    // With an answer time of 100 and no frame after the acknowledgement, the read-back times out
    // and the write is reported as not verified.
    usb::WriteVerifier verifier(f.commands, f.state, f.ui, 100);
    verifier.writeCommand();
    f.port.arrive(kAck);
    ASSERT_TRUE(test::waitUntil([&] { return f.state.link.idle; }));
    EXPECT_EQ(f.ui.texts(),
              (QStringList{QStringLiteral("Конфігурація записана успішно"),
                           QStringLiteral("Записане не перевірено: ППК не відповів на запит зчитування.")}));
    EXPECT_EQ(verifier.last().outcome, usb::Verification::Outcome::NotRead);
}

TEST(WriteVerifier, OffOrRefusedItIsThePlainWrite) {
    {
        Fixture f;
        f.cfg = test::rules::validConfig();
        f.state.portSelected = true;
        usb::WriteVerifier verifier(f.commands, f.state, f.ui, 5000);
        // Disabled, the verifier only writes: one message and no read request.
        verifier.setEnabled(false);
        verifier.writeCommand();
        f.port.arrive(kAck);
        EXPECT_EQ(f.ui.texts(), QStringList{QStringLiteral("Конфігурація записана успішно")});
        EXPECT_EQ(f.port.writes.size(), 1);
    }
    {
        // A write the checks refuse sends nothing and leaves no deferred message behind.
        Fixture f;
        f.state.portSelected = true;
        usb::WriteVerifier verifier(f.commands, f.state, f.ui, 5000);
        // The default record fails the checks, so the check's message is the only text and nothing
        // is written.
        verifier.writeCommand();
        EXPECT_EQ(f.ui.texts(), QStringList{QStringLiteral("Введіть номер ППК на ПЦС, відмінний від нуля!")});
        EXPECT_TRUE(f.port.writes.isEmpty());
        f.ui.messages.clear();
        f.cfg = test::rules::validConfig();
        // A later plain write shows only its own success text, so the refused verified write left
        // nothing pending.
        f.commands.writeCommand();
        f.port.arrive(kAck);
        EXPECT_EQ(f.ui.texts(), QStringList{QStringLiteral("Конфігурація записана успішно")});
    }
}

TEST(WriteVerifier, AnAcknowledgementAfterTheWatchdogIsThePlainSuccess) {
    // Timings chosen so the watchdog fires long before the acknowledgement comes.
    Fixture f(usb::UsbTimings{4000, 50});
    f.cfg = test::rules::validConfig();
    f.state.portSelected = true;
    usb::WriteVerifier verifier(f.commands, f.state, f.ui, 5000);
    verifier.writeCommand();
    ASSERT_TRUE(test::waitUntil([&] { return f.state.link.idle; }));
    EXPECT_EQ(f.ui.texts(), QStringList{QStringLiteral("ППК не відповідає! Повторіть спробу!")});
    // The late acknowledgement still brings the plain success text, and no read request follows:
    // writes stays at one.
    f.port.arrive(kAck);
    EXPECT_EQ(f.ui.texts(), (QStringList{QStringLiteral("ППК не відповідає! Повторіть спробу!"),
                                         QStringLiteral("Конфігурація записана успішно")}));
    EXPECT_EQ(f.port.writes.size(), 1);
}
