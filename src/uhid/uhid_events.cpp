/*
 * Builds the events a user-space HID device writes to the kernel and works out the answers to
 * those it receives. Responder::respond turns one incoming event into zero or more outgoing ones,
 * passing output reports to the display model. The builders start from a zeroed event, and
 * wireSize gives how many of its bytes carry content.
 */
#include "uhid/uhid_events.h"

#include "uhid/uhid_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace uhid {
namespace {

uhid_event zeroEvent(std::uint32_t type) {
    uhid_event ev;
    // Clears the whole union, which the builders rely on: copied text ends in a zero and reply
    // sizes stay 0 without being set.
    std::memset(&ev, 0, sizeof ev);
    ev.type = type;
    return ev;
}

template <std::size_t N> void copyText(std::uint8_t (&field)[N], const std::string& text) {
    const std::size_t n = std::min(text.size(), N - 1); // the last byte stays 0
    std::memcpy(field, text.data(), n);
}

uhid_event makeGetReportReply(std::uint32_t id, std::uint16_t err) {
    uhid_event ev = zeroEvent(UHID_GET_REPORT_REPLY);
    ev.u.get_report_reply.id = id;
    ev.u.get_report_reply.err = err;
    return ev;
}

uhid_event makeSetReportReply(std::uint32_t id, std::uint16_t err) {
    uhid_event ev = zeroEvent(UHID_SET_REPORT_REPLY);
    ev.u.set_report_reply.id = id;
    ev.u.set_report_reply.err = err;
    return ev;
}

// The 16-bit size can claim up to 65535 bytes; the cap keeps reads inside the data array.
std::size_t boundedSize(std::uint16_t size) {
    return std::min<std::size_t>(size, UHID_DATA_MAX);
}

} // namespace

uhid_event makeCreate(const DeviceIdentity& id) {
    uhid_event ev = zeroEvent(UHID_CREATE2);
    uhid_create2_req& req = ev.u.create2;
    copyText(req.name, id.product);
    copyText(req.phys, "tarvik-uhid");
    copyText(req.uniq, id.uniq);
    const std::span<const std::uint8_t> rd = displayReportDescriptor();
    const std::size_t rdSize = std::min(rd.size(), sizeof req.rd_data);
    std::memcpy(req.rd_data, rd.data(), rdSize);
    req.rd_size = static_cast<std::uint16_t>(rdSize);
    req.bus = BUS_USB;
    req.vendor = id.vendorId;
    req.product = id.productId;
    return ev;
}

uhid_event makeDestroy() {
    return zeroEvent(UHID_DESTROY);
}

uhid_event makeInput(std::span<const std::uint8_t> report) {
    uhid_event ev = zeroEvent(UHID_INPUT2);
    const std::size_t n = std::min<std::size_t>(report.size(), UHID_DATA_MAX);
    std::memcpy(ev.u.input2.data, report.data(), n);
    ev.u.input2.size = static_cast<std::uint16_t>(n);
    return ev;
}

// Adds the fixed part before the data to the bytes in use: a 65-byte input report takes 4 for the
// type, 2 for the size and 65 for the data, 71 in all.
std::size_t wireSize(const uhid_event& ev) {
    constexpr std::size_t head = offsetof(uhid_event, u);
    switch (ev.type) {
    case UHID_CREATE2:
        return head + offsetof(uhid_create2_req, rd_data) + ev.u.create2.rd_size;
    case UHID_INPUT2:
        return head + offsetof(uhid_input2_req, data) + boundedSize(ev.u.input2.size);
    case UHID_GET_REPORT_REPLY:
        return head + offsetof(uhid_get_report_reply_req, data) +
               boundedSize(ev.u.get_report_reply.size);
    case UHID_SET_REPORT_REPLY:
        return head + sizeof(uhid_set_report_reply_req);
    default:
        return head;
    }
}

std::vector<uhid_event> Responder::respond(const uhid_event& ev) {
    std::vector<uhid_event> out;
    switch (ev.type) {
    case UHID_OUTPUT:
        if (ev.u.output.rtype == UHID_OUTPUT_REPORT) {
            answerOutput(ev.u.output.data, boundedSize(ev.u.output.size), out);
        }
        break;
    case UHID_GET_REPORT:
        // Refused rather than ignored, since the kernel holds the requester until a reply with
        // this id arrives or the wait times out.
        out.push_back(makeGetReportReply(ev.u.get_report.id, EIO));
        break;
    case UHID_SET_REPORT: {
        const uhid_set_report_req& req = ev.u.set_report;
        const bool output = req.rtype == UHID_OUTPUT_REPORT;
        // The acknowledgement is queued ahead of the display's answer, which travels separately as
        // an input report.
        out.push_back(makeSetReportReply(req.id, output ? 0 : EIO));
        if (output) {
            answerOutput(req.data, boundedSize(req.size), out);
        }
        break;
    }
    default:
        break;
    }
    return out;
}

void Responder::answerOutput(const std::uint8_t* data, std::size_t size,
                             std::vector<uhid_event>& out) {
    const std::vector<std::uint8_t> answer = model_.handleOutputReport(data, size);
    // The model returns nothing for an unknown command or another report ID, and then no input
    // event is queued.
    if (!answer.empty()) {
        out.push_back(makeInput(answer));
    }
}

} // namespace uhid
