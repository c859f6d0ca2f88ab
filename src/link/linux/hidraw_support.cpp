/*
 * Turns a hidraw node's path, and the text and sysfs files that describe it, into plain values.
 * hidrawDeviceDir is the gate for the node paths: reportDescriptorFile and usbPortOfNode build on
 * its result and give up when it refuses the name. usbPortOfNode then resolves the links in that
 * directory and leaves the search for a port name to usbPortOf. The functions share no state and
 * answer failure with an empty result.
 */
#include "link/linux/hidraw_support.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace hidlink {

std::u16string wideToUtf16(const wchar_t* text) {
    std::u16string out;
    if (!text) {
        return out;
    }
    for (std::size_t i = 0; text[i] != 0; ++i) {
        auto c = static_cast<std::uint32_t>(text[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        const std::size_t units = c >= 0x10000 ? 2 : 1;
        // Checked for the whole character before anything is added, so the cut never leaves half a
        // surrogate pair: with one unit of room left, U+1F600 ends the text.
        if (out.size() + units > kMaxProductUnits) {
            break;
        }
        if (units == 2) {
            // U+1F600 becomes 0xF600 here; its top bits (0x3D) give 0xD83D and its low ten bits
            // (0x200) give 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::optional<std::string> reportDescriptorFile(const std::string& devicePath) {
    const auto dir = hidrawDeviceDir(devicePath);
    if (!dir) {
        return std::nullopt;
    }
    return *dir + "/report_descriptor";
}

std::string linkTargetName(const std::string& link) {
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the text is built from the count n.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) {
        return {};
    }
    const std::string text(target, static_cast<std::size_t>(n));
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::optional<std::string> hidrawDeviceDir(const std::string& devicePath) {
    const std::size_t slash = devicePath.rfind('/');
    const std::string node = slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
    static constexpr std::string_view kPrefix = "hidraw";
    // The size test refuses a bare "hidraw", since all_of is true for an empty range.
    if (node.size() <= kPrefix.size() || !node.starts_with(kPrefix) ||
        !std::all_of(node.begin() + kPrefix.size(), node.end(),
                     [](char ch) { return ch >= '0' && ch <= '9'; })) {
        return std::nullopt;
    }
    return "/sys/class/hidraw/" + node + "/device";
}

namespace {

// "1-2" or "1-2.3.1": a bus number, a dash, and port numbers joined by dots.
bool namesUsbPort(std::string_view part) {
    const std::size_t dash = part.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == part.size()) {
        return false;
    }
    const auto digitsOnly = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(),
                                            [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    if (!digitsOnly(part.substr(0, dash))) {
        return false;
    }
    std::string_view ports = part.substr(dash + 1);
    // Checks each number before a dot and leaves the last for the return: "2.3.1" tests 2 and 3
    // here, then 1. A trailing dot leaves an empty rest, which is refused.
    for (std::size_t dot = ports.find('.'); dot != std::string_view::npos; dot = ports.find('.')) {
        if (!digitsOnly(ports.substr(0, dot))) {
            return false;
        }
        ports.remove_prefix(dot + 1);
    }
    return digitsOnly(ports);
}

} // namespace

std::string usbPortOf(const std::string& sysfsPath) {
    std::string_view rest = sysfsPath;
    // Goes from the end towards the root, so the device wins over its hub: in
    // "/1-2/1-2.3/1-2.3:1.0" the colon rules out the last part and "1-2.3" is taken before "1-2".
    while (!rest.empty()) {
        const std::size_t slash = rest.rfind('/');
        const std::string_view part =
            slash == std::string_view::npos ? rest : rest.substr(slash + 1);
        if (namesUsbPort(part) && part.size() <= kMaxPortPathBytes) {
            return std::string(part);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        rest = rest.substr(0, slash);
    }
    return {};
}

std::string usbPortOfNode(const std::string& devicePath) {
    const auto dir = hidrawDeviceDir(devicePath);
    if (!dir) {
        return {};
    }
    char resolved[PATH_MAX];
    // The class path itself names no port; only the path behind its links does.
    if (::realpath(dir->c_str(), resolved) == nullptr) {
        return {};
    }
    return usbPortOf(resolved);
}

std::vector<std::uint8_t> readFileBounded(const std::string& file, std::size_t maxBytes) {
    std::vector<std::uint8_t> data(maxBytes);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::size_t got = 0;
    // One read may give less than asked for, so reading goes on until the end of the file, an
    // error or maxBytes.
    while (got < maxBytes) {
        const ssize_t n = ::read(fd, data.data() + got, maxBytes - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    return data;
}

} // namespace hidlink
