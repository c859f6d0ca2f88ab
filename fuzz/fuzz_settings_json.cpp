// Any bytes as a settings file of the command-line tool: the reader gives a form or an error
// that names the problem; a form goes through the same check as the window's "Save settings",
// and a block that check builds, written out as JSON again, is read back as a form.
#include "cli/settings_json.h"
#include "protocol/save_form.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    cli::ParsedSettings parsed = cli::parseSettingsJson(json);
    if (!parsed.form) {
        if (parsed.error.isEmpty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    const protocol::SaveOutcome outcome = protocol::checkAndBuild(*parsed.form);
    if (outcome.block) {
        const protocol::WorkModeSettings sent = protocol::decodeSettings(*outcome.block);
        if (!cli::parseSettingsJson(cli::settingsToJson(sent)).form) {
            std::abort(); // what the tool would send cannot be read back
        }
    }
    return 0;
}
