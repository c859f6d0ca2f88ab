#pragma once
// The logs of tarvik-cli, for support, silent unless switched on with QT_LOGGING_RULES:
// tarvik.protocol for each command sent and the answer that came (in hex), tarvik.cli for the
// command line taken and the displays chosen. The window logs its commands under the same
// tarvik.protocol name.
#include <QByteArray>
#include <QLoggingCategory>

#include <cstdint>
#include <span>

namespace cli {

Q_DECLARE_LOGGING_CATEGORY(lcProtocol)
Q_DECLARE_LOGGING_CATEGORY(lcCli)

// The bytes as hex pairs separated by blanks: "01 00 2a".
inline QByteArray hexOf(std::span<const std::uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
        .toHex(' ');
}

} // namespace cli
