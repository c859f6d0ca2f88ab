#include "app/application.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace app {

namespace {

// Sans serif faces of the same kind, in order of likeness; TrueType faces only (a bitmap face
// such as Wine's "MS Sans Serif" is not drawn by the toolkit at every size).
const QStringList kSansFaces = {"Segoe UI",
                                "Arial",
                                "Verdana",
                                "Liberation Sans",
                                "DejaVu Sans",
                                "Noto Sans",
                                "Microsoft Sans Serif"};

} // namespace

// Tahoma, regular and bold, and Segoe UI come with Windows. Where one is missing (a Windows
// without it, or a Wine prefix without Wine's own Tahoma), the system would draw the window in
// whatever it offers for an unknown name, a serif face under Wine: the missing design face is
// then mapped to the first installed face of kSansFaces.
void loadDesignFonts() {
    const QStringList installed = QFontDatabase::families();
    const auto has = [&](const QString& face) {
        return installed.contains(face, Qt::CaseInsensitive);
    };
    for (const QString& design : {QStringLiteral("Tahoma"), QStringLiteral("Segoe UI")}) {
        if (has(design)) {
            continue;
        }
        QStringList instead;
        for (const QString& face : kSansFaces) {
            if (face.compare(design, Qt::CaseInsensitive) != 0 && has(face)) {
                instead << face;
            }
        }
        QFont::insertSubstitutions(design, instead);
    }
}

} // namespace app
