// Block parsers and unpacking on arbitrary frames and block texts.
#include "FuzzSupport.h"
#include "common/Errors.h"
#include "protocol/FrameCodec.h"

using namespace zorel8z;

// Both texts go through all five block decoders for USB and for Internet, twenty decodes per
// input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const controller::TController ctl;
    fuzz::SilentUi ui;
    const QString text = fuzz::bytesToText(data, size);
    // The UTF-8 reading yields multi-byte characters and replacement marks that the Latin-1
    // reading never does.
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (auto type : {model::ConnectionType::USB, model::ConnectionType::Internet}) {
        for (const QString& input : {text, utf8}) {
            // One record per text and type, shared by the five decoders, so each starts from what
            // the earlier ones left.
            model::PanelConfig cfg;
            // Each decoder has its own try, so one refusal does not skip the others.
            try {
                model::decodeNetworkBlock(ctl, type, input, cfg);
            } catch (const Error&) {
            }
            try {
                model::decodeUsersBlock(ctl, type, input, cfg);
            } catch (const Error&) {
            }
            try {
                model::decodeZonesBlock(ctl, type, input, cfg);
            } catch (const Error&) {
            }
            try {
                model::decodeParamsBlock(ctl, type, input, cfg, ui);
            } catch (const Error&) {
            }
            try {
                model::decodeKeyCodesBlock(ctl, type, input, cfg);
            } catch (const Error&) {
            }
        }
    }
    return 0;
}
