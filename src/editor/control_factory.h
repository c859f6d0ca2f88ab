#pragma once
// Small constructors for the window's controls at fixed places, each named after its member.
#include "editor/click_edit.h"
#include "editor/column_caption.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace editor {

inline constexpr int kEditHeight = 21;
inline constexpr int kCheckHeight = 17;

// width 0: the label sizes itself to its text; otherwise it wraps within the width.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                  int width = 0, int height = 0);
// A wrapped caption above a column of register rows (width > 0).
ColumnCaption* makeColumnCaption(QWidget* parent, const char* name, const QString& text, int left,
                                 int top, int width, int height);
ClickEdit* makeEdit(QWidget* parent, const char* name, int left, int top, int width,
                    const QString& text, int typingLimit);
QComboBox* makeList(QWidget* parent, const char* name, int left, int top, int width,
                    const QStringList& items, int selected);
QCheckBox* makeCheck(QWidget* parent, const char* name, int left, int top, int width, bool checked);
QRadioButton* makeRadio(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, bool checked);
QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width, int height);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QIcon& picture, int left, int top, int width, int height);

} // namespace editor
