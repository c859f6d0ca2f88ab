#pragma once
// What follows the system's answer when a new config.ini was to take the old one's place
// (on Windows, ReplaceFileW with a backup name): free of system calls, so that every answer
// the system may give can be tried on any platform. The rule: the new text is never thrown
// away while the old file is gone from its name, nor before it is in place.
#include "config/in_place_write.h"

namespace config {

// The answers that decide, with Windows' numbers (winerror.h).
namespace replace_error {
constexpr unsigned long kNone = 0;
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kSharingViolation = 32;
constexpr unsigned long kUnableToRemoveReplaced = 1175;   // both files keep their names
constexpr unsigned long kUnableToMoveReplacement = 1176;  // without a backup: the old one gone
constexpr unsigned long kUnableToMoveReplacement2 = 1177; // the old one under the backup name
} // namespace replace_error

enum class AfterReplace {
    Done,             // the new file has the name; the backup (the old text) goes
    WriteInPlace,     // the old file still has the name: the new file goes, the old is rewritten
    MoveNewIntoPlace, // the name is free (the old file gone or under the backup name)
};

// From the system's answer and whether a file still has the name after it. What stands under
// the name counts more than what the answer promises: every refusal that leaves the old file
// there (sharing and access refusals of a file that another program holds open, 1175, 1176
// where a backup was named, any other error) is followed by a write in place; every answer
// that leaves the name free by moving the new file there.
AfterReplace afterReplace(unsigned long error, bool nameTaken);

// The file operations of one replacement: the target's name, the new file written and flushed
// beside it, and the backup name that the old file takes on the way.
class ReplaceFiles {
public:
    virtual ~ReplaceFiles() = default;
    // The new file takes the target's name and the old one the backup name: 0 or the error.
    virtual unsigned long replace() = 0;
    virtual bool targetExists() = 0;
    // A rename to the target's name, only while that name is free.
    virtual bool moveNewToTarget() = 0;
    virtual bool moveBackupToTarget() = 0;
    virtual void removeNew() = 0;
    virtual void removeBackup() = 0; // nothing when there is none
    // The new text written into the file that has the target's name.
    virtual InPlace writeInPlace() = 0;
};

// Replaces, then follows afterReplace. True when the target's name holds the new text. When
// false, the name holds the old text, or the new text is kept in the new file beside it (and
// the old one under the backup name) for want of any way to give either the name, or (a write
// in place that failed and could not put the old text back either) the name holds neither and
// the new text is kept beside it.
bool replaceOrWriteInPlace(ReplaceFiles& files);

} // namespace config
