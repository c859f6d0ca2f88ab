#pragma once
// The devices the latest listing returned, as a system backend keeps them: only these are ever
// opened, and only while the device on the path is still the one listed (same identity). A
// listing replaces the whole table; an open looks one entry up. The two may run on different
// threads (the listing on the link's listing thread, the open on the window's), so every access
// is under the table's own lock.
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace hidlink {

// Facts is what the backend needs later to open the device; it carries its `identity`.
template <class Facts> class ListedDevices {
public:
    // The listing that has just ended: replaces what the one before returned.
    void replace(std::map<std::string, Facts> listed) {
        const std::lock_guard lock(mutex_);
        listed_ = std::move(listed);
    }

    // The facts listed under key, when the latest listing returned the same device (identity);
    // nothing when it was not listed or another device has had the path since.
    std::optional<Facts> find(const std::string& key, const std::string& identity) const {
        const std::lock_guard lock(mutex_);
        const auto it = listed_.find(key);
        if (it == listed_.end() || it->second.identity != identity) {
            return std::nullopt;
        }
        return it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Facts> listed_;
};

} // namespace hidlink
