// Any bytes as a configuration file: the reader gives a form or an error that names the
// problem; a form goes through the same check as the window's "Save settings", and a block
// that check builds, written out as a file again with the baud rate and contrast read, is read
// back to the same block and the same two values.
#include "keptconfig/config_file.h"
#include "protocol/commands.h"
#include "protocol/save_form.h"

#include <cstdlib>

namespace {

void checkDevice(const keptconfig::DeviceSettings& d) {
    if (d.baudIndex && (*d.baudIndex < 0 || *d.baudIndex >= int(protocol::kBaudRates.size()))) {
        std::abort(); // a baud rate the list does not have was taken
    }
    if (d.contrast &&
        (*d.contrast < protocol::kContrastMin || *d.contrast > protocol::kContrastMax)) {
        std::abort(); // a contrast outside the track bar's range was taken
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    keptconfig::ParsedConfig parsed = keptconfig::parseConfigJson(json);
    if (!parsed.form) {
        if (parsed.error.isEmpty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    checkDevice(parsed.device);
    const protocol::SaveOutcome outcome = protocol::checkAndBuild(*parsed.form);
    if (!outcome.block) {
        return 0;
    }
    const protocol::WorkModeSettings sent = protocol::decodeSettings(*outcome.block);
    keptconfig::ParsedConfig again =
        keptconfig::parseConfigJson(keptconfig::configToJson(sent, parsed.device));
    if (!again.form) {
        std::abort(); // what the tool would send cannot be read back
    }
    const protocol::SaveOutcome resent = protocol::checkAndBuild(*again.form);
    if (resent.block != outcome.block || again.device.baudIndex != parsed.device.baudIndex ||
        again.device.contrast != parsed.device.contrast) {
        std::abort(); // the file written does not say what was read
    }
    return 0;
}
