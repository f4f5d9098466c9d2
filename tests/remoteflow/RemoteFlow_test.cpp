// The remote commands over real HTTP: libcurl against the simulated station on 127.0.0.1.
#include "commands/RemoteCommands.h"
#include "rules/RulesSupport.h"
#include "sim/PtyClient.h"
#include "sim/StationSim.h"
#include "support/CorePrinters.h"
#include "support/RandomConfig.h"
#include "transport/CurlHttpClient.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace zorel8z;
using model::PageMark;
using model::PanelConfig;
using remote::RemoteCommands;
using rules::Page;
using test::rules::U;

namespace {

// The exact text the UI must show when a command ends with the NoAnswer outcome; cases compare it
// through U() against what RecordingUi recorded.
const char* const kNoAnswer = "ППК не відповідає! Повторіть спробу!";
// Expected text for the ServerBusy outcome, which the dropped-connection case produces.
const char* const kServerBusy = "Сервер зайнятий! Повторіть спробу пізніше!";
// Expected text for the NoAccess outcome, shown when the station password does not match.
const char* const kNoAccess = "Не має доступу до ППК! Перевірте активацію режима \"Програмування\", пароль і "
                              "зняття всіх груп з охорони!";
// The only text a successful write leaves in the UI; a successful read leaves none.
const char* const kWritten = "Конфігурація записана успішно";

// Bundles the command timings with the watchdog bound, so one Flow argument sets both.
struct Timings {
    remote::RemoteTimings remote;
    // Milliseconds the CommandWatchdog allows before it ends a command that is still running.
    int watchdogMs;
};

// Short polls; the watchdog only bounds a broken case unless a case shortens it.
Timings timings(int watchdogMs = 20000) {
    remote::RemoteTimings t;
    // Only pollMs differs from the RemoteTimings defaults. With 20 ms polls, a 500 ms watchdog
    // leaves room for many "no_data" polls, which the endless-polling case needs in order to see
    // more than one.
    t.pollMs = 20;
    return {t, watchdogMs};
}

// Counts the requests the station logged whose target equals path, across every entry in
// requests(); a bool adds as 0 or 1.
int countPath(const sim::StationSim& station, const char* path) {
    int n = 0;
    for (const auto& r : station.requests())
        n += r.target == path;
    return n;
}

// Runs RemoteCommands end to end over CurlHttpClient against a StationSim built per Flow, so cases
// share no station, state or UI.
struct Flow {
    explicit Flow(Page page, Timings t = timings()) {
        test::ensureApp();
        // Seed 77 makes the generated panel the same on every run.
        panel = test::RandomConfig(77).next();
        // Registers the panel as number 57 with station password "123456"; the wrong-password case
        // changes state.station.password rather than this.
        station.addPanel(57, QStringLiteral("123456"), panel);
        // Takes back the station's stored copy, so later comparisons use exactly what the station
        // holds.
        panel = *station.panel(57);
        // EXPECT rather than ASSERT because a constructor cannot end the test; the error string
        // explains a failed start.
        EXPECT_TRUE(station.start()) << station.errorString().toStdString();
        // cfg is the editor's configuration that reads fill and writes send; it starts valid and
        // independent of the panel.
        cfg = test::rules::validConfig();
        // The page selects the block a command works on; the block loops below map block n to
        // Page(n - 1).
        state = test::rules::remoteState(page);
        state.station.serverPort = station.port();
        // Built before commands because RemoteCommands keeps a reference to it; it shares state
        // and ui with them.
        watchdog = std::make_unique<usb::CommandWatchdog>(state, ui, t.watchdogMs);
        // All referenced members are declared earlier, so they outlive commands, which as the last
        // member is destroyed first.
        commands = std::make_unique<RemoteCommands>(cfg, state, http, ui, *watchdog, t.remote);
        QObject::connect(commands.get(), &RemoteCommands::commandEnded, [this] { ++ended; });
        // Holds only the most recent Outcome, so a case sees the result of its last command.
        QObject::connect(commands.get(), &RemoteCommands::ended, [this](const Outcome& o) { outcome = o; });
    }

    // Starts the command through a member pointer and turns the event loop until commandEnded has
    // fired once more, for up to 30 s; returns false on timeout.
    bool run(Start (RemoteCommands::*command)()) {
        // Read before the call, so an end signalled during the call itself still counts.
        const int before = ended;
        started = (commands.get()->*command)();
        return test::waitUntil([&] { return ended > before; }, 30000);
    }

    // Declared first, so it is destroyed last, after the commands that talk to it.
    sim::StationSim station;
    remote::CurlHttpClient http;
    PanelConfig panel;
    PanelConfig cfg;
    rules::EditorState state;
    test::RecordingUi ui;
    int ended = 0;
    Start started = Start::Ignored;
    std::optional<Outcome> outcome; // of the last command that started
    std::unique_ptr<usb::CommandWatchdog> watchdog;
    std::unique_ptr<RemoteCommands> commands;
};

} // namespace

// For each of the four blocks, a fresh Flow reads that block and only its fields may change in
// cfg.
TEST(RemoteFlow, ReadEachBlock) {
    for (int block = 1; block <= 4; ++block) {
        Flow f(Page(block - 1));
        const PanelConfig before = f.cfg;
        ASSERT_TRUE(f.run(&RemoteCommands::readCommand)) << block;
        EXPECT_EQ(f.started, Start::Started) << block;
        EXPECT_EQ(f.outcome, Outcome(Outcome::Kind::Read)) << block;
        // On failure, the recorded texts are printed joined by '|'.
        EXPECT_TRUE(f.ui.texts().isEmpty())
            << block << " " << f.ui.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(f.state.mark(Page(block - 1)), PageMark::Synced) << block;
        EXPECT_GE(countPath(f.station, "/read_config"), 2) << block; // one "no_data", then the block

        // Starts from cfg as it was before the read and copies in only this block's fields from
        // the panel, so a change outside the block shows as a mismatch.
        PanelConfig expected = before;
        const PanelConfig& p = f.panel;
        switch (block) {
        case 1:
            expected.apn = p.apn;
            expected.apn2 = p.apn2;
            expected.serverIP = p.serverIP;
            expected.serverPort = p.serverPort;
            // Expected as 57, the number the station registered the panel under.
            expected.numPPK = 57;
            break;
        case 2:
            // Passwords arrive hidden: each cell keeps its group but shows kHiddenPassword, and
            // the real password lands in hiddenPasswords.
            expected.passwordsHidden = true;
            for (int k = 0; k < model::kUserCount; ++k) {
                expected.users[size_t(k)] = {p.users[size_t(k)].group, model::kHiddenPassword};
                expected.hiddenPasswords[size_t(k)] = p.users[size_t(k)].password;
            }
            break;
        case 3:
            expected.lines = p.lines;
            break;
        // Block 4, the parameters block.
        default:
            expected.PwdLev1 = p.PwdLev1;
            expected.PwdLev2 = p.PwdLev2;
            expected.LowLevelV = p.LowLevelV;
            expected.HiLevelV = p.HiLevelV;
            expected.ppkType = p.ppkType;
            expected.timeDelay = p.timeDelay;
            expected.timeDelay2 = p.timeDelay2;
            expected.UKworkTime = p.UKworkTime;
            expected.UKon = p.UKon;
            expected.UKoff = p.UKoff;
            expected.UKinvert = p.UKinvert;
            expected.Set1 = p.Set1;
            expected.Set2 = p.Set2;
            break;
        }
        EXPECT_EQ(f.cfg, expected) << block;
    }
}

// For each block, a fresh Flow writes an edited cfg, and the station must then hold its original
// panel with only that block replaced.
TEST(RemoteFlow, WriteEachBlock) {
    for (int block = 1; block <= 4; ++block) {
        Flow f(Page(block - 1));
        PanelConfig& c = f.cfg;
        // Kept at 57 so that writing block 1 does not renumber the panel; the next case shows that
        // it would.
        c.numPPK = 57;
        switch (block) {
        case 1:
            c.apn = QStringLiteral("flow apn.m2m");
            c.apn2 = QStringLiteral("second");
            c.serverIP = QStringLiteral("10.1.2.3");
            c.serverPort = 6001;
            break;
        case 2:
            // Indices 1 and 2 are users 2 and 3.
            c.users[1] = {QStringLiteral("1"), QStringLiteral("4321")};
            c.users[2] = {QStringLiteral("1"), QStringLiteral("5678")};
            break;
        case 3:
            c.lines[1] = {1, 1, 0};
            c.lines[7] = {1, 0, 4};
            break;
        default:
            c.PwdLev1 = QStringLiteral("22222");
            c.timeDelay = 12;
            c.UKon = 7;
            c.UKoff = 9;
            c.UKinvert = 1;
            c.Set1 = {1, true};
            break;
        }
        ASSERT_TRUE(f.run(&RemoteCommands::writeCommand)) << block;
        EXPECT_EQ(f.outcome, Outcome(Outcome::Kind::Written)) << block;
        EXPECT_EQ(f.ui.texts(), QStringList{U(kWritten)}) << block;
        EXPECT_EQ(f.state.mark(Page(block - 1)), PageMark::Synced) << block;

        // held is what the station stored after the write; expected is its starting panel with
        // this block taken from cfg.
        const PanelConfig held = *f.station.panel(57);
        PanelConfig expected = f.panel;
        switch (block) {
        case 1:
            expected.apn = c.apn;
            expected.apn2 = c.apn2;
            expected.serverIP = QStringLiteral("010.001.002.003");
            expected.serverPort = 6001;
            break;
        case 2:
            expected.users = c.users;
            break;
        case 3:
            expected.lines = c.lines;
            break;
        default:
            expected.PwdLev1 = c.PwdLev1;
            expected.PwdLev2 = c.PwdLev2;
            expected.LowLevelV = c.LowLevelV;
            expected.HiLevelV = c.HiLevelV;
            expected.ppkType = c.ppkType;
            // The edited fields repeat the literal values written above, so a write that drops
            // them fails.
            expected.timeDelay = 12;
            expected.timeDelay2 = c.timeDelay2;
            expected.UKworkTime = c.UKworkTime;
            expected.UKon = 7;
            expected.UKoff = 9;
            expected.UKinvert = 1;
            expected.Set1 = c.Set1;
            expected.Set2 = c.Set2;
            break;
        }
        EXPECT_TRUE(held.sameSettings(expected)) << block;
    }
}

// Block 1 carries the panel number, so writing 58 leaves the station with one panel numbered 58
// instead of 57.
TEST(RemoteFlow, WritingBlockOneRenumbersThePanel) {
    Flow f(Page::Network);
    f.cfg.numPPK = 58;
    ASSERT_TRUE(f.run(&RemoteCommands::writeCommand));
    EXPECT_EQ(f.ui.texts(), QStringList{U(kWritten)});
    EXPECT_EQ(f.station.panelNumbers(), std::vector<quint16>{58});
}

TEST(RemoteFlow, WrongPassword) {
    // Both commands run against a station password that does not match; neither side may change.
    for (auto command : {&RemoteCommands::readCommand, &RemoteCommands::writeCommand}) {
        Flow f(Page::Zones);
        f.state.station.password = QStringLiteral("999999");
        // Edits zones so that a write, or a read into cfg, would show as a difference from before.
        f.cfg.lines[0] = {1, 1, 0};
        const PanelConfig before = f.cfg;
        ASSERT_TRUE(f.run(command));
        EXPECT_EQ(f.ui.texts(), QStringList{U(kNoAccess)});
        EXPECT_EQ(f.outcome, Outcome(Outcome::Kind::NoAccess));
        EXPECT_EQ(f.cfg, before);
        EXPECT_TRUE(f.station.panel(57)->sameSettings(f.panel));
        // The page mark stays None and the link returns to idle, as after any failed command.
        EXPECT_EQ(f.state.mark(Page::Zones), PageMark::None);
        EXPECT_TRUE(f.state.link.idle);
    }
}

TEST(RemoteFlow, RefusedQueryEndsByTheWatchdog) {
    // refuseQuery means the station never takes /get_config, so no polling starts and only the 500
    // ms watchdog ends the command.
    Flow f(Page::Params, timings(500));
    sim::StationFaults faults;
    faults.refuseQuery = true;
    f.station.setFaults(faults);
    // Every mark is set to Synced first, to show that this failure resets all pages to None.
    f.state.setAllMarks(PageMark::Synced);
    ASSERT_TRUE(f.run(&RemoteCommands::readCommand));
    EXPECT_EQ(f.ui.texts(), QStringList{U(kNoAnswer)});
    EXPECT_EQ(f.outcome, Outcome(Outcome::Kind::NoAnswer));
    EXPECT_EQ(countPath(f.station, "/get_config"), 1);
    EXPECT_EQ(countPath(f.station, "/read_config"), 0);
    for (int p = 0; p < model::kPageCount; ++p)
        EXPECT_EQ(f.state.mark(Page(p)), PageMark::None);
    EXPECT_TRUE(f.state.link.idle);
}

// The station answers "no_data" forever; after the watchdog ends the command, polling must stop as
// well.
TEST(RemoteFlow, NoDataForeverStopsPollingAtTheWatchdog) {
    Flow f(Page::Users, timings(500));
    sim::StationFaults faults;
    faults.noDataForever = true;
    f.station.setFaults(faults);
    ASSERT_TRUE(f.run(&RemoteCommands::readCommand));
    EXPECT_EQ(f.ui.texts(), QStringList{U(kNoAnswer)});
    // Waits for busy to clear before counting, so the count below is final.
    ASSERT_TRUE(test::waitUntil([&] { return !f.commands->busy(); }));
    const int polls = countPath(f.station, "/read_config");
    // More than one poll shows that polling was running when the watchdog stopped it.
    EXPECT_GT(polls, 1);
    // A 300 ms wait on a condition that never holds; any leftover poll timer would fire within it
    // and raise the count.
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(countPath(f.station, "/read_config"), polls);
}

TEST(RemoteFlow, ConnectionDroppedWhilePollingMeansBusy) {
    Flow f(Page::Zones);
    sim::StationFaults faults;
    faults.noDataForever = true;
    f.station.setFaults(faults);
    f.state.setAllMarks(PageMark::Synced);
    // Started directly rather than through run, because the faults change while the command polls.
    f.commands->readCommand();
    ASSERT_TRUE(test::waitUntil([&] { return countPath(f.station, "/read_config") >= 1; }));
    // Keeps noDataForever and adds closeConnection, so the next poll's connection is dropped.
    faults.closeConnection = true;
    f.station.setFaults(faults);
    ASSERT_TRUE(test::waitUntil([&] { return f.ended == 1; }, 30000));
    EXPECT_EQ(f.ui.texts(), QStringList{U(kServerBusy)});
    EXPECT_EQ(f.outcome, Outcome(Outcome::Kind::ServerBusy));
    // Only the current page loses its mark; Users stays Synced, unlike the refused-query case,
    // which clears every page.
    EXPECT_EQ(f.state.mark(Page::Zones), PageMark::None);
    EXPECT_EQ(f.state.mark(Page::Users), PageMark::Synced);
    EXPECT_TRUE(f.state.link.idle);
    EXPECT_FALSE(f.commands->busy());
}

TEST(RemoteFlow, SlowStationLeavesTheEventLoopTurning) {
    for (auto command : {&RemoteCommands::writeCommand, &RemoteCommands::readCommand}) {
        Flow f(Page::Zones);
        sim::StationFaults faults;
        // Each station reply is delayed by 300 ms.
        faults.slowMs = 300;
        f.station.setFaults(faults);
        int ticks = 0;
        int ticksAtResult = -1;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        QObject::connect(f.commands.get(), &RemoteCommands::commandEnded, [&] { ticksAtResult = ticks; });
        // A 5 ms timer counts turns of the event loop while the request is in flight.
        tick.start(5);
        (f.commands.get()->*command)();
        // Had the request run on this thread, the command would have ended before any tick.
        ASSERT_TRUE(test::waitUntil([&] { return ticksAtResult >= 0; }, 30000));
        EXPECT_GT(ticksAtResult, 0);
        EXPECT_EQ(f.state.mark(Page::Zones), PageMark::Synced);
    }
}
