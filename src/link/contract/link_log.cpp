/*
 * Defines the link's log category and turns report bytes into hex text of bounded length.
 */
#include "link/contract/link_log.h"

#include <QByteArray>

#include <algorithm>

namespace hidlink {

// Debug and info messages are off until a rule enables them; warnings pass.
Q_LOGGING_CATEGORY(linkLog, "tarvik.link", QtWarningMsg)

QString hexForLog(const std::uint8_t* data, std::size_t length) {
    constexpr std::size_t kMaxLoggedBytes = 64;
    // 65 bytes give 128 hex digits and "..."; exactly 64 give no dots.
    const std::size_t shown = std::min(length, kMaxLoggedBytes);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(shown));
    QString text = QString::fromLatin1(bytes.toHex());
    if (shown < length) {
        text += QStringLiteral("...");
    }
    return text;
}

} // namespace hidlink
