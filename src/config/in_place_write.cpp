#include "config/in_place_write.h"

#include <algorithm>

namespace config {

namespace {

// The old text back: the file cut to the old length where it had grown, then the old bytes
// over the first `reach` bytes (the part the new text may have changed; the whole old text
// where the file had already been cut shorter).
InPlace restore(InPlaceFile& file, const QByteArray& old, qint64 reach, bool grown) {
    const bool cut = !grown || file.cutAt(old.size());
    const bool back = reach == 0 || file.writeAt(0, old.constData(), reach).whole;
    return cut && back && file.flush() ? InPlace::OldKept : InPlace::Damaged;
}

} // namespace

InPlace rewriteInPlace(InPlaceFile& file, const QByteArray& old, const QByteArray& data) {
    const qint64 oldSize = old.size();
    const qint64 size = data.size();
    if (size > oldSize) {
        const Written tail = file.writeAt(oldSize, data.constData() + oldSize, size - oldSize);
        if (!tail.whole) {
            return file.cutAt(oldSize) ? InPlace::OldKept : InPlace::Damaged;
        }
    }
    const qint64 overlap = std::min(size, oldSize);
    const Written head = file.writeAt(0, data.constData(), overlap);
    const bool shorter = size < oldSize;
    const bool cut = head.whole && shorter && file.cutAt(size);
    if (head.whole && (!shorter || cut) && file.flush()) {
        return InPlace::Written;
    }
    return restore(file, old, cut ? oldSize : std::min(head.reach, overlap), size > oldSize);
}

} // namespace config
