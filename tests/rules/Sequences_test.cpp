/*
 * Drives writeStart, writeSequence and saveSequence over edited copies of validConfig and checks
 * three results per case: the Verdict, the exact list of texts RecordingUi recorded, and what the
 * call left changed in the configuration or editor state. Most tests are tables of a name, a
 * lambda that breaks one or two fields, and the expected texts. A case with faults from two steps
 * shows which step runs first, because a sequence stops at its first failing step. Local writes
 * and saves check the whole configuration; a remote write checks station access and then only the
 * open page's block.
 */
#include "rules/RulesSupport.h"
#include "rules/Sequences.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zorel8z;
using namespace zorel8z::rules;
using namespace zorel8z::test::rules;
using model::PanelConfig;
using test::RecordingUi;

namespace {
using Edit = std::function<void(PanelConfig&, EditorState&)>;

// After a server read of the users block: every cell shows "****", the real ones stay aside.
void hidePasswords(PanelConfig& c, std::initializer_list<const char*> hidden) {
    // Every hidden entry is first reset to "0000", then the given texts fill users 1, 2, ... in
    // order, so a case names only the users it cares about.
    c.passwordsHidden = true;
    for (auto& u : c.users)
        u.password = model::kHiddenPassword;
    for (auto& h : c.hiddenPasswords)
        h = U("0000");
    int k = 0;
    for (const char* h : hidden)
        c.hiddenPasswords[size_t(k++)] = U(h);
}
} // namespace

// A default configuration fails first at the panel number, yet the address step before it has
// already run, as the normalised addresses show.
TEST(WriteSequence, FreshConfigurationStopsAtThePanelNumber) {
    PanelConfig cfg;
    EditorState state = localState();
    RecordingUi ui;
    EXPECT_EQ(writeSequence(cfg, state, ui), Verdict::Stop);
    ASSERT_EQ(ui.texts(), T({text::numConfPPKZero}));
    EXPECT_EQ(ui.messages[0].first, MsgIcon::Error);
    // The fresh addresses are already in normal form.
    EXPECT_EQ(cfg.serverIP, model::kZeroAddress);
    EXPECT_EQ(state.station.serverIP, U("127.000.000.001"));

    PanelConfig fresh;
    RecordingUi saveUi;
    // A default EditorState has no port, but saving needs none, so the save also reaches the panel
    // number.
    EXPECT_EQ(saveSequence(fresh, EditorState(), saveUi), Verdict::Stop);
    EXPECT_EQ(saveUi.texts(), T({text::numConfPPKZero}));

    EditorState noPort;
    RecordingUi portUi;
    // The same configuration in local mode without a port stops at the port instead, so the port
    // check comes before the panel number.
    EXPECT_EQ(writeSequence(fresh, noPort, portUi), Verdict::Stop);
    EXPECT_EQ(portUi.texts(), T({text::noPort}));
}

// Every command and every remote page must pass without a message. One RecordingUi is shared, so
// any box from any call fails the final check; this proves validConfig and the two states trip
// nothing.
TEST(WriteSequence, CompleteConfigurationGoesOnInEveryCommand) {
    PanelConfig cfg = validConfig();
    EditorState state = localState();
    RecordingUi ui;
    EXPECT_EQ(writeSequence(cfg, state, ui), Verdict::GoOn);
    EXPECT_EQ(saveSequence(cfg, state, ui), Verdict::GoOn);
    for (Page page : {Page::Network, Page::Users, Page::Zones, Page::Params}) {
        EditorState remote = remoteState(page);
        EXPECT_EQ(writeSequence(cfg, remote, ui), Verdict::GoOn) << int(page);
    }
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(QLatin1Char('|')).toStdString();
}

TEST(WriteStart, AddressesAreNormalisedInOrderAndStayNormalised) {
    const struct {
        const char* main;
        const char* red;
        const char* remote;
        const char* mainAfter;
        const char* redAfter;
        const char* remoteAfter;
        QStringList expected;
    } cases[] = {
        {"10.0.0.1",
         " 5.  6.7  .8",
         "127.0.0.1",
         "010.000.000.001",
         "005.006.007.008",
         "127.000.000.001",
         {}},
        {"", "", "", "", "", "", {}},
        {"256.0.0.1", "5.6.7.8", "1.2.3.4", "256.0.0.1", "5.6.7.8", "1.2.3.4", T({text::badMainIP})},
        {"10.0.0.1", "5.6.7.300", "1.2.3.4", "010.000.000.001", "5.6.7.300", "1.2.3.4", T({text::badRedIP})},
        {"10.0.0.1", "5.6.7.8", "1.2.3.999", "010.000.000.001", "005.006.007.008", "1.2.3.999",
         T({text::badRemoteIP})},
    };
    for (const auto& c : cases) {
        // Both modes give the same outcome, so the station address is normalised and checked even
        // in local mode.
        for (Mode mode : {Mode::Local, Mode::Remote}) {
            PanelConfig cfg = validConfig();
            cfg.serverIP = U(c.main);
            cfg.redIP = U(c.red);
            EditorState state;
            state.mode = mode;
            state.station.serverIP = U(c.remote);
            RecordingUi ui;
            EXPECT_EQ(writeStart(cfg, state, ui), c.expected.isEmpty() ? Verdict::GoOn : Verdict::Stop)
                << c.main;
            EXPECT_EQ(ui.texts(), c.expected) << c.main;
            EXPECT_EQ(cfg.serverIP, U(c.mainAfter)) << c.main;
            EXPECT_EQ(cfg.redIP, U(c.redAfter)) << c.main;
            EXPECT_EQ(state.station.serverIP, U(c.remoteAfter)) << c.main;
        }
    }
}

// A stop after the address step does not undo its normalisation.
TEST(WriteSequence, NormalisedAddressesStayWhenALaterCheckStops) {
    PanelConfig cfg = validConfig();
    cfg.serverIP = U("10.0.0.1");
    cfg.numPPK = 0;
    EditorState state = localState();
    RecordingUi ui;
    EXPECT_EQ(writeSequence(cfg, state, ui), Verdict::Stop);
    EXPECT_EQ(ui.texts(), T({text::numConfPPKZero}));
    EXPECT_EQ(cfg.serverIP, U("010.000.000.001"));
}

TEST(WriteSequence, BadAddressStopsBeforeTheModeIsLookedAt) {
    PanelConfig cfg;
    cfg.serverIP = U("256.0.0.0");
    EditorState state; // remote with panel number 0 and no password, local without port: neither is reached
    // The same state object is reused across both modes; only the mode changes, and the address
    // stop comes first each time.
    for (Mode mode : {Mode::Local, Mode::Remote}) {
        state.mode = mode;
        RecordingUi ui;
        EXPECT_EQ(writeSequence(cfg, state, ui), Verdict::Stop);
        EXPECT_EQ(ui.texts(), T({text::badMainIP}));
    }
}

// Each case puts faults in two steps and expects only the earlier step's texts. Together the cases
// give the local order: hidden passwords and key code format, then the entry checks, the port, the
// network page, the users' fields, the user groups, and last the parameters. A three-digit
// HiLevelV counts as an unfilled numeric field. A local write also needs a redundant port, unlike
// a remote network write.
TEST(LocalWrite, OrderOfChecks) {
    const struct {
        const char* name;
        Edit edit;
        QStringList expected;
    } cases[] = {
        {"entry checks show all their boxes and the port is not asked",
         [](PanelConfig& c, EditorState& s) {
             // The leading-zero password and the two equal key codes each add their own box. The
             // entry step reports all its findings before stopping, so the missing port is never
             // reached.
             s.portSelected = false;
             c.users[3].password = U("0123");
             c.UVICode[1] = c.UVICode[5] = U("ABCDEF0123456789");
         },
         T({text::pwdZero, text::codesUnique})},
        {"port after entry checks",
         [](PanelConfig& c, EditorState& s) {
             s.portSelected = false;
             // A zero panel number belongs to the network page, which comes after the port, so
             // only the port is reported.
             c.numPPK = 0;
         },
         T({text::noPort})},
        {"network before users",
         [](PanelConfig& c, EditorState&) {
             c.apn.clear();
             c.users[1].group = U("9");
         },
         T({text::apn1})},
        {"users filled before groups",
         [](PanelConfig& c, EditorState&) {
             c.users[1].group = U("3");
             c.users[2].password = U("12");
         },
         T({text::pwdLength})},
        {"every user group, then stop",
         [](PanelConfig& c, EditorState& s) {
             // Users 2 and 5 get groups 3 and 4, which no zone uses. Both are listed, then the
             // sequence stops before the blank spin edit would be reported.
             c.users[1].group = U("3");
             c.users[4].group = U("4");
             s.blankSpinEdits.insert(Control::seUKoff);
         },
         QStringList({groupAbsent(2), groupAbsent(5)})},
        {"parameters last", [](PanelConfig& c, EditorState&) { c.HiLevelV = U("142"); },
         T({text::paramsEmpty})},
        {"redundant server required", [](PanelConfig& c, EditorState&) { c.redPort = 0; },
         T({text::redPortZero})},
        {"hidden passwords refused before any entry check",
         [](PanelConfig& c, EditorState&) {
             // The cells now hold "****", which a local write refuses before the admin password's
             // leading zero is reached.
             hidePasswords(c, {"1234"});
             c.PwdLev1 = U("01234");
         },
         T({text::hidden})},
        {"malformed key code refused before the entry checks",
         [](PanelConfig& c, EditorState&) {
             // Two equal malformed codes give only badCode and no codesUnique, so the format check
             // stops before the uniqueness check runs.
             c.UVICode[7] = U("ABC");
             c.UVICode[8] = U("ABC");
         },
         T({text::badCode})},
    };
    for (const auto& c : cases) {
        PanelConfig cfg = validConfig();
        EditorState state = localState();
        c.edit(cfg, state);
        RecordingUi ui;
        EXPECT_EQ(writeSequence(cfg, state, ui), Verdict::Stop) << c.name;
        EXPECT_EQ(ui.texts(), c.expected) << c.name;
    }
}

// The grid is what gets checked, not hiddenPasswords. Every cell is typed, user 1 as 2222 and the
// rest as 0000, so no "****" remains and the two equal hidden 1234 entries raise nothing.
TEST(LocalWrite, TypedPasswordsOverHiddenOnesAreWrittenAsTyped) {
    PanelConfig cfg = validConfig();
    hidePasswords(cfg, {"1234", "1234"});
    for (int k = 0; k < model::kUserCount; ++k)
        cfg.users[size_t(k)].password = U("0000");
    cfg.users[0].password = U("2222");
    EditorState state = localState();
    RecordingUi ui;
    // The grid is what goes out, so the equal hidden passwords do not matter.
    EXPECT_EQ(writeSequence(cfg, state, ui), Verdict::GoOn);
    EXPECT_TRUE(ui.messages.empty());
}

// Saving needs no port and does not normalise addresses. It checks hidden passwords instead of
// refusing them, with a typed cell taking the place of its hidden entry. A lower-case 16-character
// key code counts as malformed, unlike the upper-case one in the local write tests.
TEST(SaveSequence, OrderHiddenPasswordsAndNoAddressWork) {
    const struct {
        const char* name;
        Edit edit;
        QStringList expected;
    } cases[] = {
        {"hidden passwords are saved",
         [](PanelConfig& c, EditorState&) {
             hidePasswords(c, {"1234", "5678"});
         },
         {}},
        {"the saved hidden passwords are the ones checked",
         [](PanelConfig& c, EditorState&) {
             // 1234 and 1235 differ by one, so the neighbour check runs on the saved hidden
             // entries.
             hidePasswords(c, {"1234", "1235"});
         },
         T({text::pwdNeighbours})},
        {"a typed password replaces the hidden one in the checks",
         [](PanelConfig& c, EditorState&) {
             hidePasswords(c, {"1234", "1235"});
             // Typing 5000 for user 2 replaces the hidden 1235 in the checks only; the
             // configuration still equals its copy afterwards.
             c.users[1].password = U("5000");
         },
         {}},
        {"addresses are not normalised, so a short form fails its format",
         [](PanelConfig& c, EditorState&) { c.serverIP = U("10.0.0.1"); }, T({text::mainFormat})},
        {"no port needed", [](PanelConfig&, EditorState& s) { s.portSelected = false; }, {}},
        {"entry checks, then the network page",
         [](PanelConfig& c, EditorState&) {
             // The admin password's leading zero wins over the zero panel number, so the entry
             // checks come before the network page.
             c.PwdLev1 = U("01234");
             c.numPPK = 0;
         },
         T({text::adminZero})},
        {"network, users, groups, parameters in turn",
         [](PanelConfig& c, EditorState&) {
             // A missing group for user 1 is reported before the one-digit PwdLev2 on the
             // parameters page.
             c.users[0].group.clear();
             c.PwdLev2 = U("1");
         },
         T({text::groupMissing})},
        {"parameters", [](PanelConfig& c, EditorState&) { c.PwdLev2 = U("1"); }, T({text::paramsEmpty})},
        {"malformed key code", [](PanelConfig& c, EditorState&) { c.UVICode[0] = U("abcdef0123456789"); },
         T({text::badCode})},
    };
    for (const auto& c : cases) {
        PanelConfig cfg = validConfig();
        EditorState state = localState();
        c.edit(cfg, state);
        // The copy is taken after the edit, so the last expectation shows saveSequence changed
        // nothing at all.
        const PanelConfig before = cfg;
        RecordingUi ui;
        EXPECT_EQ(saveSequence(cfg, state, ui), c.expected.isEmpty() ? Verdict::GoOn : Verdict::Stop)
            << c.name;
        EXPECT_EQ(ui.texts(), c.expected) << c.name;
        EXPECT_EQ(cfg, before) << c.name;
    }
}

TEST(RemoteWrite, ChecksFollowTheOpenPage) {
    // Every page but the zones page holds a fault; only the open page's block is sent.
    PanelConfig faulty = validConfig();
    // Each page except zones gets one fault: a zero panel number for the network page, a missing
    // group for users, and an admin leading zero for parameters. The malformed key code is there
    // too, and the zones row passing shows that no check on the zones block looks at any of them.
    faulty.numPPK = 0;
    faulty.users[1].group.clear();
    faulty.PwdLev1 = U("01234");
    faulty.UVICode[0] = U("ABC");

    const struct {
        Page page;
        QStringList expected;
    } cases[] = {
        {Page::Network, T({text::numConfPPKZero})},
        {Page::Users, T({text::groupMissing})},
        {Page::Zones, {}},
        {Page::Params, T({text::adminZero})},
    };
    for (const auto& c : cases) {
        PanelConfig cfg = faulty;
        EditorState state = remoteState(c.page);
        RecordingUi ui;
        EXPECT_EQ(writeSequence(cfg, state, ui), c.expected.isEmpty() ? Verdict::GoOn : Verdict::Stop)
            << int(c.page);
        EXPECT_EQ(ui.texts(), c.expected) << int(c.page);
    }
}

// Station access runs before any page. The panel number is checked first, then the password, and a
// panel above 65535 (70000 here) is refused with the range text. A station address of all zeros or
// all blanks is refused even though it has the dotted form. A configuration password of "0" gets
// the empty-password text, not the leading-zero one. A three-digit LowLevelV fails the five-digit
// parameter fields.
TEST(RemoteWrite, AccessAndPageChecks) {
    const struct {
        const char* name;
        Page page;
        Edit edit;
        QStringList expected;
    } cases[] = {
        {"panel number first", Page::Zones,
         [](PanelConfig&, EditorState& s) {
             // Both access faults at once: only the panel number is reported.
             s.station.panel = 0;
             s.station.password.clear();
         },
         T({text::numPPKZero})},
        {"then the password", Page::Zones, [](PanelConfig&, EditorState& s) { s.station.password.clear(); },
         T({text::remotePwd})},
        {"panel number beyond a request's reach", Page::Zones,
         [](PanelConfig&, EditorState& s) { s.station.panel = 70000; }, T({text::numPPKRange})},
        {"a station address of zeros names no station", Page::Zones,
         [](PanelConfig&, EditorState& s) { s.station.serverIP = U("000.000.000.000"); },
         T({text::badRemoteIP})},
        {"a blank station address neither", Page::Users,
         [](PanelConfig&, EditorState& s) { s.station.serverIP = U("   .   .   .   "); },
         T({text::badRemoteIP})},
        {"access before the page", Page::Network,
         [](PanelConfig& c, EditorState& s) {
             // The page's zero panel number is never reached, because the empty station password
             // stops the sequence first.
             c.numPPK = 0;
             s.station.password.clear();
         },
         T({text::remotePwd})},
        {"redundant server not needed",
         Page::Network,
         [](PanelConfig& c, EditorState&) {
             // A zero redundant address and port pass in a remote network write.
             c.redIP = model::kZeroAddress;
             c.redPort = 0;
         },
         {}},
        {"hidden configuration password still tested", Page::Network,
         [](PanelConfig& c, EditorState&) { c.pwd = U("0"); }, T({text::remotePwd})},
        {"parameters filled before the admin password", Page::Params,
         [](PanelConfig& c, EditorState& s) {
             // A blank spin edit is reported ahead of the admin password's leading zero.
             s.blankSpinEdits.insert(Control::sePPKDelayTime2);
             c.PwdLev1 = U("01234");
         },
         T({text::paramsEmpty})},
        {"five-digit fields", Page::Params, [](PanelConfig& c, EditorState&) { c.LowLevelV = U("116"); },
         T({text::paramsEmpty})},
        {"user groups, every one", Page::Users,
         [](PanelConfig& c, EditorState&) {
             // Both absent groups, users 4 and 10, are listed before user 1's leading zero, so on
             // the users page the group check runs before the password checks.
             c.users[3].group = U("2");
             c.users[9].group = U("7");
             c.users[0].password = U("0123");
         },
         QStringList({groupAbsent(4), groupAbsent(10)})},
        {"users: leading zero first", Page::Users,
         [](PanelConfig& c, EditorState&) {
             // The leading zero is reported and the sequence stops before 9999 is looked at.
             c.users[0].password = U("0123");
             c.users[1].password = U("9999");
         },
         T({text::pwdZero})},
        {"users: uniqueness shown by the sequence", Page::Users,
         [](PanelConfig& c, EditorState&) { c.users[1].password = c.users[0].password; },
         T({text::pwdUnique})},
        {"users: 9999", Page::Users, [](PanelConfig& c, EditorState&) { c.users[5].password = U("9999"); },
         T({text::pwd9999})},
        {"users: hidden cell without hidden passwords", Page::Users,
         [](PanelConfig& c, EditorState&) { c.users[5].password = model::kHiddenPassword; },
         T({text::hidden})},
        {"key codes are not sent",
         Page::Zones,
         [](PanelConfig& c, EditorState&) { c.UVICode[0] = U("ABC"); },
         {}},
    };
    for (const auto& c : cases) {
        PanelConfig cfg = validConfig();
        EditorState state = remoteState(c.page);
        c.edit(cfg, state);
        RecordingUi ui;
        EXPECT_EQ(writeSequence(cfg, state, ui), c.expected.isEmpty() ? Verdict::GoOn : Verdict::Stop)
            << c.name;
        EXPECT_EQ(ui.texts(), c.expected) << c.name;
    }
}

// After a station read, a typed cell is copied into hiddenPasswords before the checks, which then
// test those entries. Cells still "****", cells typed "0000" and cells with a leading zero are not
// copied, and the last of these raises no leading-zero box either. The copy stays when a later
// check stops, and passwordsHidden stays set in every case.
TEST(RemoteWrite, TypedPasswordsReplaceHiddenOnesAndAreWhatIsTested) {
    const struct {
        const char* name;
        std::initializer_list<const char*> hidden;            // users 1.. after the read
        std::vector<std::pair<int, const char*>> typed;       // user index, cell
        std::vector<std::pair<int, const char*>> hiddenAfter; // user index, entry
        QStringList expected;
    } cases[] = {
        {"kept hidden passwords are tested",
         {"1234", "1235"},
         {},
         {{0, "1234"}, {1, "1235"}},
         T({text::pwdNeighbours})},
        {"a typed password replaces the kept one",
         {"1234", "1235"},
         {{1, "5000"}},
         {{0, "1234"}, {1, "5000"}},
         {}},
        {"inactive and hidden cells keep the entry",
         {"1234", "5000", "6000"},
         {{1, "0000"}},
         {{1, "5000"}, {2, "6000"}},
         {}},
        {"a cell with a leading zero is not copied", {"1234", "5000"}, {{1, "0123"}}, {{1, "5000"}}, {}},
        {"the copy stays when a later check stops",
         {"1234", "5000", "7000"},
         {{1, "7001"}, {3, "1235"}},
         {{1, "7001"}, {3, "1235"}},
         T({text::pwdNeighbours})},
        {"typed passwords shared within a group",
         {"1234", "5000"},
         {{1, "1234"}},
         {{1, "1234"}},
         T({text::pwdUnique})},
    };
    for (const auto& c : cases) {
        PanelConfig cfg = validConfig();
        hidePasswords(cfg, c.hidden);
        for (const auto& t : c.typed)
            cfg.users[size_t(t.first)].password = U(t.second);
        EditorState state = remoteState(Page::Users);
        RecordingUi ui;
        EXPECT_EQ(writeSequence(cfg, state, ui), c.expected.isEmpty() ? Verdict::GoOn : Verdict::Stop)
            << c.name;
        EXPECT_EQ(ui.texts(), c.expected) << c.name;
        for (const auto& h : c.hiddenAfter)
            EXPECT_EQ(cfg.hiddenPasswords[size_t(h.first)], U(h.second)) << c.name << " user " << h.first + 1;
        EXPECT_TRUE(cfg.passwordsHidden) << c.name;
    }
}

// With passwordsHidden unset, the cells are checked directly. 3000 and 2999 share no digit but
// differ by one as numbers, so the neighbour check compares values, not characters.
TEST(RemoteWrite, WithoutHiddenPasswordsTheCellsAreTested) {
    PanelConfig cfg = validConfig();
    cfg.users[2].password = U("3000");
    cfg.users[3].password = U("2999");
    EditorState state = remoteState(Page::Users);
    RecordingUi ui;
    EXPECT_EQ(writeSequence(cfg, state, ui), Verdict::Stop);
    EXPECT_EQ(ui.texts(), T({text::pwdNeighbours}));
}

TEST(WriteAndSave, ApnCharacterTheFrameCannotCarryIsRefused) {
    // A value read from a panel, a file or the station is shown as it came; only what is sent or
    // saved is refused, and only where the APN is part of it.
    const struct {
        const char* name;
        Mode mode;
        Page page;
        bool save;
        QStringList expected;
    } cases[] = {
        {"local write", Mode::Local, Page::Network, false, T({text::badApn})},
        {"local write from another page", Mode::Local, Page::Zones, false, T({text::badApn})},
        {"save", Mode::Local, Page::Users, true, T({text::badApn})},
        {"remote write of the network block", Mode::Remote, Page::Network, false, T({text::badApn})},
        {"remote write of a block without APNs", Mode::Remote, Page::Users, false, {}},
    };
    for (const auto& c : cases) {
        // A letter outside ASCII, an accented letter and a double quote. They go into apn2, so the
        // missing SIM1 APN check is not the one that trips.
        for (const char* apn : {"\u0456nternet", "intern\u00e9t", "a\"b"}) {
            PanelConfig cfg = validConfig();
            cfg.apn2 = U(apn);
            EditorState state = c.mode == Mode::Local ? localState() : remoteState(c.page);
            // openPage is set for the local states too, showing that a local write checks the APN
            // whatever page is open.
            state.openPage = c.page;
            RecordingUi ui;
            const Verdict verdict = c.save ? saveSequence(cfg, state, ui) : writeSequence(cfg, state, ui);
            EXPECT_EQ(verdict, c.expected.isEmpty() ? Verdict::GoOn : Verdict::Stop) << c.name << " " << apn;
            EXPECT_EQ(ui.texts(), c.expected) << c.name << " " << apn;
        }
    }
}
