#pragma once
// What vm_bench_link measures the window with, all from outside the link: the wake-ups of the
// process's threads, the longest gap of the window thread's event loop, and a second HID device
// that the benchmark plugs and unplugs through /dev/uhid (the opens of hidraw nodes are counted
// in vm_open_count.h).
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <map>
#include <string>

namespace bench {

struct ThreadWakeUps {
    std::string name;
    long switches = 0; // voluntary + involuntary context switches
};

// Thread id -> its name and context switches so far, for every thread of this process.
std::map<int, ThreadWakeUps> threadWakeUps();

// Ticks every millisecond on the thread it lives on and keeps the longest time between two
// ticks since the last reset(): how long that thread's event loop was kept from running.
class LoopProbe : public QObject {
public:
    LoopProbe();
    void reset();
    double longestGapMs() const { return longestNs_ / 1e6; }

private:
    void tick();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
};

// A HID device other than the display, made through /dev/uhid.
class OtherHidDevice {
public:
    OtherHidDevice(); // throws std::runtime_error when /dev/uhid cannot be opened
    ~OtherHidDevice();
    OtherHidDevice(const OtherHidDevice&) = delete;
    OtherHidDevice& operator=(const OtherHidDevice&) = delete;

    void plug();
    void unplug();

private:
    void write(const void* event, std::size_t size);
    void drain(); // the kernel's events for the device (open, close, ...) need no answer

    int fd_ = -1;
};

} // namespace bench
