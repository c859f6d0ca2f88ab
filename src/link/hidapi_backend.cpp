#include "link/hidapi_backend.h"

#include "link/hidraw_support.h"
#include "link/report_descriptor.h"
#include "link/udev_monitor.h"

#include <hidapi/hidapi.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <map>
#include <set>

namespace hidlink {
namespace {

bool initHidapiOnce() {
    static const bool ok = hid_init() == 0;
    return ok;
}

// hidapi reports a poll() or read() interrupted by a signal as -1 and leaves errno as that
// call set it (its error-text bookkeeping after the failed call does not change errno). errno
// is cleared before each call so that a stale value is never taken for an interruption.
template <typename Call> int retryOnInterrupt(Call&& call) {
    for (;;) {
        errno = 0;
        const int result = call();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}

// One device opened twice: hidapi keeps a per-handle error text that every read and write
// rewrites, so the reading thread and the writer must not share a handle.
class HidapiConnection : public HidConnection {
public:
    HidapiConnection(hid_device* reader, hid_device* writer, bool numberedReports)
        : reader_(reader), writer_(writer), numberedReports_(numberedReports) {}
    ~HidapiConnection() override {
        hid_close(reader_);
        hid_close(writer_);
    }

    int write(const std::uint8_t* data, std::size_t length) override {
        return retryOnInterrupt([&] { return hid_write(writer_, data, length); });
    }

    int read(std::uint8_t* buf, std::size_t capacity, int timeoutMs) override {
        if (numberedReports_) {
            return readSlice(buf, capacity, timeoutMs);
        }
        // Without report IDs the system passes reports on without the ID byte: put the 0 in
        // its place so that every report starts with its ID.
        if (capacity == 0) {
            return 0;
        }
        const int n = readSlice(buf + 1, capacity - 1, timeoutMs);
        if (n <= 0) {
            return n;
        }
        buf[0] = 0;
        return n + 1;
    }

private:
    // Reads within timeoutMs; an interrupted wait goes on for what is left of it.
    int readSlice(std::uint8_t* buf, std::size_t capacity, int timeoutMs) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        return retryOnInterrupt([&] {
            int left = -1; // blocking
            if (timeoutMs >= 0) {
                const auto rest =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                left = static_cast<int>(std::max<std::chrono::milliseconds::rep>(rest.count(), 0));
            }
            return hid_read_timeout(reader_, buf, capacity, left);
        });
    }

    hid_device* reader_;
    hid_device* writer_;
    bool numberedReports_;
};

ReportLengths lengthsOf(const std::string& devicePath) {
    const auto file = reportDescriptorFile(devicePath);
    if (!file) {
        return {};
    }
    return parseReportLengths(readFileBounded(*file, kMaxDescriptorBytes));
}

HidDeviceInfo infoOf(const hid_device_info& d, const ReportLengths& lengths) {
    HidDeviceInfo info;
    info.path = d.path;
    info.product = wideToUtf16(d.product_string);
    info.vendorId = d.vendor_id;
    info.productId = d.product_id;
    info.inputReportLength = lengths.input;
    info.outputReportLength = lengths.output;
    return info;
}

} // namespace

struct HidapiBackend::Impl {
    bool available = false;
    // Paths the latest enumeration returned, with whether the device numbers its reports.
    // hidapi must never be asked to open anything else.
    std::map<std::string, bool> numberedByPath;
    UdevMonitor* monitor = nullptr;
};

HidapiBackend::HidapiBackend(QObject* parent) : HidBackend(parent), d(std::make_unique<Impl>()) {
    d->available = initHidapiOnce();
    if (!d->available) {
        return;
    }
    d->monitor = new UdevMonitor(this);
    connect(d->monitor, &UdevMonitor::hidrawChanged, this, &HidBackend::devicesMayHaveChanged);
}

HidapiBackend::~HidapiBackend() = default;

bool HidapiBackend::isAvailable() const {
    return d->available;
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate() {
    std::vector<HidDeviceInfo> result;
    d->numberedByPath.clear();
    if (!d->available) {
        return result;
    }
    // Always (0, 0): hidapi 0.13.1 overruns a buffer when given a vendor or product filter.
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* cur = list; cur; cur = cur->next) {
        // hidapi lists a device once per top-level usage; the path names the device.
        if (!cur->path || *cur->path == '\0' || d->numberedByPath.contains(cur->path)) {
            continue;
        }
        const ReportLengths lengths = lengthsOf(cur->path);
        d->numberedByPath.emplace(cur->path, lengths.numberedReports);
        result.push_back(infoOf(*cur, lengths));
    }
    hid_free_enumeration(list);
    return result;
}

std::unique_ptr<HidConnection> HidapiBackend::openReadWrite(const std::string& path) {
    // hidapi 0.13.1 writes into freed memory when asked to open a path that is not a hidraw
    // node, so only paths from the latest enumeration are opened.
    const auto known = d->numberedByPath.find(path);
    if (!d->available || known == d->numberedByPath.end()) {
        return nullptr;
    }
    hid_device* reader = hid_open_path(path.c_str());
    if (!reader) {
        return nullptr;
    }
    hid_device* writer = hid_open_path(path.c_str());
    if (!writer) {
        hid_close(reader);
        return nullptr;
    }
    return std::make_unique<HidapiConnection>(reader, writer, known->second);
}

} // namespace hidlink
