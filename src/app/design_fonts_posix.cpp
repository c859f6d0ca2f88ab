/*
 * Adds Wine's regular and bold Tahoma files to the application's fonts where they exist; a path
 * that is absent is passed over.
 */
#include "app/application.h"

#include <QFile>
#include <QFontDatabase>

namespace app {

void loadDesignFonts() {
    const char* const candidates[] = {
        "/usr/share/wine/fonts/tahoma.ttf",
        "/usr/share/wine/fonts/tahomabd.ttf",
    };
    for (const char* path : candidates) {
        if (QFile::exists(QString::fromLatin1(path))) {
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        }
    }
}

} // namespace app
