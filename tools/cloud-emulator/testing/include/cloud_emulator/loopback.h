// The emulator as a test or a benchmark meets it: started on a free loopback port with its CA
// written into a folder of its own, and the program's two variables (QUILLORY_CONNECT_TO,
// QUILLORY_CA_FILE) pointing at it while the object lives; what they held before comes back
// when it ends.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <cloud_emulator/emulator.h>

namespace QuilloryCloud {

class Loopback {
public:
    // Starts at once; Started() and Error() tell how it went. bSetEnvironment false leaves the
    // process environment alone (for a test that hands Environment() to a child process).
    explicit Loopback(Options options = Options(), bool bSetEnvironment = true);
    ~Loopback();
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;

    bool Started() const { return m_bStarted; }
    const std::string& Error() const { return m_strError; }
    Emulator& Service() { return m_emulator; }
    Emulator* operator->() { return &m_emulator; }
    const std::filesystem::path& CaPath() const { return m_caPath; }
    std::string ConnectTo() const { return m_emulator.ConnectTo(); }
    // The two variables as a child process needs them.
    std::map<std::string, std::string> Environment() const;

private:
    struct Variables;
    Emulator m_emulator;
    std::filesystem::path m_folder;
    std::filesystem::path m_caPath;
    bool m_bStarted = false;
    std::string m_strError;
    std::unique_ptr<Variables> m_pVariables;
};

}  // namespace QuilloryCloud
