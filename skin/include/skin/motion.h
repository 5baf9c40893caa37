// Whether the desktop asks for less animation: the slides and fades are then
// skipped. The desktop's setting is GNOME's org.gnome.desktop.interface
// enable-animations, read once through the `gsettings` tool.
#pragma once

#include <functional>
#include <optional>

#include <QString>

// The setting's value as the tool prints it ("true", "false"); nothing when
// it cannot be read (no tool, no such schema).
using MotionSettingReader = std::function<std::optional<QString>()>;

// Asked once, at the first question; window thread only.
bool MotionReduced();
// Replaces where the setting comes from (tests) and forgets the answer.
void SetMotionSettingReader(MotionSettingReader reader);
// A printed value that turns animations off; anything else leaves them on.
bool MotionReducedBy(const std::optional<QString>& value);
// Runs `gsettings get org.gnome.desktop.interface enable-animations`.
std::optional<QString> ReadGnomeAnimationSetting();
