/*
 * Decides once whether the desktop asks for reduced motion. It reads a setting through a
 * replaceable reader and caches the answer in one shared state. SetMotionSettingReader swaps the
 * reader and drops the cached answer, so the next MotionReduced reads again.
 */
#include "skin/motion.h"

#include <QProcess>

namespace {

// A desktop that hangs the tool must not hold up the first window.
constexpr int kToolTimeoutMs = 1000;

struct MotionState {
    MotionSettingReader reader = ReadGnomeAnimationSetting;
    std::optional<bool> bReduced;
};

MotionState& State() {
    static MotionState state;
    return state;
}

}  // namespace

std::optional<QString> ReadGnomeAnimationSetting() {
    QProcess tool;
    tool.start(QStringLiteral("gsettings"),
               {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                QStringLiteral("enable-animations")});
    // On a timeout the tool is killed and waited for once more, and the answer is unknown.
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished(kToolTimeoutMs);
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

bool MotionReducedBy(const std::optional<QString>& value) {
    // Only the exact text false, after trimming, counts as reduced; no output, a failure or any
    // other text leaves motion on.
    return value.has_value() && value->trimmed() == QLatin1String("false");
}

bool MotionReduced() {
    MotionState& state = State();
    // An empty reader counts the same as an unknown value: motion is not reduced.
    if (!state.bReduced)
        state.bReduced = MotionReducedBy(state.reader ? state.reader() : std::nullopt);
    return *state.bReduced;
}

void SetMotionSettingReader(MotionSettingReader reader) {
    State().reader = std::move(reader);
    State().bReduced.reset();
}
