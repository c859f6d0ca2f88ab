// The bare window as a program of its own, on Qt Widgets alone: what the toolkit costs a start
// of a window holding the same widgets as ours (start-up, peak memory, the libraries mapped).
// Runs until it is ended (a termination signal), like the window.
//   bench_bare_window CENSUS WIDTHxHEIGHT [TITLE] [--font=FILE]... [--as-shown]
// Each --font registers a font file and the window takes the first one's family at 11 px, as
// the tool's window takes its design font: what that font alone costs a start. --as-shown
// gives the widgets what the tool's window shows at start (bench::showLikeTheWindow).
#include "bare_window.h"

#include <QApplication>
#include <QFontDatabase>

#include <cstdio>

namespace {

// The --font=FILE arguments, taken out of args.
QStringList takeFonts(QStringList& args) {
    const QString option = QStringLiteral("--font=");
    QStringList files;
    for (auto it = args.begin(); it != args.end();) {
        if (it->startsWith(option)) {
            files << it->mid(option.size());
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    return files;
}

void useFonts(const QStringList& files) {
    QString family;
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (family.isEmpty() && id >= 0) {
            family = QFontDatabase::applicationFontFamilies(id).value(0);
        }
    }
    if (!family.isEmpty()) {
        QFont f(family);
        f.setPixelSize(11);
        QApplication::setFont(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const QStringList fonts = takeFonts(args);
    const bool asShown = args.removeAll(QStringLiteral("--as-shown")) > 0;
    const QStringList size = args.value(2).split(QLatin1Char('x'));
    if (args.size() < 3 || size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0) {
        std::fprintf(stderr,
                     "usage: bench_bare_window CENSUS WIDTHxHEIGHT [TITLE] [--font=FILE]... "
                     "[--as-shown]\n");
        return 2;
    }
    useFonts(fonts);
    const auto window = bench::bareWindowOfSize(bench::censusFrom(args[1].toStdString()),
                                                QSize(size[0].toInt(), size[1].toInt()));
    if (asShown) {
        bench::showLikeTheWindow(*window);
    }
    window->setWindowTitle(args.value(3, QStringLiteral("bare window")));
    window->show();
    return QApplication::exec();
}
