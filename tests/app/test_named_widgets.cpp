// The window's widgets by name, from one walk of its tree: each name finds the widget that
// findChild finds, also where a name is taken twice at different depths.
#include "widgets/named_widgets.h"

#include <QLabel>
#include <QTest>

class NamedWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void findsWhatFindChildFinds() {
        QWidget window;
        window.setObjectName(QStringLiteral("Window"));
        // a tree where "twice" is a grandchild under the first child and a child of its own,
        // and "deep" lies at two depths under different children
        auto* first = new QWidget(&window);
        first->setObjectName(QStringLiteral("first"));
        auto* grandchild = new QLabel(first);
        grandchild->setObjectName(QStringLiteral("twice"));
        auto* deepA = new QLabel(new QWidget(grandchild));
        deepA->setObjectName(QStringLiteral("deep"));
        auto* second = new QWidget(&window);
        second->setObjectName(QStringLiteral("second"));
        auto* child = new QLabel(&window);
        child->setObjectName(QStringLiteral("twice"));
        auto* deepB = new QLabel(second);
        deepB->setObjectName(QStringLiteral("deep"));
        new QLabel(&window);                // no name: found by none
        auto* plain = new QObject(&window); // not a widget: never found
        plain->setObjectName(QStringLiteral("plain"));

        const widgets::NamedWidgets named(&window);
        QCOMPARE(named.find(QStringLiteral("Window")), &window);
        for (const char* name : {"first", "second", "twice", "deep", "plain", "none"}) {
            const QString n = QString::fromLatin1(name);
            QCOMPARE(named.find(n), window.findChild<QWidget*>(n, Qt::FindChildrenRecursively));
        }
        QCOMPARE(named.find(QStringLiteral("twice")), child);
        QCOMPARE(named.find(QStringLiteral("deep")), deepA);
        QCOMPARE(named.find(std::string_view("second")), second);
    }
};

QTEST_MAIN(NamedWidgetsTest)
#include "test_named_widgets.moc"
