/*
 * Answers assistive technology's questions about one edit, and carries out its changes, straight
 * from the widget, so no copy of text, cursor or selection can go stale. interface_cast gives out
 * the text and editing sides of the same object. Offsets from callers pass through clamp on their
 * way to the edit, while characterRect and attributes answer an outside offset with an empty
 * result. All editing calls end in replaceText.
 */
#include "app/accessible_edit.h"

#include "editor/click_edit.h"

#include <QAccessibleWidget>
#include <QFontMetrics>

namespace app {
namespace {

class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit EditAccessible(editor::ClickEdit* e)
        : QAccessibleWidget(e, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    // The result travels as void*, and each base class has its own address inside the object, so
    // the casts must name the exact interface. A plain this would be read as the wrong one.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (t == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? edit()->text() : QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value) {
            edit()->setText(text);
            return;
        }
        QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.selectableText = true;
        s.readOnly = edit()->isReadOnly();
        return s;
    }

    // Selection and cursor.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // One selection exists at most, with index 0; otherwise both offsets stay 0. The end is
        // exclusive: start 2 with length 3 gives 2 and 5.
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = *start + edit()->selectionLength();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) {
            edit()->deselect();
        }
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) {
            // The edit wants a start and a length. In a text of 5 characters, 3 to 99 becomes
            // start 3, length 2.
            start = clamp(start);
            edit()->setSelection(start, clamp(end) - start);
        }
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(clamp(position)); }

    // Text: offsets outside the text are brought to its ends; -1 as the end means the end.
    QString text(int start, int end) const override {
        start = clamp(start);
        // A negative end is tested before clamping, which would turn -1 into 0. For "12345", 1 to
        // -1 gives "2345", and 4 to 2 gives an empty text.
        end = end < 0 ? characterCount() : qMax(start, clamp(end));
        return edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->text().size()); }

    // The whole text is one run without attributes; an offset outside it has an empty run.
    QString attributes(int offset, int* start, int* end) const override {
        // The offset just after the last character counts as inside, since the cursor can stand
        // there: with "123", offset 3 gives 0 to 3, offset 4 gives 4 to 4.
        const bool inside = offset >= 0 && offset <= characterCount();
        *start = inside ? 0 : offset;
        *end = inside ? characterCount() : offset;
        return {};
    }

    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override {
        // The start is set last, so the cursor is left at the beginning of the substring.
        edit()->setCursorPosition(clamp(end));
        edit()->setCursorPosition(clamp(start));
    }

    // Editing, as the user's typing would (the typing limit does not apply to it).
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Deleting is a replacement by nothing, inserting a replacement of an empty range. Replacing 1
    // to 3 of "12345" by "9" gives "1945" with the cursor at 2; an end before the start removes
    // nothing.
    void replaceText(int start, int end, const QString& text) override {
        start = clamp(start);
        end = qMax(start, clamp(end));
        edit()->setText(edit()->text().replace(start, end - start, text));
        edit()->setCursorPosition(start + int(text.size()));
    }

private:
    editor::ClickEdit* edit() const { return static_cast<editor::ClickEdit*>(widget()); }
    // The length itself is allowed, as the position after the last character: with "123", -1
    // becomes 0 and 9 becomes 3.
    int clamp(int offset) const { return qBound(0, offset, characterCount()); }
};

// The character's box on the screen, measured from where the cursor is drawn (which already
// takes the frame, the margins and a scrolled text into account).
QRect EditAccessible::characterRect(int offset) const {
    const QString s = edit()->text();
    if (offset < 0 || offset >= s.size()) {
        return {};
    }
    const QFontMetrics fm(edit()->font());
    const int cursor = edit()->cursorPosition();
    const QRect caret = edit()->caretRect();
    // The distance from the cursor is the difference of two text widths. With characters 7 pixels
    // wide, the cursor before character 2 at x 20 puts character 4 at 20 + 28 - 14 = 34.
    const int x = caret.center().x() + fm.horizontalAdvance(s.left(offset)) -
                  fm.horizontalAdvance(s.left(cursor));
    const QRect box(x, caret.top(), fm.horizontalAdvance(s.at(offset)), caret.height());
    return QRect(edit()->mapToGlobal(box.topLeft()), box.size());
}

} // namespace

QAccessibleInterface* makeEditAccessible(editor::ClickEdit* edit) {
    return new EditAccessible(edit);
}

} // namespace app
