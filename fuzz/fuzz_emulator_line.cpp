// Any bytes as one line from the emulator: the parser either refuses it with a reason or gives
// a message whose fields are within the bounds the bridge relies on.
#include "link/virtual/emulator_bridge.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto m = hidlink::parseEmulatorLine(line, &error);
    if (!m) {
        if (error.isEmpty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    if (m->id.empty() || m->report.size() > 4096 || m->desc.product.size() > 126) {
        std::abort();
    }
    if (m->type == hidlink::EmulatorMessage::Type::Input && m->report.empty()) {
        std::abort();
    }
    return 0;
}
