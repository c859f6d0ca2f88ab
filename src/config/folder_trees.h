#pragma once
// Whether a folder lies in one of a few trees, compared the way Windows compares its paths:
// without regard to case, with either separator, "." and ".." resolved and a separator at the
// end ignored. Free of system calls, so that the rule can be tried on any platform.
#include <QString>
#include <QStringList>

namespace config {

// True when folder is one of trees or lies inside one; empty trees (a folder the system could
// not name) are passed over.
bool isInsideAnyOf(const QString& folder, const QStringList& trees);

} // namespace config
