// The application's error box: the full-stop rule, and exceptions escaping a handler are shown
// while the program goes on.
#include "app/application.h"
#include "app/error_box.h"
#include "support/window/window_fixture.h"

#include <QTest>

#include <stdexcept>

namespace {

// Throws only for QEvent::User; other events go to QObject, so those Qt sends by itself raise
// nothing.
class Throwing : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw std::runtime_error("Boom");
        }
        return QObject::event(e);
    }
};

} // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Boom"
                                << "Boom.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        // The rule goes by the last character's order, not by whether it is punctuation: ','
        // (0x2C) sorts below '.' (0x2E) and stays bare, '/' (0x2F) sorts above and gains a stop.
        QTest::newRow("comma sorts before the full stop") << "a,"
                                                          << "a,";
        QTest::newRow("slash sorts after it") << "a/"
                                              << "a/.";
        QTest::newRow("digit") << "Error 7"
                               << "Error 7.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(app::errorBoxText(message), shown);
    }

    void exceptionInHandlerReachesErrorBoxAndProgramGoesOn() {
        testsupport::ErrorBoxes boxes;
        Throwing target;
        QEvent e(QEvent::User);
        // sendEvent delivers synchronously, so the box's text is already recorded when it returns.
        QCoreApplication::sendEvent(&target, &e);
        QCOMPARE(boxes.texts, QStringList{"Boom."});
        // The texts accumulate, so a second throw makes two; a dispatch broken by the first would
        // leave one.
        QCoreApplication::sendEvent(&target, &e);
        QCOMPARE(boxes.texts.size(), 2);
    }

    void refusedLanguageReachesErrorBoxAndChangesNothing_data() {
        QTest::addColumn<int>("language");
        // 0 and 3 lie just outside the accepted range 1..2.
        QTest::newRow("0") << 0;
        QTest::newRow("3") << 3;
    }
    void refusedLanguageReachesErrorBoxAndChangesNothing() {
        QFETCH(int, language);
        testsupport::WindowFixture f;
        app::TFMain& w = f.window();
        const QString caption = w.GroupBox4->title();
        // The call comes straight from the test, not through an event, so runGuarded has to bring
        // the exception to the box.
        app::runGuarded([&] { w.siLang1.activate(language); });
        // The message already ends in '!', so no full stop is added.
        QCOMPARE(f.errorBoxes(),
                 QStringList{QStringLiteral("TFMain: %1 - is not a valid property value!\r"
                                            "Value must be within [1..2]!")
                                 .arg(language)});
        QCOMPARE(w.siLang1.activeLanguage(), 1);
        QCOMPARE(w.GroupBox4->title(), caption);
    }
};

int main(int argc, char** argv) {
    // Built by hand because QTEST_MAIN would create a stock Qt application object instead of
    // app::Application; it must exist before the tests send events or open windows.
    app::Application application(argc, argv);
    ErrorBoxTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_error_box.moc"
