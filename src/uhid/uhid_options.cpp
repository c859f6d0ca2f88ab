/*
 * Turns the arguments of tarvik-uhid-display into an Options value or one error message, and holds
 * the usage text. parseOptions walks the list once: it sets flags itself and hands an option that
 * takes a value, with the argument after it, to applyValue, which checks the value before storing
 * it. Numbers of every base go through parseNumber. The first bad argument ends the walk, and the
 * partly filled Options is dropped.
 */
#include "uhid/uhid_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace uhid {
namespace {

// The whole text must be one number from 0 to max; anything else gives nullopt. std::from_chars
// skips no blanks and takes no plus sign, so " 5" and "+5" are refused too.
std::optional<int> parseNumber(std::string_view text, int base, int max) {
    // std::from_chars does not know the prefix. With it removed "0x1234" and "1234" both give
    // 4660, and a bare "0x" leaves an empty text, which is refused below.
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) {
        text.remove_prefix(2);
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end check catches trailing characters: "12ms" reads 12 and stops at the m. An overflow
    // leaves value at 0, so only ec tells it from a real 0.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < 0 ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

// Applies one option that takes a value; false with *error set when the value is bad.
bool applyValue(Options& o, std::string_view name, const std::string& value, std::string* error) {
    if (name == "--product") {
        // The limit counts bytes, so a UTF-8 letter of two bytes counts twice. An empty name is
        // accepted here, unlike an empty serial.
        if (value.size() > kMaxProductBytes) {
            *error = "--product: at most " + std::to_string(kMaxProductBytes) + " bytes";
            return false;
        }
        o.identity.product = value;
        return true;
    }
    if (name == "--serial") {
        // Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they are
        // above 0x7E).
        const bool printable =
            std::all_of(value.begin(), value.end(), [](char c) { return c > ' ' && c < 0x7F; });
        if (value.empty() || value.size() > kMaxUniqBytes || !printable) {
            *error = "--serial: 1 to " + std::to_string(kMaxUniqBytes) +
                     " printable ASCII characters without blanks";
            return false;
        }
        o.serial = value;
        return true;
    }
    if (name == "--replug-node-mode") {
        // Read in base 8: "640" becomes 416, which is 0640. A digit 8 or 9 stops the parse early
        // and is refused.
        const auto mode = parseNumber(value, 8, kMaxNodeMode);
        if (!mode) {
            *error = "--replug-node-mode: expected an octal file mode, 0 to 777";
            return false;
        }
        o.replugNodeMode = *mode;
        return true;
    }
    // Four names are left here: two hexadecimal ids and two decimal delays. One parse serves them
    // all, with base and limit picked by isId.
    const bool isId = name == "--vendor-id" || name == "--product-id";
    const auto number = parseNumber(value, isId ? 16 : 10, isId ? 0xFFFF : kMaxDelayMs);
    if (!number) {
        *error = std::string(name) + ": " +
                 (isId ? "expected a hexadecimal id up to FFFF"
                       : "expected milliseconds, 0 to " + std::to_string(kMaxDelayMs));
        return false;
    }
    if (name == "--vendor-id") {
        // The cast loses nothing, since parseNumber has already held the id to 0xFFFF.
        o.identity.vendorId = static_cast<std::uint16_t>(*number);
    } else if (name == "--product-id") {
        o.identity.productId = static_cast<std::uint16_t>(*number);
    } else if (name == "--unplug-after") {
        o.unplugAfterMs = *number;
    } else {
        // Reached for --replug-after only because takesValue lets no other name through.
        o.replugAfterMs = *number;
    }
    return true;
}

// Must agree with the names applyValue handles. A name added only here would be parsed as
// milliseconds and stored as the replug delay.
bool takesValue(std::string_view name) {
    return name == "--product" || name == "--serial" || name == "--vendor-id" ||
           name == "--product-id" || name == "--unplug-after" || name == "--replug-after" ||
           name == "--replug-node-mode";
}

} // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (name == "--help" || name == "-h") {
            // The walk goes on after a flag, so a bad option after --help still makes the whole
            // call fail.
            o.help = true;
        } else if (name == "--descriptor") {
            o.printDescriptor = true;
        } else if (name == "--no-access") {
            o.noAccess = true;
        } else if (takesValue(name)) {
            if (i + 1 == args.size()) {
                *error = std::string(name) + ": value missing";
                return std::nullopt;
            }
            // Taking the value moves i past it, so it is never read as an option itself:
            // "--product --help" names the product "--help". When an option is repeated, the last
            // value stays.
            if (!applyValue(o, name, args[++i], error)) {
                return std::nullopt;
            }
        } else {
            *error = "unknown option: " + std::string(name);
            return std::nullopt;
        }
    }
    return o;
}

const char* usageText() {
    // The defaults quoted here are plain text, not built from the constants, so a changed default
    // has to be changed here as well.
    return "Usage: tarvik-uhid-display [options]\n"
           "Creates a display through /dev/uhid that answers every command as the simulated\n"
           "display does. Needs the right to open /dev/uhid (usually root).\n"
           "  --product TEXT       HID name, the product string programs see (default Orvalin)\n"
           "  --serial TEXT        the serial number programs see (printable ASCII without\n"
           "                       blanks; by default one of the program's own per plug);\n"
           "                       two displays made at once need different ones\n"
           "  --vendor-id HEX      USB vendor id (default 1234)\n"
           "  --product-id HEX     USB product id (default 5678)\n"
           "  --no-access          make the display's hidraw node unusable (mode 000) once it\n"
           "                       appears; programs that bypass file modes (root with its\n"
           "                       usual capabilities) still open it\n"
           "  --unplug-after MS    unplug the display (once) when it has been open and heard no\n"
           "                       output report for MS milliseconds\n"
           "  --replug-after MS    plug it in again MS milliseconds after an unplug (default 0)\n"
           "  --replug-node-mode MODE\n"
           "                       octal mode of the hidraw node of a re-plugged display (by\n"
           "                       default as the first node: 000 with --no-access, else as made)\n"
           "  --descriptor         write the display's HID report descriptor (binary) to\n"
           "                       standard output and end\n"
           "Prints \"ready <hidraw node>\" once the display is usable and \"unplugged\" when it\n"
           "has gone. SIGUSR1 unplugs it at once and plugs it in again after the --replug-after\n"
           "time (the kernel sees a new device). Ends on SIGTERM or SIGINT, unplugging the "
           "display.\n";
}

} // namespace uhid
