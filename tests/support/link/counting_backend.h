#pragma once
// The virtual bus seen through a wrapper whose connections count their reads and the reports
// they read.
#include "link/virtual/virtual_bus.h"

#include <atomic>
#include <memory>
#include <vector>

namespace testsupport {

struct ReadCounters {
    std::atomic<int> calls{0};   // reads started
    std::atomic<int> reports{0}; // reads that gave a report
};

class CountingBackend : public hidlink::HidBackend {
public:
    explicit CountingBackend(hidlink::VirtualBus& bus);

    std::vector<hidlink::HidDeviceInfo> enumerate() override { return bus_.enumerate(); }
    std::unique_ptr<hidlink::HidConnection>
    openReadWrite(const hidlink::HidDeviceInfo& info) override;

    int reportsRead() const { return counters_->reports.load(); }
    int readCalls() const { return counters_->calls.load(); }
    int opens() const { return opens_; }

private:
    hidlink::VirtualBus& bus_;
    std::shared_ptr<ReadCounters> counters_;
    int opens_ = 0;
};

} // namespace testsupport
