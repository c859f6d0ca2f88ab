#pragma once
// The widgets of a window by their object names, gathered in one walk of the window's tree. The
// tables of captions, lists, fonts, accessible names and the Tab order name a few hundred
// controls; a findChild for each walked the whole tree again, several hundred times at start.
#include <QHash>
#include <QString>

#include <string_view>

class QWidget;

namespace widgets {

class NamedWidgets {
public:
    // The window's widgets as they are now: a widget made or renamed later is not seen.
    explicit NamedWidgets(QWidget* window);

    // The window itself when it has the name, else the widget that
    // window->findChild<QWidget*>(name) returns; nullptr when none has it.
    QWidget* find(const QString& name) const;
    QWidget* find(std::string_view name) const; // UTF-8

private:
    void addChildrenOf(QWidget* parent);

    QHash<QString, QWidget*> byName_;
};

} // namespace widgets
