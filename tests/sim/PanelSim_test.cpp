// The simulated panel driven from the slave side of its pty, as the configurator would drive it.
#include "sim/PtyClient.h"

#include "common/Errors.h"
#include "protocol/FrameCodec.h"
#include "protocol/TController.h"
#include "sim/PanelSim.h"
#include "sim/SimConfigIo.h"
#include "support/Printers.h"
#include "support/RandomConfig.h"
#include "support/RecordingUi.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using zorel8z::model::PanelConfig;
using zorel8z::sim::PanelFaults;
using zorel8z::sim::PanelSim;
using zorel8z::test::PtyClient;

// The read request the panel answers with its frame; only this exact three-byte line counts, as
// IgnoresEverythingElse shows.
const QByteArray kRead = QByteArrayLiteral("@\r\n");
// The reply to a write frame the panel accepts; PanelSimContent checks that its first two bytes
// never appear inside a read reply.
const QByteArray kAck = QByteArrayLiteral("-<\r\n");
// Length of the read reply these tests expect; the write frame built by writeFrame is two bytes
// longer (1001), as the prefix comparison in AnswersTheReadRequestWithItsFrame shows.
constexpr int kFrameSize = 999;

// One controller is shared by all tests in this file; the function-local static is built on first
// call.
const zorel8z::controller::TController& ctl() {
    static const zorel8z::controller::TController instance;
    return instance;
}

// Decodes a frame the way a configuration file is decoded; throws on a broken block.
PanelConfig decode(const QByteArray& frame) {
    // Whatever the decoder reports to the UI is collected in the local RecordingUi and dropped;
    // only a thrown zorel8z::Error signals a bad frame.
    PanelConfig cfg;
    zorel8z::test::RecordingUi ui;
    zorel8z::model::decodeFileText(ctl(), QString::fromLatin1(frame), cfg, ui);
    return cfg;
}

// Only zorel8z::Error counts as "does not decode"; any other exception still escapes and fails the
// test.
bool decodes(const QByteArray& frame) {
    try {
        decode(frame);
        return true;
    } catch (const zorel8z::Error&) {
        return false;
    }
}

// The encoded write frame is passed through toWire so it holds the bytes a client would send on
// the port, including the two-byte prefix that the read reply lacks.
QByteArray writeFrame(const PanelConfig& cfg) {
    return PanelSim::toWire(zorel8z::model::buildWriteFrame(ctl(), cfg));
}

PanelConfig demoConfig() {
    PanelConfig cfg;
    QString error;
    // EXPECT rather than ASSERT, so a failed load is reported but the caller goes on with cfg as
    // the loader left it.
    EXPECT_TRUE(
        zorel8z::sim::loadPanelConfig(QStringLiteral(ZOREL_SOURCE_DIR "/examples/demo.json"), cfg, error))
        << error.toStdString();
    return cfg;
}

class PanelSimTest : public ::testing::Test {
  protected:
    // Each test gets a fresh simulator and pty; the ASSERTs stop the test before any client
    // traffic if either side fails to open.
    void SetUp() override {
        zorel8z::test::ensureApp();
        m_sim = std::make_unique<PanelSim>();
        ASSERT_TRUE(m_sim->open()) << m_sim->errorString().toStdString();
        ASSERT_TRUE(m_client.open(m_sim->devicePath()));
        // The counters and chunk list are filled from the simulator's signals, so they only change
        // while the Qt event loop runs, which is why several tests wait with waitUntil before
        // checking them.
        QObject::connect(m_sim.get(), &PanelSim::writeAccepted, [this] { ++m_accepted; });
        QObject::connect(m_sim.get(), &PanelSim::writeRejected, [this] { ++m_rejected; });
        QObject::connect(m_sim.get(), &PanelSim::hungUp, [this] { ++m_hungUp; });
        QObject::connect(m_sim.get(), &PanelSim::chunkSent, [this](const QByteArray& b) { m_chunks << b; });
    }

    // Total bytes the simulator reported sending, summed over every chunkSent signal since the
    // last clear.
    qsizetype chunkBytes() const {
        qsizetype n = 0;
        for (const QByteArray& b : m_chunks)
            n += b.size();
        return n;
    }
    // Size of the biggest single write, checked against each delivery mode's maximum.
    int largestChunk() const {
        int n = 0;
        for (const QByteArray& b : m_chunks)
            n = std::max(n, int(b.size()));
        return n;
    }

    // Sends the read request and collects the reply until `expected` bytes are in (or the wait ends).
    QByteArray request(qsizetype expected) {
        // readAtLeast may return fewer than `expected` bytes if its wait runs out, so callers
        // compare the size themselves.
        EXPECT_TRUE(m_client.write(kRead));
        return m_client.readAtLeast(expected);
    }

    std::unique_ptr<PanelSim> m_sim;
    PtyClient m_client;
    // Counts of writeAccepted, writeRejected and hungUp signals seen in this test.
    int m_accepted = 0;
    int m_rejected = 0;
    int m_hungUp = 0;
    // Each chunkSent payload in arrival order; tests clear it to measure one reply at a time.
    QList<QByteArray> m_chunks;
};

struct IdentityCase {
    const char* name;
    int configSeed; // 0: factory defaults, -1: the demo file, else a random configuration
    quint16 serial;
    quint8 firmware;
};
// Gives each parameter its name in gtest output instead of a byte dump.
void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.name;
}

class PanelSimRead : public PanelSimTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(PanelSimRead, AnswersTheReadRequestWithItsFrame) {
    const IdentityCase c = GetParam();
    PanelConfig cfg;
    // configSeed picks the source: negative loads the demo file, positive seeds RandomConfig, and
    // 0 leaves cfg default-constructed.
    if (c.configSeed < 0)
        cfg = demoConfig();
    else if (c.configSeed > 0)
        cfg = zorel8z::test::RandomConfig(unsigned(c.configSeed)).next();
    m_sim->setConfig(cfg);
    m_sim->setSerialNumber(c.serial);
    m_sim->setFirmwareByte(c.firmware);

    const QByteArray frame = request(kFrameSize);
    // A quiet read afterwards must find nothing, so one request yields exactly one frame and no
    // trailing bytes.
    ASSERT_EQ(frame.size(), kFrameSize);
    EXPECT_TRUE(m_client.readFor(zorel8z::test::kQuietMs).isEmpty());
    EXPECT_EQ(m_sim->readRequests(), 1);

    EXPECT_TRUE(frame.endsWith("\r\n"));
    // The position constants are 1-based, hence the -1; the serial is split low byte then high
    // byte, e.g. 0x0100 gives 0x00 and 0x01.
    EXPECT_EQ(quint8(frame[PanelSim::kFirmwarePos - 1]), c.firmware);
    EXPECT_EQ(quint8(frame[PanelSim::kSerialLowPos - 1]), c.serial & 0xFF);
    EXPECT_EQ(quint8(frame[PanelSim::kSerialHighPos - 1]), c.serial >> 8);

    // Apart from the identity bytes it is the write frame without its prefix.
    QByteArray plain = writeFrame(cfg).mid(2);
    // mid(2) drops the two-byte write prefix, leaving a 999-byte body laid out like the read
    // reply; copying the three identity bytes across must then make the two equal.
    ASSERT_EQ(plain.size(), frame.size());
    for (int pos : {PanelSim::kFirmwarePos, PanelSim::kSerialLowPos, PanelSim::kSerialHighPos})
        plain[pos - 1] = frame[pos - 1];
    EXPECT_EQ(frame, plain);

    const PanelConfig decoded = decode(frame);
    EXPECT_TRUE(decoded.sameSettings(cfg));
}

// The identities cover zero, all ones (0xFFFF, 0xFF) and values on either side of a byte boundary
// (0x0100, 0x00FF), so a swapped or truncated serial byte shows up.
INSTANTIATE_TEST_SUITE_P(Configs, PanelSimRead,
                         ::testing::Values(IdentityCase{"defaults", 0, 0, 0},
                                           IdentityCase{"demo", -1, 12345, 7},
                                           IdentityCase{"random1", 11, 0xFFFF, 0xFF},
                                           IdentityCase{"random2", 12, 0x0100, 0x80},
                                           IdentityCase{"random3", 13, 0x00FF, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A write frame however it is cut up is acknowledged, and the panel then holds and reports it.
class PanelSimWrite : public PanelSimTest, public ::testing::WithParamInterface<int> {};

TEST_P(PanelSimWrite, AcknowledgesAndKeepsAWrittenConfiguration) {
    // Seeds 101, 102, 164, 600 and 1101 give a different configuration per piece size; the
    // assertion after it makes sure the write actually changes something.
    const PanelConfig written = zorel8z::test::RandomConfig(unsigned(100 + GetParam())).next();
    ASSERT_FALSE(m_sim->config().sameSettings(written));

    const QByteArray frame = writeFrame(written);
    // With piece size 1001 the whole frame goes in one write, since the write frame is 1001 bytes;
    // smaller sizes make the simulator reassemble the frame across reads.
    ASSERT_TRUE(m_client.writeInPieces(frame, GetParam()));
    EXPECT_EQ(m_client.readAtLeast(kAck.size()), kAck);

    EXPECT_EQ(m_accepted, 1);
    // writeFrames counts every complete write frame received, acceptedWrites only those that
    // decoded; both are 1 here.
    EXPECT_EQ(m_sim->writeFrames(), 1);
    EXPECT_EQ(m_sim->acceptedWrites(), 1);
    EXPECT_EQ(m_sim->lastWriteFrame(), frame);
    EXPECT_TRUE(m_sim->config().sameSettings(written));

    // The read request, too, may come in pieces.
    ASSERT_TRUE(m_client.writeInPieces(kRead, 1));
    const QByteArray reply = m_client.readAtLeast(kFrameSize);
    ASSERT_EQ(reply.size(), kFrameSize);
    EXPECT_TRUE(decode(reply).sameSettings(written));
}

// Piece sizes run from single bytes to the whole 1001-byte frame at once.
INSTANTIATE_TEST_SUITE_P(PieceSizes, PanelSimWrite, ::testing::Values(1, 3, 64, 500, 1001));

TEST_F(PanelSimTest, IgnoresEverythingElse) {
    // Near misses of the read request (doubled, with a leading space, a lone LF or a lone CR) as
    // well as other lines and an empty line; none may be taken as a read or a write.
    const QByteArray noise[] = {
        QByteArrayLiteral("hello\r\n"), QByteArrayLiteral("@@\r\n"), QByteArrayLiteral(" @\r\n"),
        QByteArrayLiteral("@\n"),       QByteArrayLiteral("@\r"),    QByteArrayLiteral("<-{}\r\n"),
        QByteArrayLiteral("\r\n"),
    };
    for (const QByteArray& bytes : noise) {
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_TRUE(m_client.write(bytes));
        // A line end closes whatever is unfinished, so the next case starts clean.
        ASSERT_TRUE(m_client.write(QByteArrayLiteral("\r\n")));
        // A quiet read per case shows no reply was sent for that noise.
        EXPECT_TRUE(m_client.readFor(zorel8z::test::kQuietMs).isEmpty());
    }
    // Both counters stay at zero, so no noise line was mistaken for a request or a frame.
    EXPECT_EQ(m_sim->readRequests(), 0);
    EXPECT_EQ(m_sim->writeFrames(), 0);
}

TEST_F(PanelSimTest, RefusesAWriteFrameThatDoesNotDecode) {
    const PanelConfig before = m_sim->config();
    const PanelConfig other = zorel8z::test::RandomConfig(5).next();

    // The write frame is two characters longer, so its blocks sit two further on.
    QByteArray frame = writeFrame(other);
    // breakBlock works on the read-frame layout, so the prefix is removed first, block 4 is
    // spoiled, and the two-byte prefix "->" is put back in front.
    frame = QByteArrayLiteral("->") + PanelSim::breakBlock(frame.mid(2), 4);
    ASSERT_TRUE(m_client.write(frame));
    // A rejected write gives the client nothing to wait for, so the test polls the frame counter
    // instead.
    ASSERT_TRUE(zorel8z::test::waitUntil([&] { return m_sim->writeFrames() == 1; }));
    EXPECT_TRUE(m_client.readFor(zorel8z::test::kQuietMs).isEmpty());

    EXPECT_EQ(m_rejected, 1);
    EXPECT_EQ(m_sim->acceptedWrites(), 0);
    // The rejected frame is still recorded byte for byte, while the configuration stays as it was
    // before.
    EXPECT_EQ(m_sim->lastWriteFrame(), frame);
    EXPECT_TRUE(m_sim->config().sameSettings(before));
}

TEST_F(PanelSimTest, KeepsServingWhenTheClientReopensThePort) {
    // Each round closes and reopens the client side; the simulator must answer the next request on
    // the same device path, for three requests in all.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(request(kFrameSize).size(), kFrameSize);
        m_client.close();
        ASSERT_TRUE(m_client.open(m_sim->devicePath()));
    }
    EXPECT_EQ(m_sim->readRequests(), 3);
}

// What the reply holds under each content fault, given the well-behaved frame.
struct ContentCase {
    // Each case states the reply length, whether it decodes, and how many leading bytes still
    // match the frame sent without faults.
    const char* name;
    PanelFaults faults;
    qsizetype size;
    bool decodes;
    // Bytes at the start that must equal the well-behaved frame.
    qsizetype samePrefix;
};
void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds a PanelFaults from its defaults with only the fields the lambda sets, so each table entry
// names just the fault it tests.
PanelFaults faults(const std::function<void(PanelFaults&)>& set) {
    PanelFaults f;
    set(f);
    return f;
}

class PanelSimContent : public PanelSimTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(PanelSimContent, ShapesTheReply) {
    const ContentCase c = GetParam();
    m_sim->setConfig(demoConfig());
    m_sim->setSerialNumber(4321);
    m_sim->setFirmwareByte(3);
    // The faultless reply for the same configuration and identity, the reference for samePrefix.
    const QByteArray good = PanelSim::frameFor(m_sim->config(), 4321, 3);
    m_sim->setFaults(c.faults);

    // request waits for c.size bytes; a quiet read afterwards must then be empty, so the reply is
    // neither shorter nor longer than the case says.
    const QByteArray reply = request(c.size);
    EXPECT_TRUE(m_client.readFor(zorel8z::test::kQuietMs).isEmpty());
    ASSERT_EQ(reply.size(), c.size);
    // The chunkSent total must equal what the client received, so the signals account for every
    // byte sent.
    EXPECT_EQ(chunkBytes(), c.size);

    EXPECT_EQ(reply.left(c.samePrefix), good.left(c.samePrefix));
    EXPECT_EQ(decodes(reply), c.decodes);
    // A read reply must never carry the acknowledgement, even when its bytes are garbage.
    EXPECT_FALSE(reply.contains("-<"));
}

// shortReply cuts the frame (5000 exceeds 999, so the whole frame goes out); tail appends bytes
// after an intact frame that still decodes (999 + 40 = 1039); garbage replaces the reply so
// nothing matches; brokenBlock keeps the frame up to that block's start (0, 150, 300, 350, 500)
// and spoils the rest.
INSTANTIATE_TEST_SUITE_P(
    Faults, PanelSimContent,
    ::testing::Values(
        ContentCase{"none", {}, kFrameSize, true, kFrameSize},
        ContentCase{"short500", faults([](PanelFaults& f) { f.shortReply = 500; }), 500, false, 500},
        ContentCase{"short11", faults([](PanelFaults& f) { f.shortReply = 11; }), 11, false, 11},
        ContentCase{"shortLongerThanFrame", faults([](PanelFaults& f) { f.shortReply = 5000; }), kFrameSize,
                    true, kFrameSize},
        ContentCase{"tail1", faults([](PanelFaults& f) { f.tail = 1; }), kFrameSize + 1, true, kFrameSize},
        ContentCase{"tail40", faults([](PanelFaults& f) { f.tail = 40; }), kFrameSize + 40, true, kFrameSize},
        ContentCase{"garbage20", faults([](PanelFaults& f) { f.garbage = 20; }), 20, false, 0},
        ContentCase{"garbage999", faults([](PanelFaults& f) { f.garbage = 999; }), 999, false, 0},
        ContentCase{"brokenBlock1", faults([](PanelFaults& f) { f.brokenBlock = 1; }), kFrameSize, false, 0},
        ContentCase{"brokenBlock2", faults([](PanelFaults& f) { f.brokenBlock = 2; }), kFrameSize, false,
                    150},
        ContentCase{"brokenBlock3", faults([](PanelFaults& f) { f.brokenBlock = 3; }), kFrameSize, false,
                    300},
        ContentCase{"brokenBlock4", faults([](PanelFaults& f) { f.brokenBlock = 4; }), kFrameSize, false,
                    350},
        ContentCase{"brokenBlock5", faults([](PanelFaults& f) { f.brokenBlock = 5; }), kFrameSize, false,
                    500},
        ContentCase{"brokenBlockWithTail", faults([](PanelFaults& f) {
                        f.brokenBlock = 3;
                        f.tail = 5;
                    }),
                    kFrameSize + 5, false, 300}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelSimFrame, BrokenBlockSpoilsOnlyThatBlock) {
    // Serial 1 and firmware 1 are arbitrary; only the block layout matters here.
    const QByteArray good = PanelSim::frameFor(demoConfig(), 1, 1);
    const struct {
        int start;
        int width;
    } areas[] = {{0, 150}, {150, 150}, {300, 50}, {350, 150}, {500, 400}};
    for (int block = 1; block <= 5; ++block) {
        SCOPED_TRACE(block);
        const QByteArray broken = PanelSim::breakBlock(good, block);
        ASSERT_EQ(broken.size(), good.size());
        int changed = 0;
        // Every changed byte must fall inside the chosen block's range, and at least one must
        // change.
        for (int k = 0; k < good.size(); ++k) {
            if (broken[k] != good[k]) {
                ++changed;
                EXPECT_GE(k, areas[block - 1].start);
                EXPECT_LT(k, areas[block - 1].start + areas[block - 1].width);
            }
        }
        EXPECT_GT(changed, 0);
        EXPECT_FALSE(decodes(broken));
    }
    // Block 0 is outside the 1..5 range and leaves the frame untouched.
    EXPECT_EQ(PanelSim::breakBlock(good, 0), good);
}

TEST(PanelSimFrame, GarbageIsRepeatableWithASeed) {
    // Two separate simulators with the same seed must give the same first 64-byte garbage reply;
    // the third call shows that a later reply from the same simulator differs.
    zorel8z::test::ensureApp();
    PanelFaults f;
    f.garbage = 64;
    f.garbageSeed = 77;
    // These simulators are never opened; readReply builds a reply without a pty.
    PanelSim a;
    PanelSim b;
    a.setFaults(f);
    b.setFaults(f);
    const QByteArray first = a.readReply();
    EXPECT_EQ(first.size(), 64);
    EXPECT_EQ(first, b.readReply());
    EXPECT_NE(first, a.readReply());
}

// How replies travel: the whole content arrives, in the writes each mode promises.
struct DeliveryCase {
    const char* name;
    PanelFaults faults;
    int maxChunk;
    // The smallest number of writes the 999-byte frame may take: 999/100 rounds up to 10 pieces,
    // 450-byte pieces give 450, 450 and 99, i.e. 3.
    int minChunks; // for the frame
};
void PrintTo(const DeliveryCase& c, std::ostream* os) {
    *os << c.name;
}

class PanelSimDelivery : public PanelSimTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(PanelSimDelivery, DeliversTheWholeReplyInPieces) {
    const DeliveryCase c = GetParam();
    const PanelConfig written = zorel8z::test::RandomConfig(31).next();
    m_sim->setFaults(c.faults);

    // Requested before any write, so the reply is the frame for the default configuration with
    // serial 0 and firmware 0.
    const QByteArray reply = request(kFrameSize);
    ASSERT_EQ(reply.size(), kFrameSize);
    EXPECT_EQ(reply, PanelSim::frameFor(m_sim->config(), 0, 0));
    EXPECT_EQ(chunkBytes(), kFrameSize);
    EXPECT_GE(m_chunks.size(), c.minChunks);
    EXPECT_LE(largestChunk(), c.maxChunk);

    // The chunk list is cleared so the acknowledgement is measured alone: its 4 bytes, no piece
    // bigger than the mode's limit.
    m_chunks.clear();
    ASSERT_TRUE(m_client.write(writeFrame(written)));
    EXPECT_EQ(m_client.readAtLeast(kAck.size()), kAck);
    EXPECT_TRUE(m_sim->config().sameSettings(written));
    EXPECT_EQ(chunkBytes(), kAck.size());
    EXPECT_LE(largestChunk(), c.maxChunk);
}

// For pacedPieces the 8-byte pieces set the limit, giving at least 999/8 = 124 writes by integer
// division; the actual count is 125.
INSTANTIATE_TEST_SUITE_P(
    Faults, PanelSimDelivery,
    ::testing::Values(DeliveryCase{"whole", {}, kFrameSize, 1},
                      DeliveryCase{"pieces100", faults([](PanelFaults& f) {
                                       f.pieceSize = 100;
                                       f.pieceGapMs = 20;
                                   }),
                                   100, 10},
                      DeliveryCase{"pieces1", faults([](PanelFaults& f) { f.pieceSize = 1; }), 1, kFrameSize},
                      DeliveryCase{"pieces450slow", faults([](PanelFaults& f) {
                                       f.pieceSize = 450;
                                       f.pieceGapMs = 300;
                                   }),
                                   450, 3},
                      DeliveryCase{"paced", faults([](PanelFaults& f) { f.paced = true; }),
                                   PanelSim::kMaxPacedChunk, kFrameSize / PanelSim::kMaxPacedChunk},
                      DeliveryCase{"pacedPieces", faults([](PanelFaults& f) {
                                       f.paced = true;
                                       f.pieceSize = 8;
                                       f.pieceGapMs = 1;
                                   }),
                                   8, kFrameSize / 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelSimTest, PiecesWithAGapAreSeparateArrivals) {
    PanelFaults f;
    f.pieceSize = 300;
    f.pieceGapMs = 200;
    m_sim->setFaults(f);
    ASSERT_TRUE(m_client.write(kRead));
    // The first 300-byte piece is sent once the event loop has run.
    ASSERT_TRUE(zorel8z::test::waitUntil([&] { return m_chunks.size() == 1; }));
    // The next piece needs the event loop, which does not run while only the client reads.
    EXPECT_EQ(m_client.readAtLeast(300, zorel8z::test::kWaitMs, false).size(), 300);
    EXPECT_TRUE(m_client.readFor(zorel8z::test::kQuietMs, false).isEmpty());
    EXPECT_EQ(m_client.readAtLeast(kFrameSize - 300).size(), kFrameSize - 300);
}

TEST_F(PanelSimTest, SplitPausesAfterTheGivenBytes) {
    PanelFaults f;
    // Split points are given out of order; the reply still pauses after 952 bytes and then after
    // 960, so the simulator sorts them.
    f.splitAt = {960, 952};
    f.splitGapMs = 200;
    m_sim->setFaults(f);
    ASSERT_TRUE(m_client.write(kRead));
    ASSERT_TRUE(zorel8z::test::waitUntil([&] { return m_chunks.size() == 1; }));
    // Each pause needs the event loop, which does not run while only the client reads.
    for (int upTo : {952, 960}) {
        EXPECT_EQ(chunkBytes(), upTo);
        EXPECT_EQ(m_client.readAtLeast(upTo == 952 ? 952 : 8, zorel8z::test::kWaitMs, false).size(),
                  upTo == 952 ? 952 : 8);
        EXPECT_TRUE(m_client.readFor(zorel8z::test::kQuietMs, false).isEmpty()) << upTo;
        ASSERT_TRUE(zorel8z::test::waitUntil([&] { return chunkBytes() > upTo; }));
    }
    // After the last split point, the remaining 999 - 960 = 39 bytes follow.
    EXPECT_EQ(m_client.readAtLeast(kFrameSize - 960).size(), kFrameSize - 960);
    // The next reply is split the same way again.
    m_chunks.clear();
    ASSERT_TRUE(m_client.write(kRead));
    EXPECT_EQ(m_client.readAtLeast(kFrameSize).size(), kFrameSize);
    // The second reply is again cut into three writes of 952, 8 and 39 bytes, so the split points
    // are not used up by the first reply.
    ASSERT_EQ(m_chunks.size(), 3);
    EXPECT_EQ(m_chunks[0].size(), 952);
    EXPECT_EQ(m_chunks[1].size(), 8);
}

TEST_F(PanelSimTest, FrameForAckAppliesTheWriteAndSendsTheFrame) {
    PanelFaults f;
    f.frameForAck = true;
    m_sim->setFaults(f);
    const PanelConfig written = zorel8z::test::RandomConfig(41).next();
    ASSERT_TRUE(m_client.write(writeFrame(written)));
    const QByteArray reply = m_client.readAtLeast(kFrameSize);
    // Instead of the acknowledgement the client gets the read frame for the new configuration,
    // with serial and firmware 0, and the write still counts as accepted.
    EXPECT_EQ(reply, PanelSim::frameFor(written, 0, 0));
    EXPECT_TRUE(m_sim->config().sameSettings(written));
    EXPECT_EQ(m_accepted, 1);
}

TEST_F(PanelSimTest, SilentPanelAnswersNothingAndKeepsItsConfiguration) {
    PanelFaults f;
    f.silent = true;
    m_sim->setFaults(f);
    const PanelConfig before = m_sim->config();

    ASSERT_TRUE(m_client.write(kRead));
    EXPECT_TRUE(m_client.readFor(zorel8z::test::kQuietMs).isEmpty());
    ASSERT_TRUE(m_client.write(writeFrame(zorel8z::test::RandomConfig(8).next())));
    EXPECT_TRUE(m_client.readFor(zorel8z::test::kQuietMs).isEmpty());

    // The silent panel still counts both requests; it only withholds replies and rejects nothing,
    // yet it does not apply the write.
    EXPECT_EQ(m_sim->readRequests(), 1);
    EXPECT_EQ(m_sim->writeFrames(), 1);
    EXPECT_EQ(m_sim->acceptedWrites(), 0);
    EXPECT_TRUE(m_sim->config().sameSettings(before));
}

TEST_F(PanelSimTest, NoAckKeepsTheWriteWithoutAnswering) {
    PanelFaults f;
    f.noAck = true;
    m_sim->setFaults(f);
    const PanelConfig written = zorel8z::test::RandomConfig(9).next();

    ASSERT_TRUE(m_client.write(writeFrame(written)));
    // With no acknowledgement to read, the test waits for the accepted-write counter before
    // checking that nothing was sent.
    ASSERT_TRUE(zorel8z::test::waitUntil([&] { return m_sim->acceptedWrites() == 1; }));
    EXPECT_TRUE(m_client.readFor(zorel8z::test::kQuietMs).isEmpty());
    EXPECT_TRUE(m_sim->config().sameSettings(written));

    // Reads are still answered, with the new configuration.
    const QByteArray reply = request(kFrameSize);
    ASSERT_EQ(reply.size(), kFrameSize);
    EXPECT_TRUE(decode(reply).sameSettings(written));
}

struct HangUpCase {
    const char* name;
    int after;
    // `after` is the number of reply bytes sent before the hang-up; `extra` adds delivery faults
    // around it.
    bool onWrite; // the reply cut is the acknowledgement instead of the frame
    PanelFaults extra;
};
void PrintTo(const HangUpCase& c, std::ostream* os) {
    *os << c.name;
}

class PanelSimHangUp : public PanelSimTest, public ::testing::WithParamInterface<HangUpCase> {};

TEST_P(PanelSimHangUp, HangsUpAfterTheGivenBytes) {
    const HangUpCase c = GetParam();
    PanelFaults f = c.extra;
    f.hangUpAfter = c.after;
    m_sim->setFaults(f);
    const QByteArray full = c.onWrite ? kAck : PanelSim::frameFor(m_sim->config(), 0, 0);
    // The client can get at most the whole reply: pastTheEnd (2000) gives all 999 bytes, ackCut
    // (2) gives the first two bytes of the acknowledgement.
    const qsizetype expected = std::min<qsizetype>(c.after, full.size());

    ASSERT_TRUE(m_client.write(c.onWrite ? writeFrame(zorel8z::test::RandomConfig(3).next()) : kRead));
    // One byte more than the reply can hold, so the read only returns once the port ends.
    const QByteArray got = m_client.readAtLeast(full.size() + 1);
    EXPECT_TRUE(m_client.ended());
    // After the hang-up a read on the client side ends either with end of file or with EIO, the
    // error Linux reports for a pty whose other end has closed.
    EXPECT_TRUE(m_client.lastError() == 0 || m_client.lastError() == EIO) << m_client.lastError();
    EXPECT_EQ(got, full.left(expected));
    EXPECT_EQ(m_hungUp, 1);
    EXPECT_TRUE(m_sim->isHungUp());
    // The device is gone as an unplugged one is.
    EXPECT_FALSE(QFile::exists(m_sim->slavePath()));
    PtyClient again;
    EXPECT_FALSE(again.open(m_sim->devicePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PanelSimHangUp,
    ::testing::Values(HangUpCase{"atOnce", 0, false, {}}, HangUpCase{"after1", 1, false, {}},
                      HangUpCase{"after500", 500, false, {}}, HangUpCase{"pastTheEnd", 2000, false, {}},
                      HangUpCase{"inPieces", 250, false, faults([](PanelFaults& f) {
                                     f.pieceSize = 100;
                                     f.pieceGapMs = 20;
                                 })},
                      HangUpCase{"paced", 40, false, faults([](PanelFaults& f) { f.paced = true; })},
                      HangUpCase{"ackCut", 2, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class PanelSimSave : public PanelSimTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PanelSimSave, SavesEveryAcceptedWrite) {
    QTemporaryDir dir;
    // The file name's extension is the only difference between the two cases; the saved file must
    // load back for both.
    const QString path = dir.filePath(QString::fromLatin1(GetParam()));
    m_sim->setSavePath(path);
    // Two writes in a row; after each one the file must hold that write, so a later write replaces
    // the earlier save.
    for (unsigned seed : {41u, 42u}) {
        const PanelConfig written = zorel8z::test::RandomConfig(seed).next();
        ASSERT_TRUE(m_client.write(writeFrame(written)));
        ASSERT_EQ(m_client.readAtLeast(kAck.size()), kAck);
        PanelConfig saved;
        QString error;
        ASSERT_TRUE(zorel8z::sim::loadPanelConfig(path, saved, error)) << error.toStdString();
        EXPECT_TRUE(saved.sameSettings(written));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PanelSimSave, ::testing::Values("panel.c8z", "panel.json"));

TEST(PanelSimConfig, LoadsEitherFileFormAndRefusesABadOne) {
    zorel8z::test::ensureApp();
    QTemporaryDir dir;
    const PanelConfig demo = demoConfig();
    QString error;
    const QString c8z = dir.filePath(QStringLiteral("demo.c8z"));
    // A .c8z copy of the demo is written first so that both file forms are loaded and compared
    // against the same settings.
    ASSERT_TRUE(zorel8z::sim::savePanelConfig(c8z, demo, error)) << error.toStdString();

    for (const QString& path : {QStringLiteral(ZOREL_SOURCE_DIR "/examples/demo.json"), c8z}) {
        PanelSim sim;
        ASSERT_TRUE(sim.loadConfig(path)) << sim.errorString().toStdString();
        EXPECT_TRUE(sim.config().sameSettings(demo));
    }

    const QString bad = dir.filePath(QStringLiteral("bad.c8z"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Content the .c8z loader cannot read; loading must fail with an error message and leave the
    // default configuration in place.
    f.write("not base64 at all");
    f.close();
    PanelSim sim;
    EXPECT_FALSE(sim.loadConfig(bad));
    EXPECT_FALSE(sim.errorString().isEmpty());
    EXPECT_TRUE(sim.config().sameSettings(PanelConfig()));
    // A file that does not exist is refused as well.
    EXPECT_FALSE(sim.loadConfig(dir.filePath(QStringLiteral("missing.json"))));
}

} // namespace
