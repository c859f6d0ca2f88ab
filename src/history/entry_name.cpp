#include "history/entry_name.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace history {
namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH-mm-ss.zzz'Z'");

QString kindName(Kind k) {
    return k == Kind::Saved ? QStringLiteral("saved") : QStringLiteral("read");
}

} // namespace

QString entryFileName(const EntryName& e) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(e.msecs, QTimeZone::utc());
    return QStringLiteral("%1-%2-%3%4")
        .arg(time.toString(kTimeFormat))
        .arg(e.sequence, 2, 10, QLatin1Char('0'))
        .arg(kindName(e.kind), kConfigExtension);
}

// The date and the time are read apart and joined as UTC: read as one, a local time that a
// change of the clocks skips would not exist.
std::optional<EntryName> parseEntryFileName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T(\\d{2}-\\d{2}-\\d{2}\\.\\d{3})Z-(\\d{2})-"
                       "(read|saved)\\.tarvikcfg$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(m.captured(2), QStringLiteral("HH-mm-ss.zzz"));
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    EntryName e;
    e.msecs = QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
    e.sequence = m.captured(3).toInt();
    e.kind = m.captured(4) == u"saved" ? Kind::Saved : Kind::Read;
    return e;
}

EntryName nextEntryAfter(const std::optional<EntryName>& last, qint64 nowMsecs, Kind kind) {
    EntryName e{nowMsecs, 0, kind};
    if (last && nowMsecs <= last->msecs) {
        e.msecs = last->msecs;
        e.sequence = last->sequence + 1;
        if (e.sequence >= kSequencesPerMs) {
            e.msecs += 1;
            e.sequence = 0;
        }
    }
    return e;
}

} // namespace history
