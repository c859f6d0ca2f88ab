/*
 * Walks the hidraw class directory, reads the uevent text of each entry's HID device and compares
 * its uniq line with the one wanted. Errors while listing or reading count as "not found", so a
 * caller can simply try again.
 */
#include "uhid/uhid_node.h"

#include <filesystem>
#include <fstream>

namespace uhid {
namespace {

constexpr std::size_t kMaxUeventBytes = 4096;

std::string readBounded(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text(kMaxUeventBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that cannot be opened gives a count of 0, hence an empty text that matches nothing.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

} // namespace

bool ueventHasUniq(std::string_view uevent, std::string_view uniq) {
    constexpr std::string_view key = "HID_UNIQ=";
    while (!uevent.empty()) {
        const std::size_t end = uevent.find('\n');
        const std::string_view line = uevent.substr(0, end);
        // The whole value must be equal: a search for "x-1" does not accept "x-12".
        if (line.starts_with(key) && line.substr(key.size()) == uniq) {
            return true;
        }
        // The last line may lack a newline. Going on would add 1 to npos, which wraps to 0, remove
        // nothing and loop forever.
        if (end == std::string_view::npos) {
            break;
        }
        uevent.remove_prefix(end + 1);
    }
    return false;
}

std::optional<std::string> findHidrawNode(std::string_view uniq, const std::string& sysClassDir,
                                          const std::string& devDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(sysClassDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!ueventHasUniq(readBounded(it->path() / "device" / "uevent"), uniq)) {
            continue;
        }
        const fs::path node = fs::path(devDir) / name;
        // The class entry and the node share a name, such as hidraw3, but the node may not exist
        // yet.
        if (fs::exists(node, ec)) {
            return node.string();
        }
    }
    return std::nullopt;
}

} // namespace uhid
