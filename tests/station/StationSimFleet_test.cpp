// The simulated station with a fleet of generated panels, some of them faulty: the configurations it
// makes, the passwords the tool prints, and what each faulty panel answers while the others go on.
#include "common/Errors.h"
#include "protocol/SaveCheck.h"
#include "rules/ParamRules.h"
#include "rules/Sequences.h"
#include "rules/ZoneRules.h"
#include "sim/GeneratedPanel.h"
#include "sim/StationSim.h"
#include "station/StationSupport.h"
#include "support/Printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

using namespace zorel8z;
using model::PanelConfig;
using sim::generatedConfig;
using sim::generatedPassword;
using sim::StationSim;
using namespace test::station;

namespace {

// Six digits with a first digit from 1 to 9: "102345" passes, while "012345" and "12345" fail.
bool isGeneratedPassword(const QString& text) {
    return text.size() == 6 && text[0] >= QLatin1Char('1') && text[0] <= QLatin1Char('9') &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// What the zone and SET rules of the window say when each choice of the configuration is made anew:
// the refusals, empty when every choice stands.
QStringList ruleRefusals(const PanelConfig& cfg) {
    // One recorder for every rule call, so the texts of all zones and both inputs accumulate and
    // are returned together.
    test::RecordingUi ui;
    for (int zone = 1; zone <= model::kZoneCount; ++zone) {
        for (int model::ZoneEntry::*choice :
             {&model::ZoneEntry::group, &model::ZoneEntry::type, &model::ZoneEntry::modifier}) {
            // A fresh copy for each choice, so each rule starts from the unchanged configuration.
            PanelConfig changed = cfg;
            rules::EditorState state;
            rules::TakeZoneSnapshot(cfg, state);
            // A rule runs only when the choice differs from the last accepted one.
            int& before = state.zoneSnapshot[size_t(zone - 1)].*choice;
            // The snapshot starts equal to the configuration's value, so this always makes them
            // differ. A value of 1 becomes 2, and any other value becomes 1.
            before = before == 1 ? 2 : 1;
            // The pointer to member picks which of the three zone rules runs.
            if (choice == &model::ZoneEntry::group)
                rules::onZoneGroupChanged(changed, state, zone, ui);
            else if (choice == &model::ZoneEntry::type)
                rules::onZoneTypeChanged(changed, state, zone, ui);
            else
                rules::onZoneModifierChanged(changed, state, zone, ui);
        }
    }
    // Both SET inputs are changed, each with a fresh copy and a fresh editor state.
    for (int input : {1, 2}) {
        PanelConfig changed = cfg;
        rules::EditorState state;
        rules::onSetInputChanged(changed, state, input, ui);
    }
    return ui.texts();
}

} // namespace

// --- Generated configurations ----------------------------------------------------------------------

class GeneratedPanels : public ::testing::TestWithParam<quint32> {};

TEST_P(GeneratedPanels, PassTheChecksAndTravelUnchanged) {
    // Panel numbers 1 to 150 plus 999, 1000, 40000 and 65535, the largest quint16.
    std::vector<quint16> numbers;
    for (int n = 1; n <= 150; ++n)
        numbers.push_back(quint16(n));
    numbers.insert(numbers.end(), {999, 1000, 40000, 65535});
    for (quint16 number : numbers) {
        SCOPED_TRACE(number);
        const PanelConfig cfg = generatedConfig(GetParam(), number);
        EXPECT_EQ(cfg.numPPK, number);
        EXPECT_EQ(cfg.pwd, generatedPassword(GetParam(), number));
        EXPECT_TRUE(isGeneratedPassword(cfg.pwd)) << cfg.pwd.toStdString();

        test::RecordingUi ui;
        rules::EditorState state;
        state.portSelected = true;
        // Both the local write checks and the save sequence must let the configuration through,
        // and neither may show any text.
        EXPECT_EQ(rules::localWriteChecks(cfg, state, ui), rules::Verdict::GoOn);
        EXPECT_EQ(rules::saveSequence(cfg, state, ui), rules::Verdict::GoOn);
        EXPECT_EQ(ui.texts(), QStringList());
        EXPECT_EQ(ruleRefusals(cfg), QStringList());

        // Both file formats must accept the configuration; an empty string means no refusal.
        EXPECT_EQ(model::c8zRefusal(ctl, cfg), QString());
        EXPECT_EQ(model::jsonRefusal(cfg), QString());
        // Each of the four blocks is encoded, decoded into an empty configuration and packed
        // again, and the packed form must equal that of the original.
        for (int block = 1; block <= 4; ++block) {
            PanelConfig decoded;
            ASSERT_EQ(decodeBlock(block, model::blockObject(ctl, cfg, block), decoded), 0) << block;
            EXPECT_EQ(packedBlock(block, decoded), packedBlock(block, cfg)) << block;
        }
    }
}

TEST_P(GeneratedPanels, FollowFromTheSeedAndTheNumberAlone) {
    const quint32 seed = GetParam();
    for (quint16 number : {quint16(1), quint16(2), quint16(500)}) {
        // The same seed and number give the same configuration and password on every call.
        EXPECT_EQ(generatedConfig(seed, number), generatedConfig(seed, number));
        EXPECT_EQ(generatedPassword(seed, number), generatedPassword(seed, number));
        PanelConfig otherSeed = generatedConfig(seed + 1, number);
        EXPECT_NE(otherSeed, generatedConfig(seed, number));
        EXPECT_NE(generatedPassword(seed + 1, number), generatedPassword(seed, number));
        // Neighbours differ in more than their number.
        PanelConfig next = generatedConfig(seed, quint16(number + 1));
        next.numPPK = number;
        EXPECT_NE(next.users, generatedConfig(seed, number).users);
    }
}

// 4294967294 is the largest value whose seed + 1 does not wrap to 0.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedPanels, ::testing::Values(1u, 2u, 90210u, 4294967294u));

// --- The class -------------------------------------------------------------------------------------

TEST(StationFleet, PanelsFollowTheirRangeUntilReplaced) {
    StationSim station;
    // Panels 1 to 1000 generated from seed 5.
    station.addPanels(1, 1000, 5);
    EXPECT_EQ(station.panelNumbers().size(), 1000u);
    // panel() returns an optional: a generated configuration inside the range and nothing outside
    // it.
    EXPECT_EQ(station.panel(7), generatedConfig(5, 7));
    EXPECT_FALSE(station.panel(1001).has_value());

    // Panel 7 is replaced by a single panel with its own password. Range 900-1200 from seed 6 with
    // a fixed password replaces 900-1000 and adds 1001-1200.
    station.addPanel(7, QStringLiteral("4321"));
    station.addPanels(900, 1200, 6, QStringLiteral("111111"));
    EXPECT_EQ(station.panel(7)->pwd, QStringLiteral("4321"));
    PanelConfig withPassword = generatedConfig(6, 950);
    withPassword.pwd = QStringLiteral("111111");
    EXPECT_EQ(station.panel(950), withPassword);
    // 1 to 1200 with no number counted twice: 1200.
    EXPECT_EQ(station.panelNumbers().size(), 1200u);

    const auto passwords = station.generatedPasswords();
    // Only panels whose password was generated are listed: 1 to 899 except 7, which gives 899 - 1
    // = 898.
    ASSERT_EQ(passwords.size(), 898u); // 1..899 but 7
    for (const auto& [number, password] : passwords) {
        EXPECT_NE(number, 7);
        EXPECT_LT(number, 900);
        EXPECT_EQ(password, generatedPassword(5, number));
    }
}

TEST(StationFleet, ARenumberedPanelLeavesItsNumberAndTakesNoOthers) {
    StationSim station;
    station.addPanels(1, 10, 3, kPassword);
    ASSERT_TRUE(station.start()) << station.errorString().toStdString();
    Client client(station.port());

    PanelConfig cfg = *station.panel(3);
    // Number 5 belongs to the generated range, so the station refuses the write with err_wconf 2.
    // Number 2000 is free, so the second write moves panel 3 there.
    cfg.numPPK = 5; // a panel of the range that nothing has asked for yet
    EXPECT_EQ(client.write(3, 1, cfg), QStringLiteral("{\"err_wconf\":2}"));
    cfg.numPPK = 2000;
    EXPECT_EQ(client.write(3, 1, cfg), QStringLiteral("{\"w_conf\":1}"));
    EXPECT_FALSE(station.panel(3).has_value());
    EXPECT_EQ(station.panel(2000)->apn, generatedConfig(3, 3).apn);
    // The old number no longer answers a query and the new one does.
    EXPECT_EQ(client.query(3, 1), QStringLiteral("err"));
    EXPECT_EQ(client.query(2000, 1), QStringLiteral("ok"));
    // Still 10 panels: 3 was removed and 2000 added.
    EXPECT_EQ(station.panelNumbers().size(), 10u);
}

// --- The tool --------------------------------------------------------------------------------------

namespace {

// Converts C-string literals, taken as UTF-8, into the QStringList the Tool takes.
QStringList args(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* a : list)
        out << QString::fromUtf8(a);
    return out;
}

// The lines after the URL until `count` are read (or none comes).
QStringList passwordLines(Tool& tool, int count) {
    QStringList out;
    while (out.size() < count) {
        const QString line = tool.line();
        if (line.isEmpty())
            break;
        out << line;
    }
    return out;
}

} // namespace

TEST(StationFleetTool, PrintsEachGeneratedPasswordAfterTheUrl) {
    // Range 1-1000 from seed 9, with 20-21 and 12 given their own passwords. That leaves 1000 - 3
    // = 997 generated passwords to print.
    Tool tool(args(
        {"--panels", "1-1000", "--panels", "20-21:654321", "--panel", "12:777", "--seed", "9", "--quiet"}));
    ASSERT_TRUE(tool.url().startsWith(QStringLiteral("http://127.0.0.1:"))) << tool.url().toStdString();
    const QStringList lines = passwordLines(tool, 997);
    ASSERT_EQ(lines.size(), 997);
    std::set<int> numbers;
    for (const QString& line : lines) {
        // Each line is "number password", separated by one space.
        const QStringList parts = line.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        const quint16 number = quint16(parts[0].toInt());
        EXPECT_EQ(parts[1], generatedPassword(9, number)) << line.toStdString();
        numbers.insert(number);
    }
    // 997 distinct numbers, so no panel is printed twice, and the panels with given passwords are
    // not printed at all.
    EXPECT_EQ(numbers.size(), 997u);
    for (int given : {12, 20, 21})
        EXPECT_EQ(numbers.count(given), 0u) << given;
    // Nothing follows the list.
    EXPECT_EQ(tool.terminate(), 0);
    // After the tool ends, no further line follows the list.
    EXPECT_EQ(tool.line(), QString());

    // Each panel answers to the password printed for it, with the configuration of its number.
    Tool again(args({"--panels", "1-1000", "--panels", "20-21:654321", "--panel", "12:777", "--seed", "9",
                     "--quiet", "--no-data", "0"}));
    EXPECT_EQ(passwordLines(again, 997), lines);
    Client client(again.port());
    // The first and last printed panels, a panel of the fixed-password range, and the single
    // panel.
    for (const auto& [number, password] :
         std::vector<std::pair<quint16, QString>>{{1, lines[0].section(QLatin1Char(' '), 1)},
                                                  {1000, lines.last().section(QLatin1Char(' '), 1)},
                                                  {20, QStringLiteral("654321")},
                                                  {12, QStringLiteral("777")}}) {
        ASSERT_EQ(client.query(number, 1, password), QStringLiteral("ok")) << number;
        PanelConfig decoded;
        ASSERT_EQ(decodeBlock(1, client.read(number, 1), decoded), 0) << number;
        EXPECT_EQ(decoded.numPPK, number);
        EXPECT_EQ(decoded.pwd, password);
        // The APN is compared with the seed-9 configuration only for the range panels.
        if (number != 12) {
            EXPECT_EQ(decoded.apn, generatedConfig(9, number).apn) << number;
        }
    }
}

TEST(StationFleetTool, TheSeedDecides) {
    // Prints 50 passwords, then uses the first panel's printed password to read block 3 from it.
    // The result is the 50 lines plus the block when the query succeeds.
    const auto run = [](const char* seed) {
        QStringList panelArgs = args({"--panels", "1-50", "--quiet", "--no-data", "0"});
        if (seed)
            panelArgs << QStringLiteral("--seed") << QString::fromLatin1(seed);
        Tool tool(panelArgs);
        QStringList seen = passwordLines(tool, 50);
        Client client(tool.port());
        const QString password = seen.value(0).section(QLatin1Char(' '), 1);
        if (client.query(1, 3, password) == QStringLiteral("ok"))
            seen << client.read(1, 3);
        return seen;
    };
    const QStringList first = run(nullptr);
    // 51 lines means the query with the printed password succeeded and the block was read.
    ASSERT_EQ(first.size(), 51);
    // Without --seed the block matches seed 1, and a run with seed 1 gives the same lines and
    // block.
    EXPECT_EQ(first.last().toStdString(), model::blockObject(ctl, generatedConfig(1, 1), 3).toStdString());
    EXPECT_EQ(run("1"), first);
    EXPECT_NE(run("2"), first);
}

class StationNoDataOption : public ::testing::TestWithParam<int> {};

TEST_P(StationNoDataOption, TheBlockComesAfterThatManyPolls) {
    // --no-data N makes the first N reads answer "no_data" and the next one deliver the block; N
    // is 0 or 2 here.
    Tool tool(args({"--panels", "4-4:123456", "--quiet", "--no-data"}) << QString::number(GetParam()));
    ASSERT_FALSE(tool.url().isEmpty());
    Client client(tool.port());
    ASSERT_EQ(client.query(4, 2), QStringLiteral("ok"));
    for (int k = 0; k < GetParam(); ++k)
        EXPECT_EQ(client.read(4, 2), QStringLiteral("no_data")) << k;
    // With no seed given, panel 4 holds the seed-1 configuration.
    EXPECT_EQ(client.read(4, 2), model::blockObject(ctl, generatedConfig(1, 4), 2));
}

INSTANTIATE_TEST_SUITE_P(Counts, StationNoDataOption, ::testing::Values(0, 2));

// What a faulty panel (number 2) answers to a query, the first poll after it and a write of the zones,
// and whether the write reached the panel; panel 1 beside it answers as ever.
struct FaultCase {
    const char* name;
    // Given to --fault as "2:<fault>".
    const char* fault; // empty: none
    const char* query;
    // Block expects the whole block. HalfBlock expects its first half, which must fail to decode.
    // Text expects exactly `readText`.
    enum { Block, HalfBlock, Text } read;
    const char* readText;
    const char* write;
    // Whether panel-2.json appears in the --save directory after the write.
    bool applied;
};

class StationFaultKinds : public ::testing::TestWithParam<FaultCase> {};

TEST_P(StationFaultKinds, TheFaultyPanelAnswersSoAndTheOthersAsEver) {
    const FaultCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // --save makes the tool keep each applied write as a file in this directory.
    QStringList toolArgs = args({"--panels", "1-2:123456", "--no-data", "0", "--quiet", "--save"})
                           << dir.path();
    if (*c.fault)
        toolArgs << QStringLiteral("--fault") << QStringLiteral("2:") + QString::fromLatin1(c.fault);
    Tool tool(toolArgs);
    ASSERT_FALSE(tool.url().isEmpty());
    Client client(tool.port());
    // The block panel 2 would give: its seed-1 configuration carrying the password kPassword.
    PanelConfig held = generatedConfig(1, 2);
    held.pwd = kPassword;
    const QString block = model::blockObject(ctl, held, 3);

    EXPECT_EQ(client.query(2, 3), QString::fromLatin1(c.query));
    const QString read = client.read(2, 3);
    switch (c.read) {
    case FaultCase::Block:
        EXPECT_EQ(read, block);
        break;
    case FaultCase::HalfBlock: {
        // The first half, rounded down: a 301-character block gives its first 150 characters.
        EXPECT_EQ(read, block.left(block.size() / 2));
        PanelConfig decoded;
        EXPECT_THROW(decodeBlock(3, read, decoded), Error);
        break;
    }
    case FaultCase::Text:
        EXPECT_EQ(read, QString::fromLatin1(c.readText));
        break;
    }
    // Whatever the fault, the poll after the block answers "no_data".
    EXPECT_EQ(client.read(2, 3), QStringLiteral("no_data"));

    // A different configuration from seed 77 is written, so an applied write changes the panel.
    const PanelConfig zones = generatedConfig(77, 2);
    EXPECT_EQ(client.write(2, 3, zones), QString::fromLatin1(c.write));
    EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("panel-2.json"))), c.applied);

    // Panel 1 beside it queries, reads and writes as usual.
    ASSERT_EQ(client.query(1, 3), QStringLiteral("ok"));
    EXPECT_EQ(client.read(1, 3), model::blockObject(ctl, generatedConfig(1, 1), 3));
    EXPECT_EQ(client.write(1, 3, zones), QStringLiteral("{\"w_conf\":1}"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StationFaultKinds,
    ::testing::Values(
        FaultCase{"None", "", "ok", FaultCase::Block, "", "{\"w_conf\":1}", true},
        FaultCase{"NoData", "no-data", "ok", FaultCase::Text, "no_data", "{\"w_conf\":1}", true},
        FaultCase{"WrongPassword", "wrong-password", "ok", FaultCase::Text, "{\"err_conf\":1}",
                  "{\"err_wconf\":1}", false},
        FaultCase{"Error", "error:7", "ok", FaultCase::Text, "{\"err_conf\":7}", "{\"err_wconf\":7}", false},
        FaultCase{"Broken", "broken", "ok", FaultCase::HalfBlock, "", "{\"w_co", true},
        FaultCase{"Unknown", "unknown", "err", FaultCase::Text, "no_data", "err", false},
        FaultCase{"Differ", "differ", "ok", FaultCase::Block, "", "{\"w_conf\":1}", true}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A template written to each block and read back: the same values from a sound panel, one field
// otherwise from a panel that keeps writes differently.
class StationTemplateWrite : public ::testing::TestWithParam<int> {};

TEST_P(StationTemplateWrite, ReadBackShowsWhatThePanelKept) {
    const int block = GetParam();
    // Panel 2 has the "differ" fault, which the test expects to keep writes differently; panel 1
    // is sound.
    Tool tool(args({"--panels", "1-2:123456", "--fault", "2:differ", "--no-data", "0", "--quiet"}));
    ASSERT_FALSE(tool.url().isEmpty());
    Client client(tool.port());
    for (quint16 number : {quint16(1), quint16(2)}) {
        SCOPED_TRACE(number);
        const PanelConfig wanted = generatedConfig(77, number);
        const QString reply = client.write(number, block, wanted);
        // A zero result means the write reply was taken as accepted, for both panels.
        EXPECT_EQ(ctl.ParseWriteServerConf(reply), 0) << reply.toStdString();
        ASSERT_EQ(client.query(number, block), QStringLiteral("ok"));
        PanelConfig decoded;
        ASSERT_EQ(decodeBlock(block, client.read(number, block), decoded), 0);
        // Panel 1 returns exactly what was written, and panel 2 returns something else for every
        // block.
        if (number == 1) {
            EXPECT_EQ(packedBlock(block, decoded), packedBlock(block, wanted));
        } else {
            EXPECT_NE(packedBlock(block, decoded), packedBlock(block, wanted));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, StationTemplateWrite, ::testing::Values(1, 2, 3, 4));

// Requests held by a hung panel, more than the server library's own thread count, while the other
// panels are served; stopping the tool drops them unanswered.
TEST(StationFleetTool, AHungPanelHoldsUpNoOtherPanel) {
    Tool tool(args({"--panels", "1-3:123456", "--fault", "2:hang", "--no-data", "0"}));
    ASSERT_FALSE(tool.url().isEmpty());
    const int port = tool.port();
    // The number of requests held open on the hung panel.
    constexpr int kHeld = 40;
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> held;
    // However the test ends, stopping the tool releases the held requests before their threads are
    // joined.
    const auto release = [&] {
        const int code = tool.terminate();
        for (std::thread& t : held)
            if (t.joinable())
                t.join();
        return code;
    };
    // Releases the held requests even when an ASSERT returns early, so no joinable thread is left
    // when `held` is destroyed.
    struct Guard {
        std::function<int()> release;
        ~Guard() { release(); }
    } guard{release};
    for (int k = 0; k < kHeld; ++k) {
        // Odd k sends a query and even k sends a block-3 write, all to the hung panel 2.
        held.emplace_back([&, k] {
            httplib::Client http("127.0.0.1", port);
            http.set_read_timeout(120, 0); // only bounds a hang of the test itself
            // A response of any kind counts as answered; none at all counts as failed.
            const auto res = http.Post(k % 2 ? "/get_config" : "/set_config3",
                                       k % 2 ? "ppk_num=2&pc=123456&block=3"
                                             : "ppk_num=2&pc=123456&l=100100100100100100100100",
                                       "application/x-www-form-urlencoded");
            (res ? answered : failed)++;
        });
    }
    // Waits until all 40 requests are logged as held before checking that the other panels are
    // still served.
    EXPECT_TRUE(tool.waitForLog(QStringLiteral("<-- held without an answer"), kHeld));

    Client client(port);
    for (quint16 number : {quint16(1), quint16(3)}) {
        EXPECT_EQ(client.query(number, 3), QStringLiteral("ok"));
        EXPECT_EQ(client.read(number, 3), model::blockObject(ctl, generatedConfig(1, number), 3));
    }

    // Ending the tool drops all 40 requests: each one fails and none gets an answer.
    EXPECT_EQ(release(), 0);
    EXPECT_EQ(answered.load(), 0);
    EXPECT_EQ(failed.load(), kHeld);
}

// The log tells whether a run wrote anything.
struct LogCase {
    const char* name;
    bool write;
};

class StationWriteLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(StationWriteLog, ShowsEveryWriteRequestAndOnlyThose) {
    // Without --quiet the tool logs each request, and the log is read from tool.errors().
    Tool tool(args({"--panels", "1-3:123456", "--no-data", "0"}));
    ASSERT_FALSE(tool.url().isEmpty());
    Client client(tool.port());
    for (quint16 number = 1; number <= 3; ++number) {
        ASSERT_EQ(client.query(number, 4), QStringLiteral("ok"));
        PanelConfig decoded;
        ASSERT_EQ(decodeBlock(4, client.read(number, 4), decoded), 0);
        // Only in the writing run is the decoded block 4 written back to its panel.
        if (GetParam().write) {
            EXPECT_EQ(ctl.ParseWriteServerConf(client.write(number, 4, decoded)), 0);
        }
    }
    EXPECT_EQ(tool.terminate(), 0);
    const QString log = tool.errors();
    // One query and one read for each of the three panels.
    EXPECT_EQ(log.count(QStringLiteral("--> POST /get_config HTTP/1.0")), 3);
    EXPECT_EQ(log.count(QStringLiteral("--> POST /read_config HTTP/1.0")), 3);
    // "/set_config" appears nowhere in a read-only log. In the writing run it appears three times,
    // each as a set_config4 request.
    EXPECT_EQ(log.count(QStringLiteral("/set_config")), GetParam().write ? 3 : 0) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("--> POST /set_config4 HTTP/1.0")), GetParam().write ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, StationWriteLog,
                         ::testing::Values(LogCase{"ReadsOnly", false}, LogCase{"ReadsAndWrites", true}),
                         [](const ::testing::TestParamInfo<LogCase>& info) {
                             return std::string(info.param.name);
                         });
