#pragma once
// The link's log: devices seen and why each was or was not taken, reports in and out, read and
// write failures; at most one line per event. Silent unless enabled, e.g.
// QT_LOGGING_RULES="tarvik.link.debug=true".
#include <QLoggingCategory>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace hidlink {

Q_DECLARE_LOGGING_CATEGORY(linkLog)

// At most the first 64 bytes of a report as lower-case hex, with "..." when there were more.
QString hexForLog(const std::uint8_t* data, std::size_t length);

} // namespace hidlink
