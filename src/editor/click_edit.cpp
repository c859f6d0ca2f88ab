#include "editor/click_edit.h"

#include "editor/readable_text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QValidator>

namespace editor {
namespace {

// Refuses an edit by the user that would make the text longer than the limit; shortening an
// over-long text (set from code) stays possible. Text set from code is always acceptable: the
// line edit stops undoing refused edits once it holds a text its validator called invalid, so
// a long text set from code must not be called so. The line edit has already applied the
// change when it asks, so the text before it is tracked here.
class TypingLimitValidator : public QValidator {
public:
    explicit TypingLimitValidator(ClickEdit* edit) : QValidator(edit), edit_(edit) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { before_ = t; });
    }

    State validate(QString& input, int&) const override {
        const int limit = edit_->typingLimit();
        if (!edit_->inUserInput()) {
            return Acceptable;
        }
        const bool grows = input.size() > before_.size();
        if (limit > 0 && grows && input.size() > limit) {
            return Invalid;
        }
        return Acceptable;
    }

private:
    ClickEdit* edit_;
    QString before_;
};

QColor fromBgr(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

ClickEdit::ClickEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new TypingLimitValidator(this));
}

void ClickEdit::setTypingLimit(int characters) {
    typingLimit_ = characters;
}

void ClickEdit::setColor(std::uint32_t color) {
    color_ = color;
    showMark();
    describeMark();
}

// Sets only what the mark changes over the theme: the background and, while the edit can be
// used, a text colour that reads on it (a switched-off edit keeps the theme's greyed text, which
// says it is off). Without a mark nothing is set, so the edit takes every colour from the theme,
// now and after a theme switch (a colour copied from the theme would stay when the theme goes).
void ClickEdit::showMark() {
    QPalette own; // sets no colour: each one comes from the theme
    if (color_ != clWindow) {
        const QColor mark = fromBgr(color_);
        // The theme's colours for line edits (the application's palette follows the theme; no
        // widget of the window sets a palette of its own other than these edits).
        const QPalette theme = QApplication::palette(this);
        own.setColor(QPalette::Base, mark);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            own.setColor(group, QPalette::Text,
                         readableTextOn(mark, theme.color(group, QPalette::Text)));
        }
    }
    showingMark_ = true;
    setPalette(own);
    showingMark_ = false;
}

void ClickEdit::setMarkDescriptions(const QString& refused, const QString& corrected) {
    refusedText_ = refused;
    correctedText_ = corrected;
    describeMark();
}

void ClickEdit::describeMark() {
    QString description;
    if (color_ == ErrorColor) {
        description = refusedText_;
    } else if (color_ == clMoneyGreen) {
        description = correctedText_;
    }
    if (accessibleDescription() != description) {
        setAccessibleDescription(description);
    }
}

bool ClickEdit::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonRelease: // pasting the selection with the middle button
    case QEvent::ContextMenu:        // "Paste" of the context menu
        break;
    default:
        return QLineEdit::event(e);
    }
    ++userInput_;
    const bool handled = QLineEdit::event(e);
    --userInput_;
    return handled;
}

// A new theme (or another palette of the application or the parent) comes as a palette change:
// the edit without a mark already follows it; a marked one chooses its text colour again.
void ClickEdit::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::PaletteChange && !showingMark_ && color_ != clWindow) {
        showMark();
    }
}

void ClickEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
}

} // namespace editor
