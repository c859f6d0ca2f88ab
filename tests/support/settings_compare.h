#pragma once
// Work-mode settings compared whole, as QCOMPARE compares them: equal when every field is, and
// printed field by field when they differ. Qt Test finds both by argument-dependent lookup, so
// they are declared in the settings' own namespace; the protocol itself has no use for them.
#include "protocol/settings_block.h"

#include <QString>

namespace protocol {

bool operator==(const RegisterRow& a, const RegisterRow& b);
bool operator==(const WorkModeSettings& a, const WorkModeSettings& b);

// For QCOMPARE's message: a new[]-allocated string that Qt Test frees.
char* toString(const RegisterRow& row);
char* toString(const WorkModeSettings& s);

} // namespace protocol

namespace testsupport {

// The settings as one line: "code 0 mode 1 address 1 timeout 5000 interval 250 change 1000
// rows [active 1 address 10 type 1 point 2 blink 1 shown 0] [...] ...".
QString describe(const protocol::RegisterRow& row);
QString describe(const protocol::WorkModeSettings& s);

} // namespace testsupport
