#pragma once
// Rewriting config.ini in place, so that the file keeps its name, owner and other links: free
// of system calls, so that every failure of a write, a cut or a flush can be tried on any
// platform, and the same on Linux and Windows. A failed rewrite leaves the old text, byte for
// byte: the part beyond the old end goes first (a full disk refuses it while the old text is
// still whole), then the rest overwrites the old bytes, and only then is the file cut to its
// new length; whatever fails on the way, the file is cut back and the old bytes are written
// back over what may have changed.
#include <QByteArray>

namespace config {

// The outcome of one write: whether it was whole, and how many bytes from the start of the
// range may have changed (all of them when whole; those written before the failure, and on a
// system that does not say what a refused call left, the whole piece that call was given).
struct Written {
    bool whole = false;
    qint64 reach = 0;
};

// The open file that is rewritten.
class InPlaceFile {
public:
    virtual ~InPlaceFile() = default;
    virtual Written writeAt(qint64 offset, const char* data, qint64 size) = 0;
    virtual bool cutAt(qint64 size) = 0;
    virtual bool flush() = 0; // to the disk
};

enum class InPlace {
    Written, // the file holds the new text, flushed
    OldKept, // the rewrite failed; the file holds the old text again
    Damaged, // the rewrite failed and so did putting the old text back
};

// Rewrites the file that holds `old` so that it holds `data`.
InPlace rewriteInPlace(InPlaceFile& file, const QByteArray& old, const QByteArray& data);

} // namespace config
