#pragma once
// The caption above a column of register rows ("MODBUS address register" above the four address
// edits). It shows as a plain label; assistive technology is told which controls it captions,
// so that a screen reader takes it for their caption instead of loose text of the panel.
#include <QLabel>
#include <QList>
#include <QPointer>

namespace editor {

class ColumnCaption : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    void addToColumn(QWidget* control) { column_ << control; }
    QList<QWidget*> column() const {
        QList<QWidget*> out;
        for (const QPointer<QWidget>& w : column_) {
            if (w != nullptr) {
                out << w;
            }
        }
        return out;
    }

private:
    QList<QPointer<QWidget>> column_;
};

} // namespace editor
