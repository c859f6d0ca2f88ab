#include "app/config_menu.h"

#include "i18n/file_texts.h"
#include "widgets/drawn_picture.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace app {
namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString inLanguage(const i18n::PerLanguage<std::string_view>& t, int language) {
    return qs(i18n::inLanguage(t, language));
}

// Three dots one above the other, the usual sign of "more": narrow enough for the part of the
// last status panel that lies inside the window.
constexpr QSize kMenuPicture(8, 16);

QIcon menuPicture() {
    return widgets::drawnIcon(kMenuPicture, [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(50, 50, 50));
        for (int dot = 0; dot < 3; ++dot) {
            p.drawEllipse(QRectF(2, 2.5 + dot * 4.5, 3.5, 3.5));
        }
    });
}

QAction* shortcutAction(QWidget* window, const QList<QKeySequence>& keys) {
    auto* a = new QAction(window);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    window->addAction(a);
    return a;
}

} // namespace

ConfigMenu::ConfigMenu(QWidget* window, QWidget* buttonParent, const QRect& place)
    : QObject(window), window_(window) {
    menu_ = new QMenu(window);
    menu_->setObjectName(QStringLiteral("ConfigMenu"));
    open_ = menu_->addAction(QString(), this, &ConfigMenu::openRequested);
    open_->setObjectName(QStringLiteral("OpenConfig"));
    open_->setShortcut(QKeySequence::Open);
    saveAs_ = menu_->addAction(QString(), this, &ConfigMenu::saveAsRequested);
    saveAs_->setObjectName(QStringLiteral("SaveConfigAs"));
    saveAs_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    for (QAction* a : {open_, saveAs_}) {
        a->setShortcutContext(Qt::WindowShortcut);
        window->addAction(a); // the shortcuts work while the menu is closed
    }
    recent_ = menu_->addMenu(QString());
    recent_->setObjectName(QStringLiteral("RecentConfigs"));
    optionsSeparator_ = menu_->addSeparator();
    readOnConnect_ = menu_->addAction(QString());
    readOnConnect_->setObjectName(QStringLiteral("ReadOnConnect"));
    readOnConnect_->setCheckable(true);
    connect(readOnConnect_, &QAction::toggled, this, &ConfigMenu::readOnConnectToggled);

    button_ = new QToolButton(buttonParent);
    button_->setObjectName(QStringLiteral("ConfigMenuButton"));
    button_->setGeometry(place);
    button_->setIcon(menuPicture());
    button_->setIconSize(kMenuPicture);
    button_->setAutoRaise(true);
    // No Tab stop of its own: the Tab order stays the designed one, and F10 or Alt+M opens
    // the menu from anywhere.
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QToolButton::clicked, this, &ConfigMenu::popUpAtButton);
    connect(shortcutAction(window, {QKeySequence(Qt::Key_F10), QKeySequence(Qt::ALT | Qt::Key_M)}),
            &QAction::triggered, this, &ConfigMenu::popUpAtButton);
    fillRecent();
}

void ConfigMenu::addFileAction(QAction* action) {
    menu_->insertAction(optionsSeparator_, action);
}

void ConfigMenu::setRecentFiles(const QStringList& files) {
    files_ = files;
    fillRecent();
}

// Each entry shows its number (its key with the keyboard) and the file's native path.
void ConfigMenu::fillRecent() {
    recent_->clear();
    for (int i = 0; i < files_.size(); ++i) {
        const QString path = files_[i];
        QString shown = QDir::toNativeSeparators(path);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Told once the menu has closed: opening the file renews this list, which deletes the
        // action being triggered.
        recent_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), this, [this, path] {
            QMetaObject::invokeMethod(
                this, [this, path] { emit recentChosen(path); }, Qt::QueuedConnection);
        });
    }
    if (files_.isEmpty()) {
        recent_->addAction(inLanguage(i18n::fileTexts().noRecent, language_))->setEnabled(false);
    }
    recent_->setEnabled(true);
}

void ConfigMenu::retranslate(int language) {
    if (!i18n::isLanguage(language)) {
        return;
    }
    language_ = language;
    const i18n::FileTexts& t = i18n::fileTexts();
    open_->setText(inLanguage(t.open, language));
    saveAs_->setText(inLanguage(t.saveAs, language));
    recent_->setTitle(inLanguage(t.recent, language));
    readOnConnect_->setText(inLanguage(t.readOnConnect, language));
    const QString name = inLanguage(t.menuButton, language);
    button_->setAccessibleName(name);
    button_->setToolTip(name);
    menu_->setAccessibleName(name);
    fillRecent();
}

void ConfigMenu::popUpAtButton() {
    // The menu opens above the button, its right edge at the button's: the button sits in the
    // window's bottom right corner.
    const QSize size = menu_->sizeHint();
    const QPoint corner = button_->mapToGlobal(QPoint(button_->width(), 0));
    menu_->popup(QPoint(corner.x() - size.width(), corner.y() - size.height()));
}

void ConfigMenu::popUpAt(const QPoint& globalPos) {
    menu_->popup(globalPos);
}

} // namespace app
