/*
 * Tests the helpers that turn a PanelConfig into the fixed-width texts of the controller's write
 * frame, and back again. Packing is checked against exact texts. Unpacking takes quoted texts as a
 * frame carries them and is checked for clamped values and for what stays unchanged. Depending on
 * the field, a bad layout throws FormatError or ConversionError or adds the format message to the
 * Ui. The last tests take random records through a whole frame and back.
 */
#include "common/Errors.h"
#include "protocol/FrameCodec.h"
#include "protocol/Packing.h"
#include "support/Printers.h"
#include "support/RandomConfig.h"
#include "support/RecordingUi.h"

#include <gtest/gtest.h>

using namespace zorel8z;
using namespace zorel8z::model;
using controller::TController;

namespace {
const TController ctl;
QString L(const char* s) {
    return QString::fromLatin1(s);
}
const QString kFormat = QStringLiteral("Помилковий формат конфігурації!");

// Holds the defaults as packParams writes them, with UKon and UKoff joined into six digits and
// Set1 and Set2 into two characters, so a test changes one field only. These texts carry no
// quotes, which unquote passes through unchanged.
ParsedParams freshParams() {
    ParsedParams p;
    const ParamTexts t = packParams(PanelConfig());
    p.PwdLev1 = t.p1;
    p.PwdLev2 = t.p2;
    p.LowLevelV = t.low;
    p.HiLevelV = t.hi;
    p.ppkType = t.ppkType;
    p.timeDelay = t.timeDelay;
    p.timeDelay2 = t.timeDelay2;
    p.UKworkTime = t.UKworkTime;
    p.UKon_off = t.UKon + t.UKoff;
    p.UKinvert = t.UKinvert;
    p.Set12 = t.Set1 + t.Set2;
    return p;
}
} // namespace

TEST(Packing, UnquoteAndZeroFills) {
    // Quoted text loses its quotes ("abc" in quotes gives abc), while text not starting with a
    // quote, such as a"b or 5, stays as it is.
    const struct {
        const char* in;
        const char* out;
    } unq[] = {{"\"abc\"", "abc"}, {"\"\"\"x\"\"", "x"}, {"\"\"\"\"", ""},
               {"a\"b", "a\"b"},   {"5", "5"},           {"", ""}};
    for (const auto& c : unq)
        EXPECT_EQ(unquote(L(c.in)), L(c.out)) << c.in;
    // Zero fill pads on the left to three or two digits (5 gives 005 and 05); longer texts stay as
    // they are, and an empty text stays empty.
    const struct {
        const char* in;
        const char* three;
        const char* two;
    } fills[] = {{"", "", ""},
                 {"5", "005", "05"},
                 {"45", "045", "45"},
                 {"123", "123", "123"},
                 {"1234", "1234", "1234"}};
    for (const auto& c : fills) {
        EXPECT_EQ(zeroFill3(L(c.in)), L(c.three)) << c.in;
        EXPECT_EQ(zeroFill2(L(c.in)), L(c.two)) << c.in;
    }
}

TEST(Packing, FreshRecordPacksItsDefaults) {
    const PanelConfig c;
    const ParamTexts t = packParams(c);
    // The expected defaults are UKon 5 and UKoff 60 as three digits each, UKworkTime 40 as 040,
    // and both sets as 0. There are eight zones of 100, 24 users of four characters with only the
    // first differing, and 24 key codes of 16 zeros.
    EXPECT_EQ(t.UKon + t.UKoff, L("005060"));
    EXPECT_EQ(t.timeDelay, L("30"));
    EXPECT_EQ(t.UKworkTime, L("040"));
    EXPECT_EQ(t.Set1 + t.Set2, L("00"));
    EXPECT_EQ(packZones(c), L("100100100100100100100100"));
    EXPECT_EQ(packUsers(ctl, c), L("QRSD") + L("PPP@").repeated(23));
    EXPECT_EQ(packKeyCodes(c), QString(384, QLatin1Char('0')));
}

TEST(Packing, SetCharacters) {
    // A group of 0 to 8 without the indicator gives its digit. With the indicator, groups 1 to 8
    // give a to h and group 0 gives an empty text.
    const struct {
        SetInput in;
        const char* ch;
    } cases[] = {{{0, false}, "0"}, {{3, false}, "3"}, {{8, false}, "8"},
                 {{1, true}, "a"},  {{8, true}, "h"},  {{0, true}, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(setChar(c.in), L(c.ch));
}

TEST(Packing, UnpackSetAndTimerTexts) {
    const SetInput before1{5, false}, before2{6, true};
    // A digit gives a group without the indicator and a to h a group with it, while 9 or z leave
    // that set unchanged with no message. Any length other than two leaves both sets and adds the
    // format message once.
    const struct {
        const char* l;
        SetInput set1, set2;
        bool message;
    } cases[] = {
        {"0a", {0, false}, {1, true}, false}, {"9h", before1, {8, true}, false},
        {"3z", {3, false}, before2, false},   {"1", before1, before2, true},
        {"123", before1, before2, true},      {"", before1, before2, true},
    };
    for (const auto& c : cases) {
        PanelConfig cfg;
        cfg.Set1 = before1;
        cfg.Set2 = before2;
        ParsedParams p = freshParams();
        p.Set12 = L("\"") + L(c.l) + L("\"");
        test::RecordingUi ui;
        unpackParams(cfg, p, ui);
        EXPECT_EQ(cfg.Set1, c.set1) << c.l;
        EXPECT_EQ(cfg.Set2, c.set2) << c.l;
        EXPECT_EQ(ui.texts(), c.message ? QStringList{kFormat} : QStringList{}) << c.l;
    }
}

TEST(Packing, UnpackNumbersClampAndSplit) {
    PanelConfig cfg;
    ParsedParams p = freshParams();
    // Out-of-range values are clamped, not refused. 00 becomes 1, 99 for timeDelay2 becomes 45 and
    // 100 for UKworkTime becomes 60. 000099 splits into 000 and 099, giving UKon 1 and UKoff 60.
    p.timeDelay = L("\"00\"");
    p.timeDelay2 = L("\"99\"");
    p.UKworkTime = L("\"100\"");
    p.UKon_off = L("\"000099\"");
    test::RecordingUi ui;
    unpackParams(cfg, p, ui);
    EXPECT_EQ(cfg.timeDelay, 1);
    EXPECT_EQ(cfg.timeDelay2, 45);
    EXPECT_EQ(cfg.UKworkTime, 60);
    EXPECT_EQ(cfg.UKon, 1);
    EXPECT_EQ(cfg.UKoff, 60);

    // The same ui is kept, so the final empty check covers both passes; PwdLev1 keeps its leading
    // zeros as text.
    p = freshParams();
    p.UKon_off = L("\"005060\"");
    p.PwdLev1 = L("\"00001\"");
    unpackParams(cfg, p, ui);
    EXPECT_EQ(cfg.UKon, 5);
    EXPECT_EQ(cfg.UKoff, 60);
    EXPECT_EQ(cfg.PwdLev1, L("00001"));
    EXPECT_TRUE(ui.texts().isEmpty());
}

TEST(Packing, BadTimerAndSetTextsEachReportAndTheRestApplies) {
    PanelConfig cfg;
    ParsedParams p = freshParams();
    // Four digits where six are expected, and one set character where two are, each add one format
    // message. UKinvert is still applied, and UKon keeps its default 5.
    p.UKon_off = L("\"0560\"");
    p.Set12 = L("\"1\"");
    p.UKinvert = L("\"1\"");
    test::RecordingUi ui;
    unpackParams(cfg, p, ui);
    EXPECT_EQ(ui.texts(), (QStringList{kFormat, kFormat}));
    EXPECT_EQ(cfg.UKinvert, 1);
    EXPECT_EQ(cfg.UKon, 5);
}

TEST(Packing, NonIntegerParameterStopsWithWhatCameBeforeSet) {
    PanelConfig cfg;
    ParsedParams p = freshParams();
    p.PwdLev1 = L("\"99999\"");
    p.timeDelay = L("\"30\"");
    p.ppkType = L("\"x\"");
    // timeDelay is still expected at its default 30, which holds only if it is unpacked after
    // ppkType, whose text x throws. PwdLev1, applied before the throw, keeps 99999.
    p.timeDelay = L("\"10\"");
    test::RecordingUi ui;
    EXPECT_THROW(unpackParams(cfg, p, ui), ConversionError);
    EXPECT_EQ(cfg.PwdLev1, L("99999"));
    EXPECT_EQ(cfg.timeDelay, 30);
}

TEST(Packing, UsersWithHiddenPasswords) {
    PanelConfig cfg;
    cfg.passwordsHidden = true;
    for (int k = 0; k < kUserCount; ++k) {
        cfg.users[size_t(k)] = {QStringLiteral("2"), kHiddenPassword};
        cfg.hiddenPasswords[size_t(k)] = QStringLiteral("7777");
    }
    cfg.users[1].password = L("4321"); // a fresh password replaces the hidden one
    cfg.users[2].password = L("0000"); // not fresh: the hidden one is packed
    cfg.users[3].password = L("0123"); // not fresh either
    const QString packed = packUsers(ctl, cfg);
    QString g, p;
    const char* expected[] = {"7777", "4321", "7777", "7777", "7777"};
    for (int k = 0; k < 5; ++k) {
        // Each user takes four characters of the packed text, and decodePwd gives back its group
        // and password.
        ctl.decodePwd(packed.mid(4 * k, 4), g, p);
        EXPECT_EQ(p, L(expected[k])) << k;
        EXPECT_EQ(g, L("2"));
    }
    EXPECT_EQ(cfg.users[1].password, L("4321")); // packing changes nothing

    // Unpacking while hidden fills the hidden list and shows stars.
    PanelConfig other;
    other.passwordsHidden = true;
    unpackUsers(ctl, other, L("\"") + packed + L("\""));
    EXPECT_EQ(other.users[1].password, kHiddenPassword);
    EXPECT_EQ(other.hiddenPasswords[1], L("4321"));
    EXPECT_EQ(other.users[1].group, L("2"));
}

TEST(Packing, ShortUsersTextLeavesTheLastUsersEmpty) {
    PanelConfig cfg;
    // The text holds two users: QRCD gives group 3 and 1234, PPP@ gives group 1 and 0000, and the
    // 22 missing users are cleared.
    unpackUsers(ctl, cfg, L("\"QRCDPPP@\""));
    EXPECT_EQ(cfg.users[0], (UserEntry{L("3"), L("1234")}));
    EXPECT_EQ(cfg.users[1], (UserEntry{L("1"), L("0000")}));
    EXPECT_EQ(cfg.users[2], (UserEntry{QString(), QString()}));
    EXPECT_EQ(cfg.users[23], (UserEntry{QString(), QString()}));
}

TEST(Packing, EmptyGroupCellIsAConversionError) {
    PanelConfig cfg;
    cfg.users[5].group.clear();
    EXPECT_THROW(packUsers(ctl, cfg), ConversionError);
}

TEST(Packing, Zones) {
    PanelConfig cfg;
    // The three digits of each zone fill the ZoneEntry members in order, as 049 gives {0, 4, 9}
    // below.
    unpackZones(cfg, L("\"121100100100100100100100\""));
    EXPECT_EQ(cfg.lines[0], (ZoneEntry{1, 2, 1}));
    EXPECT_EQ(cfg.lines[0].zoneType(), ZoneType::EntryPoint);
    EXPECT_EQ(cfg.lines[0].zoneModifier(), ZoneModifier::PanicButton);
    // Digits outside the lists are kept and written back unchanged.
    unpackZones(cfg, L("\"049100100100100100100900\""));
    EXPECT_EQ(cfg.lines[0], (ZoneEntry{0, 4, 9}));
    EXPECT_EQ(packZones(cfg), L("049100100100100100100900"));

    const PanelConfig before = cfg;
    // A text of 23 digits, one of 25, one with a letter and an empty one each throw FormatError
    // and leave every zone unchanged.
    for (const char* bad : {"\"12110010010010010010010\"", "\"1211001001001001001001000\"",
                            "\"12110010010010010010010x\"", ""}) {
        EXPECT_THROW(unpackZones(cfg, L(bad)), FormatError) << bad;
        EXPECT_EQ(cfg.lines, before.lines);
    }
}

TEST(Packing, KeyCodesAndNetwork) {
    PanelConfig cfg;
    // Codes are cut every 16 characters, so 18 characters give one full code and 01, and the rest
    // are emptied.
    unpackKeyCodes(cfg, L("\"0123456789ABCDEF01\""));
    EXPECT_EQ(cfg.UVICode[0], L("0123456789ABCDEF"));
    EXPECT_EQ(cfg.UVICode[1], L("01"));
    EXPECT_EQ(cfg.UVICode[2], QString());

    // The fields come in the order numPPK, apn, serverIP, serverPort, a fifth left empty here, and
    // pwd. 70000 is clamped to 65536, and the address keeps its leading zeros.
    unpackNetwork(cfg, {L("\"70000\""), L("\"internet\""), L("\"010.001.002.003\""), L("\"80\""), L("\"\""),
                        L("\"123456\"")});
    EXPECT_EQ(cfg.numPPK, 65536);
    EXPECT_EQ(cfg.apn, L("internet"));
    EXPECT_EQ(cfg.serverIP, L("010.001.002.003"));
    EXPECT_EQ(cfg.serverPort, 80);
    EXPECT_EQ(cfg.pwd, L("123456"));
    EXPECT_THROW(unpackNetwork(cfg, {L("\"1\""), {}, {}, L("\"\""), {}, {}}), ConversionError);
}

TEST(Packing, RandomRecordsSurviveFrameAndBack) {
    test::RandomConfig gen(20261210);
    for (int k = 0; k < 300; ++k) {
        const PanelConfig original = gen.next();
        // Every frame is 1001 characters, and decodeFileText gets it from the third character on.
        const QString frame = buildWriteFrame(ctl, original);
        ASSERT_EQ(frame.size(), 1001) << k;
        PanelConfig decoded; // starts from defaults: every field must come from the frame
        test::RecordingUi ui;
        decodeFileText(ctl, frame.mid(2), decoded, ui);
        ASSERT_TRUE(ui.texts().isEmpty());
        ASSERT_TRUE(decoded.sameSettings(original)) << k << " " << frame.toStdString();
    }
}

TEST(Packing, UsbWriteRemovesBlanksFromAddresses) {
    PanelConfig cfg;
    // Only the frame built with the USB flag set has the blanks removed from these padded
    // addresses.
    cfg.serverIP = L(" 10.  0.  0.  1");
    cfg.redIP = L("  1.  2.  3.  4");
    const QString f = buildWriteFrame(ctl, cfg, true);
    EXPECT_TRUE(f.contains(L("\"i\":\"10.0.0.1\"")));
    EXPECT_TRUE(f.contains(L("\"i\":\"1.2.3.4\"")));
    EXPECT_TRUE(buildWriteFrame(ctl, cfg).contains(L("\"i\":\" 10.  0.  0.  1\"")));
}
