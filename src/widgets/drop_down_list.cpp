#include "widgets/drop_down_list.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace widgets {
namespace {

// A drop-down list as assistive technology sees it: a combo box named by its accessible name or
// its label, whose value and text are the shown entry and whose one child is the list of
// entries. While the list has the keyboard the entry counts as selected, as it is drawn, so a
// screen reader speaks a new entry that replaces it.
class DropDownAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DropDownAccessible(DropDownList* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? shown() : QAccessibleWidget::text(t);
    }

    // This count, child() and indexOfChild() must agree: index 0 is the entry view, and anything
    // else gives null or -1.
    int childCount() const override { return 1; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == list()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction()) {
            list()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // The text: the shown entry, read-only, one run without attributes.
    void selection(int index, int* start, int* end) const override {
        const bool whole = index == 0 && selectionCount() == 1;
        *start = 0;
        *end = whole ? characterCount() : 0;
    }
    int selectionCount() const override {
        return list()->hasFocus() && characterCount() > 0 ? 1 : 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString s = shown();
        start = qBound(0, start, int(s.size()));
        end = end < 0 ? int(s.size()) : qBound(start, end, int(s.size()));
        return s.mid(start, end - start);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        const bool inside = offset >= 0 && offset <= characterCount();
        *start = inside ? 0 : offset;
        *end = inside ? characterCount() : offset;
        return {};
    }

private:
    DropDownList* list() const { return static_cast<DropDownList*>(widget()); }
    QString shown() const { return list()->currentText(); }
};

QAccessibleInterface* dropDownFactory(const QString&, QObject* object) {
    if (auto* list = qobject_cast<DropDownList*>(object)) {
        return new DropDownAccessible(list);
    }
    // Null tells Qt that this factory does not handle the object, so it looks further.
    return nullptr;
}

} // namespace

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentTextChanged, this, &DropDownList::tellShownText);
}

// The new entry goes out as text inserted in place of the shown one, the event a screen reader
// speaks when the list has the keyboard. It is not preceded by the removal of the old entry: a
// screen reader speaks a removed selected text as "selection deleted".
void DropDownList::tellShownText(const QString& text) {
    if (text == shown_) {
        return;
    }
    shown_ = text;
    if (text.isEmpty() || !QAccessible::isActive()) {
        return;
    }
    QAccessibleTextInsertEvent inserted(this, 0, text);
    QAccessible::updateAccessibility(&inserted);
}

void installAccessibleControls() {
    QAccessible::installFactory(dropDownFactory);
}

} // namespace widgets
