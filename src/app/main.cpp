// Process start: the application object, the one window, the message loop.
#include "app/application.h"
#include "app/error_box.h"
#include "app/main_window.h"
#include "app/teardown_limit.h"
#include "app/termination_signals.h"
#include "startup/backend_choice.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

struct StartOptions {
    startup::BackendChoice backend;
    bool service = false;
    QString configFile;
};

// Returns only for arguments the parser accepts: process() itself ends the program after --help,
// --version or an unknown option.
StartOptions parseArguments(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configures the Tarvik LED panel display over USB HID."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulate(
        QStringLiteral("simulate"), QStringLiteral("Start with one simulated display plugged in."));
    const QCommandLineOption emulator(
        QStringLiteral("emulator"),
        QStringLiteral("Use the devices announced by an emulator listening on a local socket."),
        QStringLiteral("path"));
    const QCommandLineOption service(
        QStringLiteral("service"),
        QStringLiteral("Show the service box with the display's diagnostics."));
    parser.addOptions({simulate, emulator, service});
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A display configuration to open."),
                                 QStringLiteral("[file]"));
    parser.process(args);
    StartOptions o;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "tarvik: one configuration file at most\n");
        // showHelp prints the usage and exits with code 2, so the code below sees one file at
        // most.
        parser.showHelp(2);
    }
    if (!files.isEmpty()) {
        // Made absolute here, so the path still names the same file if the working directory
        // changes later.
        o.configFile = QFileInfo(files.front()).absoluteFilePath();
    }
    o.backend.simulate = parser.isSet(simulate);
    o.backend.emulatorPath = parser.value(emulator);
    o.service = parser.isSet(service);
    return o;
}

} // namespace

int main(int argc, char* argv[]) {
    // Destroyed after the application object, so that it bounds that object's teardown.
    app::TeardownLimit teardownLimit;
    app::Application application(argc, argv);
    // Covers the start itself, which runs outside Application::notify. The locals of this handler,
    // the window and the backend among them, are destroyed when it ends, while the application
    // object still lives.
    app::runGuarded([&] {
        // Comes before the window is built, so that its fonts already resolve to the installed
        // faces.
        app::loadDesignFonts();
        const StartOptions options = parseArguments(application.arguments());
        startup::Backend backend(options.backend);
        // Without a backend there is nothing to build the window on. The return leaves only this
        // handler, and the end of main still runs.
        if (backend.backend() == nullptr) {
            std::fprintf(stderr, "tarvik: %s\n", qPrintable(backend.error()));
            app::showErrorBox(backend.error());
            return;
        }
        app::WindowOptions windowOptions;
        windowOptions.serviceMode = options.service;
        windowOptions.configFile = options.configFile;
        // The window is given a reference to the backend, so the backend is declared first and
        // outlives it. The signal handling below refers to the window and, declared last, goes
        // first.
        app::TFMain FMain(*backend.backend(), windowOptions);
        const app::TerminationSignals closeOnSignal(FMain);
        FMain.show();
        application.exec();
    });
    // Armed only after the message loop has ended and the window is gone, so the 3 seconds are
    // spent on the teardown that remains and not on the user's session.
    if (app::onWayland()) {
        teardownLimit.arm(std::chrono::seconds(3), 0);
    }
    return 0;
}
