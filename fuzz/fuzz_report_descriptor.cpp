// Any bytes as a HID report descriptor: the parser must stay inside them and end on anything
// malformed. The sanitizers are the check: an out-of-bounds read, an overflow or an endless
// loop (libFuzzer's time-out) is a finding.
#include "link/linux/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const hidlink::ReportLengths r = hidlink::parseReportLengths({data, size});
    // Kept alive so that the call is not optimised away.
    volatile unsigned sink = r.input + r.output + r.feature + (r.numberedReports ? 1u : 0u);
    (void)sink;
    return 0;
}
