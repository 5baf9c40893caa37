// Captures that arrived in a pass, written into a test's Data folder as the
// notifications read them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <QImage>
#include <QString>

#include <shell/sync_status.h>
#include <testing/temp_folder.h>

namespace mainwnd::test {

class ArrivedFiles {
public:
    explicit ArrivedFiles(std::filesystem::path data) : m_data(std::move(data)) {
        // Creates the folder and any missing parents, so a test may pass a path that does not
        // exist yet.
        std::filesystem::create_directories(m_data);
    }

    ArrivedCapture Clip(std::int64_t id, const std::string& name, const std::string& bytes,
                        std::int64_t created) const {
        // Writes the bytes under name in the Data folder and returns the capture as arrived with
        // id and created time.
        quillory::test::WriteBytes(m_data / name, bytes);
        return Arrived(id, name, created);
    }
    ArrivedCapture Picture(std::int64_t id, const std::string& name, std::int64_t created,
                           const QImage& image) const {
        // QImage::save picks the format from the name's extension.
        image.save(QString::fromStdString((m_data / name).string()));
        return Arrived(id, name, created);
    }

private:
    ArrivedCapture Arrived(std::int64_t id, const std::string& name, std::int64_t created) const {
        // The name and the full path both go over as UTF-16. The path is built from the same Data
        // folder the file was written to.
        return {id, QString::fromStdString(name).toStdU16String(),
                QString::fromStdString((m_data / name).string()).toStdU16String(), created};
    }

    std::filesystem::path m_data;
};

}  // namespace mainwnd::test
