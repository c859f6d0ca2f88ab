#include "history/history_root.h"

#include <QDir>

namespace history {
namespace {

const QString kBelowDataFolder = QStringLiteral("tarvik/history");

} // namespace

QString posixHistoryRoot(const QString& xdgDataHome, const QString& home) {
    if (!xdgDataHome.isEmpty() && xdgDataHome.startsWith(QLatin1Char('/'))) {
        return QDir::cleanPath(xdgDataHome + QLatin1Char('/') + kBelowDataFolder);
    }
    if (!home.startsWith(QLatin1Char('/'))) {
        return QString();
    }
    return QDir::cleanPath(home + QStringLiteral("/.local/share/") + kBelowDataFolder);
}

// A drive ("C:\...", "C:/...") or a share ("\\server\..."): anything else is no folder to
// write into. Either separator is taken on any system, so that the rule reads the same here as
// on Windows.
QString windowsHistoryRoot(const QString& localAppData) {
    const QString slashes = QString(localAppData).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool drive =
        slashes.size() >= 3 && slashes[0].isLetter() && slashes[1] == u':' && slashes[2] == u'/';
    const bool share = slashes.startsWith(QStringLiteral("//")) && slashes.size() > 2;
    if (!drive && !share) {
        return QString();
    }
    QString root = QDir::cleanPath(slashes + QLatin1Char('/') + kBelowDataFolder);
    if (share && !root.startsWith(QStringLiteral("//"))) {
        root.prepend(QLatin1Char('/')); // where cleanPath folds the share's two slashes into one
    }
    return root;
}

} // namespace history
