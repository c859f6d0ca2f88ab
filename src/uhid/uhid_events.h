#pragma once
// The events the display's uhid front end exchanges with the kernel's /dev/uhid, built and read
// without any I/O. Every event is one struct uhid_event; a short event read from the kernel is
// taken as zero-extended, and every size the kernel sends is bounded before use.
#include "sim/simulated_display.h"

#include <linux/uhid.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace uhid {

// What the kernel and hidapi are told about the device.
struct DeviceIdentity {
    std::string product = "Orvalin"; // the HID name: hidapi's product string for a uhid device
    std::string uniq;                // lets the front end find its own hidraw node
    std::uint16_t vendorId = 0x1234;
    std::uint16_t productId = 0x5678;
};

// The longest product string the kernel takes (its name field less the terminating zero).
inline constexpr std::size_t kMaxProductBytes = sizeof(uhid_create2_req::name) - 1;
// The same for the unique id, which the kernel shows as the HID device's serial number.
inline constexpr std::size_t kMaxUniqBytes = sizeof(uhid_create2_req::uniq) - 1;

// UHID_CREATE2 for a USB device with the display's report descriptor. Texts longer than the
// kernel's fields are cut (options are checked before this is reached).
uhid_event makeCreate(const DeviceIdentity& id);
uhid_event makeDestroy();
// UHID_INPUT2 carrying one whole input report (report ID first); at most UHID_DATA_MAX bytes.
uhid_event makeInput(std::span<const std::uint8_t> report);

// The number of bytes of an event that the kernel needs to read: the type and the used part
// of its payload. Writing the whole struct is also accepted; this keeps each write small.
std::size_t wireSize(const uhid_event& ev);

// Answers what the kernel asks of the display, from one simulated display model:
// - an output report is handed to the model, and its answer goes back as an input report;
// - a request to get a report is refused (the display has no reports to fetch that way), so
//   that the asking program does not wait for the kernel's time-out;
// - a request to set a report is settled, and when it carries an output report the model's
//   answer follows it, as for an output report; any other kind is refused.
// Everything else (start, stop, open, close) needs no answer. The events to write back are
// returned in the order they are to be written.
class Responder {
public:
    explicit Responder(sim::SimulatedDisplay& model) : model_(model) {}

    std::vector<uhid_event> respond(const uhid_event& ev);

private:
    void answerOutput(const std::uint8_t* data, std::size_t size, std::vector<uhid_event>& out);

    sim::SimulatedDisplay& model_;
};

} // namespace uhid
