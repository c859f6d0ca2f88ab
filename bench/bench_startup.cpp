// Start-up to the first device change handled, and the peak memory, of the window on the
// simulated display (as `tarvik --simulate` starts), beside a bare Qt window holding the same
// widgets: the floor that the toolkit sets. One measurement per process:
//   bench_startup window          -> prints the figures, the window's widget census and its
//                                    client size
//   bench_startup bare CENSUS     -> the same for a bare window of that census
// Times are from the start of main() (the dynamic loader's part is left to the caller).
#include "app/application.h"
#include "app/error_box.h"
#include "app/main_window.h"
#include "startup/backend_choice.h"
#include "support_bench.h"

#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void print(const char* what, Clock::time_point start, const std::string& census) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%s startup_ms=%.2f peak_rss_kb=%ld census=%s\n", what, ms, peakRssKb(),
                census.c_str());
}

int runWindow(int argc, char** argv, Clock::time_point start) {
    app::Application application(argc, argv);
    app::loadDesignFonts();
    app::setErrorBoxSink([](const QString&, const QString& text) {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    });
    startup::BackendChoice choice;
    choice.simulate = true;
    startup::Backend backend(choice);
    QTemporaryDir dir;
    app::WindowOptions options;
    options.iniFileName = dir.filePath(QStringLiteral("config.ini"));
    options.historyRoot = dir.filePath(QStringLiteral("history"));
    app::TFMain window(*backend.backend(), options);
    window.show();
    // Connected after the window's own handler, so this runs once the change is handled.
    QObject::connect(window.JvHidDeviceController1, &hidlink::DeviceController::deviceChange, [&] {
        if (!window.Connected) {
            std::fprintf(stderr, "the display was not connected\n");
        }
        print("window", start,
              bench::censusText(bench::censusOf(window)) +
                  " client=" + std::to_string(app::TFMain::kClientWidth) + "x" +
                  std::to_string(app::TFMain::kClientHeight));
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

int runBare(int argc, char** argv, Clock::time_point start, const std::string& census) {
    app::Application application(argc, argv);
    app::loadDesignFonts();
    const auto window = bench::bareWindow(bench::censusFrom(census));
    window->show();
    QTimer::singleShot(0, [&] {
        print("bare", start, census);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc >= 2 && std::strcmp(argv[1], "window") == 0) {
        return runWindow(argc, argv, start);
    }
    if (argc >= 3 && std::strcmp(argv[1], "bare") == 0) {
        return runBare(argc, argv, start, argv[2]);
    }
    std::fprintf(stderr, "usage: bench_startup window | bench_startup bare CENSUS\n");
    return 2;
}
