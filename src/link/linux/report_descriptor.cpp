#include "link/linux/report_descriptor.h"

#include <algorithm>
#include <array>

namespace hidlink {
namespace {

enum Kind { Input = 0, Output = 1, Feature = 2, KindCount = 3 };

enum ItemType : std::uint8_t { MainItem = 0, GlobalItem = 1, LocalItem = 2, ReservedItem = 3 };

// Tags of the items that decide report sizes.
enum MainTag : std::uint8_t { InputTag = 0x8, OutputTag = 0x9, FeatureTag = 0xB };
enum GlobalTag : std::uint8_t {
    ReportSizeTag = 0x7,
    ReportIdTag = 0x8,
    ReportCountTag = 0x9,
    PushTag = 0xA,
    PopTag = 0xB
};

constexpr std::uint8_t kLongItemPrefix = 0xFE;
constexpr std::size_t kMaxPushDepth = 16;
// Reports longer than this do not fit the 16-bit lengths; sums stop growing here.
constexpr std::uint64_t kMaxReportBits = 8ull * 65534;

struct Globals {
    std::uint32_t reportSize = 0;  // bits per field
    std::uint32_t reportCount = 0; // fields per main item
    std::uint8_t reportId = 0;     // 0: the device uses no report IDs
};

struct Item {
    std::uint8_t type = 0;
    std::uint8_t tag = 0;
    std::uint32_t value = 0;
    std::size_t size = 0; // bytes taken by the whole item
    bool isLong = false;
};

// Reads the item at pos; nothing when it runs past the end of the descriptor.
bool readItem(std::span<const std::uint8_t> d, std::size_t pos, Item& item) {
    const std::uint8_t prefix = d[pos];
    if (prefix == kLongItemPrefix) {
        if (d.size() - pos < 3) {
            return false;
        }
        item.isLong = true;
        item.size = 3 + std::size_t{d[pos + 1]};
        return item.size <= d.size() - pos;
    }
    static constexpr std::array<std::size_t, 4> kDataBytes{0, 1, 2, 4};
    const std::size_t dataBytes = kDataBytes[prefix & 0x3];
    if (d.size() - pos < 1 + dataBytes) {
        return false;
    }
    item.isLong = false;
    item.size = 1 + dataBytes;
    item.type = (prefix >> 2) & 0x3;
    item.tag = prefix >> 4;
    item.value = 0;
    for (std::size_t i = 0; i < dataBytes; ++i) {
        item.value |= std::uint32_t{d[pos + 1 + i]} << (8 * i);
    }
    return true;
}

class Parser {
public:
    ReportLengths run(std::span<const std::uint8_t> d) {
        std::size_t pos = 0;
        Item item;
        while (pos < d.size() && readItem(d, pos, item) && apply(item)) {
            pos += item.size;
        }
        return result();
    }

private:
    // False when the item is malformed: the parse ends there.
    bool apply(const Item& item) {
        if (item.isLong) {
            return true; // no long item is defined that changes report sizes
        }
        switch (item.type) {
        case MainItem:
            addMain(item.tag);
            return true;
        case GlobalItem:
            return applyGlobal(item);
        default:
            return true; // local items, and reserved item types, which the system skips too
        }
    }

    bool applyGlobal(const Item& item) {
        switch (item.tag) {
        case ReportSizeTag:
            globals_.reportSize = item.value;
            return true;
        case ReportCountTag:
            globals_.reportCount = item.value;
            return true;
        case ReportIdTag:
            if (item.value == 0 || item.value > 0xFF) {
                return false; // report ID 0 is reserved; IDs are one byte
            }
            globals_.reportId = static_cast<std::uint8_t>(item.value);
            numbered_ = true;
            return true;
        case PushTag:
            if (depth_ == stack_.size()) {
                return false;
            }
            stack_[depth_++] = globals_;
            return true;
        case PopTag:
            if (depth_ == 0) {
                return false;
            }
            globals_ = stack_[--depth_];
            return true;
        default:
            return true;
        }
    }

    void addMain(std::uint8_t tag) {
        int kind = KindCount;
        if (tag == InputTag) {
            kind = Input;
        } else if (tag == OutputTag) {
            kind = Output;
        } else if (tag == FeatureTag) {
            kind = Feature;
        }
        if (kind == KindCount) {
            return; // collections and their ends carry no report data
        }
        // Each factor is below 2^32, so the product fits 64 bits, and so does the capped sum.
        const std::uint64_t bits =
            std::uint64_t{globals_.reportSize} * std::uint64_t{globals_.reportCount};
        std::uint64_t& sum = bits_[kind][globals_.reportId];
        sum = std::min(sum + bits, kMaxReportBits);
        present_[kind] = true;
    }

    std::uint16_t lengthOf(int kind) const {
        if (!present_[kind]) {
            return 0;
        }
        const std::uint64_t maxBits = *std::max_element(bits_[kind].begin(), bits_[kind].end());
        return static_cast<std::uint16_t>((maxBits + 7) / 8 + 1); // + the report ID byte
    }

    ReportLengths result() const {
        ReportLengths r;
        r.input = lengthOf(Input);
        r.output = lengthOf(Output);
        r.feature = lengthOf(Feature);
        r.numberedReports = numbered_;
        return r;
    }

    Globals globals_;
    std::array<Globals, kMaxPushDepth> stack_{};
    std::size_t depth_ = 0;
    std::array<std::array<std::uint64_t, 256>, KindCount> bits_{}; // per kind and report ID
    std::array<bool, KindCount> present_{};
    bool numbered_ = false;
};

} // namespace

ReportLengths parseReportLengths(std::span<const std::uint8_t> descriptor) {
    return Parser{}.run(descriptor);
}

} // namespace hidlink
