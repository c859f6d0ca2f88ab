#pragma once
// The menu of configuration files and options: behind a picture button in the status bar's last
// panel, on a right click of the window's free area, and on F10 or Alt+M; Ctrl+O opens a file
// and Ctrl+Shift+S saves one. The window wires its actions. Further actions go in with
// addFileAction, after the recent files.
#include <QObject>
#include <QStringList>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace app {

class ConfigMenu : public QObject {
    Q_OBJECT
public:
    // The button is placed on buttonParent at place; the shortcuts act anywhere in window.
    ConfigMenu(QWidget* window, QWidget* buttonParent, const QRect& place);

    QToolButton* button() const { return button_; }
    QMenu* menu() const { return menu_; }
    QAction* openAction() const { return open_; }
    QAction* saveAsAction() const { return saveAs_; }
    QAction* readOnConnectAction() const { return readOnConnect_; }
    QMenu* recentMenu() const { return recent_; }

    // An action of the files' part of the menu, before the options.
    void addFileAction(QAction* action);

    void setRecentFiles(const QStringList& files);
    // Texts and accessible names in language n (1 Polish, 2 English).
    void retranslate(int language);
    // Opens the menu under the button (keyboard) or at a point of the screen (mouse).
    void popUpAtButton();
    void popUpAt(const QPoint& globalPos);

signals:
    void openRequested();
    void saveAsRequested();
    void recentChosen(const QString& path);
    void readOnConnectToggled(bool on);

private:
    void fillRecent();

    QWidget* window_;
    QToolButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* open_ = nullptr;
    QAction* saveAs_ = nullptr;
    QMenu* recent_ = nullptr;
    QAction* optionsSeparator_ = nullptr;
    QAction* readOnConnect_ = nullptr;
    QStringList files_;
    int language_ = 2;
};

} // namespace app
