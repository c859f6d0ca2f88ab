// vm_no_dac PROGRAM [ARGS...]: runs PROGRAM without the capabilities that let root ignore file
// modes (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH). Inside the test virtual machine the tool side
// runs through it, so that opening a hidraw node is checked against the node's mode as it is
// for any user: root still opens its own 0600 nodes, but not a node whose mode is 000.
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDropped[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

bool fail(const char* what) {
    std::fprintf(stderr, "vm_no_dac: %s: %s\n", what, std::strerror(errno));
    return false;
}

// Removes the capabilities from the bounding set, so that no program started later gets them
// back, and from this process's own sets.
bool dropCapabilities() {
    for (const int cap : kDropped) {
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) {
            return fail("dropping from the bounding set");
        }
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return fail("capget");
    }
    for (const int cap : kDropped) {
        const auto bit = static_cast<__u32>(1u << (cap % 32));
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    if (::syscall(SYS_capset, &header, data) != 0) {
        return fail("capset");
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vm_no_dac PROGRAM [ARGS...]\n");
        return 2;
    }
    if (!dropCapabilities()) {
        return 1;
    }
    ::execvp(argv[1], argv + 1);
    fail(argv[1]);
    return 127;
}
