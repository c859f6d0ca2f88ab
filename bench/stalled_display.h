#pragma once
// A display whose output path has stopped taking data: every write waits on a pipe that is full
// and never drained, as a write to a display that stopped reading waits in the kernel's USB
// output path, until the link stops it. It answers nothing. For the benchmarks of the window's
// thread during such a write.
#include "link/contract/hid_backend.h"

namespace bench {

// A pipe filled up to the kernel's limit; its write end never takes another byte.
class FullPipe {
public:
    FullPipe(); // throws std::runtime_error when no pipe can be made
    ~FullPipe();
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;

    int writeEnd() const { return write_; }

private:
    int read_ = -1;
    int write_ = -1;
};

// One display ("Orvalin", 65-byte reports) backed by the stalled connection.
class StalledDisplayBackend : public hidlink::HidBackend {
public:
    std::vector<hidlink::HidDeviceInfo> enumerate() override;
    std::unique_ptr<hidlink::HidConnection>
    openReadWrite(const hidlink::HidDeviceInfo& info) override;
};

} // namespace bench
