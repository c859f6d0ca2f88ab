#pragma once
// The log of the commands the window sends and the answers it dispatches, for support: silent
// unless switched on with QT_LOGGING_RULES="tarvik.protocol.debug=true". tarvik-cli logs its
// exchanges under the same name.
#include <QByteArray>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

namespace app {

Q_DECLARE_LOGGING_CATEGORY(lcProtocol)

// The bytes as hex pairs separated by blanks: "01 00 2a".
inline QByteArray hexOf(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr) {
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).toHex(' ');
}

} // namespace app
