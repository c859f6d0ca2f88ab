#include "configfiles/config_document.h"

#include "config/file_access.h"

#include <QFileInfo>

namespace configfiles {
namespace {

// The file a save replaces is read back before it is replaced; a file larger than this is not
// one the window wrote, and the save is refused rather than the file read whole.
constexpr qint64 kMaxReplacedFileSize = 16 * 1024 * 1024;

} // namespace

OpenedConfig openConfigFile(const QString& path) {
    OpenedConfig out;
    const QFileInfo info(path);
    if (info.isFile() && info.size() > keptconfig::kMaxConfigFileSize) {
        out.fault = OpenFault::TooLarge;
        return out;
    }
    const auto bytes = config::readRegularFile(path, keptconfig::kMaxConfigFileSize);
    if (!bytes) {
        out.fault = OpenFault::Unreadable;
        return out;
    }
    keptconfig::ParsedConfig parsed = keptconfig::parseConfigJson(*bytes);
    if (!parsed.form) {
        out.fault = OpenFault::Bad;
        out.detail = parsed.error;
        return out;
    }
    out.form = std::move(parsed.form);
    out.device = parsed.device;
    return out;
}

bool saveConfigFile(const QString& path, const protocol::SettingsBytes& block,
                    const keptconfig::DeviceSettings& device) {
    const QByteArray json = keptconfig::configToJson(protocol::decodeSettings(block), device);
    return config::rewriteRegularFile(path, kMaxReplacedFileSize,
                                      [&](const QByteArray&) { return json; });
}

QString withConfigExtension(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + QLatin1Char('.') + QLatin1String(kConfigExtension);
}

} // namespace configfiles
