#include "config/replace_steps.h"

namespace config {

AfterReplace afterReplace(unsigned long error, bool nameTaken) {
    if (error == replace_error::kNone) {
        return AfterReplace::Done;
    }
    return nameTaken ? AfterReplace::WriteInPlace : AfterReplace::MoveNewIntoPlace;
}

bool replaceOrWriteInPlace(ReplaceFiles& files) {
    const unsigned long error = files.replace();
    const bool nameTaken = error == replace_error::kNone || files.targetExists();
    switch (afterReplace(error, nameTaken)) {
    case AfterReplace::Done:
        files.removeBackup();
        return true;
    case AfterReplace::WriteInPlace: {
        // The new file goes only once its text is in place, or the old text whole again.
        const InPlace written = files.writeInPlace();
        if (written != InPlace::Damaged) {
            files.removeNew();
        }
        return written == InPlace::Written;
    }
    case AfterReplace::MoveNewIntoPlace:
        if (files.moveNewToTarget()) {
            files.removeBackup();
            return true;
        }
        // The old text back under its name, or else both kept where they are.
        if (files.moveBackupToTarget()) {
            files.removeNew();
        }
        return false;
    }
    return false;
}

} // namespace config
