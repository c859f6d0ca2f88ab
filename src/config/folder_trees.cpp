/*
 * Brings the folder and the trees to one spelling, then matches them by prefix.
 */
#include "config/folder_trees.h"

#include <QDir>

namespace config {

namespace {

QString comparable(const QString& path) {
    QString p = QDir::cleanPath(QString(path).replace(u'\\', u'/'));
    while (p.size() > 1 && p.endsWith(u'/')) {
        p.chop(1);
    }
    return p;
}

} // namespace

bool isInsideAnyOf(const QString& folder, const QStringList& trees) {
    const QString f = comparable(folder);
    for (const QString& tree : trees) {
        // An empty tree is a prefix of everything, so "/x" would count as inside it.
        if (tree.isEmpty()) {
            continue;
        }
        const QString t = comparable(tree);
        // "C:/Program Files (x86)" starts with "C:/Program Files", but a space follows instead of
        // a separator, so it is outside.
        if (f.compare(t, Qt::CaseInsensitive) == 0 ||
            (f.size() > t.size() && f.startsWith(t, Qt::CaseInsensitive) &&
             (t.endsWith(u'/') || f[t.size()] == u'/'))) {
            return true;
        }
    }
    return false;
}

} // namespace config
