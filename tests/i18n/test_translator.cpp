// Activation of a language and the look-up of string ids.
#include "i18n/translator.h"

#include <QtTest>

using namespace i18n;

// Each test builds its own Translator, so a language activated in one does not carry over into the
// next.
class TranslatorTest : public QObject {
    Q_OBJECT
private slots:
    void lookUp_data();
    void lookUp();
    void activationRunsTheHookOnce();
    void refusedLanguage_data();
    void refusedLanguage();
    void emptyTextFallsBackToPolish();
};

// Language 1 is Polish and 2 is English. Rows with an unknown id expect an empty text, not an
// error and not the id itself.
void TranslatorTest::lookUp_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("pl IDS_0") << 1 << "IDS_0" << QString::fromUtf8("Parametry zostały zapisane");
    QTest::newRow("en IDS_0") << 2 << "IDS_0"
                              << "Parameters saved";
    QTest::newRow("pl IDS_24") << 1 << "IDS_24" << QString::fromUtf8("Rozłączony");
    QTest::newRow("en IDS_26") << 2 << "IDS_26"
                               << "Device list refresh";
    QTest::newRow("pl IDS_18 seven wide") << 1 << "IDS_18"
                                          << "TMI:   ";
    QTest::newRow("en IDS_18 four wide") << 2 << "IDS_18"
                                         << "TMI:";
    QTest::newRow("pl IDS_16") << 1 << "IDS_16"
                               << "======TEMPERATURA======";
    QTest::newRow("en IDS_21 leading blanks") << 2 << "IDS_21"
                                              << "   SERVICE VERSION !!!";
    QTest::newRow("no IDS_22") << 1 << "IDS_22"
                               << "";
    QTest::newRow("no IDS_25") << 2 << "IDS_25"
                               << "";
    QTest::newRow("ids are case-sensitive") << 2 << "ids_0"
                                            << "";
    QTest::newRow("empty id") << 2 << ""
                              << "";
}

void TranslatorTest::lookUp() {
    QFETCH(int, language);
    QFETCH(QString, id);
    QFETCH(QString, text);
    Translator t("TFMain");
    // A Translator starts in language 2, so for the English rows this call changes nothing and
    // they test the starting state; only the Polish rows really switch.
    t.activate(language);
    const QString got = t.getTextOrDefault(id);
    QCOMPARE(got, text);
    QVERIFY(!got.isNull() || text.isEmpty());
}

void TranslatorTest::activationRunsTheHookOnce() {
    Translator t("TFMain");
    QCOMPARE(t.activeLanguage(), 2); // designed in English
    QCOMPARE(t.languageName(), "English");
    QList<int> applied;
    // A failed QCOMPARE in here leaves only the lambda, not the test. The number is then not
    // appended, so the comparison of the list fails as well.
    t.setApplyHook([&](int n) {
        QCOMPARE(t.activeLanguage(), n); // already active while the tables are applied
        applied << n;
    });
    t.activate(2); // already active: nothing happens
    QVERIFY(applied.isEmpty());
    t.activate(1);
    // The second call finds 1 already active and must not run the hook again, so the list holds
    // one 1; going back to 2 makes it {1, 2}.
    t.activate(1);
    QCOMPARE(applied, QList<int>{1});
    QCOMPARE(t.languageName(), "Polski");
    t.activate(2);
    QCOMPARE(applied, (QList<int>{1, 2}));
}

// The numbers just outside 1 to 2 on both sides, and a negative one. The message is compared
// whole, including the single carriage return between its two sentences.
void TranslatorTest::refusedLanguage_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("message");
    QTest::newRow("0") << 0
                       << "TFMain: 0 - is not a valid property value!\rValue must be within "
                          "[1..2]!";
    QTest::newRow("3") << 3
                       << "TFMain: 3 - is not a valid property value!\rValue must be within "
                          "[1..2]!";
    QTest::newRow("-1") << -1
                        << "TFMain: -1 - is not a valid property value!\rValue must be within "
                           "[1..2]!";
}

void TranslatorTest::refusedLanguage() {
    QFETCH(int, n);
    QFETCH(QString, message);
    Translator t("TFMain");
    // Starts from 1 and not from the initial 2, so that a refusal which fell back to the initial
    // language would show. The hook is set only afterwards, so this activation is not counted.
    t.activate(1);
    int hookCalls = 0;
    t.setApplyHook([&](int) { ++hookCalls; });
    QString thrown;
    // When nothing is thrown, the text stays empty and the comparison with the message fails; no
    // separate check is needed.
    try {
        t.activate(n);
    } catch (const LanguageError& e) {
        thrown = QString::fromUtf8(e.what());
    }
    QCOMPARE(thrown, message);
    QCOMPARE(t.activeLanguage(), 1);
    QCOMPARE(hookCalls, 0);
    QCOMPARE(t.getTextOrDefault("IDS_23"), QString::fromUtf8("Połączony"));
}

void TranslatorTest::emptyTextFallsBackToPolish() {
    // The first text of an entry is Polish, the second English. Each entry lacks one of them, to
    // try the fallback in both directions.
    static constexpr std::array<StringEntry, 2> table = {{
        {"IDS_1", "Tylko po polsku", ""},
        {"IDS_2", "", "English only"},
    }};
    Translator t("TFMain", table);
    // English is active and IDS_1 has no English text, so the Polish one is given.
    QCOMPARE(t.getTextOrDefault("IDS_1"), "Tylko po polsku");
    QCOMPARE(t.getTextOrDefault("IDS_2"), "English only");
    t.activate(1);
    QCOMPARE(t.getTextOrDefault("IDS_2"), ""); // no Polish text: nothing to fall back to
    // The standard table has IDS_0 but this one does not: a table passed in replaces the standard
    // one and is not added to it.
    QCOMPARE(t.getTextOrDefault("IDS_0"), "");
}

QTEST_APPLESS_MAIN(TranslatorTest)
#include "test_translator.moc"
