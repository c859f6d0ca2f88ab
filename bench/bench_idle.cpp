// CPU time of an idle window with a connected display: nothing happens for the given time
// (default 30 s), and the process's CPU time over that span is measured with getrusage, with
// the wake-ups (voluntary context switches) of each thread from /proc.
//   bench_idle [SECONDS] [simulate|system]
// "simulate" (default) runs the window on the simulated display, connected, as
// `tarvik --simulate`; "system" on the system's HID devices (hidapi and udev).
#include "app/application.h"
#include "app/error_box.h"
#include "app/main_window.h"
#include "startup/backend_choice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Thread name -> voluntary context switches, for every thread of the process.
std::map<QString, long> wakeUps() {
    std::map<QString, long> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        QString name;
        long switches = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:")) {
                name = QString::fromUtf8(line.mid(5).trimmed()) + QLatin1Char('/') + tid;
            } else if (line.startsWith("voluntary_ctxt_switches:")) {
                switches = line.mid(24).trimmed().toLong();
            }
        }
        out[name] = switches;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int seconds = argc >= 2 ? std::atoi(argv[1]) : 30;
    const bool system = argc >= 3 && std::strcmp(argv[2], "system") == 0;
    app::Application application(argc, argv);
    app::setErrorBoxSink([](const QString&, const QString& text) {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    });
    startup::BackendChoice choice;
    choice.simulate = !system;
    startup::Backend backend(choice);
    QTemporaryDir dir;
    app::WindowOptions options;
    options.iniFileName = dir.filePath(QStringLiteral("config.ini"));
    options.historyRoot = dir.filePath(QStringLiteral("history"));
    app::TFMain window(*backend.backend(), options);
    window.show();

    double cpuAtStart = 0;
    std::map<QString, long> wakeUpsAtStart;
    // Measuring starts one second after the start, when the first device change is long done.
    QTimer::singleShot(1000, [&] {
        cpuAtStart = cpuSeconds();
        wakeUpsAtStart = wakeUps();
        QTimer::singleShot(seconds * 1000, [&] {
            const double cpu = cpuSeconds() - cpuAtStart;
            std::printf("backend=%s connected=%d idle_s=%d cpu_ms=%.1f cpu_percent=%.3f\n",
                        system ? "system" : "simulate", int(window.Connected), seconds, cpu * 1000,
                        100.0 * cpu / seconds);
            for (const auto& [name, n] : wakeUps()) {
                const auto before = wakeUpsAtStart.find(name);
                const long start = before == wakeUpsAtStart.end() ? 0 : before->second;
                std::printf("  thread %s: %.1f wake-ups/s\n", qPrintable(name),
                            double(n - start) / seconds);
            }
            QCoreApplication::quit();
        });
    });
    return QCoreApplication::exec();
}
