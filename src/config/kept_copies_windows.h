#pragma once
// The files a writer of config.ini makes beside it (Windows): the new text in
// ".config.ini.XXXXXX", written whole and flushed before it takes the old file's place, and
// the old file under ".config.ini.XXXXXX.old" (the same letters) while it is being replaced.
// A writer that ends early, or a replacement that fails half way, leaves them behind: while a
// file has the name they are stale, and when none has it they hold the settings.
#include <string>

namespace config {

// The backup name of the new file at temp while it takes the old one's place.
std::wstring backupNameOf(const std::wstring& temp);

// Removes the copies of target (a path in long form) that no program holds open, as long as a
// file has target's name; when none has it, they are kept for takeBackCopyOf.
void removeStaleCopies(const std::wstring& target);

// When nothing has target's name, gives it the newest whole copy: the new text of a
// replacement that got as far as moving the old file aside (the pair of both is left), else
// the old file of one. A new text without its pair may be half written and is not taken.
bool takeBackCopyOf(const std::wstring& target);

} // namespace config
