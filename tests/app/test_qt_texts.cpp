// Qt's own texts (the standard context menus of a field and of the service box) follow the
// language picker: Polish with Polish, English again with English.
#include "app/qt_texts.h"
#include "support/window/window_fixture.h"

#include <QGuiApplication>

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using testsupport::WindowFixture;

namespace {

// The entries of a standard context menu, without their separators and shortcuts.
template <typename Field> QStringList menuTexts(Field* field) {
    const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QStringList texts;
    for (const QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            texts << a->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    return texts;
}

void pick(app::TFMain& w, int index) {
    w.siLangCombo1->setCurrentIndex(index);
    emit w.siLangCombo1->languagePicked(index);
}

} // namespace

class QtTextsTest : public QObject {
    Q_OBJECT
private slots:
    void contextMenusFollowThePicker() {
        WindowFixture f("[Options]\nScreenTop=0\nScreenLeft=0\nLanguage=0\n", true);
        app::TFMain& w = f.window();
        const QStringList english = {"&Undo",  "&Redo",  "Cu&t",      "&Copy",
                                     "&Paste", "Delete", "Select All"};
        const QStringList polish = {"&Cofnij", "&Przywróć", "W&ytnij",         "S&kopiuj",
                                    "&Wklej",  "Usuń",      "Zaznacz wszystko"};
        QCOMPARE(menuTexts(w.s_adres), polish);
        QCOMPARE(menuTexts(w.DebugMemo).first(), polish.at(3)); // read-only: "Copy" first
        pick(w, 1);
        QCOMPARE(menuTexts(w.s_adres), english);
        QCOMPARE(menuTexts(w.DebugMemo).first(), english.at(3));
        pick(w, 0);
        QCOMPARE(menuTexts(w.s_adres), polish);
    }

    // Installing the translation reads nothing: Qt's question for the layout direction is
    // answered without the file, which is read at the first of Qt's texts asked for.
    void translationReadAtTheFirstTextAsked() {
        const QString file = app::QtTexts::translationFile(QStringLiteral("pl"));
        QVERIFY2(!file.isEmpty(), "qtbase_pl.qm is found in none of the translation folders");
        QVERIFY(app::QtTexts::translationFile(QStringLiteral("xx-none")).isEmpty());
        app::DeferredQtTranslation translation(file);
        QVERIFY(QCoreApplication::installTranslator(&translation));
        QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QVERIFY(!translation.isRead());
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Cofnij"));
        QVERIFY(translation.isRead());
        QCOMPARE(QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION"),
                 QStringLiteral("LTR"));
        QVERIFY(QCoreApplication::removeTranslator(&translation));
    }
};

QTEST_MAIN(QtTextsTest)
#include "test_qt_texts.moc"
