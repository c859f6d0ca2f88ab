#pragma once
// The listing's request for an interface's product string: overlapped, and never waited on for
// longer than a bound. A device that does not answer within ProductTimes::answerMs is left out
// of that listing; its request is cancelled and waited on for at most cancelMs more. The system
// does not promise that a cancelled request ends promptly, and until it ends the system may
// still write into its buffer and its OVERLAPPED: a request that outlives that wait is handed
// back to the system (its device handle closed, which also asks the driver to end it) and its
// memory kept on the heap until the system signals its end. While such a request is unfinished
// its interface is not asked again, so a device that never ends one costs one request, not one
// per listing.
//
// ask() and unfinished() are called on one thread (the listing's); interrupt() and resume()
// from any thread.
#include "link/windows/handle_windows.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace hidlink {

// The system calls one request makes, with the system's signatures. The listing uses the
// system's own; tests put in a device that never answers, or never ends a cancelled request.
struct ProductRequestCalls {
    HANDLE(WINAPI* createFile)
    (LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = nullptr;
    BOOL(WINAPI* deviceIoControl)
    (HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) = nullptr;
    BOOL(WINAPI* cancelIoEx)(HANDLE, LPOVERLAPPED) = nullptr;
    BOOL(WINAPI* getOverlappedResult)(HANDLE, LPOVERLAPPED, LPDWORD, BOOL) = nullptr;
};

ProductRequestCalls systemProductRequestCalls();

struct ProductTimes {
    // How long a device may take to answer: a stuck USB device or a sleeping Bluetooth one may
    // take seconds, and the others are listed on time without it.
    DWORD answerMs = 1000;
    // How long a cancelled request is waited on before it is handed back to the system.
    DWORD cancelMs = 250;
};

struct ProductAnswer {
    // False when the device did not answer in time, still holds an unfinished request, or the
    // listing was interrupted: it is left out of this listing.
    bool answered = false;
    std::u16string product; // empty when the device has none or it could not be read
};

class ProductAsker {
public:
    explicit ProductAsker(ProductRequestCalls calls = systemProductRequestCalls(),
                          ProductTimes times = {});
    // Requests the system has not ended yet are left to it, never freed under it.
    ~ProductAsker();

    ProductAsker(const ProductAsker&) = delete;
    ProductAsker& operator=(const ProductAsker&) = delete;

    // Asks the interface at path for its product string, or, with serialNumber, for its serial
    // number string (then `product` of the answer holds the serial number). The same bounds and
    // the same rule for a device that does not answer hold for both.
    ProductAnswer ask(const std::u16string& path, bool serialNumber = false);

    // A wait for an answer in progress ends at once, and later asks give no answer, until
    // resume().
    void interrupt();
    void resume();
    bool interrupted() const;

    // Requests handed back to the system and not ended by it yet (looked at again first).
    std::size_t unfinished();

private:
    struct Request;
    bool waitForAnswer(const Request& request) const;
    void giveUp(std::unique_ptr<Request> request);
    void sweep();
    bool hasUnfinished(const std::string& key) const;

    ProductRequestCalls calls_;
    ProductTimes times_;
    HANDLE stop_; // manual-reset event, set by interrupt()
    std::vector<std::unique_ptr<Request>> unfinished_;
};

} // namespace hidlink
