// The simulated station as the configurator meets it: queries, polls, block replies, writes,
// refusals and renumbering, in-process and as the zorel8z-station-sim tool.
#include "common/Errors.h"
#include "protocol/FrameCodec.h"
#include "protocol/Packing.h"
#include "protocol/TController.h"
#include "sim/SimConfigIo.h"
#include "sim/StationSim.h"
#include "station/StationSupport.h"
#include "support/Printers.h"
#include "support/RandomConfig.h"
#include "support/RecordingUi.h"
#include "transport/CurlHttpClient.h"
#include "transport/StationRequests.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace zorel8z;
using controller::TController;
using model::ConnectionType;
using model::PanelConfig;
using remote::CurlHttpClient;
using sim::StationFaults;
using sim::StationSim;
using namespace test::station;

namespace {

// Fixture shared by the station tests: a simulated station holding panel 12 with the shared
// password, started before each test, plus a Client bound to the port the station listens on.
// Tests drive the station over HTTP through client, and use station directly to set it up and
// inspect it.
class Station : public ::testing::Test {
  protected:
    void SetUp() override {
        // The panel is added before start so that it exists for the very first request of a test.
        station.addPanel(12, kPassword);
        // A fatal failure here stops the test before its body runs and prints why the station
        // could not listen.
        ASSERT_TRUE(station.start()) << station.errorString().toStdString();
        // The port is read only after start has succeeded, so the client points at the socket that
        // is actually listening.
        client = std::make_unique<Client>(station.port());
    }
    // Read-modify-write of the whole fault set. It copies the current faults, lets the lambda
    // change some fields and stores the set back. Fields the lambda leaves alone keep their
    // values, so a later call that sets only slowMs does not reset noDataReplies.
    void setFaults(const std::function<void(StationFaults&)>& change) {
        StationFaults f = station.faults();
        change(f);
        station.setFaults(f);
    }
    StationSim station;
    std::unique_ptr<Client> client;
};

} // namespace

// The parameter is how many no_data replies the station gives before it delivers the queried
// block.
class StationPolls : public Station, public ::testing::WithParamInterface<int> {};

// Traced for parameter 3: the query answers ok, reads k = 0, 1 and 2 answer no_data, the fourth
// read delivers block 3 of panel 12 as JSON, and a fifth read is no_data again because the
// delivered block has been consumed.
TEST_P(StationPolls, BlockComesAfterTheGivenNumberOfNoData) {
    setFaults([](StationFaults& f) { f.noDataReplies = GetParam(); });
    ASSERT_EQ(client->query(12, 3), QStringLiteral("ok"));
    for (int k = 0; k < GetParam(); ++k)
        EXPECT_EQ(client->read(12, 3), QStringLiteral("no_data")) << k;
    EXPECT_EQ(client->read(12, 3), QStringLiteral("{\"l\":\"100100100100100100100100\"}"));
    // Collected once; another read needs another query.
    EXPECT_EQ(client->read(12, 3), QStringLiteral("no_data"));
}

// 0 covers delivery on the first read; 1 and 3 check that the no_data replies are counted exactly.
INSTANTIATE_TEST_SUITE_P(Counts, StationPolls, ::testing::Values(0, 1, 3));

// Runs with the default faults. A read only counts against a query for the same panel and block.
// Before any query, block 1 gives no_data. After the query for block 2, a read of block 1 and a
// read of panel 13 also give no_data. Neither of them uses up the announced no_data reply, which
// the next read of 12/2 still returns; the read after that delivers the users block.
TEST_F(Station, ReadWithoutAMatchingQueryHasNoData) {
    EXPECT_EQ(client->read(12, 1), QStringLiteral("no_data"));
    ASSERT_EQ(client->query(12, 2), QStringLiteral("ok"));
    EXPECT_EQ(client->read(12, 1), QStringLiteral("no_data"));
    EXPECT_EQ(client->read(13, 2), QStringLiteral("no_data"));
    EXPECT_EQ(client->read(12, 2), QStringLiteral("no_data")); // the one announced by the fault
    // Only the start of the users block is checked, since its content depends on the default
    // panel.
    EXPECT_TRUE(client->read(12, 2).startsWith(QStringLiteral("{\"u\":\"")));
}

// noDataForever overrides the count: after an accepted query, five reads in a row all answer
// no_data.
TEST_F(Station, NoDataForeverNeverDelivers) {
    setFaults([](StationFaults& f) { f.noDataForever = true; });
    ASSERT_EQ(client->query(12, 1), QStringLiteral("ok"));
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(client->read(12, 1), QStringLiteral("no_data")) << k;
}

// One query case: the panel and block asked for, the password sent, whether the refuseQuery fault
// is set, and the exact reply expected. name becomes the test's name.
struct QueryCase {
    const char* name;
    quint16 panel;
    int block;
    const char* password;
    bool refuse;
    const char* reply;
};

class StationQuery : public Station, public ::testing::WithParamInterface<QueryCase> {};

// Only the fault is changed; every other value comes from the case, and the reply is compared as a
// whole string.
TEST_P(StationQuery, AcceptsOnlyWhatItCanRelay) {
    setFaults([](StationFaults& f) { f.refuseQuery = GetParam().refuse; });
    EXPECT_EQ(client->query(GetParam().panel, GetParam().block, QString::fromLatin1(GetParam().password)),
              QString::fromLatin1(GetParam().reply));
}

// Traced cases: panel 12 with block 1 or 4 is accepted, even with a password the panel does not
// hold. Panel 13 is not on the station and panel 0 is refused. Blocks 5 and 0 lie outside 1..4. A
// valid request still gets err while refuseQuery is set.
INSTANTIATE_TEST_SUITE_P(Cases, StationQuery,
                         ::testing::Values(QueryCase{"Known", 12, 1, "123456", false, "ok"},
                                           // The station relays whatever password; the panel refuses later.
                                           QueryCase{"WrongPassword", 12, 4, "654321", false, "ok"},
                                           QueryCase{"UnknownPanel", 13, 1, "123456", false, "err"},
                                           QueryCase{"PanelZero", 0, 1, "123456", false, "err"},
                                           QueryCase{"KeyCodes", 12, 5, "123456", false, "err"},
                                           QueryCase{"BlockZero", 12, 0, "123456", false, "err"},
                                           QueryCase{"Refusing", 12, 1, "123456", true, "err"}),
                         [](const ::testing::TestParamInfo<QueryCase>& info) {
                             // The name is used as the generated test name, so each case needs a
                             // distinct name made of letters and digits.
                             return std::string(info.param.name);
                         });

// The parameter is the block number, 1 to 4.
class StationBlocks : public Station, public ::testing::WithParamInterface<int> {};

// Round trip of one block through the station. The random config is seeded with 100 + block, so
// each block gets a fixed config of its own. The config is placed in a new panel 40000 with
// password 777. noDataReplies is 0 so that the first read delivers, and the decoded values are
// compared only through what that block carries.
TEST_P(StationBlocks, ReplyDecodesToWhatThePanelHolds) {
    test::RandomConfig random(unsigned(100 + GetParam()));
    PanelConfig held = random.next();
    station.addPanel(40000, QStringLiteral("777"), held);
    // held is re-read from the station because the station replies with its own copy. The block 1
    // checks show that the number and password in that copy come from the addPanel arguments, not
    // from the random config.
    held = *station.panel(40000);
    setFaults([](StationFaults& f) { f.noDataReplies = 0; });

    ASSERT_EQ(client->query(40000, GetParam(), QStringLiteral("777")), QStringLiteral("ok"));
    const QString reply = client->read(40000, GetParam());
    PanelConfig decoded;
    // A status of 0 means the reply parsed as a block; the raw reply is printed on failure.
    ASSERT_EQ(decodeBlock(GetParam(), reply, decoded), 0) << reply.toStdString();
    EXPECT_EQ(packedBlock(GetParam(), decoded), packedBlock(GetParam(), held));
    // The test expects block 1's decoding to fill numPPK and pwd, so only there are they checked
    // against 40000 and 777.
    if (GetParam() == 1) {
        EXPECT_EQ(decoded.numPPK, 40000);
        EXPECT_EQ(decoded.pwd, QStringLiteral("777"));
    }
}

// The five-digit password 12345 differs from the panel's 123456. The station still accepts the
// query, but the read then answers err_conf 1, which the decoder returns as status 1.
TEST_P(StationBlocks, WrongPasswordIsRefusedByThePanel) {
    setFaults([](StationFaults& f) { f.noDataReplies = 0; });
    ASSERT_EQ(client->query(12, GetParam(), QStringLiteral("12345")), QStringLiteral("ok"));
    const QString reply = client->read(12, GetParam());
    EXPECT_EQ(reply, QStringLiteral("{\"err_conf\":1}"));
    PanelConfig decoded;
    EXPECT_EQ(decodeBlock(GetParam(), reply, decoded), 1);
}

// A write changes one block only. Afterwards that block holds the written values, the other three
// blocks and the password are as before, and a later query and read return the written values. The
// seed is 200 + block.
TEST_P(StationBlocks, WrittenBlockIsKeptAndReadBack) {
    test::RandomConfig random(unsigned(200 + GetParam()));
    PanelConfig wanted = random.next();
    // Block 1 carries the panel number. Any number other than 12 would move the panel, as
    // WritingANewNumberRenumbersThePanel shows.
    wanted.numPPK = 12; // no renumbering here
    const PanelConfig before = *station.panel(12);

    const QString reply = client->write(12, GetParam(), wanted);
    // The write parser returns 0 for the station's success reply.
    EXPECT_EQ(ctl.ParseWriteServerConf(reply), 0) << reply.toStdString();
    const PanelConfig after = *station.panel(12);
    // Comparing packed text ignores any field that the block does not carry.
    EXPECT_EQ(packedBlock(GetParam(), after), packedBlock(GetParam(), wanted));
    // The other blocks are untouched.
    for (int other = 1; other <= 4; ++other) {
        if (other != GetParam()) {
            EXPECT_EQ(packedBlock(other, after), packedBlock(other, before)) << other;
        }
    }
    // The write sends kPassword only as the pc credential; the panel's stored password must stay
    // the same.
    EXPECT_EQ(after.pwd, kPassword);

    // Set before the read-back query so that its first read delivers the block.
    setFaults([](StationFaults& f) { f.noDataReplies = 0; });
    ASSERT_EQ(client->query(12, GetParam()), QStringLiteral("ok"));
    PanelConfig decoded;
    ASSERT_EQ(decodeBlock(GetParam(), client->read(12, GetParam()), decoded), 0);
    EXPECT_EQ(packedBlock(GetParam(), decoded), packedBlock(GetParam(), wanted));
}

// The write is sent with 12345 instead of 123456. The reply is err_wconf 1, the parser returns 1,
// and the panel compares equal to its earlier copy in every field. The seed is 300 + block.
TEST_P(StationBlocks, WriteWithAWrongPasswordChangesNothing) {
    test::RandomConfig random(unsigned(300 + GetParam()));
    PanelConfig wanted = random.next();
    wanted.numPPK = 12;
    const PanelConfig before = *station.panel(12);
    const QString reply = client->write(12, GetParam(), wanted, QStringLiteral("12345"));
    EXPECT_EQ(reply, QStringLiteral("{\"err_wconf\":1}"));
    EXPECT_EQ(ctl.ParseWriteServerConf(reply), 1);
    EXPECT_EQ(*station.panel(12), before);
}

// Panel 13 is not on the station. The write gets a plain err rather than a write status, and the
// write parser throws Error for it instead of returning a code.
TEST_P(StationBlocks, WriteToAnUnknownPanelIsNoWriteReply) {
    const QString reply = client->write(13, GetParam(), PanelConfig());
    EXPECT_EQ(reply, QStringLiteral("err"));
    EXPECT_THROW(ctl.ParseWriteServerConf(reply), Error);
}

// Every StationBlocks test runs once for each block from 1 to 4.
INSTANTIATE_TEST_SUITE_P(Blocks, StationBlocks, ::testing::Values(1, 2, 3, 4));

// A hand-written form body posted straight to a write path, so that values reach the station
// exactly as written, without the client's packing.
struct RefusedWrite {
    const char* name;
    const char* path;
    const char* body;
};

class StationRefusedWrite : public Station, public ::testing::WithParamInterface<RefusedWrite> {};

// Each body carries panel 12 and the right password. The reply err_wconf 2 therefore stands for
// refused values, not the password refusal (1), and the panel must stay unchanged.
TEST_P(StationRefusedWrite, ValuesThePanelCannotTakeAreRefused) {
    const PanelConfig before = *station.panel(12);
    // The generic post of the client's HTTP object is used; the station's URL plus the case path
    // gives the endpoint.
    const QString reply = client->http().post(station.url() + QString::fromLatin1(GetParam().path),
                                              GetParam().body, kTimeoutMs);
    EXPECT_EQ(reply, QStringLiteral("{\"err_wconf\":2}"));
    EXPECT_EQ(ctl.ParseWriteServerConf(reply), 2);
    EXPECT_EQ(*station.panel(12), before);
}

// Each case spoils one field of an otherwise complete body: a quote in a, a 31-character a, the
// group 300 in i, p equal to 65536, n equal to 0, no q field at all, a four-character u, an l of
// six characters or ending in a letter, t of three digits instead of six, p1 of four digits, and l
// of one character instead of two.
INSTANTIATE_TEST_SUITE_P(
    Cases, StationRefusedWrite,
    ::testing::Values(
        RefusedWrite{"ApnWithQuote", "/set_config1",
                     "ppk_num=12&pc=123456&n=12&a=%22&i=001.002.003.004&p=1&q="},
        RefusedWrite{"ApnTooLong", "/set_config1",
                     "ppk_num=12&pc=123456&n=12&a=1234567890123456789012345678901&i=001.002.003.004&p=1&q="},
        RefusedWrite{"BadAddress", "/set_config1", "ppk_num=12&pc=123456&n=12&a=&i=300.002.003.004&p=1&q="},
        RefusedWrite{"PortTooBig", "/set_config1",
                     "ppk_num=12&pc=123456&n=12&a=&i=001.002.003.004&p=65536&q="},
        RefusedWrite{"NumberZero", "/set_config1", "ppk_num=12&pc=123456&n=0&a=&i=001.002.003.004&p=1&q="},
        RefusedWrite{"MissingQ", "/set_config1", "ppk_num=12&pc=123456&n=12&a=&i=001.002.003.004&p=1"},
        RefusedWrite{"UsersShort", "/set_config2", "ppk_num=12&pc=123456&u=QRSD"},
        RefusedWrite{"ZonesShort", "/set_config3", "ppk_num=12&pc=123456&l=100100"},
        RefusedWrite{"ZonesLetters", "/set_config3", "ppk_num=12&pc=123456&l=10010010010010010010010x"},
        RefusedWrite{
            "ParamsShortTime", "/set_config4",
            "ppk_num=12&pc=123456&p1=12345&p2=54321&z=11600&x=14200&g=1&s=30&v=30&f=040&t=060&h=0&l=00"},
        RefusedWrite{
            "ParamsFourDigits", "/set_config4",
            "ppk_num=12&pc=123456&p1=1234&p2=54321&z=11600&x=14200&g=1&s=30&v=30&f=040&t=005060&h=0&l=00"},
        RefusedWrite{
            "ParamsBadSet", "/set_config4",
            "ppk_num=12&pc=123456&p1=12345&p2=54321&z=11600&x=14200&g=1&s=30&v=30&f=040&t=005060&h=0&l=0"}),
    [](const ::testing::TestParamInfo<RefusedWrite>& info) { return std::string(info.param.name); });

// A block 1 write with n = 57, addressed to panel 12, moves the panel. Afterwards 57 is the only
// number on the station, it holds the APN sent in the same write, queries for 12 answer err and
// queries for 57 answer ok.
TEST_F(Station, WritingANewNumberRenumbersThePanel) {
    PanelConfig cfg = *station.panel(12);
    cfg.numPPK = 57;
    cfg.apn = QStringLiteral("new apn");
    EXPECT_EQ(ctl.ParseWriteServerConf(client->write(12, 1, cfg)), 0);
    EXPECT_EQ(station.panelNumbers(), std::vector<quint16>{57});
    EXPECT_EQ(station.panel(57)->apn, QStringLiteral("new apn"));
    EXPECT_EQ(client->query(12, 1), QStringLiteral("err"));
    EXPECT_EQ(client->query(57, 1), QStringLiteral("ok"));
}

// A write that asks for a number another panel already holds gets err_wconf 2. Both panels stay,
// and 57 keeps its own password 999, so nothing of it was overwritten.
TEST_F(Station, NumberOfAnotherPanelIsRefused) {
    station.addPanel(57, QStringLiteral("999"));
    PanelConfig cfg = *station.panel(12);
    cfg.numPPK = 57;
    EXPECT_EQ(ctl.ParseWriteServerConf(client->write(12, 1, cfg)), 2);
    // The extra parentheses keep the comma inside the braced initializer from splitting the
    // macro's arguments.
    EXPECT_EQ((station.panelNumbers()), (std::vector<quint16>{12, 57}));
    EXPECT_EQ(station.panel(57)->pwd, QStringLiteral("999"));
}

// With a save directory set, an applied write stores the panel as panel-<number>.json in it. The
// test changes zone entry 7 through a block 3 write and loads the file back. It compares the file
// with the station's panel and with the changed entry. Then it deletes the file, sends the same
// write with a wrong password, and requires that no file appears.
TEST_F(Station, AppliedWritesAreSaved) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    station.setSaveDir(dir.path());
    PanelConfig cfg = *station.panel(12);
    cfg.lines[7] = {8, 1, 6};
    ASSERT_EQ(ctl.ParseWriteServerConf(client->write(12, 3, cfg)), 0);
    PanelConfig saved;
    QString why;
    ASSERT_TRUE(sim::loadPanelConfig(dir.filePath(QStringLiteral("panel-12.json")), saved, why))
        << why.toStdString();
    EXPECT_TRUE(saved.sameSettings(*station.panel(12)));
    EXPECT_EQ(saved.lines[7], (model::ZoneEntry{8, 1, 6}));
    // A refused write saves nothing.
    QFile::remove(dir.filePath(QStringLiteral("panel-12.json")));
    // The reply is ignored here; only the absence of the file is checked.
    client->write(12, 3, cfg, QStringLiteral("bad"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("panel-12.json"))));
}

// loadPanel takes the settings from a JSON file but the number from its argument. A file saved
// with a default config gives panel 30 with numPPK 30 and the file's APN. A path that does not
// exist makes loadPanel return false, sets errorString and adds no panel 31.
TEST_F(Station, PanelFromAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.json"));
    PanelConfig cfg;
    cfg.apn = QStringLiteral("from.file");
    QString why;
    ASSERT_TRUE(sim::savePanelConfig(path, cfg, why));
    ASSERT_TRUE(station.loadPanel(30, QStringLiteral("4321"), path));
    EXPECT_EQ(station.panel(30)->apn, QStringLiteral("from.file"));
    EXPECT_EQ(station.panel(30)->numPPK, 30);
    EXPECT_FALSE(station.loadPanel(31, QStringLiteral("4321"), dir.filePath(QStringLiteral("none.json"))));
    EXPECT_FALSE(station.errorString().isEmpty());
    EXPECT_FALSE(station.panel(31).has_value());
}

// --- Form parsing ----------------------------------------------------------------------------------

struct FormCase {
    // The raw form body, and the name/value pairs expected from it in order.
    const char* body;
    std::vector<std::pair<const char*, const char*>> fields; // UTF-8
};

// parseForm is static, so this suite needs no running station.
class StationForm : public ::testing::TestWithParam<FormCase> {};

// The sizes are checked first, so that indexing parsed and fields in step stays in range.
TEST_P(StationForm, FieldsKeepTheirOrder) {
    const auto parsed = StationSim::parseForm(GetParam().body);
    ASSERT_EQ(parsed.size(), GetParam().fields.size()) << GetParam().body;
    for (std::size_t k = 0; k < parsed.size(); ++k) {
        EXPECT_EQ(parsed[k].first, QString::fromUtf8(GetParam().fields[k].first)) << k;
        EXPECT_EQ(parsed[k].second, QString::fromUtf8(GetParam().fields[k].second)) << k;
    }
}

// The empty body gives no fields. Order is kept (b before a), and a repeated name is kept twice.
// '+' becomes a space, and percent escapes decode as UTF-8. Escaped + & = % come through as
// literal characters. A piece without '=' is a name with an empty value, and "=v" has an empty
// name. Escapes that are malformed stay as written, and a trailing '&' adds one empty pair. Only
// the first '=' splits, so t=a=b gives the value a=b.
INSTANTIATE_TEST_SUITE_P(Cases, StationForm,
                         ::testing::Values(FormCase{"", {}}, FormCase{"b=2&a=1", {{"b", "2"}, {"a", "1"}}},
                                           FormCase{"a=x+y&a=%D0%96", {{"a", "x y"}, {"a", "Ж"}}},
                                           FormCase{"q=%2B%26%3D%25", {{"q", "+&=%"}}},
                                           FormCase{"k&=v&x=", {{"k", ""}, {"", "v"}, {"x", ""}}},
                                           FormCase{"a=%zz%4&b=%", {{"a", "%zz%4"}, {"b", "%"}}},
                                           FormCase{"a=1&", {{"a", "1"}, {"", ""}}},
                                           FormCase{"t=a=b", {{"t", "a=b"}}}));

// --- The tool --------------------------------------------------------------------------------------

TEST_F(Station, GivenBlockTextIsHandedOverAsItIs) {
    // Escapes included: what the configurator does with them is its own business.
    const std::string text = "{\"n\":\"12\",\"a\":\"\\u0456nternet\",\"i\":\"001.002.003.004\","
                             "\"p\":\"5001\",\"q\":\"x\",\"r\":\"\"}";
    // The lambda captures text by reference; setFaults calls it before returning, while text is
    // still alive.
    setFaults([&](StationFaults& f) {
        f.blockText = text;
        f.noDataReplies = 0;
    });
    // blockText replaces the station's own block reply; with noDataReplies at 0 the first read
    // returns it byte for byte.
    ASSERT_EQ(client->query(12, 1), QStringLiteral("ok"));
    EXPECT_EQ(client->read(12, 1), QString::fromStdString(text));
    // Once collected, the block is gone, as any other; a wrong password still meets the panel.
    EXPECT_EQ(client->read(12, 1), QStringLiteral("no_data"));
    // Another query, now with a wrong password: blockText does not get past the panel, and the
    // read answers err_conf 1.
    ASSERT_EQ(client->query(12, 1, QStringLiteral("654321")), QStringLiteral("ok"));
    EXPECT_EQ(client->read(12, 1), QStringLiteral("{\"err_conf\":1}"));
}

// rawReplies is keyed by path. Every request to that path gets the stored bytes, whatever its
// panel, query state or password. Other paths behave as usual, and replyBytes pads only their
// replies.
TEST_F(Station, RawReplyAnswersEveryRequestToItsPath) {
    // 1000 opening brackets followed by 1000 closing ones: a 2000-byte, deeply nested body that
    // must come back unchanged.
    const std::string nested = std::string(1000, '[') + std::string(1000, ']');
    setFaults([&](StationFaults& f) {
        f.rawReplies["/read_config"] = nested;
        f.rawReplies["/set_config3"] = "{\"err_wconf\":2}";
        f.replyBytes = 5000; // not for a raw reply
    });
    // Without a query, for an unknown panel: the same bytes.
    EXPECT_EQ(client->read(99, 4).toStdString(), nested);
    EXPECT_EQ(client->read(12, 1).toStdString(), nested);
    // The raw reply for /set_config3 is err_wconf 2, so even a write of an empty config parses as
    // 2.
    EXPECT_EQ(ctl.ParseWriteServerConf(client->write(12, 3, PanelConfig())), 2);
    // Other paths answer as ever (padded as asked).
    EXPECT_EQ(client->query(12, 1).trimmed(), QStringLiteral("ok"));
}

// End to end through the tool binary. --panel takes number:password with an optional third part
// naming a config file. Panel 77 reads its settings from that file but keeps its own number. The
// block 3 write to panel 12 lands in panel-12.json in the --save directory. After SIGTERM the exit
// code is 0, and stderr logs the request line, the form body and the User-Agent header.
TEST(StationTool, ServesItsPanelsUntilTerminated) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.json"));
    PanelConfig cfg;
    cfg.apn = QStringLiteral("tool.apn");
    QString why;
    ASSERT_TRUE(sim::savePanelConfig(file, cfg, why));

    Tool tool({QStringLiteral("--panel"), QStringLiteral("12:123456"), QStringLiteral("--panel"),
               QStringLiteral("77:4321:") + file, QStringLiteral("--no-data"), QStringLiteral("0"),
               QStringLiteral("--save"), dir.path()});
    // Tool takes the first stdout line as the URL. An empty or different line means the tool did
    // not start or is not serving.
    ASSERT_TRUE(tool.url().startsWith(QStringLiteral("http://127.0.0.1:"))) << tool.url().toStdString();
    Client client(tool.port());

    ASSERT_EQ(client.query(77, 1, QStringLiteral("4321")), QStringLiteral("ok"));
    PanelConfig decoded;
    ASSERT_EQ(decodeBlock(1, client.read(77, 1), decoded), 0);
    EXPECT_EQ(decoded.apn, QStringLiteral("tool.apn"));
    EXPECT_EQ(decoded.numPPK, 77);

    PanelConfig zones;
    zones.lines[0] = {2, 1, 0};
    EXPECT_EQ(ctl.ParseWriteServerConf(client.write(12, 3, zones)), 0);
    PanelConfig saved;
    ASSERT_TRUE(sim::loadPanelConfig(dir.filePath(QStringLiteral("panel-12.json")), saved, why));
    EXPECT_EQ(saved.lines[0], (model::ZoneEntry{2, 1, 0}));

    // terminate sends SIGTERM and returns the exit code, or -1 if the process did not end
    // normally. The log is read afterwards so that it is complete.
    EXPECT_EQ(tool.terminate(), 0);
    const QString log = tool.errors();
    EXPECT_TRUE(log.contains(QStringLiteral("POST /get_config HTTP/1.0"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("ppk_num=77&pc=4321&block=1")));
    EXPECT_TRUE(log.contains(QStringLiteral("User-Agent: Mozilla/3.0 (compatible; Indy Library)")));
}

// --redirect with no value gives status 307, as the log shows. The query is answered 307 first,
// then repeated and answered 200 err because of --refuse-query.
TEST(StationTool, FaultOptionsReachTheStation) {
    Tool tool({QStringLiteral("--refuse-query"), QStringLiteral("--redirect")});
    ASSERT_FALSE(tool.url().isEmpty());
    Client client(tool.port());
    // The default panel is 1 with password 123456; the query is sent back once, then refused.
    EXPECT_EQ(client.query(1, 1), QStringLiteral("err"));
    EXPECT_EQ(tool.terminate(), 0);
    const QString log = tool.errors();
    EXPECT_TRUE(log.contains(QStringLiteral("<-- 307 moved"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("<-- 200 err")));
}

TEST(StationTool, BlockAndRawReplyOptions) {
    QTemporaryDir dir;
    const QString block = dir.filePath(QStringLiteral("block.json"));
    const QString raw = dir.filePath(QStringLiteral("raw.txt"));
    QFile b(block), r(raw);
    // Both files must open before anything is written; && stops at the first one that fails.
    ASSERT_TRUE(b.open(QIODevice::WriteOnly) && r.open(QIODevice::WriteOnly));
    b.write("{\"l\":\"\\u0031001001001001001001001001\"}");
    r.write("{\"err_wconf\":2}\r\n");
    // Closing flushes both files before the tool reads them.
    b.close();
    r.close();
    for (const QStringList& blockArgs :
         {QStringList{QStringLiteral("--block-file"), block},
          QStringList{QStringLiteral("--block-text"),
                      QString::fromUtf8("{\"l\":\"\\u0031001001001001001001001001\"}")}}) {
        // --raw-reply takes path=file; requests to /set_config3 are answered with that file's
        // content.
        Tool tool(blockArgs + QStringList{QStringLiteral("--no-data"), QStringLiteral("0"),
                                          QStringLiteral("--raw-reply"),
                                          QStringLiteral("/set_config3=") + raw});
        ASSERT_FALSE(tool.url().isEmpty());
        Client client(tool.port());
        ASSERT_EQ(client.query(1, 3), QStringLiteral("ok"));
        EXPECT_EQ(client.read(1, 3), QStringLiteral("{\"l\":\"\\u0031001001001001001001001001\"}"));
        // The CRLF is still there, so neither the station nor the client trims a raw reply.
        EXPECT_EQ(client.write(1, 3, PanelConfig()), QStringLiteral("{\"err_wconf\":2}\r\n"));
        EXPECT_EQ(tool.terminate(), 0);
    }
}

// With --quiet, a served query and a normal exit leave stderr empty.
TEST(StationTool, QuietLogsNothing) {
    Tool tool({QStringLiteral("--quiet")});
    ASSERT_FALSE(tool.url().isEmpty());
    Client client(tool.port());
    EXPECT_EQ(client.query(1, 1), QStringLiteral("ok"));
    EXPECT_EQ(tool.terminate(), 0);
    EXPECT_TRUE(tool.errors().isEmpty());
}

// A case name for the test and the arguments passed to the tool.
struct BadOption {
    const char* name;
    QStringList args;
};

class StationToolUsage : public ::testing::TestWithParam<BadOption> {};

// The binary is run directly rather than through Tool, because a rejected command line prints no
// URL. A usage error means exit code 2, nothing on stdout and a message on stderr. The process
// must also finish within the timeout instead of going on to serve.
TEST_P(StationToolUsage, BadOptionIsAUsageError) {
    QProcess process;
    process.start(QStringLiteral(ZOREL_STATION_SIM_PATH), GetParam().args);
    ASSERT_TRUE(process.waitForFinished(kTimeoutMs));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_FALSE(process.readAllStandardError().isEmpty());
}

// Each case breaks one option. The panel cases cover a missing password, number 0, a seven-digit
// password and a missing file. Other cases cover --redirect 304, an unknown charset, a missing
// save directory, a missing block file, both block options together, and a raw reply without a
// path or with a missing file. A stray positional argument is also refused. The range cases cover
// --panels without a range, reversed, starting at 0, reaching 65536, or with an empty or long
// password. The rest cover a non-numeric seed and --fault with an unknown panel, no kind, an
// unknown kind, a malformed error code, or two faults for one panel.
INSTANTIATE_TEST_SUITE_P(
    Cases, StationToolUsage,
    ::testing::Values(
        BadOption{"PanelWithoutPassword", {QStringLiteral("--panel"), QStringLiteral("12")}},
        BadOption{"PanelZero", {QStringLiteral("--panel"), QStringLiteral("0:1")}},
        BadOption{"LongPassword", {QStringLiteral("--panel"), QStringLiteral("1:1234567")}},
        BadOption{"MissingFile", {QStringLiteral("--panel"), QStringLiteral("1:1:/nonexistent/x.json")}},
        BadOption{"Redirect304", {QStringLiteral("--redirect"), QStringLiteral("304")}},
        BadOption{"Charset", {QStringLiteral("--html-charset"), QStringLiteral("no-such-set")}},
        BadOption{"SaveNoDir", {QStringLiteral("--save"), QStringLiteral("/nonexistent/dir")}},
        BadOption{"BlockFileMissing", {QStringLiteral("--block-file"), QStringLiteral("/nonexistent/b")}},
        BadOption{"BlockTwice",
                  {QStringLiteral("--block-text"), QStringLiteral("{}"), QStringLiteral("--block-file"),
                   QStringLiteral("/dev/null")}},
        BadOption{"RawWithoutPath", {QStringLiteral("--raw-reply"), QStringLiteral("x")}},
        BadOption{"RawFileMissing",
                  {QStringLiteral("--raw-reply"), QStringLiteral("/read_config=/nonexistent/r")}},
        BadOption{"Positional", {QStringLiteral("extra")}},
        BadOption{"PanelsNoRange", {QStringLiteral("--panels"), QStringLiteral("5")}},
        BadOption{"PanelsReversed", {QStringLiteral("--panels"), QStringLiteral("9-3")}},
        BadOption{"PanelsZero", {QStringLiteral("--panels"), QStringLiteral("0-3")}},
        BadOption{"PanelsTooHigh", {QStringLiteral("--panels"), QStringLiteral("65000-65536")}},
        BadOption{"PanelsEmptyPassword", {QStringLiteral("--panels"), QStringLiteral("1-3:")}},
        BadOption{"PanelsLongPassword", {QStringLiteral("--panels"), QStringLiteral("1-3:1234567")}},
        BadOption{"SeedNotANumber", {QStringLiteral("--seed"), QStringLiteral("x")}},
        BadOption{"FaultNoPanel", {QStringLiteral("--fault"), QStringLiteral("2:hang")}},
        BadOption{"FaultNoKind", {QStringLiteral("--fault"), QStringLiteral("1")}},
        BadOption{"FaultUnknownKind", {QStringLiteral("--fault"), QStringLiteral("1:slow")}},
        BadOption{"FaultErrorOne", {QStringLiteral("--fault"), QStringLiteral("1:error:1")}},
        BadOption{"FaultErrorNoCode", {QStringLiteral("--fault"), QStringLiteral("1:error:")}},
        BadOption{"FaultTwice",
                  {QStringLiteral("--fault"), QStringLiteral("1:hang"), QStringLiteral("--fault"),
                   QStringLiteral("1:broken")}}),
    [](const ::testing::TestParamInfo<BadOption>& info) { return std::string(info.param.name); });
