/*
 * Converts between a PanelConfig and the panel's frame texts. Packing turns each block's values
 * into strings, and TController shapes them into JSON objects and the fixed-width frame. Building
 * runs record, then packed texts, then USBConf or a single block object. Decoding runs the other
 * way: each decode function parses one block and unpacks it only when the status is 0.
 * decodeFrameBlocks runs blocks 1 to 5 in order and turns any nonzero status into FormatError. The
 * file decoder then adds the redundant block; the received-frame decoder adds it when present,
 * along with the serial number and firmware version read from fixed byte positions.
 */
#include "protocol/FrameCodec.h"

#include "common/Errors.h"
#include "protocol/Packing.h"

namespace zorel8z::model {

using controller::TController;

QString buildWriteFrame(const TController& ctl, const PanelConfig& cfg, bool removeAddressBlanks) {
    NetworkTexts net = packNetwork(cfg);
    QString redIP = cfg.redIP;
    // Only the server address and the redundant address lose their blanks; every other network
    // text goes out as packed.
    if (removeAddressBlanks) {
        net.i.remove(QLatin1Char(' '));
        redIP.remove(QLatin1Char(' '));
    }
    const ParamTexts par = packParams(cfg);
    return ctl.USBConf(net.n, net.a, net.i, net.p, net.q, net.r, packUsers(ctl, cfg), packZones(cfg), par.p1,
                       par.p2, par.low, par.hi, par.ppkType, par.timeDelay, par.timeDelay2, par.UKworkTime,
                       par.UKon, par.UKoff, par.UKinvert, par.Set1, par.Set2, packKeyCodes(cfg), redIP,
                       QString::number(cfg.redPort));
}

// Any block number other than 1, 2 or 3 yields the block 4 object, so 5 or an out-of-range value
// gives parameters too.
QString blockObject(const TController& ctl, const PanelConfig& cfg, int block) {
    switch (block) {
    case 1: {
        const NetworkTexts t = packNetwork(cfg);
        return TController::block1Object(t.n, t.a, t.i, t.p, t.q, t.r);
    }
    case 2:
        // Users and zones are wrapped by hand as one-member objects, with the packed text inserted
        // as it stands.
        return QStringLiteral("{\"u\":\"") + packUsers(ctl, cfg) + QStringLiteral("\"}");
    case 3:
        return QStringLiteral("{\"l\":\"") + packZones(cfg) + QStringLiteral("\"}");
    default: {
        const ParamTexts t = packParams(cfg);
        return TController::block4Object(t.p1, t.p2, t.low, t.hi, t.ppkType, t.timeDelay, t.timeDelay2,
                                         t.UKworkTime, t.UKon, t.UKoff, t.UKinvert, t.Set1, t.Set2);
    }
    }
}

int decodeNetworkBlock(const TController& ctl, ConnectionType type, const QString& text, PanelConfig& cfg) {
    NetworkTexts t;
    // The parser's outputs come in the order n, i, p, a, q, r, unlike the struct's order; the
    // named members keep them matched.
    const int status = ctl.ParseBlock1Conf(type, text, t.n, t.i, t.p, t.a, t.q, t.r);
    // A nonzero status means the block carried err_conf, and `cfg` is then left as it was for this
    // block.
    if (status == 0)
        unpackNetwork(cfg, t);
    return status;
}

int decodeUsersBlock(const TController& ctl, ConnectionType type, const QString& text, PanelConfig& cfg) {
    QString users;
    const int status = ctl.ParseBlock2Conf(type, text, users);
    if (status == 0)
        unpackUsers(ctl, cfg, users);
    return status;
}

int decodeZonesBlock(const TController& ctl, ConnectionType type, const QString& text, PanelConfig& cfg) {
    QString lines;
    const int status = ctl.ParseBlock3Conf(type, text, lines);
    if (status == 0)
        unpackZones(cfg, lines);
    return status;
}

int decodeParamsBlock(const TController& ctl, ConnectionType type, const QString& text, PanelConfig& cfg,
                      Ui& ui) {
    ParsedParams p;
    const int status =
        ctl.ParseBlock4Conf(type, text, p.PwdLev1, p.PwdLev2, p.LowLevelV, p.HiLevelV, p.ppkType, p.timeDelay,
                            p.timeDelay2, p.UKworkTime, p.UKon_off, p.UKinvert, p.Set12);
    if (status == 0)
        unpackParams(cfg, p, ui);
    return status;
}

int decodeKeyCodesBlock(const TController& ctl, ConnectionType type, const QString& text, PanelConfig& cfg) {
    QString codes;
    const int status = ctl.ParseBlock5Conf(type, text, codes);
    if (status == 0)
        unpackKeyCodes(cfg, codes);
    return status;
}

namespace {
void require(int status) {
    // Any nonzero status, an err_conf value included, becomes the same format error.
    if (status != 0)
        throw FormatError(texts::kBadConfigFormat);
}
} // namespace

// Blocks unpack one by one, so a throw at block 3 leaves blocks 1 and 2 already written into
// `cfg`.
void decodeFrameBlocks(const TController& ctl, const QString& text, PanelConfig& cfg, Ui& ui) {
    require(decodeNetworkBlock(ctl, ConnectionType::USB, text, cfg));
    require(decodeUsersBlock(ctl, ConnectionType::USB, text, cfg));
    require(decodeZonesBlock(ctl, ConnectionType::USB, text, cfg));
    require(decodeParamsBlock(ctl, ConnectionType::USB, text, cfg, ui));
    require(decodeKeyCodesBlock(ctl, ConnectionType::USB, text, cfg));
}

void decodeFileText(const TController& ctl, const QString& text, PanelConfig& cfg, Ui& ui) {
    decodeFrameBlocks(ctl, text, cfg, ui);
    QString ip;
    QString port;
    // Unlike a received frame, a file must carry the redundant block: a malformed one or an
    // err_conf there throws.
    require(ctl.ReadRedundantIP(text, ip, port));
    unpackRedundant(cfg, ip, port);
}

namespace {

// The panel's frame carries its identity in the gap after block 5, one byte per character.
constexpr int kFirmwarePos = 902;
constexpr int kSerialLowPos = 951;
constexpr int kSerialHighPos = 952;
// A frame this long carries the redundant block.
constexpr qsizetype kWithRedundant = 996;

int byteAt(const QString& text, int position) {
    // Positions are 1-based and only the low byte of the character counts; a position past the end
    // reads as 0.
    return position <= text.size() ? text[position - 1].unicode() & 0xFF : 0;
}

} // namespace

QString frameSerialNumber(const QString& received) {
    // High byte times 256 plus low byte: bytes 16 and 146 give 4242, shown as "0004242". The
    // prefix is always three zeros, whatever the number's width.
    const int serial = byteAt(received, kSerialHighPos) * 256 + byteAt(received, kSerialLowPos);
    return QStringLiteral("000") + QString::number(serial);
}

void decodeReceivedFrame(const TController& ctl, const QString& received, PanelConfig& cfg, Ui& ui) {
    // Cleared before decoding because unpackUsers reads this flag: a panel's frame yields plain
    // passwords, not placeholders.
    cfg.passwordsHidden = false;
    cfg.serialNumber = frameSerialNumber(received);
    decodeFrameBlocks(ctl, received, cfg, ui);
    // A shorter frame, or one without braces in the redundant window, leaves the earlier redundant
    // server in `cfg`.
    if (received.size() >= kWithRedundant) {
        QString ip;
        QString port;
        if (ctl.FindRedundantIP(received, ip, port))
            unpackRedundant(cfg, ip, port);
    }
    // The shown version is the stored byte plus one: byte 4 shows as "5", and a frame too short to
    // reach the position shows "1".
    cfg.firmwareVersion = QString::number(byteAt(received, kFirmwarePos) + 1);
}

} // namespace zorel8z::model
