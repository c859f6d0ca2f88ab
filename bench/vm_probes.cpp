/*
 * Samples context switches per thread from /proc, times gaps between timer ticks, and drives a
 * second HID device through /dev/uhid. Switch counts are running totals, so a caller measures a
 * period by subtracting two samples. The gap probe instead starts afresh at each reset, and the
 * device drains pending kernel events around its writes.
 */
#include "vm_probes.h"

#include "uhid/uhid_events.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace bench {
namespace {

long fieldValue(const QByteArray& line) {
    return line.mid(line.indexOf(':') + 1).trimmed().toLong();
}

ThreadWakeUps readTaskStatus(const QString& statusPath) {
    ThreadWakeUps t;
    QFile status(statusPath);
    // A thread can exit after the directory was listed; its entry then keeps an empty name and
    // zero switches.
    if (!status.open(QIODevice::ReadOnly)) {
        return t;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Name:")) {
            t.name = line.mid(5).trimmed().toStdString();
        } else if (line.startsWith("voluntary_ctxt_switches:") ||
                   line.startsWith("nonvoluntary_ctxt_switches:")) {
            t.switches += fieldValue(line);
        }
    }
    return t;
}

[[noreturn]] void failWith(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

} // namespace

std::map<int, ThreadWakeUps> threadWakeUps() {
    std::map<int, ThreadWakeUps> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        out[tid.toInt()] = readTaskStatus(tasks.filePath(tid + QStringLiteral("/status")));
    }
    return out;
}

LoopProbe::LoopProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    clock_.start();
    timer_.start(1);
    // Needs the clock already running, since it takes the current reading as the first tick.
    reset();
}

void LoopProbe::reset() {
    lastNs_ = clock_.nsecsElapsed();
    longestNs_ = 0;
}

void LoopProbe::tick() {
    const qint64 now = clock_.nsecsElapsed();
    // Ticks at 1, 2 and 9 ms leave 7 ms here; a gap still in progress counts only once its closing
    // tick arrives.
    longestNs_ = std::max(longestNs_, now - lastNs_);
    lastNs_ = now;
}

OtherHidDevice::OtherHidDevice() {
    fd_ = ::open("/dev/uhid", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        failWith("open /dev/uhid");
    }
}

OtherHidDevice::~OtherHidDevice() {
    ::close(fd_); // the kernel removes a device still plugged in
}

void OtherHidDevice::plug() {
    uhid::DeviceIdentity id;
    id.product = "Other device";
    id.uniq = "bench-other";
    id.productId = 0x0bec;
    const uhid_event ev = uhid::makeCreate(id);
    write(&ev, uhid::wireSize(ev));
}

void OtherHidDevice::unplug() {
    const uhid_event ev = uhid::makeDestroy();
    write(&ev, uhid::wireSize(ev));
    drain();
}

void OtherHidDevice::write(const void* event, std::size_t size) {
    drain();
    if (::write(fd_, event, size) != ssize_t(size)) {
        failWith("write /dev/uhid");
    }
}

void OtherHidDevice::drain() {
    uhid_event ev{};
    // Ends because the descriptor is non-blocking: with the queue empty, read returns -1 instead
    // of waiting.
    while (::read(fd_, &ev, sizeof ev) > 0) {
    }
}

} // namespace bench
