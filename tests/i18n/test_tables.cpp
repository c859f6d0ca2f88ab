// The string table and the translation tables as data: every id and control once, the texts
// that carry blanks exactly, and the counts the window relies on.
#include "i18n/caption_tables.h"
#include "i18n/file_texts.h"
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
    void fileTextsInEveryLanguage();
};

void TablesTest::stringTableIds() {
    std::set<std::string> ids;
    for (const StringEntry& e : stringTable()) {
        // insert() reports false for an id seen before, which is how a duplicate is found. The
        // message takes data() as a C string, so the ids need a terminating zero.
        QVERIFY2(ids.insert(std::string(e.id)).second, e.id.data());
        for (std::string_view text : e.text) {
            QVERIFY2(!text.empty(), e.id.data()); // a column per language, none left out
        }
    }
    std::set<std::string> expected;
    for (int i = 0; i <= 27; ++i) {
        // The numbers 22 and 25 are gaps in the table: 28 numbers less these two give the 26 ids
        // checked below. Comparing the whole sets also catches a wrong id that leaves the count
        // right.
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
    // These three stand outside the loop because the range has a gap at 16 and two of them have
    // widths of their own. A row lists the Polish size first, then the English one.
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
            // size() counts bytes, not letters, so a letter that takes two bytes in UTF-8 adds two
            // to the width.
            QCOMPARE(int(inLanguage(e.text, kLanguagePolish).size()), polish);
            QCOMPARE(int(inLanguage(e.text, kLanguageEnglish).size()), english);
            QVERIFY(inLanguage(e.text, kLanguageEnglish).find(':') != std::string_view::npos);
            return;
        }
    }
    // Reached only when no entry has the id; without it a missing id would pass with nothing
    // compared.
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
            // Each control may appear once in the whole table, not just once in its row, since a
            // second row would give it a second caption.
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
    // Returns a pointer to the row itself, so it relies on captionTable() giving access to rows
    // that outlive the loop.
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
    // Checked before pl() and en() are used, because both dereference the result of find() without
    // a test of their own. A further control needs adding here too.
    QVERIFY(find("GroupBox4") && find("BitBtn2") && find("Label2") && find("GroupBox1"));
    const auto pl = [&](std::string_view control) {
        return inLanguage(find(control)->text, kLanguagePolish);
    };
    const auto en = [&](std::string_view control) {
        return inLanguage(find(control)->text, kLanguageEnglish);
    };
    QCOMPARE(pl("GroupBox4"), std::string_view("Konfiguracja trybu pracy "));
    // The blank at the end belongs to the Polish text, while the English text of the same button
    // has none. The comparison is exact, so trimming either table entry fails here.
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
            // A selection is stored as an index, so every language needs the same number of
            // entries for an index to mean the same choice.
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
    // Dereferences rowOf() without a check, so use it only for lists that are known to be in the
    // table.
    const auto entries = [&](std::string_view control, int language) {
        return inLanguage(rowOf(control)->entries, language);
    };
    // The brackets around the vector are needed: the preprocessor would otherwise take the comma
    // between the braces as the start of another macro argument.
    QCOMPARE(entries("m4_disp", kLanguagePolish), (std::vector<std::string_view>{"Nie", "Tak"}));
    QCOMPARE(entries("m4_disp", kLanguageEnglish), (std::vector<std::string_view>{"No", "Yes"}));
    QCOMPARE(entries("ms4_type", kLanguageEnglish),
             (std::vector<std::string_view>{"WORD", "DWORD", "INT", "DINT", "REAL"}));
    QCOMPARE(entries("m2_point", kLanguagePolish).size(), std::size_t(6));
    QCOMPARE(entries("mod_br", kLanguageEnglish).back(), std::string_view("115200"));
}

void TablesTest::fonts() {
    const auto rows = fontTable();
    // The size is compared first, since a failure returns from the test before the rows are
    // indexed. The order of the rows is checked as well.
    QCOMPARE(rows.size(), std::size_t(3));
    QCOMPARE(rows[0].control, std::string_view("TFMain"));
    QCOMPARE(rows[0].family, std::string_view("Tahoma"));
    QCOMPARE(rows[1].control, std::string_view("StatusBar"));
    QCOMPARE(rows[1].family, std::string_view("Segoe UI"));
    QCOMPARE(rows[2].control, std::string_view("DebugMemo"));
    QCOMPARE(rows[2].family, std::string_view("Tahoma"));
}

// Every text of the configuration files exists in each language, with the same placeholders
// and the same number of mnemonics, so that no message loses its file name or reason.
void TablesTest::fileTextsInEveryLanguage() {
    const i18n::FileTexts& t = i18n::fileTexts();
    const std::vector<const i18n::PerLanguage<std::string_view>*> all = {
        &t.menuButton,    &t.open,          &t.saveAs,    &t.recent,     &t.noRecent,
        &t.readOnConnect, &t.filterConfigs, &t.filterAll, &t.openTitle,  &t.saveTitle,
        &t.openFailed,    &t.unreadable,    &t.tooLarge,  &t.badField,   &t.saveFailed,
        &t.notRead,       &t.differs,       &t.previous,  &t.openHistory};
    // The struct's size divided by the size of one text gives the number of its members, now 19. A
    // text added to the struct but not to this list makes the two differ, so it cannot be
    // forgotten. This holds as long as every member has this one type.
    QCOMPARE(all.size(), sizeof(i18n::FileTexts) / sizeof(i18n::PerLanguage<std::string_view>));
    const auto count = [](std::string_view s, std::string_view what) {
        int n = 0;
        // The search goes on one character after each hit, so "&&" counts as two marks.
        for (std::size_t at = s.find(what); at != std::string_view::npos;
             at = s.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    for (const auto* texts : all) {
        const std::string_view english = i18n::inLanguage(*texts, i18n::kLanguageEnglish);
        // Languages are numbered from 1, so the last one is kNumLanguages itself.
        for (int language = 1; language <= i18n::kNumLanguages; ++language) {
            const std::string_view s = i18n::inLanguage(*texts, language);
            QVERIFY2(!s.empty(), english.data());
            // English is the measure for the others. A lost "%1" would drop an argument from a
            // message, and a changed file pattern would make the file dialog look for other files
            // in one language only.
            for (std::string_view mark : {"%1", "%2", "&", "*.tarvikcfg"}) {
                QVERIFY2(count(s, mark) == count(english, mark), s.data());
            }
        }
    }
}

// The tables are plain data, so the test runs without an application object.
QTEST_APPLESS_MAIN(TablesTest)
#include "test_tables.moc"
