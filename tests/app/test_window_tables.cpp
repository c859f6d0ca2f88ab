// The translation tables name the window's controls by object name and the form bridge reaches
// the edits by EditField: every row must name a control that exists, and the window, built in
// the language it is designed in, must carry exactly that language's texts.
#include "editor/form_bridge.h"
#include "i18n/caption_tables.h"
#include "i18n/languages.h"
#include "support/window/window_fixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

using testsupport::WindowFixture;

namespace {

// A config.ini that keeps the designed language: activating it again changes nothing.
const char* const kDesigned = "[Options]\nLanguage=1\n";
static_assert(i18n::kDesignedLanguage - 1 == 1, "kDesigned stores the designed language's entry");

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QWidget* control(QWidget* window, const QString& name) {
    return window->objectName() == name ? window : window->findChild<QWidget*>(name);
}

QString caption(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        return group->title();
    }
    return QStringLiteral("<no caption: %1>")
        .arg(QString::fromLatin1(w->metaObject()->className()));
}

QStringList items(const QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out << list->itemText(i);
    }
    return out;
}

} // namespace

class WindowTablesTest : public QObject {
    Q_OBJECT
private slots:
    void captionRows_data();
    void captionRows();
    void listRows_data();
    void listRows();
    void fontRowsNameControls();
    void everyEditFieldIsItsEdit_data();
    void everyEditFieldIsItsEdit();
};

void WindowTablesTest::captionRows_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    for (const i18n::CaptionRow& row : i18n::captionTable()) {
        for (std::string_view name : row.controls) {
            QTest::newRow(name.data())
                << qs(name) << qs(i18n::inLanguage(row.text, i18n::kDesignedLanguage));
        }
    }
}

void WindowTablesTest::captionRows() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    WindowFixture f(kDesigned);
    QCOMPARE(f.window().siLang1.activeLanguage(), i18n::kDesignedLanguage);
    QWidget* w = ::control(&f.window(), control);
    QVERIFY2(w != nullptr, qPrintable(control + " is not in the window"));
    QCOMPARE(caption(w), text);
}

void WindowTablesTest::listRows_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("entries");
    for (const i18n::ListRow& row : i18n::listTable()) {
        QStringList entries;
        for (std::string_view e : i18n::inLanguage(row.entries, i18n::kDesignedLanguage)) {
            entries << qs(e);
        }
        for (std::string_view name : row.controls) {
            QTest::newRow(name.data()) << qs(name) << entries;
        }
    }
}

void WindowTablesTest::listRows() {
    QFETCH(QString, control);
    QFETCH(QStringList, entries);
    WindowFixture f(kDesigned);
    auto* list = qobject_cast<QComboBox*>(::control(&f.window(), control));
    QVERIFY2(list != nullptr, qPrintable(control + " is not a list of the window"));
    QCOMPARE(items(list), entries);
}

void WindowTablesTest::fontRowsNameControls() {
    WindowFixture f(kDesigned);
    for (const i18n::FontRow& row : i18n::fontTable()) {
        QVERIFY2(::control(&f.window(), qs(row.control)) != nullptr, row.control.data());
    }
}

void WindowTablesTest::everyEditFieldIsItsEdit_data() {
    QTest::addColumn<int>("field");
    for (const protocol::EditFieldInfo& info : protocol::kEditFields) {
        QTest::newRow(info.name.data()) << int(info.field);
    }
}

// The edit the form bridge reaches for a field carries the field's control name, and the form
// read from the window holds that edit's text under that field and under no other.
void WindowTablesTest::everyEditFieldIsItsEdit() {
    QFETCH(int, field);
    const auto f = protocol::EditField(field);
    WindowFixture fixture(kDesigned);
    app::TFMain& w = fixture.window();
    editor::ClickEdit* edit = editor::editFor(w, f);
    QVERIFY(edit != nullptr);
    QCOMPARE(edit->objectName(), qs(protocol::editFieldName(f)));
    edit->setText(QStringLiteral("4711"));
    const protocol::WorkModeForm form = editor::readForm(w, w.RowControls);
    for (const protocol::EditFieldInfo& info : protocol::kEditFields) {
        QCOMPARE(form[info.field] == "4711", info.field == f);
    }
}

QTEST_MAIN(WindowTablesTest)
#include "test_window_tables.moc"
