#include "widgets/named_widgets.h"

#include <QWidget>

namespace widgets {

NamedWidgets::NamedWidgets(QWidget* window) {
    if (!window->objectName().isEmpty()) {
        byName_.insert(window->objectName(), window);
    }
    addChildrenOf(window);
}

// In the order findChild searches, the first widget of a name kept: a parent's own children
// before any of their children, then each child's whole tree in turn.
void NamedWidgets::addChildrenOf(QWidget* parent) {
    const QObjectList& children = parent->children();
    for (QObject* child : children) {
        const QString name = child->objectName();
        if (child->isWidgetType() && !name.isEmpty() && !byName_.contains(name)) {
            byName_.insert(name, static_cast<QWidget*>(child));
        }
    }
    for (QObject* child : children) {
        if (child->isWidgetType()) {
            addChildrenOf(static_cast<QWidget*>(child));
        }
    }
}

QWidget* NamedWidgets::find(const QString& name) const {
    return byName_.value(name, nullptr);
}

QWidget* NamedWidgets::find(std::string_view name) const {
    return find(QString::fromUtf8(name.data(), qsizetype(name.size())));
}

} // namespace widgets
