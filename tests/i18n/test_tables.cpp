// The string table and the translation tables as data: every id and control once, the texts
// that carry blanks exactly, and the counts the window relies on.
#include "i18n/caption_tables.h"
#include "i18n/string_table.h"

#include <QtTest>

#include <set>
#include <string>

using namespace i18n;

class TablesTest : public QObject {
    Q_OBJECT
private slots:
    void stringTableIds();
    void diagnosticsLabelWidths_data();
    void diagnosticsLabelWidths();
    void captionsNameEachControlOnce();
    void captionTextsWithBlanks();
    void listsNameEachListOnce();
    void fonts();
};

void TablesTest::stringTableIds() {
    std::set<std::string> ids;
    for (const StringEntry& e : stringTable()) {
        QVERIFY2(ids.insert(std::string(e.id)).second, e.id.data());
        for (std::string_view text : e.text) {
            QVERIFY2(!text.empty(), e.id.data()); // a column per language, none left out
        }
    }
    std::set<std::string> expected;
    for (int i = 0; i <= 27; ++i) {
        if (i != 22 && i != 25) {
            expected.insert("IDS_" + std::to_string(i));
        }
    }
    QCOMPARE(ids.size(), std::size_t(26));
    QVERIFY(ids == expected);
}

void TablesTest::diagnosticsLabelWidths_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("polish");
    QTest::addColumn<int>("english");
    for (int i = 7; i <= 15; ++i) {
        const QString id = QStringLiteral("IDS_%1").arg(i);
        QTest::newRow(qPrintable(id)) << id << 5 << 5;
    }
    QTest::newRow("IDS_17") << "IDS_17" << 5 << 5;
    QTest::newRow("IDS_18") << "IDS_18" << 7 << 4;
    QTest::newRow("IDS_19") << "IDS_19" << 4 << 4;
}

void TablesTest::diagnosticsLabelWidths() {
    QFETCH(QString, id);
    QFETCH(int, polish);
    QFETCH(int, english);
    for (const StringEntry& e : stringTable()) {
        if (QString::fromLatin1(e.id.data(), qsizetype(e.id.size())) == id) {
            QCOMPARE(int(inLanguage(e.text, kLanguagePolish).size()), polish);
            QCOMPARE(int(inLanguage(e.text, kLanguageEnglish).size()), english);
            QVERIFY(inLanguage(e.text, kLanguageEnglish).find(':') != std::string_view::npos);
            return;
        }
    }
    QFAIL("id missing");
}

// The table has 21 rows; several rows name more than one control, 33 controls in all.
void TablesTest::captionsNameEachControlOnce() {
    std::set<std::string_view> controls;
    int pairs = 0;
    for (const CaptionRow& row : captionTable()) {
        for (std::string_view text : row.text) {
            QVERIFY(!text.empty());
        }
        for (std::string_view c : row.controls) {
            QVERIFY2(controls.insert(c).second, c.data());
            ++pairs;
        }
    }
    QCOMPARE(captionTable().size(), std::size_t(21));
    QCOMPARE(pairs, 33);
    for (std::string_view c : {"GroupBox4", "Label27", "Label29", "BitBtn6", "mode3_active"}) {
        QVERIFY2(controls.count(c) == 1, c.data());
    }
}

void TablesTest::captionTextsWithBlanks() {
    const auto find = [](std::string_view control) -> const CaptionRow* {
        for (const CaptionRow& row : captionTable()) {
            for (std::string_view c : row.controls) {
                if (c == control) {
                    return &row;
                }
            }
        }
        return nullptr;
    };
    QVERIFY(find("GroupBox4") && find("BitBtn2") && find("Label2") && find("GroupBox1"));
    const auto pl = [&](std::string_view control) {
        return inLanguage(find(control)->text, kLanguagePolish);
    };
    const auto en = [&](std::string_view control) {
        return inLanguage(find(control)->text, kLanguageEnglish);
    };
    QCOMPARE(pl("GroupBox4"), std::string_view("Konfiguracja trybu pracy "));
    QCOMPARE(pl("BitBtn2"), std::string_view("Odczytaj ustawienia "));
    QCOMPARE(en("BitBtn2"), std::string_view("Read settings"));
    // "MOBDUS" and "Konfiuracja" are spelt as the window has always shown them: its own texts,
    // kept exactly.
    QCOMPARE(en("Label2"), std::string_view("MOBDUS register type"));
    QCOMPARE(pl("GroupBox1"), std::string_view("Konfiuracja urządzenia"));
}

void TablesTest::listsNameEachListOnce() {
    std::set<std::string_view> lists;
    for (const ListRow& row : listTable()) {
        for (const auto& entries : row.entries) {
            QCOMPARE(entries.size(), row.entries[0].size());
        }
        for (std::string_view c : row.controls) {
            QVERIFY2(lists.insert(c).second, c.data());
        }
    }
    QCOMPARE(lists.size(), std::size_t(29));
    const auto rowOf = [](std::string_view control) -> const ListRow* {
        for (const ListRow& row : listTable()) {
            for (std::string_view c : row.controls) {
                if (c == control) {
                    return &row;
                }
            }
        }
        return nullptr;
    };
    for (const char* name : {"m1_blink", "m4_disp", "ms3_blink", "ms4_type", "m2_point"}) {
        QVERIFY2(rowOf(name), name);
    }
    QVERIFY(!rowOf("ms1_disp")); // the Master-slave rows have no show-on-screen list
    const auto entries = [&](std::string_view control, int language) {
        return inLanguage(rowOf(control)->entries, language);
    };
    QCOMPARE(entries("m4_disp", kLanguagePolish), (std::vector<std::string_view>{"Nie", "Tak"}));
    QCOMPARE(entries("m4_disp", kLanguageEnglish), (std::vector<std::string_view>{"No", "Yes"}));
    QCOMPARE(entries("ms4_type", kLanguageEnglish),
             (std::vector<std::string_view>{"WORD", "DWORD", "INT", "DINT", "REAL"}));
    QCOMPARE(entries("m2_point", kLanguagePolish).size(), std::size_t(6));
    QCOMPARE(entries("mod_br", kLanguageEnglish).back(), std::string_view("115200"));
}

void TablesTest::fonts() {
    const auto rows = fontTable();
    QCOMPARE(rows.size(), std::size_t(3));
    QCOMPARE(rows[0].control, std::string_view("TFMain"));
    QCOMPARE(rows[0].family, std::string_view("Tahoma"));
    QCOMPARE(rows[1].control, std::string_view("StatusBar"));
    QCOMPARE(rows[1].family, std::string_view("Segoe UI"));
    QCOMPARE(rows[2].control, std::string_view("DebugMemo"));
    QCOMPARE(rows[2].family, std::string_view("Tahoma"));
}

QTEST_APPLESS_MAIN(TablesTest)
#include "test_tables.moc"
