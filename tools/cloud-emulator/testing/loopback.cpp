/*
 * Runs one emulator for a test or benchmark. The constructor makes a fresh temporary folder, has
 * the emulator write its CA to ca.pem there and starts it; only on success does it set the two
 * variables through the ScopedEnvironment holders in Variables. The destructor undoes this in
 * reverse: variables, then the emulator, then the folder.
 */
#include "cloud_emulator/loopback.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include <testing/scoped_environment.h>

namespace QuilloryCloud {

struct Loopback::Variables {
    quillory::test::ScopedEnvironment connectTo;
    quillory::test::ScopedEnvironment caFile;
};

namespace {

// A folder of its own per holder, also when one process holds several.
std::filesystem::path NewFolder() {
    // The process id and a counter give names like "quillory-cloud-4321-0", then "-1". remove_all
    // clears a folder left by an earlier process with the same id, and filesystem errors go into
    // ec without being reported.
    static std::atomic<int> s_nNext{0};
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("quillory-cloud-" + std::to_string(::getpid()) + "-" + std::to_string(s_nNext++));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    return folder;
}

}  // namespace

// m_caPath is built from m_folder, which works because m_folder is declared before it.
Loopback::Loopback(Options options, bool bSetEnvironment)
    : m_folder(NewFolder()), m_caPath(m_folder / "ca.pem") {
    options.caOutPath = m_caPath.string();
    m_bStarted = m_emulator.Start(options);
    if (!m_bStarted) {
        m_strError = "the cloud emulator did not start: " + m_emulator.LastError();
        return;
    }
    if (bSetEnvironment) {
        m_pVariables.reset(new Variables{{"QUILLORY_CONNECT_TO", m_emulator.ConnectTo()},
                                         {"QUILLORY_CA_FILE", m_caPath.string()}});
    }
}

Loopback::~Loopback() {
    m_pVariables.reset();
    m_emulator.Stop();
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

std::map<std::string, std::string> Loopback::Environment() const {
    return {{"QUILLORY_CONNECT_TO", m_emulator.ConnectTo()},
            {"QUILLORY_CA_FILE", m_caPath.string()}};
}

}  // namespace QuilloryCloud
