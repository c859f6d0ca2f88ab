#pragma once
// The edit control of the work-mode panels: a line edit that reports mouse clicks (keyboard
// focus and typing do not count), limits what the user can type to a number of characters
// while text set from code stays whole, and carries a background colour mark. A marked edit
// shows its text in a colour that reads on the mark; an edit without a mark takes all its
// colours from the theme, and both follow a theme switched while the window runs.
#include "editor/mark_colours.h"

#include <QLineEdit>

#include <cstdint>

namespace editor {

class ClickEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ClickEdit(QWidget* parent = nullptr);

    // The most characters the user can type; 0 = no limit. Text set from code is not cut.
    void setTypingLimit(int characters);
    int typingLimit() const { return typingLimit_; }

    // Background colour as 0x00BBGGRR, or clWindow for the theme's own colours.
    void setColor(std::uint32_t color);
    std::uint32_t color() const { return color_; }

    // What assistive technology is told while the edit carries a mark (the description), in the
    // window's language: ErrorColor says the text is not a number, clMoneyGreen that the value
    // was corrected. Without a mark the edit has no description.
    void setMarkDescriptions(const QString& refused, const QString& corrected);

    // Whether the edit is handling input of the user (typing, pasting, dropping) right now.
    bool inUserInput() const { return userInput_ > 0; }

    // Where the text cursor is drawn, in the edit's coordinates (for assistive technology).
    QRect caretRect() const { return cursorRect(); }

signals:
    void clicked();

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showMark();
    void describeMark();

    int typingLimit_ = 0;
    int userInput_ = 0;
    bool showingMark_ = false;
    std::uint32_t color_ = clWindow;
    QString refusedText_;
    QString correctedText_;
};

} // namespace editor
