// Reduced motion: what the desktop's animation setting reads as, and that it
// is asked once.
#include <gtest/gtest.h>

#include "skin/motion.h"

#include "skin_test_util.h"

namespace {

TEST(Motion, OnlyAnAnimationSettingOfFalseReducesMotion) {
    struct Case {
        std::optional<QString> value;
        bool bReduced;
    };
    // Only text equal to false, with or without a trailing newline, reduces motion; empty, missing
    // or error output keeps the animations.
    const Case cases[] = {
        {QStringLiteral("false\n"), true},
        {QStringLiteral("false"), true},
        {QStringLiteral("true\n"), false},
        // Unreadable or unexpected: the designed animations.
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("No such schema “org.gnome.desktop.interface”\n"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MotionReducedBy(c.value), c.bReduced) << c.value.value_or("(none)").toStdString();
}

TEST(Motion, TheSettingIsReadOnceUntilTheSourceChanges) {
    int reads = 0;
    SetMotionSettingReader([&reads] {
        ++reads;
        return std::optional<QString>(QStringLiteral("false\n"));
    });
    EXPECT_TRUE(MotionReduced());
    // The second call is answered from the cached result, so the reader runs once.
    EXPECT_TRUE(MotionReduced());
    EXPECT_EQ(reads, 1);

    {
        skintest::ScopedMotionSetting animated(QStringLiteral("true\n"));
        EXPECT_FALSE(MotionReduced());
    }
    // Once the scoped setting ends the reader yields nothing, which reads as not reduced; the
    // earlier cached true does not come back.
    EXPECT_FALSE(MotionReduced());
}

}  // namespace
