#pragma once
// What the window checks inside the test virtual machine watch: status panel 1 as the user sees
// it, whether the window is connected, the device it talks to, and the answers it has handled.
#include "app/main_window.h"

#include <QString>
#include <QStringList>

#include <string>

namespace testsupport {

class WindowProbe {
public:
    explicit WindowProbe(app::TFMain& w);

    QString panel(int i) const { return w_.StatusBar->panelText(i); }
    int answers() const { return answers_; }
    // The node of the window's current device, empty when it has none.
    std::string currentPath() const;

    // Waits until Connected is `connected` and panel 1 shows the matching text.
    bool waitForLink(bool connected);
    // Waits until the window is connected, as above, to the device at this node.
    bool waitForLinkOn(const std::string& node);
    // Waits until the window lists the display without access: current device set, not
    // connected, "Disconnected" in panel 1.
    bool waitForNoAccess();
    // Clicks "Read settings" and waits for an answer that shows "Parameters read" in panel 0.
    bool readSettings(std::string* details);
    // Clicks "Save settings" and waits for an answer that shows "Parameters saved" in panel 0.
    bool saveSettings(std::string* details);

    // Panel 1's texts in the order they were seen, each change once, and the current node.
    std::string describe() const;

private:
    void note();
    bool clickAndWait(QPushButton* button, const char* expectedId, std::string* details);

    app::TFMain& w_;
    QStringList seen_;
    int answers_ = 0;
};

} // namespace testsupport
