// The two readers of the redundant-server block.
#include "FuzzSupport.h"
#include "common/Errors.h"
#include "protocol/Packing.h"
#include "protocol/TController.h"

using namespace zorel8z;

// Feeds the same Latin-1 text to all three redundant-address readers; an Error is the expected
// refusal, anything else ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const controller::TController ctl;
    const QString text = fuzz::bytesToText(data, size);
    // Shared by the three readers, so each starts from what the one before it left.
    QString ip, port;
    model::PanelConfig cfg;
    try {
        if (ctl.FindRedundantIP(text, ip, port))
            model::unpackRedundant(cfg, ip, port);
    } catch (const Error&) {
    }
    try {
        ctl.ParseRedundantIP(text, ip, port);
    } catch (const Error&) {
    }
    try {
        if (ctl.ReadRedundantIP(text, ip, port) == 0)
            model::unpackRedundant(cfg, ip, port);
    } catch (const Error&) {
    }
    return 0;
}
